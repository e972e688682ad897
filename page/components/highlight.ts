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

export const AQL_KEYWORDS: readonly string[] = [
  'SELECT', 'DISTINCT', 'AS', 'FROM', 'WHERE', 'ORDER', 'BY', 'DESC', 'DESCENDING', 'ASC',
  'ASCENDING', 'LIMIT', 'OFFSET', 'VERSION', 'LATEST_VERSION', 'ALL_VERSIONS', 'NULL', 'TOP',
  'FORWARD', 'BACKWARD', 'CONTAINS', 'AND', 'OR', 'NOT', 'EXISTS', 'LIKE', 'MATCHES', 'TRUE',
  'FALSE',
];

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

function span(kind: TokenKind, text: string): string {
  return `<span class="${TOKEN_THEME[kind].className}">${escapeHtml(text)}</span>`;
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
  const re = new RegExp(pattern.source, pattern.flags.includes('g') ? pattern.flags : `${pattern.flags}g`);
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

const JSON_TOKEN =
  /("(?:\\u[0-9a-fA-F]{4}|\\[^u]|[^\\"])*")(\s*:)?|\b(?:true|false|null)\b|-?\d+(?:\.\d*)?(?:[eE][+-]?\d+)?/g;

export function highlightJson(text: string): string {
  return highlightTokens(text, JSON_TOKEN, (m) => {
    if (m[1] !== undefined) return span(m[2] === undefined ? 'jsonString' : 'jsonKey', m[0]);
    const first = m[0][0];
    return span(first === 't' || first === 'f' || first === 'n' ? 'jsonLiteral' : 'jsonNumber', m[0]);
  });
}

const XML_TOKEN =
  /<!--[\s\S]*?-->|(<\/?)([A-Za-z_][\w:.-]*)|([A-Za-z_][\w:.-]*)=("[^"]*"|'[^']*')/g;

export function highlightXml(text: string): string {
  return highlightTokens(text, XML_TOKEN, (m) => {
    if (m[1] !== undefined) return escapeHtml(m[1]) + span('xmlTag', m[2] ?? '');
    if (m[3] !== undefined) return `${span('xmlAttrName', m[3])}=${span('xmlAttrValue', m[4] ?? '')}`;
    return span('xmlComment', m[0]);
  });
}

const AQL_TOKEN =
  /(--[^\r\n]*)|('(?:\\[^\r\n]|[^'\\])*'|"(?:\\[^\r\n]|[^"\\])*")|(\$[A-Za-z]\w*)|(\b\d+(?:\.\d+)?(?:[eE][+-]?\d+)?\b)|\b[A-Za-z_]\w*\b/g;

export function highlightAql(text: string): string {
  return highlightTokens(text, AQL_TOKEN, (m) => {
    if (m[1] !== undefined) return span('aqlComment', m[0]);
    if (m[2] !== undefined) return span('aqlString', m[0]);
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
