// An operational template (OPT 1.4) of the size of a real one (an International Patient Summary
// template runs to about 1.9 MB): the test server's own template with many more term definitions,
// written as such templates write them, with dashes and signs beyond Latin-1 (or, asked, with
// their Latin-1 stand-ins, for a text the web view's storage counts at a byte a character).
import { templateXml } from '../cdr/seed.ts';

const LAST_OWN_TERM = '<term_definitions code="at0033">';

function term(code: number, beyondLatin1: boolean): string {
  const [dash, atLeast] = beyondLatin1 ? ['–', '≥'] : ['-', '&gt;='];
  return (
    `<term_definitions code="at${code}"><items id="text">Finding ${code} ${dash} recorded</items>` +
    `<items id="description">Recorded when the measured value is ${atLeast} ${code} units ${dash} ` +
    `see the local guideline.</items></term_definitions>`
  );
}

/** The template under that id, at least `size` characters long. */
export function largeTemplateXml(templateId: string, size: number, beyondLatin1 = true): string {
  const xml = templateXml(templateId);
  const at = xml.indexOf('</term_definitions>', xml.indexOf(LAST_OWN_TERM));
  if (at < 0) throw new Error('the test server template has changed its terms');
  const cut = at + '</term_definitions>'.length;
  const terms: string[] = [];
  let length = xml.length;
  // Bounded: each term adds over 100 characters.
  for (let code = 1000; length < size && code < 1000 + size / 100; code++) {
    const next = term(code, beyondLatin1);
    terms.push(next);
    length += next.length;
  }
  return xml.slice(0, cut) + terms.join('') + xml.slice(cut);
}
