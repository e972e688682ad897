// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { jsonToXml, parseXml, xmlToJson, XmlError } from './xml.ts';

describe('XML reader', () => {
  it('reads entities, character references, CDATA and prefixed names', () => {
    const el = parseXml(
      '<?xml version="1.0"?><!-- c --><v:a xmlns:v="u" k="1 &amp; 2"><b>&lt;&#65;&#x42;&quot;</b><c><![CDATA[<raw>&]]></c></v:a>',
    );
    expect(el.name).toBe('a');
    expect(el.attrs.k).toBe('1 & 2');
    expect(el.children.map((c) => c.text)).toEqual(['<AB"', '<raw>&']);
  });

  it.each([
    ['an unclosed element', '<a><b></a>'],
    ['two roots', '<a/><b/>'],
    ['text outside the root', 'x<a/>'],
    ['a bare ampersand', '<a>&</a>'],
    ['an unknown entity', '<a>&nbsp;</a>'],
    ['a document type', '<!DOCTYPE a><a/>'],
    ['nothing', '   '],
    ['a reference beyond Unicode', '<a>&#x110000;</a>'],
    ['nesting deeper than 500', '<a>'.repeat(501) + '</a>'.repeat(501)],
  ])('refuses %s', (_n, text) => {
    expect(() => parseXml(text)).toThrow(XmlError);
  });
});

describe('canonical XML of a JSON object', () => {
  const status = {
    _type: 'EHR_STATUS',
    archetype_node_id: 'openEHR-EHR-EHR_STATUS.generic.v1',
    name: { value: 'A & <B> "c"\u0000' },
    subject: { _type: 'PARTY_SELF' },
    items: [{ value: 'one' }],
    is_queryable: true,
  };

  it('puts the type in xsi:type, archetype_node_id in an attribute and escapes text', () => {
    const xml = jsonToXml('ehr_status', status);
    expect(xml).toContain(
      '<ehr_status xmlns="http://schemas.openehr.org/v1" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" archetype_node_id="openEHR-EHR-EHR_STATUS.generic.v1">',
    );
    expect(xml).toContain('<subject xsi:type="PARTY_SELF"/>');
    expect(xml).toContain('<value>A &amp; &lt;B&gt; &quot;c&quot;\ufffd</value>');
  });

  it('keeps a subtype on the root', () => {
    expect(jsonToXml('version', { _type: 'ORIGINAL_VERSION', uid: { value: 'x' } })).toContain(
      '<version xmlns="http://schemas.openehr.org/v1" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:type="ORIGINAL_VERSION">',
    );
  });

  it('reads back to the same object, lists, numbers and booleans included', () => {
    const back = {
      _type: 'EHR_STATUS',
      ...xmlToJson(
        parseXml(jsonToXml('ehr_status', { ...status, name: { value: 'plain' }, magnitude: 12.5 })),
      ),
    };
    expect(back).toEqual({ ...status, name: { value: 'plain' }, magnitude: 12.5 });
  });
});
