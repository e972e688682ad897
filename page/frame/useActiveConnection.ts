// Follows the active connection through every change written to the connection store.
import { useEffect, useState } from 'react';
import {
  getActiveConnection,
  subscribeConnectionsChanged,
  type Connection,
} from '../requests/connectionStore';

export function useActiveConnection(): Connection | null {
  const [active, setActive] = useState<Connection | null>(null);
  useEffect(() => {
    let latest = 0;
    let live = true;
    const refresh = () => {
      // Reads finish in call order, but only the newest one may decide what shows.
      const ticket = ++latest;
      getActiveConnection().then(
        (connection) => {
          if (live && ticket === latest) setActive(connection);
        },
        () => undefined,
      );
    };
    refresh();
    const unsubscribe = subscribeConnectionsChanged(refresh);
    return () => {
      live = false;
      unsubscribe();
    };
  }, []);
  return active;
}
