// The older single-connection settings, turned into a connections record once.
import { asText, isRecord, readJson } from '../components/jsonValues';
import { DEFAULT_CONNECTION_SETTINGS, type ConnectionsRecord } from './connections';
import { generateId } from './ids';

export const LEGACY_SETTINGS_KEY = 'mostrand-gui:cdr-settings';

function readLegacyObject(): Record<string, unknown> | null {
  const text = localStorage.getItem(LEGACY_SETTINGS_KEY);
  if (!text) return null;
  const parsed = readJson(text);
  return isRecord(parsed) ? parsed : null;
}

/** A one-connection record made from the legacy settings, or null when they hold no server. */
export function migrateLegacySettings(): ConnectionsRecord | null {
  const legacy = readLegacyObject();
  if (!legacy) return null;
  const merged: Record<string, unknown> = { ...DEFAULT_CONNECTION_SETTINGS, ...legacy };
  const cdrUrl = asText(merged.cdrUrl);
  if (!cdrUrl) return null;
  const id = generateId('conn');
  const connection = {
    id,
    name: 'Default',
    cdrUrl,
    authType: asText(merged.authType),
    username: asText(merged.username),
    password: asText(merged.password),
  };
  return { connections: [connection], activeId: id };
}

/** Once the migrated password is stored protected, the legacy record must not keep it in clear. */
export function forgetLegacyPassword(): void {
  const legacy = readLegacyObject();
  if (!legacy || !('password' in legacy)) return;
  const { password: _dropped, ...rest } = legacy;
  localStorage.setItem(LEGACY_SETTINGS_KEY, JSON.stringify(rest));
}
