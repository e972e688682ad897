// The older single-connection settings, turned into a connections record once.
import { DEFAULT_CONNECTION_SETTINGS, type ConnectionsRecord } from './connections';
import { generateId } from './ids';
import { asText } from './storedConnections';

export const LEGACY_SETTINGS_KEY = 'mostrand-gui:cdr-settings';

function readLegacyObject(): Record<string, unknown> | null {
  const text = localStorage.getItem(LEGACY_SETTINGS_KEY);
  if (!text) return null;
  try {
    const parsed: unknown = JSON.parse(text);
    if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) return null;
    return parsed as Record<string, unknown>;
  } catch {
    return null;
  }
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
