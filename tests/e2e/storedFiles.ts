// What the web view wrote into the program's data folder, read straight from the disk.
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';

/** The regular files under a folder: the profile's socket is not something stored. */
function filesUnder(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    const kind = statSync(path);
    if (kind.isDirectory()) return filesUnder(path);
    return kind.isFile() ? [path] : [];
  });
}

/** Every file under the launch folder's data folder that holds `needle`, in UTF-8 or UTF-16. */
export function storedFilesHolding(dataDir: string, needle: string): string[] {
  const forms = [Buffer.from(needle, 'utf8'), Buffer.from(needle, 'utf16le')];
  return filesUnder(join(dataDir, 'data')).filter((path) => {
    const bytes = readFileSync(path);
    return forms.some((form) => bytes.includes(form));
  });
}
