import { describe, expect, it } from 'vitest';
import { uidObjectPart, versionNumberFromUid } from './compositionUid';

describe('composition uids', () => {
  it.each([
    ['8849182c::cdr.example.org::3', '8849182c', 3],
    ['8849182c::cdr.example.org::1', '8849182c', 1],
    ['8849182c::cdr.example.org::12::extra', '8849182c', 12],
    ['8849182c', '8849182c', null],
    ['8849182c::cdr.example.org', '8849182c', null],
    ['8849182c::cdr.example.org::v2', '8849182c', null],
    ['8849182c::cdr.example.org::Infinity', '8849182c', null],
    ['::sys::2', '', 2],
    ['', '', null],
  ])('%j has object part %j and version %j', (uid, objectPart, version) => {
    expect(uidObjectPart(uid)).toBe(objectPart);
    expect(versionNumberFromUid(uid)).toBe(version);
  });
});
