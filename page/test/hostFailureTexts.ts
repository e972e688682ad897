// The host's failure texts for a request that gets no reply, listed once for its unit tests and
// the page's (tests/host_failure_texts.json).
import listed from '../../tests/host_failure_texts.json';

export const HOST_FAILURE_TEXTS: Readonly<Record<string, string>> = listed.texts;

/** The text of that name with each {placeholder} filled in; throws for a name or value it lacks. */
export function hostFailureText(name: string, values: Readonly<Record<string, string>>): string {
  const text = HOST_FAILURE_TEXTS[name];
  if (text === undefined) throw new Error(`No host failure text named ${name}`);
  return text.replace(/\{(\w+)\}/g, (_all, key: string) => {
    const value = values[key];
    if (value === undefined) throw new Error(`No value for {${key}} in ${name}`);
    return value;
  });
}
