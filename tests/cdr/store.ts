// The in-memory repository: EHRs with their EHR_STATUS and compositions, templates, stored queries.
import { HttpError } from './http.ts';
import { ehrStatusJson, subjectOf, type Json } from './rm.ts';
import {
  commit,
  createVersioned,
  latest,
  newUuid,
  versionUid,
  type ChangeType,
  type Version,
  type Versioned,
} from './versioned.ts';
import type { TemplateRecord } from './template.ts';

export interface EhrRecord {
  ehrId: string;
  timeCreated: string;
  accessUid: string;
  status: Versioned<Json>;
  compositions: Map<string, Versioned<Json>>;
}

export interface StoredQuery {
  name: string;
  type: string;
  version: string;
  saved: string;
  q: string;
}

export const DEFAULT_SYSTEM_ID = 'cdr.vintrel.test';
export const DEFAULT_COMMITTER = 'Vintrel Test Server';

export class CdrStore {
  readonly systemId: string;
  readonly ehrs = new Map<string, EhrRecord>();
  readonly templates = new Map<string, TemplateRecord>();
  readonly storedQueries: StoredQuery[] = [];
  private lastTime = 0;

  constructor(systemId = DEFAULT_SYSTEM_ID) {
    this.systemId = systemId;
  }

  /** The current time as ISO text, strictly later than any time handed out before. */
  now(): string {
    const t = Math.max(Date.now(), this.lastTime + 1);
    this.lastTime = t;
    return new Date(t).toISOString();
  }

  ehr(ehrId: string): EhrRecord {
    const r = this.ehrs.get(ehrId);
    if (!r) throw new HttpError(404, `EHR with id ${ehrId} not found.`);
    return r;
  }

  findEhrBySubject(id: string, namespace: string): EhrRecord | undefined {
    for (const r of this.ehrs.values()) {
      const s = subjectOf(latest(r.status)?.data ?? {});
      if (s.id === id && s.namespace === namespace) return r;
    }
    return undefined;
  }

  /** Creates an EHR; status is a checked EHR_STATUS or none for the default one. */
  createEhr(
    opts: {
      ehrId?: string;
      status?: Json;
      time?: string;
      statusUid?: string;
      accessUid?: string;
    } = {},
  ): EhrRecord {
    const ehrId = opts.ehrId ?? newUuid();
    if (this.ehrs.has(ehrId)) throw new HttpError(409, `EHR with id ${ehrId} already exists.`);
    if (opts.status) {
      const s = subjectOf(opts.status);
      if (
        s.id !== undefined &&
        s.namespace !== undefined &&
        this.findEhrBySubject(s.id, s.namespace)
      ) {
        throw new HttpError(
          409,
          `An EHR for subject ${s.id} in namespace ${s.namespace} already exists.`,
        );
      }
    }
    const time = opts.time ?? this.now();
    const status = createVersioned<Json>(opts.statusUid ?? newUuid(), ehrId, time);
    commit(
      status,
      this.systemId,
      (uid) => withUid(opts.status ?? ehrStatusJson(uid), uid),
      'creation',
      time,
      DEFAULT_COMMITTER,
    );
    const rec: EhrRecord = {
      ehrId,
      timeCreated: time,
      accessUid: versionUid(opts.accessUid ?? newUuid(), this.systemId, 1),
      status,
      compositions: new Map(),
    };
    this.ehrs.set(ehrId, rec);
    return rec;
  }

  updateEhrStatus(ehrId: string, ifMatch: string, status: Json, time?: string): Version<Json> {
    const rec = this.ehr(ehrId);
    const cur = latest(rec.status);
    if (!cur || cur.uid !== ifMatch) throw preconditionFailed(cur?.uid);
    return commit(
      rec.status,
      this.systemId,
      (uid) => withUid(status, uid),
      'modification',
      time ?? this.now(),
      DEFAULT_COMMITTER,
    );
  }

  createComposition(
    ehrId: string,
    comp: Json,
    opts: { uid?: string; time?: string; committer?: string } = {},
  ): Versioned<Json> {
    const rec = this.ehr(ehrId);
    const time = opts.time ?? this.now();
    const vo = createVersioned<Json>(opts.uid ?? newUuid(), ehrId, time);
    commit(
      vo,
      this.systemId,
      (uid) => withUid(comp, uid),
      'creation',
      time,
      opts.committer ?? DEFAULT_COMMITTER,
    );
    rec.compositions.set(vo.uid, vo);
    return vo;
  }

  composition(ehrId: string, objectUid: string): Versioned<Json> {
    const vo = this.ehr(ehrId).compositions.get(objectUid);
    if (!vo)
      throw new HttpError(404, `Composition with uid ${objectUid} not found in EHR ${ehrId}.`);
    return vo;
  }

  updateComposition(
    ehrId: string,
    objectUid: string,
    ifMatch: string,
    comp: Json,
    opts: { time?: string; committer?: string; changeType?: ChangeType } = {},
  ): Version<Json> {
    const vo = this.composition(ehrId, objectUid);
    const cur = latest(vo);
    if (!cur || cur.uid !== ifMatch) throw preconditionFailed(cur?.uid);
    return commit(
      vo,
      this.systemId,
      (uid) => withUid(comp, uid),
      opts.changeType ?? 'modification',
      opts.time ?? this.now(),
      opts.committer ?? DEFAULT_COMMITTER,
    );
  }

  queryVersions(name: string): StoredQuery[] {
    return this.storedQueries
      .filter((q) => q.name === name)
      .sort((a, b) => compareVersions(a.version, b.version));
  }

  /** Stores a query under a version, or under the next patch version when none is given. */
  storeQuery(name: string, version: string | undefined, q: string, saved?: string): StoredQuery {
    const versions = this.queryVersions(name);
    let v = version;
    if (v === undefined) {
      const last = versions[versions.length - 1];
      const parts = (last?.version ?? '0.0.-1').split('.').map(Number);
      v = `${parts[0] ?? 0}.${parts[1] ?? 0}.${(parts[2] ?? 0) + 1}`;
      if (!last) v = '1.0.0';
    }
    if (versions.some((x) => x.version === v))
      throw new HttpError(409, `Query ${name} version ${v} already exists.`);
    const entry: StoredQuery = { name, type: 'AQL', version: v, saved: saved ?? this.now(), q };
    this.storedQueries.push(entry);
    return entry;
  }

  /** The latest version of a stored query that matches a full or partial version ("1", "1.0"). */
  findQuery(name: string, version?: string): StoredQuery | undefined {
    const matching = this.queryVersions(name).filter(
      (q) => version === undefined || q.version === version || q.version.startsWith(version + '.'),
    );
    return matching[matching.length - 1];
  }

  deleteQuery(name: string, version: string): void {
    const i = this.storedQueries.findIndex((q) => q.name === name && q.version === version);
    if (i < 0) throw new HttpError(404, `Query ${name} version ${version} not found.`);
    this.storedQueries.splice(i, 1);
  }
}

export function compareVersions(a: string, b: string): number {
  const pa = a.split('.').map(Number);
  const pb = b.split('.').map(Number);
  for (let i = 0; i < 3; i++) {
    const d = (pa[i] ?? 0) - (pb[i] ?? 0);
    if (d !== 0) return d;
  }
  return 0;
}

function preconditionFailed(current: string | undefined): HttpError {
  return new HttpError(
    412,
    `If-Match does not name the latest version${current ? `; the latest is ${current}` : ''}.`,
    current ? { ETag: `"${current}"` } : {},
  );
}

function withUid(obj: Json, uid: string): Json {
  const entries = Object.entries(structuredClone(obj)).filter(([k]) => k !== 'uid');
  // canonical member order: uid follows name and archetype_node_id
  const at =
    Math.max(
      entries.findIndex(([k]) => k === 'name'),
      entries.findIndex(([k]) => k === 'archetype_node_id'),
    ) + 1;
  entries.splice(at, 0, ['uid', { _type: 'OBJECT_VERSION_ID', value: uid }]);
  return Object.fromEntries(entries);
}
