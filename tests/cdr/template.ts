// Operational templates: reading an uploaded OPT and the node tree the examples are made from.
import { HttpError } from './http.ts';
import { child, childText, parseXml, XmlError, type XmlElement } from './xml.ts';

export interface OptNode {
  rmType: string;
  nodeId: string;
  archetypeId?: string;
  name: string;
  min: number;
  max: number | null;
  /** Units of a DV_QUANTITY constraint. */
  units?: string;
  attributes: { name: string; multiple: boolean; children: OptNode[] }[];
}

export interface TemplateRecord {
  templateId: string;
  concept: string;
  archetypeId: string;
  createdTimestamp: string;
  xml: string;
  root: OptNode;
}

function termText(terms: XmlElement[], code: string): string | undefined {
  const t = terms.find((x) => x.attrs.code === code);
  return t?.children.find((c) => c.name === 'items' && c.attrs.id === 'text')?.text.trim();
}

function readNode(el: XmlElement, terms: XmlElement[], concept: string): OptNode {
  const archetypeId = childText(el, 'archetype_id', 'value');
  const ownTerms = archetypeId ? el.children.filter((c) => c.name === 'term_definitions') : terms;
  const nodeId = childText(el, 'node_id') ?? '';
  const occ = child(el, 'occurrences');
  const upperUnbounded = childText(occ, 'upper_unbounded') === 'true';
  const node: OptNode = {
    rmType: childText(el, 'rm_type_name') ?? '',
    nodeId,
    ...(archetypeId ? { archetypeId } : {}),
    name:
      (archetypeId && el.name === 'definition' ? concept : undefined) ??
      termText(ownTerms, nodeId || 'at0000') ??
      '',
    min: Number(childText(occ, 'lower') ?? '0'),
    max: upperUnbounded ? null : Number(childText(occ, 'upper') ?? '1'),
    attributes: [],
  };
  const units = childText(el, 'list', 'units');
  if (units) node.units = units;
  for (const a of el.children.filter((c) => c.name === 'attributes')) {
    node.attributes.push({
      name: childText(a, 'rm_attribute_name') ?? '',
      multiple: (a.attrs['xsi:type'] ?? '').includes('MULTIPLE'),
      children: a.children
        .filter((c) => c.name === 'children')
        .map((c) => readNode(c, ownTerms, concept)),
    });
  }
  return node;
}

/** Reads an OPT 1.4 document; 400 when the text is not one. */
export function readTemplate(xml: string, createdTimestamp: string): TemplateRecord {
  let root: XmlElement;
  try {
    root = parseXml(xml);
  } catch (e) {
    if (e instanceof XmlError)
      throw new HttpError(400, `The template is not valid XML: ${e.message}`);
    throw e;
  }
  if (root.name !== 'template')
    throw new HttpError(400, `Expected an operational template but found <${root.name}>.`);
  const templateId = childText(root, 'template_id', 'value');
  const concept = childText(root, 'concept');
  const definition = child(root, 'definition');
  const archetypeId = childText(definition, 'archetype_id', 'value');
  if (!templateId) throw new HttpError(400, 'The template has no template_id.');
  if (!definition || !archetypeId)
    throw new HttpError(400, 'The template has no definition with an archetype_id.');
  return {
    templateId,
    concept: concept ?? templateId,
    archetypeId,
    createdTimestamp,
    xml,
    root: readNode(definition, [], concept ?? templateId),
  };
}

/** The identifier a node gets in the web template and in flat paths. */
export function webId(name: string): string {
  const id = name
    .toLowerCase()
    .normalize('NFKD')
    .replace(/[^a-z0-9]+/g, '_')
    .replace(/^_+|_+$/g, '');
  return id === '' ? 'node' : id;
}

function webNode(node: OptNode, aqlPath: string): Record<string, unknown> {
  const children: Record<string, unknown>[] = [];
  for (const a of node.attributes) {
    for (const c of a.children) {
      const pred = c.archetypeId ?? c.nodeId;
      const path = `${aqlPath}/${a.name}${pred ? `[${pred}]` : ''}`;
      children.push(
        c.rmType.startsWith('DV_')
          ? { ...webNode(c, path), id: a.name, name: a.name }
          : webNode(c, path),
      );
    }
  }
  return {
    id: webId(node.name),
    name: node.name,
    localizedName: node.name,
    rmType: node.rmType,
    nodeId: node.archetypeId ?? node.nodeId,
    min: node.min,
    max: node.max ?? -1,
    aqlPath: aqlPath === '' ? '/' : aqlPath,
    ...(node.units
      ? {
          inputs: [
            {
              suffix: 'unit',
              type: 'CODED_TEXT',
              list: [{ value: node.units, label: node.units }],
            },
          ],
        }
      : {}),
    ...(children.length > 0 ? { children } : {}),
  };
}

/** The JSON form of a template: its web template. */
export function webTemplate(t: TemplateRecord): Record<string, unknown> {
  return {
    templateId: t.templateId,
    version: '2.3',
    defaultLanguage: 'en',
    languages: ['en'],
    tree: webNode(t.root, ''),
  };
}

export function templateListEntry(t: TemplateRecord): Record<string, unknown> {
  return {
    template_id: t.templateId,
    concept: t.concept,
    archetype_id: t.archetypeId,
    created_timestamp: t.createdTimestamp,
  };
}
