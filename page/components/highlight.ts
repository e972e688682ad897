// Token highlighters for JSON, XML and AQL: the text escaped, each token wrapped in a coloured span.
// Every character that reaches the markup goes through escapeHtml, token text included, because
// the texts come from the server and are inserted as HTML.
import type { CodeLanguage } from './types';

export type { CodeLanguage } from './types';

export type TokenKind =
  | 'jsonKey'
  | 'jsonString'
  | 'jsonNumber'
  | 'jsonLiteral'
  | 'xmlTag'
  | 'xmlAttrName'
  | 'xmlAttrValue'
  | 'xmlComment'
  | 'aqlKeyword'
  | 'aqlFunction'
  | 'aqlString'
  | 'aqlNumber'
  | 'aqlComment'
  | 'aqlParameter';

export interface TokenStyle {
  className: string;
  light: string;
  dark: string;
  fontStyle?: 'italic';
  fontWeight?: 600;
}

/** Colours of each token kind; highlight.css holds the same table as style rules. */
export const TOKEN_THEME: Record<TokenKind, TokenStyle> = {
  jsonKey: { className: 'hl-jk', light: '#001080', dark: '#9cdcfe' },
  jsonString: { className: 'hl-js', light: '#a31515', dark: '#ce9178' },
  jsonNumber: { className: 'hl-jn', light: '#098658', dark: '#b5cea8' },
  jsonLiteral: { className: 'hl-jl', light: '#0000ff', dark: '#569cd6' },
  xmlTag: { className: 'hl-xt', light: '#0000ff', dark: '#569cd6' },
  xmlAttrName: { className: 'hl-xa', light: '#001080', dark: '#9cdcfe' },
  xmlAttrValue: { className: 'hl-xv', light: '#a31515', dark: '#ce9178' },
  xmlComment: { className: 'hl-xc', light: '#008000', dark: '#6a9955', fontStyle: 'italic' },
  aqlKeyword: { className: 'hl-ak', light: '#0000ff', dark: '#569cd6', fontWeight: 600 },
  aqlFunction: { className: 'hl-af', light: '#795e26', dark: '#dcdcaa' },
  aqlString: { className: 'hl-as', light: '#a31515', dark: '#ce9178' },
  aqlNumber: { className: 'hl-an', light: '#098658', dark: '#b5cea8' },
  aqlComment: { className: 'hl-ac', light: '#008000', dark: '#6a9955', fontStyle: 'italic' },
  aqlParameter: { className: 'hl-ap', light: '#af00db', dark: '#c586c0' },
};

// prettier-ignore
export const AQL_KEYWORDS: readonly string[] = [
  'SELECT', 'DISTINCT', 'AS', 'FROM', 'WHERE', 'ORDER', 'BY', 'DESC', 'DESCENDING', 'ASC',
  'ASCENDING', 'LIMIT', 'OFFSET', 'VERSION', 'LATEST_VERSION', 'ALL_VERSIONS', 'NULL', 'TOP',
  'FORWARD', 'BACKWARD', 'CONTAINS', 'AND', 'OR', 'NOT', 'EXISTS', 'LIKE', 'MATCHES', 'TRUE',
  'FALSE',
];

// prettier-ignore
export const AQL_FUNCTIONS: readonly string[] = [
  'LENGTH', 'POSITION', 'SUBSTRING', 'CONCAT_WS', 'CONCAT', 'ABS', 'MOD', 'CEIL', 'FLOOR',
  'ROUND', 'CURRENT_DATE_TIME', 'CURRENT_DATE', 'CURRENT_TIMEZONE', 'CURRENT_TIME', 'NOW',
  'COUNT', 'MIN', 'MAX', 'SUM', 'AVG', 'TERMINOLOGY',
];

const KEYWORD_SET = new Set(AQL_KEYWORDS);
const FUNCTION_SET = new Set(AQL_FUNCTIONS);

const HTML_SPECIAL = /[&<>"']/;
const HTML_SPECIALS = /[&<>"']/g;
const ENTITIES: Record<string, string> = {
  '&': '&amp;',
  '<': '&lt;',
  '>': '&gt;',
  '"': '&quot;',
  "'": '&#39;',
};

export function escapeHtml(text: string): string {
  return HTML_SPECIAL.test(text) ? text.replace(HTML_SPECIALS, (ch) => ENTITIES[ch] ?? ch) : text;
}

const OPEN_TAG = Object.fromEntries(
  Object.entries(TOKEN_THEME).map(([kind, style]) => [kind, `<span class="${style.className}">`]),
) as Record<TokenKind, string>;

function span(kind: TokenKind, text: string): string {
  return `${OPEN_TAG[kind]}${escapeHtml(text)}</span>`;
}

/** A JSON string or key: its quotes always need escaping, its content seldom does. */
function jsonStringSpan(kind: TokenKind, token: string, afterQuote: number): string {
  const close = token.length - afterQuote - 1;
  const content = token.slice(1, close);
  const tail = afterQuote > 0 ? token.slice(close + 1) : '';
  return `${OPEN_TAG[kind]}&quot;${escapeHtml(content)}&quot;${tail}</span>`;
}

/**
 * Escapes the text and replaces each match of `pattern` (leftmost first, no overlap) by the
 * markup `wrap` makes of it; `wrap` must escape whatever text it puts into that markup.
 */
export function highlightTokens(
  text: string,
  pattern: RegExp,
  wrap: (match: RegExpExecArray) => string,
): string {
  const re = new RegExp(
    pattern.source,
    pattern.flags.includes('g') ? pattern.flags : `${pattern.flags}g`,
  );
  let out = '';
  let last = 0;
  for (let match = re.exec(text); match !== null; match = re.exec(text)) {
    if (match[0].length === 0) {
      re.lastIndex += 1;
      continue;
    }
    out += escapeHtml(text.slice(last, match.index)) + wrap(match);
    last = match.index + match[0].length;
  }
  return out + escapeHtml(text.slice(last));
}

/** Markup for a token found by hand, and where the search goes on. */
interface ReadToken {
  html: string;
  end: number;
}

/**
 * The highlighters' loop: like highlightTokens, but the pattern's group `special` (its last
 * alternative) matches one character that needs escaping, so the text between tokens never needs escaping itself.
 * `wrap` may read a token by hand from the match on and say where it ends.
 * Large responses pass through here; one pass and one string append per token.
 */
function highlightFast(
  text: string,
  pattern: RegExp,
  special: number,
  wrap: (match: RegExpExecArray) => string | ReadToken,
): string {
  const re = new RegExp(pattern);
  let out = '';
  let last = 0;
  for (let match = re.exec(text); match !== null; match = re.exec(text)) {
    const gap = match.index > last ? text.slice(last, match.index) : '';
    const ch = match[special];
    if (ch !== undefined) {
      out += gap + (ENTITIES[ch] ?? ch);
    } else {
      const made = wrap(match);
      if (typeof made === 'string') {
        out += gap + made;
      } else {
        out += gap + made.html;
        re.lastIndex = made.end;
      }
    }
    last = re.lastIndex;
  }
  return last < text.length ? out + text.slice(last) : out;
}

/**
 * Reads quoted texts with a sticky pattern that matches the opening quote and as much of the
 * text as may belong to it, with group 1 set when the closing quote follows. A quoted text that
 * does not close stops where it first breaks the rules; every quote of its kind before that
 * point is escaped inside it, reads on from the same place and breaks at the same point, so it
 * is not read again. This keeps the highlighters linear on unclosed texts full of escaped quotes.
 */
function quotedTexts(body: RegExp): (text: string, at: number) => RegExpExecArray | null {
  const read = new RegExp(body.source, 'y');
  let openUntil = -1;
  return (text, at) => {
    if (at < openUntil) return null;
    read.lastIndex = at;
    const match = read.exec(text);
    if (match === null || match[1] === undefined) {
      openUntil = read.lastIndex;
      return null;
    }
    return match;
  };
}

// Strings are written unrolled ("normal* (escape normal*)*"), which keeps long strings fast.
const JSON_STRING = /"[^"\\]*(?:\\(?:u[0-9a-fA-F]{4}|[^u])[^"\\]*)*(?:(")(\s*:)?)?/;
const JSON_TOKEN = /(")|\b(true|false|null)\b|-?\d+(?:\.\d*)?(?:[eE][+-]?\d+)?|([&<>'])/g;

export function highlightJson(text: string): string {
  const readString = quotedTexts(JSON_STRING);
  return highlightFast(text, JSON_TOKEN, 3, (m) => {
    if (m[1] === undefined) return span(m[2] !== undefined ? 'jsonLiteral' : 'jsonNumber', m[0]);
    const string = readString(text, m.index);
    if (string === null) return '&quot;';
    const html =
      string[2] === undefined
        ? jsonStringSpan('jsonString', string[0], 0)
        : jsonStringSpan('jsonKey', string[0], string[2].length);
    return { html, end: m.index + string[0].length };
  });
}

// An attribute name is only tried where a run of name characters starts (digits, dots, colons
// and hyphens in front of it stay plain): trying it at every letter of a long run that no "="
// ends read the run once per letter. A comment that never closes means that none after it does.
const XML_TOKEN =
  /(<!--)|(<\/?)([A-Za-z_][\w:.-]*)|(?<![\w:.-])([\d:.-]*)([A-Za-z_][\w:.-]*)=("[^"]*"|'[^']*')|([&<>"'])/g;

export function highlightXml(text: string): string {
  let commentsClose = true;
  return highlightFast(text, XML_TOKEN, 7, (m) => {
    if (m[2] !== undefined) return escapeHtml(m[2]) + span('xmlTag', m[3] ?? '');
    if (m[5] !== undefined)
      return `${m[4] ?? ''}${span('xmlAttrName', m[5])}=${span('xmlAttrValue', m[6] ?? '')}`;
    const close = commentsClose ? text.indexOf('-->', m.index + 4) : -1;
    if (close === -1) {
      commentsClose = false;
      return { html: '&lt;', end: m.index + 1 };
    }
    const end = close + 3;
    return { html: span('xmlComment', text.slice(m.index, end)), end };
  });
}

const AQL_SINGLE_QUOTED = /'[^'\\]*(?:\\[^\r\n][^'\\]*)*(')?/;
const AQL_DOUBLE_QUOTED = /"[^"\\]*(?:\\[^\r\n][^"\\]*)*(")?/;
const AQL_TOKEN =
  /(--[^\r\n]*)|(['"])|(\$[A-Za-z]\w*)|(\b\d+(?:\.\d+)?(?:[eE][+-]?\d+)?\b)|\b[A-Za-z_]\w*\b|([&<>])/g;

export function highlightAql(text: string): string {
  const readSingle = quotedTexts(AQL_SINGLE_QUOTED);
  const readDouble = quotedTexts(AQL_DOUBLE_QUOTED);
  return highlightFast(text, AQL_TOKEN, 5, (m) => {
    if (m[1] !== undefined) return span('aqlComment', m[0]);
    if (m[2] !== undefined) {
      const quoted = (m[2] === "'" ? readSingle : readDouble)(text, m.index);
      if (quoted === null) return ENTITIES[m[2]] ?? m[2];
      return { html: span('aqlString', quoted[0]), end: m.index + quoted[0].length };
    }
    if (m[3] !== undefined) return span('aqlParameter', m[0]);
    if (m[4] !== undefined) return span('aqlNumber', m[0]);
    const upper = m[0].toUpperCase();
    if (KEYWORD_SET.has(upper)) return span('aqlKeyword', m[0]);
    if (FUNCTION_SET.has(upper)) return span('aqlFunction', m[0]);
    return m[0];
  });
}

/** HTML of the text highlighted for its language; any language but json, xml and aql is only escaped. */
export function highlightCode(text: string, language: CodeLanguage | string): string {
  switch (language) {
    case 'json':
      return highlightJson(text);
    case 'xml':
      return highlightXml(text);
    case 'aql':
      return highlightAql(text);
    default:
      return escapeHtml(text);
  }
}
