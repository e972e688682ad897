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

// First match wins; the words may sit anywhere, even inside the URL the failure text repeats.
const RULES: ReadonlyArray<readonly [readonly string[], string]> = [
  [['connection refused', 'tcp connect'], HINT_CONNECTION_REFUSED],
  [['dns', 'lookup', 'resolve'], HINT_DNS],
  [['certificate', 'tls', 'ssl'], HINT_TLS],
  // The host says of a body that stopped arriving that "the server sent nothing for 120 s".
  [['timed out', 'timeout', 'sent nothing for'], HINT_TIMEOUT],
];

export function transportErrorHint(message: string): string {
  const text = message.toLowerCase();
  for (const [words, hint] of RULES) {
    if (words.some((word) => text.includes(word))) return hint;
  }
  return HINT_GENERAL;
}
