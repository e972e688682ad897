// The peak resident memory of the web view engine's page processes in a process group.
import { readdirSync, readFileSync } from 'node:fs';

function read(path: string): string | null {
  try {
    return readFileSync(path, 'utf8');
  } catch {
    return null;
  }
}

/** Largest VmHWM (in MB) of the WebKitWebProcess processes of group `group`; null when none. */
export function webProcessPeakMB(group: number): number | null {
  let peakKiB: number | null = null;
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const stat = read(`/proc/${name}/stat`);
    // The command name is in parentheses and may hold blanks; the group id is the third field after it.
    if (stat === null || !stat.includes('(WebKitWebProces')) continue;
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    if (Number(fields[2]) !== group) continue;
    const hwm = /VmHWM:\s+(\d+) kB/.exec(read(`/proc/${name}/status`) ?? '');
    if (hwm) peakKiB = Math.max(peakKiB ?? 0, Number(hwm[1]));
  }
  return peakKiB === null ? null : Math.round(peakKiB / 1024);
}
