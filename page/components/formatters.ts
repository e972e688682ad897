// Pretty-printers for XML and JSON and the AQL clause tools. Line and token rules, not parsers.
import { indentJson, indentation } from './indentation';

const XML_TAG_BOUNDARY = />\s*</g;
const XML_OPENING_LINE = /^<[A-Za-z_][\w:.-]*(?:\s[^>]*)?>$/;

/**
 * Puts each tag on its own line, indented two blanks per level of open elements (up to
 * MAX_INDENT_LEVELS). Never fails.
 */
export function formatXml(text: string): string {
  const trimmed = text.trim();
  if (trimmed === '') return text;
  const lines = trimmed.replace(XML_TAG_BOUNDARY, '>\n<').split('\n');
  const out: string[] = [];
  let depth = 0;
  for (const raw of lines) {
    const line = raw.trim();
    if (line === '') continue;
    const closing = line.startsWith('</');
    const selfClosing = line.endsWith('/>');
    const special = line.startsWith('<?') || line.startsWith('<!');
    if (closing) depth = Math.max(0, depth - 1);
    out.push(indentation(depth) + line);
    if (!closing && !selfClosing && !special && XML_OPENING_LINE.test(line)) depth += 1;
  }
  return out.join('\n');
}

/**
 * Rewrites one JSON value with two-blank indentation (up to MAX_INDENT_LEVELS); throws the
 * reader's error for anything else.
 */
export function formatJson(text: string): string {
  return indentJson(JSON.parse(text));
}

const LITERAL_MASK = '\u0001';
const COMMENT_MASK = '\u0002';

/**
 * End (exclusive) of the quoted literal starting at `start`, or, when it never closes, the
 * negated index (less one) of the point where it breaks off: a backslash before a line end or
 * the end of the text.
 */
function literalEnd(text: string, start: number): number {
  const quote = text[start];
  for (let i = start + 1; i < text.length; i += 1) {
    const ch = text[i];
    if (ch === '\\') {
      const next = text[i + 1];
      if (next === undefined || next === '\n' || next === '\r') return -i - 1;
      i += 1;
    } else if (ch === quote) {
      return i + 1;
    }
  }
  return -text.length - 1;
}

function maskText(text: string, withComments: boolean): string {
  let out = '';
  let copiedUpTo = 0;
  // Where the last unclosed literal of each quote broke off: a quote of the same kind before
  // that point stood escaped inside it and breaks off there too, so it is not read again.
  const openUntil: Record<string, number> = { "'": -1, '"': -1 };
  let i = 0;
  while (i < text.length) {
    const ch = text[i] as string;
    if (ch === "'" || ch === '"') {
      const end = i < (openUntil[ch] as number) ? -1 : literalEnd(text, i);
      if (end < 0) {
        if (end < -1) openUntil[ch] = -end - 1;
        i += 1;
        continue;
      }
      out += text.slice(copiedUpTo, i) + LITERAL_MASK.repeat(end - i);
      copiedUpTo = i = end;
    } else if (withComments && ch === '-' && text[i + 1] === '-') {
      let end = i + 2;
      while (end < text.length && text[end] !== '\n' && text[end] !== '\r') end += 1;
      out += text.slice(copiedUpTo, i) + COMMENT_MASK.repeat(end - i);
      copiedUpTo = i = end;
    } else {
      i += 1;
    }
  }
  return out + text.slice(copiedUpTo);
}

/** Replaces every quoted literal, quotes included, by as many U+0001 characters. */
export function maskStringLiterals(text: string): string {
  return maskText(text, false);
}

/**
 * Masks quoted literals and "--" comments, so that nothing written inside either can split a
 * query: a comment stays with the text it was written in.
 */
export function maskAqlLiteralsAndComments(text: string): string {
  return maskText(text, true);
}

export interface TopLevelPiece {
  text: string;
  precedingSeparator: string | null;
}

function stickyCopy(pattern: RegExp): RegExp {
  return new RegExp(pattern.source, pattern.flags.replace(/[gy]/g, '') + 'y');
}

/** Walks the masked text at bracket depth 0 and reports every match of `pattern` starting there. */
function topLevelMatches(masked: string, pattern: RegExp): RegExpExecArray[] {
  const sticky = stickyCopy(pattern);
  const matches: RegExpExecArray[] = [];
  let depth = 0;
  let i = 0;
  while (i < masked.length) {
    const ch = masked[i];
    if (ch === '(' || ch === '[') depth += 1;
    else if (ch === ')' || ch === ']') depth = Math.max(0, depth - 1);
    if (depth === 0) {
      sticky.lastIndex = i;
      const match = sticky.exec(masked);
      if (match && match[0].length > 0) {
        matches.push(match);
        i += match[0].length;
        continue;
      }
    }
    i += 1;
  }
  return matches;
}

/** Splits at separators outside quoted literals, comments and brackets; empty pieces are dropped. */
export function splitTopLevel(text: string, separator: RegExp): TopLevelPiece[] {
  const masked = maskAqlLiteralsAndComments(text);
  const pieces: TopLevelPiece[] = [];
  let start = 0;
  let pending: string | null = null;
  const close = (end: number) => {
    const piece = text.slice(start, end).trim();
    if (piece !== '') pieces.push({ text: piece, precedingSeparator: pending });
  };
  for (const match of topLevelMatches(masked, separator)) {
    close(match.index);
    pending = match[1] ? match[1].toUpperCase() : null;
    start = match.index + match[0].length;
  }
  close(text.length);
  return pieces;
}

export interface AqlClause {
  keyword: string;
  body: string;
}

const CLAUSE_KEYWORD = /\b(?:SELECT|FROM|WHERE|ORDER\s+BY|LIMIT|OFFSET)\b/i;

function clauseMatches(text: string): RegExpExecArray[] {
  return topLevelMatches(maskAqlLiteralsAndComments(text), CLAUSE_KEYWORD);
}

/** Cuts a query at its top-level clause keywords; text before the first keyword is in no clause. */
export function splitAqlClauses(text: string): AqlClause[] {
  const matches = clauseMatches(text);
  return matches.map((match, n) => {
    const next = matches[n + 1];
    return {
      keyword: match[0].trim().toUpperCase().replace(/\s+/g, ' '),
      body: text.slice(match.index + match[0].length, next ? next.index : text.length).trim(),
    };
  });
}

const COMMA = /,/;
// Tried only where a run of blanks starts: a run that no keyword ends is then read once, not
// once for each of its blanks.
const AND_OR = /(?<!\s)\s+(AND|OR)\s+/i;
const CONTAINS = /(?<!\s)\s+CONTAINS\s+/i;

/**
 * A piece that ends in a "--" comment cannot be followed by a comma on its line: the comma
 * would become part of the comment. The comment moves to the next line instead.
 */
function withTrailingComma(piece: string): string {
  const masked = maskAqlLiteralsAndComments(piece);
  if (!masked.endsWith(COMMENT_MASK)) return `${piece},`;
  let commentStart = masked.length;
  while (commentStart > 0 && masked[commentStart - 1] === COMMENT_MASK) commentStart -= 1;
  const code = piece.slice(0, commentStart).trimEnd();
  const comment = piece.slice(commentStart);
  // A piece that is nothing but a comment is an empty item: it gets no comma of its own.
  return code === '' ? comment : `${code},\n${comment}`;
}

function clauseLines(clause: AqlClause): string[] {
  const { keyword, body } = clause;
  if (body === '') return [keyword];
  switch (keyword) {
    case 'SELECT': {
      const pieces = splitTopLevel(body, COMMA);
      return [
        'SELECT',
        ...pieces.map((p, n) => (n < pieces.length - 1 ? withTrailingComma(p.text) : p.text)),
      ];
    }
    case 'WHERE':
      return splitTopLevel(body, AND_OR).map((p, n) =>
        n === 0 ? `WHERE ${p.text}` : `${p.precedingSeparator ?? ''} ${p.text}`,
      );
    case 'FROM':
      return splitTopLevel(body, CONTAINS).map((p, n) =>
        n === 0 ? `FROM ${p.text}` : `CONTAINS ${p.text}`,
      );
    default:
      return [`${keyword} ${body}`];
  }
}

/**
 * Puts each clause of a query on its own lines. Comments stay where they were written and text
 * before the first keyword is kept on top, so formatting never changes what the query means.
 */
export function formatAql(text: string): string {
  const trimmed = text.trim();
  if (trimmed === '') return text;
  const matches = clauseMatches(trimmed);
  const first = matches[0];
  if (!first) return trimmed;
  const lead = trimmed.slice(0, first.index).trim();
  const lines = splitAqlClauses(trimmed).flatMap(clauseLines);
  return (lead === '' ? lines : [lead, ...lines]).join('\n');
}

const PARAMETER = /(?<![:\w])[$:]([A-Za-z_]\w*)/g;

/**
 * Names of the $name and :name parameters outside quoted literals and "--" comments, each once,
 * in order: a commented-out parameter is neither asked for nor sent.
 */
export function extractAqlParameters(text: string): string[] {
  const names = new Set<string>();
  for (const match of maskAqlLiteralsAndComments(text).matchAll(PARAMETER)) {
    names.add(match[1] as string);
  }
  return [...names];
}
