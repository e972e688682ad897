import { describe, expect, it } from 'vitest';
import { exampleDownloadName, sanitizeFileName, templateDownloadName } from './fileNames';

describe('sanitizeFileName', () => {
  it.each([
    [' Blood Pressure: final/2 ', 'Blood_Pressure_final_2'],
    ['a<>b|c?d*e"f\\g', 'a_b_c_d_e_f_g'],
    ['vital.signs.v1', 'vital.signs.v1'],
    ['tab\there\nnewline', 'tab_here_newline'],
    ['nul\u0000bell\u0007del\u007f', 'nul_bell_del_'],
    ['Ärzte—Bogen', 'Ärzte—Bogen'],
    ['../../etc/passwd', '.._.._etc_passwd'],
    ['.hidden', '.hidden'],
  ])('%j becomes %j', (text, name) => {
    expect(sanitizeFileName(text)).toBe(name);
  });

  it.each(['', '   ', '.', '..', ' ... '])('%j becomes "template"', (text) => {
    expect(sanitizeFileName(text)).toBe('template');
  });

  it('never leaves a path separator or a folder name', () => {
    for (const text of ['/', '\\', '/..', '..\\..', 'a/../b', '\u0000']) {
      const name = sanitizeFileName(text);
      expect(name).not.toMatch(/[/\\\u0000]/);
      expect(['.', '..', '']).not.toContain(name);
    }
  });
});

describe('download names', () => {
  it.each([
    ['vital signs', 'xml', 'vital_signs.xml'],
    ['vital signs', 'json', 'vital_signs.json'],
    ['vital signs', 'text', 'vital_signs.json'],
    ['..', 'xml', 'template.xml'],
  ] as const)('template %j answered as %s: %s', (id, language, name) => {
    expect(templateDownloadName(id, language)).toBe(name);
  });

  it.each([
    ['vital', 'XML', 'vital_example.xml'],
    ['vital', 'JSON', 'vital_example.json'],
    ['vital', 'FLAT', 'vital_example.json'],
    ['vital', 'STRUCTURED', 'vital_example.json'],
    ['', 'XML', 'template_example.xml'],
  ])('example of %j in %s: %s', (id, format, name) => {
    expect(exampleDownloadName(id, format)).toBe(name);
  });
});
