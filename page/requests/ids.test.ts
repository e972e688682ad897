import { readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { generateId } from './ids';
import { APP_VERSION } from './version';

describe('generateId', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('gives a v4 UUID where the platform has them', () => {
    expect(generateId('conn')).toMatch(
      /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/,
    );
  });

  it('falls back to prefix, epoch milliseconds and a short base-36 tail', () => {
    vi.stubGlobal('crypto', {});
    const before = Date.now();
    const id = generateId('conn');
    const match = /^conn-(\d+)-([0-9a-z]{1,6})$/.exec(id);
    expect(match).not.toBeNull();
    expect(Number(match?.[1])).toBeGreaterThanOrEqual(before);
  });
});

describe('APP_VERSION', () => {
  it('equals the version of the program', () => {
    const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
    const pkg = JSON.parse(readFileSync(resolve(root, 'package.json'), 'utf8')) as {
      version: string;
    };
    const cmake = readFileSync(resolve(root, 'CMakeLists.txt'), 'utf8');
    expect(APP_VERSION).toBe(pkg.version);
    expect(cmake).toContain(`VERSION ${APP_VERSION} `);
  });
});
