import { describe, expect, it } from 'vitest';
import { fakeHostForEachTest } from '../test/fakeHost';
import {
  failureMessage,
  invokeCommand,
  openExternalUrl,
  saveTextAs,
  showSaveDialog,
  writeClipboardText,
} from './bridge';

const host = fakeHostForEachTest();

describe('argument shapes', () => {
  it.each([
    [
      'openExternalUrl',
      () => openExternalUrl('mailto:a@example.org'),
      'plugin:opener|open_url',
      { url: 'mailto:a@example.org' },
    ],
    [
      'writeClipboardText',
      () => writeClipboardText('a\r\nb'),
      'plugin:clipboard-manager|write_text',
      { text: 'a\r\nb' },
    ],
    [
      'showSaveDialog',
      () =>
        showSaveDialog({ defaultPath: 'x.csv', filters: [{ name: 'CSV', extensions: ['csv'] }] }),
      'plugin:dialog|save',
      { options: { defaultPath: 'x.csv', filters: [{ name: 'CSV', extensions: ['csv'] }] } },
    ],
    [
      'showSaveDialog without options',
      () => showSaveDialog(),
      'plugin:dialog|save',
      { options: {} },
    ],
    ['invokeCommand without arguments', () => invokeCommand('anything'), 'anything', {}],
  ])('%s sends exactly its members', async (_name, call, cmd, args) => {
    host.on(cmd, () => null);
    await call();
    expect(host.sent).toEqual([{ cmd, args }]);
  });
});

describe('invokeCommand', () => {
  it('resolves with the reply unchanged', async () => {
    host.on('echo', (args) => ({ got: args }));
    await expect(invokeCommand('echo', { a: [1, 'x'] })).resolves.toEqual({ got: { a: [1, 'x'] } });
  });

  it.each([
    ['an unknown command', 'greet ', 'Command greet  not found'],
    [
      'a refused platform command',
      'plugin:dialog|open',
      'Command plugin:dialog|open not allowed by ACL',
    ],
  ])('rejects with the host text for %s', async (_name, cmd, text) => {
    if (cmd.startsWith('plugin:')) host.on(cmd, () => Promise.reject(text));
    await expect(invokeCommand(cmd)).rejects.toBe(text);
  });

  it('rejects with the opener scope text for a file URL', async () => {
    host.on('plugin:opener|open_url', (args) => {
      throw `Not allowed to open url ${String(args.url)}`;
    });
    await expect(openExternalUrl('file:///etc/passwd')).rejects.toBe(
      'Not allowed to open url file:///etc/passwd',
    );
  });

  it('lets replies arrive in any order', async () => {
    const release: Array<() => void> = [];
    host.on('slow', (args) => new Promise((resolve) => release.push(() => resolve(args.n))));
    const first = invokeCommand('slow', { n: 1 });
    const second = invokeCommand('slow', { n: 2 });
    await Promise.resolve();
    await Promise.resolve();
    release[1]?.();
    await expect(second).resolves.toBe(2);
    release[0]?.();
    await expect(first).resolves.toBe(1);
  });
});

describe('showSaveDialog', () => {
  it.each([
    ['a chosen path', '/tmp/out.csv', '/tmp/out.csv'],
    ['a cancelled dialog', null, null],
  ])('resolves with %s', async (_name, answer, expected) => {
    host.on('plugin:dialog|save', () => answer);
    await expect(showSaveDialog({ defaultPath: 'x.csv' })).resolves.toBe(expected);
  });
});

describe('saveTextAs', () => {
  const request = {
    defaultFileName: 'rows.csv',
    content: 'a,b\r\n"1",2\n',
    filterName: 'CSV',
    extensions: ['csv'],
  };

  it.each([
    ['cancelled', null],
    ['answered with an empty path', ''],
  ])('resolves false and writes nothing when the dialog is %s', async (_name, answer) => {
    host.on('plugin:dialog|save', () => answer);
    host.on('save_file', () => null);
    await expect(saveTextAs(request)).resolves.toBe(false);
    expect(host.sent.map((c) => c.cmd)).toEqual(['plugin:dialog|save']);
  });

  it('asks first, then writes the content unchanged at the chosen path', async () => {
    let written = false;
    host.on('plugin:dialog|save', () => '/home/u/my rows.csv');
    host.on('save_file', async () => {
      await Promise.resolve();
      written = true;
      return null;
    });
    const result = await saveTextAs(request);
    expect(written).toBe(true);
    expect(result).toBe(true);
    expect(host.sent).toEqual([
      {
        cmd: 'plugin:dialog|save',
        args: {
          options: { defaultPath: 'rows.csv', filters: [{ name: 'CSV', extensions: ['csv'] }] },
        },
      },
      { cmd: 'save_file', args: { path: '/home/u/my rows.csv', content: request.content } },
    ]);
  });

  it('passes a write failure on with the host text', async () => {
    host.on('plugin:dialog|save', () => '/ro/x.csv');
    host.on('save_file', () => {
      throw 'Failed to write /ro/x.csv: Permission denied (os error 13)';
    });
    await expect(saveTextAs(request)).rejects.toBe(
      'Failed to write /ro/x.csv: Permission denied (os error 13)',
    );
  });

  it('sends no save_file when the dialog fails', async () => {
    host.on('plugin:dialog|save', () => {
      throw 'dialog broke';
    });
    await expect(saveTextAs(request)).rejects.toBe('dialog broke');
    expect(host.sent.map((c) => c.cmd)).toEqual(['plugin:dialog|save']);
  });
});

describe('failureMessage', () => {
  it.each([
    [new Error('boom'), 'boom'],
    ['Request to http://x/ failed: refused', 'Request to http://x/ failed: refused'],
    [42, '42'],
  ])('turns %s into its text', (failure, text) => {
    expect(failureMessage(failure)).toBe(text);
  });
});

describe('without a host', () => {
  it('rejects instead of throwing synchronously', async () => {
    host.uninstall();
    const call = invokeCommand('save_file');
    await expect(call).rejects.toThrow('not available');
  });
});
