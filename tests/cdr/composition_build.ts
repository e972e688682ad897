// Making a composition in canonical JSON from a template: the example a client can ask for.
import type { Json } from './rm.ts';
import type { OptNode, TemplateRecord } from './template.ts';

export interface BuildOptions {
  time: string;
  composer: string;
}

function coded(value: string, terminology: string, code: string): Json {
  return {
    _type: 'DV_CODED_TEXT',
    value,
    defining_code: { terminology_id: { value: terminology }, code_string: code },
  };
}

const language = (): Json => ({ terminology_id: { value: 'ISO_639-1' }, code_string: 'en' });

function dataValue(node: OptNode, counter: { n: number }): Json {
  switch (node.rmType) {
    case 'DV_QUANTITY': {
      const magnitude = Math.max(0, 120 - 40 * counter.n++);
      return { _type: 'DV_QUANTITY', magnitude, units: node.units ?? '1' };
    }
    case 'DV_COUNT':
      return { _type: 'DV_COUNT', magnitude: 1 };
    case 'DV_BOOLEAN':
      return { _type: 'DV_BOOLEAN', value: true };
    case 'DV_DATE_TIME':
      return { _type: 'DV_DATE_TIME', value: '2024-01-01T00:00:00.000Z' };
    case 'DV_CODED_TEXT':
      return coded('Lorem', 'local', 'at0000');
    default:
      return { _type: 'DV_TEXT', value: 'Lorem ipsum' };
  }
}

function locatable(
  node: OptNode,
  t: TemplateRecord,
  o: BuildOptions,
  counter: { n: number },
): Json {
  const obj: Json = {
    _type: node.rmType,
    archetype_node_id: node.archetypeId ?? node.nodeId,
    name: { _type: 'DV_TEXT', value: node.name },
  };
  if (node.archetypeId) {
    obj.archetype_details = {
      archetype_id: { value: node.archetypeId },
      ...(node.rmType === 'COMPOSITION' ? { template_id: { value: t.templateId } } : {}),
      rm_version: '1.0.4',
    };
  }
  switch (node.rmType) {
    case 'COMPOSITION':
      Object.assign(obj, {
        language: language(),
        territory: { terminology_id: { value: 'ISO_3166-1' }, code_string: 'GB' },
        category: coded('event', 'openehr', '433'),
        composer: { _type: 'PARTY_IDENTIFIED', name: o.composer },
        context: {
          start_time: { _type: 'DV_DATE_TIME', value: o.time },
          setting: coded('other care', 'openehr', '238'),
        },
      });
      break;
    case 'OBSERVATION':
    case 'EVALUATION':
    case 'INSTRUCTION':
    case 'ACTION':
      Object.assign(obj, {
        language: language(),
        encoding: { terminology_id: { value: 'IANA_character-sets' }, code_string: 'UTF-8' },
        subject: { _type: 'PARTY_SELF' },
      });
      break;
    case 'HISTORY':
      obj.origin = { _type: 'DV_DATE_TIME', value: o.time };
      break;
    case 'POINT_EVENT':
    case 'INTERVAL_EVENT':
      obj.time = { _type: 'DV_DATE_TIME', value: o.time };
      break;
  }
  for (const a of node.attributes) {
    const built = a.children.map((c) =>
      c.rmType.startsWith('DV_') ? dataValue(c, counter) : locatable(c, t, o, counter),
    );
    if (built.length === 0) continue;
    obj[a.name] = a.multiple ? built : built[0];
  }
  return obj;
}

/** A complete composition of the template with made-up values, without a uid. */
export function exampleComposition(t: TemplateRecord, o: BuildOptions): Json {
  return locatable(t.root, t, o, { n: 0 });
}
