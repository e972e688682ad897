// Versioned objects: the versions of one EHR_STATUS or composition with their audits.
import { randomUUID } from 'node:crypto';

export type ChangeType = 'creation' | 'modification' | 'deleted';

const CHANGE_CODES: Record<ChangeType, string> = {
  creation: '249',
  modification: '251',
  deleted: '523',
};

export interface Version<T> {
  uid: string;
  number: number;
  data: T;
  changeType: ChangeType;
  timeCommitted: string;
  committer: string;
  contributionUid: string;
}

export interface Versioned<T> {
  uid: string;
  ownerId: string;
  timeCreated: string;
  versions: Version<T>[];
}

export const newUuid = (): string => randomUUID();

export const UUID_RE = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

export function versionUid(objectUid: string, systemId: string, n: number): string {
  return `${objectUid}::${systemId}::${n}`;
}

/** The versioned object uid of a version uid (the part before the first "::"). */
export function objectUidOf(uid: string): string {
  const i = uid.indexOf('::');
  return i < 0 ? uid : uid.slice(0, i);
}

export function createVersioned<T>(uid: string, ownerId: string, time: string): Versioned<T> {
  return { uid, ownerId, timeCreated: time, versions: [] };
}

/** Adds the next version and returns it; data may refer to its uid through the callback. */
export function commit<T>(
  vo: Versioned<T>,
  systemId: string,
  make: (uid: string) => T,
  changeType: ChangeType,
  time: string,
  committer: string,
): Version<T> {
  const number = vo.versions.length + 1;
  const uid = versionUid(vo.uid, systemId, number);
  const v: Version<T> = {
    uid,
    number,
    data: make(uid),
    changeType,
    timeCommitted: time,
    committer,
    contributionUid: newUuid(),
  };
  vo.versions.push(v);
  return v;
}

export function latest<T>(vo: Versioned<T>): Version<T> | undefined {
  return vo.versions[vo.versions.length - 1];
}

export function byUid<T>(vo: Versioned<T>, uid: string): Version<T> | undefined {
  return vo.versions.find((v) => v.uid === uid);
}

/** The version that was current at the given instant, or none when the object did not exist yet. */
export function atTime<T>(vo: Versioned<T>, instant: number): Version<T> | undefined {
  let found: Version<T> | undefined;
  for (const v of vo.versions) if (Date.parse(v.timeCommitted) <= instant) found = v;
  return found;
}

/** A time text that clients send as version_at_time; NaN when it is none. */
export function parseInstant(text: string): number {
  if (!/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(:\d{2}(\.\d+)?)?(Z|[+-]\d{2}:?\d{2})?$/.test(text))
    return NaN;
  return Date.parse(text);
}

function changeTypeJson(t: ChangeType): Record<string, unknown> {
  return {
    value: t,
    defining_code: { terminology_id: { value: 'openehr' }, code_string: CHANGE_CODES[t] },
  };
}

function auditJson(v: Version<unknown>, systemId: string): Record<string, unknown> {
  return {
    _type: 'AUDIT_DETAILS',
    system_id: systemId,
    time_committed: { value: v.timeCommitted },
    change_type: changeTypeJson(v.changeType),
    committer: { _type: 'PARTY_IDENTIFIED', name: v.committer },
  };
}

export function revisionHistoryJson(
  vo: Versioned<unknown>,
  systemId: string,
): Record<string, unknown> {
  return {
    items: vo.versions.map((v) => ({
      version_id: { value: v.uid },
      audits: [auditJson(v, systemId)],
    })),
  };
}

export function versionedObjectJson(vo: Versioned<unknown>, type: string): Record<string, unknown> {
  return {
    _type: type,
    uid: { _type: 'HIER_OBJECT_ID', value: vo.uid },
    owner_id: {
      id: { _type: 'HIER_OBJECT_ID', value: vo.ownerId },
      namespace: 'local',
      type: 'EHR',
    },
    time_created: { value: vo.timeCreated },
  };
}

export function originalVersionJson<T>(
  vo: Versioned<T>,
  v: Version<T>,
  systemId: string,
  data: unknown,
): Record<string, unknown> {
  const preceding = vo.versions[v.number - 2];
  return {
    _type: 'ORIGINAL_VERSION',
    contribution: {
      id: { _type: 'HIER_OBJECT_ID', value: v.contributionUid },
      namespace: 'local',
      type: 'CONTRIBUTION',
    },
    commit_audit: auditJson(v, systemId),
    uid: { _type: 'OBJECT_VERSION_ID', value: v.uid },
    ...(preceding
      ? { preceding_version_uid: { _type: 'OBJECT_VERSION_ID', value: preceding.uid } }
      : {}),
    data,
    lifecycle_state: {
      value: v.changeType === 'deleted' ? 'deleted' : 'complete',
      defining_code: {
        terminology_id: { value: 'openehr' },
        code_string: v.changeType === 'deleted' ? '523' : '532',
      },
    },
  };
}
