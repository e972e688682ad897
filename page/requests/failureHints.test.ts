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
    // The words of an address are not the failure's.
    ['Request to http://sslhost.example/ failed: boom', HINT_GENERAL],
    [
      'Request to http://127.0.0.1:8090/ehr failed: error following redirect for url (http://tls.example/x?timeout=5): too many redirects',
      HINT_GENERAL,
    ],
    [
      'Request to http://127.0.0.1:8090/ehr failed: error following redirect for url (ftp://dns.example/x): URL scheme is not allowed',
      HINT_GENERAL,
    ],
    [
      'Failed to read response body: error decoding response body: Operation timed out after 30000 milliseconds with 5 out of 9 bytes received',
      HINT_TIMEOUT,
    ],
    ['The request failed inside the program: out of memory', HINT_GENERAL],
    ['The host command channel is not available', HINT_GENERAL],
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

// Each failure text the host writes, filled in as the host fills it for a request to the CDR;
// a cause is libcurl's own words, which may name the host the request went to.
describe('the hint for each failure text of the host', () => {
  const URL = 'http://127.0.0.1:8090/mostrand/rest/openehr/v1/ehr';
  const CASES: [name: string, text: string, hint: string, cause?: (host: string) => string][] = [
    ['stalled after its headers', 'stalled after its headers', HINT_TIMEOUT],
    ['stalled in the middle', 'stalled in the middle', HINT_TIMEOUT],
    ['cut head', 'cut head', HINT_GENERAL],
    ['not HTTP', 'not HTTP', HINT_GENERAL],
    ['header line too long', 'header line too long', HINT_GENERAL],
    ['refused', 'refused', HINT_CONNECTION_REFUSED],
    ['DNS', 'DNS', HINT_DNS, (host) => `Could not resolve host: ${host}`],
    ['TLS', 'TLS', HINT_TLS],
    [
      'a certificate for another name',
      "libcurl's words",
      HINT_TLS,
      (host) => `SSL: no alternative certificate subject name matches target host name '${host}'`,
    ],
    [
      'a handshake cut',
      "libcurl's words",
      HINT_TLS,
      (host) => `OpenSSL SSL_connect: SSL_ERROR_SYSCALL in connection to ${host}:8090`,
    ],
    [
      'a connection that timed out',
      "libcurl's words",
      HINT_TIMEOUT,
      (host) => `Failed to connect to ${host} port 8090 after 30002 ms: Timeout was reached`,
    ],
    [
      'a connection reset',
      "libcurl's words",
      HINT_GENERAL,
      () => 'Recv failure: Connection reset by peer',
    ],
  ];

  /** The text as the host writes it for a request to `url`. */
  const failureFor = (text: string, url: string, cause?: (host: string) => string) => {
    const effective = new globalThis.URL(url);
    return hostFailureText(text, {
      seconds: '120',
      url,
      effective_url: effective.href,
      cause: cause?.(effective.hostname) ?? '',
    });
  };

  it('knows the hint of every text', () => {
    expect([...new Set(CASES.map(([, text]) => text))].sort()).toEqual(
      Object.keys(HOST_FAILURE_TEXTS).sort(),
    );
  });

  it.each(CASES)('%s', (_name, text, hint, cause) => {
    expect(transportErrorHint(failureFor(text, URL, cause))).toBe(hint);
  });

  // Each rule's words where an address holds them: a base path as typed in Settings (spaces and
  // brackets included), an id (encodeURIComponent leaves brackets), a query and a host name.
  const RULE_WORDS = [
    'connection refused',
    'tcp connect',
    'dns',
    'lookup',
    'resolve',
    'certificate',
    'tls',
    'ssl',
    'timed out',
    'timeout',
    'sent nothing for',
  ];
  const PLACES: Record<string, (word: string) => string> = {
    'base path': (word) => `http://127.0.0.1:8090/${word} (cdr)/mostrand/rest/openehr/v1/ehr`,
    id: (word) => `${URL}/${encodeURIComponent(`${word}(1)`)}`,
    query: (word) =>
      `${URL}/7d44b88c-4199-4bad-97dc-d78268e01398/composition?template_id=${encodeURIComponent(word)}`,
    'host name': (word) =>
      `http://cdr-${word.replaceAll(' ', '-')}.example:8090/mostrand/rest/openehr/v1/ehr`,
  };

  it.each(CASES)('%s, whatever words the address holds', (_name, text, hint, cause) => {
    const wrong = [];
    for (const [place, urlWith] of Object.entries(PLACES)) {
      for (const word of RULE_WORDS) {
        const got = transportErrorHint(failureFor(text, urlWith(word), cause));
        if (got !== hint) wrong.push(`${place} holding "${word}": ${got}`);
      }
    }
    expect(wrong).toEqual([]);
  });
});
