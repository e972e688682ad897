import { describe, expect, it } from 'vitest';
import {
  HINT_CONNECTION_REFUSED,
  HINT_DNS,
  HINT_GENERAL,
  HINT_TIMEOUT,
  HINT_TLS,
  transportErrorHint,
} from './failureHints';
import { HOST_FAILURE_TEXTS, hostFailureText } from '../test/hostFailureTexts';

describe('transportErrorHint', () => {
  it.each([
    ['Request to http://127.0.0.1:1/ failed: Connection REFUSED', HINT_CONNECTION_REFUSED],
    ['tcp connect error', HINT_CONNECTION_REFUSED],
    ['Could not resolve host: cdr.invalid', HINT_DNS],
    ['failed to lookup address information', HINT_DNS],
    ['dns error', HINT_DNS],
    ['SSL certificate problem: self-signed certificate', HINT_TLS],
    ['tls handshake timeout', HINT_TLS],
    ['Operation timed out after 30000 milliseconds', HINT_TIMEOUT],
    ['request timeout', HINT_TIMEOUT],
    ['Request to http://sslhost.example/ failed: boom', HINT_TLS],
    ["Invalid HTTP method 'GE T': invalid token", HINT_GENERAL],
    ['', HINT_GENERAL],
  ])('%j', (message, hint) => {
    expect(transportErrorHint(message)).toBe(hint);
  });

  it('writes the texts exactly', () => {
    expect(HINT_CONNECTION_REFUSED).toBe(
      'The CDR server refused the connection \u2014 it is likely not running, or nothing is listening on this host/port.',
    );
    expect(HINT_DNS).toBe(
      'The hostname in the CDR URL could not be resolved. Check for typos in Settings.',
    );
    expect(HINT_TLS).toBe(
      'A TLS/certificate error occurred while connecting. If the CDR uses a self-signed certificate, the connection will be rejected.',
    );
    expect(HINT_TIMEOUT).toBe('The request timed out waiting for a response from the CDR server.');
    expect(HINT_GENERAL).toBe(
      'Check that the CDR URL in Settings is correct and that the server is reachable from this machine.',
    );
  });
});

// Each failure text the host writes, filled in as the host fills it for a request to the CDR.
describe('the hint for each failure text of the host', () => {
  const URL = 'http://127.0.0.1:8090/mostrand/rest/openehr/v1/ehr';
  const HINTS: Record<string, [hint: string, values?: Record<string, string>]> = {
    'stalled after its headers': [HINT_TIMEOUT],
    'stalled in the middle': [HINT_TIMEOUT],
    'cut head': [HINT_GENERAL],
    'not HTTP': [HINT_GENERAL],
    'header line too long': [HINT_GENERAL],
    refused: [HINT_CONNECTION_REFUSED],
    DNS: [
      HINT_DNS,
      {
        url: 'http://cdr.example.org:8090/mostrand/rest/openehr/v1/ehr',
        cause: 'Could not resolve host: cdr.example.org',
      },
    ],
    TLS: [HINT_TLS, { url: 'https://127.0.0.1:8443/mostrand/rest/openehr/v1/ehr' }],
  };

  it('knows the hint of every text', () => {
    expect(Object.keys(HINTS).sort()).toEqual(Object.keys(HOST_FAILURE_TEXTS).sort());
  });

  it.each(Object.entries(HINTS))('%s', (name, [hint, values]) => {
    const url = values?.url ?? URL;
    const text = hostFailureText(name, { seconds: '120', ...values, url, effective_url: url });
    expect(transportErrorHint(text)).toBe(hint);
  });
});
