// The peak resident memory of the program's processes in a process group: the web view engine's
// page processes and the host.
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';

function read(path: string): string | null {
  try {
    return readFileSync(path, 'utf8');
  } catch {
    return null;
  }
}

/** Ids of the processes of group `group` whose command name starts with `command`. */
function processesOf(group: number, command: string): number[] {
  const found: number[] = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const stat = read(`/proc/${name}/stat`);
    // The command name is in parentheses and may hold blanks; the group id is the third field after it.
    if (stat === null || !stat.includes(`(${command}`)) continue;
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    if (Number(fields[2]) === group) found.push(Number(name));
  }
  return found;
}

function largestMB(group: number, command: string, field: 'VmHWM' | 'VmRSS'): number | null {
  let largestKiB: number | null = null;
  for (const pid of processesOf(group, command)) {
    const size = new RegExp(`${field}:\\s+(\\d+) kB`).exec(read(`/proc/${pid}/status`) ?? '');
    if (size) largestKiB = Math.max(largestKiB ?? 0, Number(size[1]));
  }
  return largestKiB === null ? null : Math.round(largestKiB / 1024);
}

/** Largest VmHWM (in MB) of the processes of group `group` named `command`; null when none. */
export function peakMB(group: number, command: string): number | null {
  return largestMB(group, command, 'VmHWM');
}

/** Largest present resident size (VmRSS, in MB) of those processes; null when none. */
export function residentMB(group: number, command: string): number | null {
  return largestMB(group, command, 'VmRSS');
}

/** Starts the peaks of those processes again from their present resident size. */
export function resetPeaks(group: number, command: string): void {
  for (const pid of processesOf(group, command)) {
    try {
      writeFileSync(`/proc/${pid}/clear_refs`, '5');
    } catch {
      /* gone meanwhile */
    }
  }
}

/** Largest VmHWM (in MB) of the WebKitWebProcess processes of group `group`; null when none. */
export function webProcessPeakMB(group: number): number | null {
  return peakMB(group, 'WebKitWebProces');
}
