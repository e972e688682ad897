// The connection records the store keeps and the request builder reads.

export interface ConnectionSettings {
  cdrUrl: string;
  authType: string;
  username: string;
  password: string;
  /** The host's reason when the stored password could not be opened; requests then refuse to go. */
  passwordError?: string;
}

export interface Connection extends ConnectionSettings {
  id: string;
  name: string;
  /**
   * Set when the stored password could not be opened (for instance the user's key is gone):
   * `password` is then empty and the Settings view should ask for it again. Saving the
   * connection with the password still empty keeps the stored, unopened one.
   */
  passwordUnreadable?: boolean;
}

export interface ConnectionsRecord {
  connections: Connection[];
  activeId: string | null;
}

export const DEFAULT_CONNECTION_SETTINGS: Readonly<ConnectionSettings> = Object.freeze({
  cdrUrl: '',
  authType: 'basic',
  username: '',
  password: '',
});

export const EMPTY_CONNECTIONS_RECORD: Readonly<ConnectionsRecord> = Object.freeze({
  connections: [],
  activeId: null,
});
