// Advice for a request that failed without a reply, chosen from the failure text.

export const HINT_CONNECTION_REFUSED =
  'The CDR server refused the connection \u2014 it is likely not running, or nothing is listening on this host/port.';
export const HINT_DNS =
  'The hostname in the CDR URL could not be resolved. Check for typos in Settings.';
export const HINT_TLS =
  'A TLS/certificate error occurred while connecting. If the CDR uses a self-signed certificate, the connection will be rejected.';
export const HINT_TIMEOUT = 'The request timed out waiting for a response from the CDR server.';
export const HINT_GENERAL =
  'Check that the CDR URL in Settings is correct and that the server is reachable from this machine.';

// First match wins; the words may sit anywhere in the failure's own words, even inside a longer word.
const RULES: ReadonlyArray<readonly [readonly string[], string]> = [
  [['connection refused', 'tcp connect'], HINT_CONNECTION_REFUSED],
  [['dns', 'lookup', 'resolve'], HINT_DNS],
  [['certificate', 'tls', 'ssl'], HINT_TLS],
  // The host says of a body that stopped arriving that "the server sent nothing for 120 s".
  [['timed out', 'timeout', 'sent nothing for'], HINT_TIMEOUT],
];

// The host's text for a request that got no reply:
// "Request to {url} failed: {what}[ for url ({effective url})]: {cause}". The URL asked for is
// as the page wrote it (spaces too); the effective one is libcurl's, escaped, without spaces.
const REQUEST_FAILED =
  /^Request to (.*?) failed: (?:([a-z][a-z ]*?)(?: for url \((\S*)\))?: )?(.*)$/s;
const URL_HOST = /^\s*[a-z][a-z\d+.-]*:\/\/(?:[^/?#@]*@)?(\[[^\]]*\]|[^/?#:\s]*)/i;
// A run of characters between those libcurl writes around a host name: "host: X", "'X'", "X:443".
const NAME = /[^\s'"():,[\]]+/g;

/**
 * The failure's own words: the host's text without the URLs it repeats, nor their host names
 * where libcurl's words name them again. Any other text is taken whole.
 */
function failureWords(message: string): string {
  const parts = REQUEST_FAILED.exec(message);
  if (!parts) return message;
  const [, url = '', what = '', effectiveUrl = '', cause = ''] = parts;
  const hosts = new Set(
    [url, effectiveUrl].map((u) => URL_HOST.exec(u)?.[1] ?? '').filter((host) => host !== ''),
  );
  // Case matters: libcurl names the host as the effective URL writes it, in lower case, and its
  // own words ("Timeout was reached") stay even where a host is named alike.
  return `${what}: ${cause.replace(NAME, (name) => (hosts.has(name) ? '' : name))}`;
}

export function transportErrorHint(message: string): string {
  const text = failureWords(message).toLowerCase();
  for (const [words, hint] of RULES) {
    if (words.some((word) => text.includes(word))) return hint;
  }
  return HINT_GENERAL;
}
