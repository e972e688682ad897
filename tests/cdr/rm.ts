// Canonical JSON of the RM objects the server keeps, and the checks on objects clients send.
import { HttpError, isObject, parseJsonBody } from './http.ts';
import { parseXml, xmlToJson, XmlError } from './xml.ts';

export type Json = Record<string, unknown>;

export interface Subject {
  id: string;
  scheme: string;
  namespace: string;
}

export function ehrStatusJson(uid: string, subject?: Subject): Json {
  return {
    _type: 'EHR_STATUS',
    archetype_node_id: 'openEHR-EHR-EHR_STATUS.generic.v1',
    name: { value: 'EHR Status' },
    uid: { _type: 'OBJECT_VERSION_ID', value: uid },
    subject: subject
      ? {
          _type: 'PARTY_SELF',
          external_ref: {
            id: { _type: 'GENERIC_ID', value: subject.id, scheme: subject.scheme },
            namespace: subject.namespace,
            type: 'PERSON',
          },
        }
      : { _type: 'PARTY_SELF' },
    is_queryable: true,
    is_modifiable: true,
  };
}

/** The subject's id and namespace of an EHR_STATUS, when it names one. */
export function subjectOf(status: Json): { id?: string; namespace?: string } {
  const ref = (status.subject as Json | undefined)?.external_ref as Json | undefined;
  const id = (ref?.id as Json | undefined)?.value;
  const ns = ref?.namespace;
  return {
    id: typeof id === 'string' ? id : undefined,
    namespace: typeof ns === 'string' ? ns : undefined,
  };
}

/** Reads a request body as an RM object in JSON or XML (by content type); 400 when it is neither. */
export function readRmBody(body: string, xml: boolean, rootName: string): Json {
  if (xml) {
    try {
      const root = parseXml(body);
      if (root.name !== rootName)
        throw new HttpError(400, `Expected a <${rootName}> element but found <${root.name}>.`);
      return { _type: rootName.toUpperCase(), ...xmlToJson(root) };
    } catch (e) {
      if (e instanceof XmlError)
        throw new HttpError(400, `The request body is not valid XML: ${e.message}`);
      throw e;
    }
  }
  const v = parseJsonBody(body);
  if (!isObject(v))
    throw new HttpError(400, `The request body is not a ${rootName.toUpperCase()} object.`);
  return v;
}

/** Checks an EHR_STATUS a client sent; 400 with the reason when it is not one. */
export function checkEhrStatus(v: Json): void {
  const problems: string[] = [];
  if (v._type !== 'EHR_STATUS') problems.push('_type must be "EHR_STATUS"');
  if (typeof v.archetype_node_id !== 'string') problems.push('archetype_node_id is missing');
  if (!isObject(v.name) || typeof v.name.value !== 'string') problems.push('name/value is missing');
  if (!isObject(v.subject)) problems.push('subject is missing');
  if (typeof v.is_queryable !== 'boolean') problems.push('is_queryable must be a boolean');
  if (typeof v.is_modifiable !== 'boolean') problems.push('is_modifiable must be a boolean');
  if (problems.length > 0) throw new HttpError(400, `Invalid EHR_STATUS: ${problems.join('; ')}.`);
}

export function objectRef(uid: string, type: string): Json {
  return { id: { _type: 'OBJECT_VERSION_ID', value: uid }, namespace: 'local', type };
}
