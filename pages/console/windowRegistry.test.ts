import { beforeEach, describe, expect, it } from 'vitest';
import { installFakeHost, type FakeHost } from '@shared/host/fake';
import { createWindowRegistry } from './windowRegistry';

let host: FakeHost;
beforeEach(() => {
  host = installFakeHost('main');
});

const open = (...labels: string[]) => labels.forEach((l) => host.windows.set(l, { url: '/keno/variant_one.html' }));
const closeRequests = () => host.calls.filter((c) => c.command === 'plugin:window|close').map((c) => c.args.label);

describe('append and delete', () => {
  it('keeps duplicates in order and deletes every copy', () => {
    const r = createWindowRegistry();
    r.append('a');
    r.append('b');
    r.append('a');
    expect([...r.windows]).toEqual(['a', 'b', 'a']);
    r.delete('a');
    r.delete('absent');
    expect([...r.windows]).toEqual(['b']);
  });
});

describe('stopAll', () => {
  it('does nothing with an empty list', async () => {
    const r = createWindowRegistry();
    await r.stopAll();
    expect(host.calls).toEqual([]);
    expect([...r.windows]).toEqual([]);
  });

  it('skips a window that has already gone and closes the others in order', async () => {
    open('s2', 's3');
    const r = createWindowRegistry();
    ['s1', 's2', 's3'].forEach((l) => r.append(l));
    await r.stopAll();
    expect(closeRequests()).toEqual(['s2', 's3']);
    expect([...r.windows]).toEqual([]);
    expect(host.windows.has('main')).toBe(true);
  });

  it('empties the list before the first lookup', async () => {
    open('s1');
    const r = createWindowRegistry();
    r.append('s1');
    const done = r.stopAll();
    expect([...r.windows]).toEqual([]);
    await done;
  });

  it('keeps a label appended while it runs listed and its window open', async () => {
    open('s1', 's2', 'late');
    const r = createWindowRegistry();
    r.append('s1');
    r.append('s2');
    let lookups = 0;
    host.commands.set('plugin:window|get_all_windows', () => {
      if (++lookups === 1) r.append('late');
      return [...host.windows.keys()];
    });
    await r.stopAll();
    expect(closeRequests()).toEqual(['s1', 's2']);
    expect([...r.windows]).toEqual(['late']);
  });

  it('does not wait for a close before the next lookup', async () => {
    open('s1', 's2');
    const r = createWindowRegistry();
    r.append('s1');
    r.append('s2');
    host.commands.set('plugin:window|close', () => new Promise(() => undefined));
    await r.stopAll();
    expect(closeRequests()).toEqual(['s1', 's2']);
  });
});
