import { describe, expect, it } from 'vitest';
import { apiPath } from './apiPath';

describe('apiPath', () => {
  it('percent-encodes each value as a URI component and leaves the literal parts alone', () => {
    const uid = '8849182c::local.ehrbase.org::1';
    expect(apiPath`/ehr/${'a/b c'}/composition/${uid}`).toBe(
      '/ehr/a%2Fb%20c/composition/8849182c%3A%3Alocal.ehrbase.org%3A%3A1',
    );
    expect(apiPath`/definition/template/adl1.4`).toBe('/definition/template/adl1.4');
    expect(apiPath`/query/${'org.x::q'}/${2}`).toBe('/query/org.x%3A%3Aq/2');
  });
});
