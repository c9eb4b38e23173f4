import { beforeEach, describe, expect, it } from 'vitest';
import { installFakeHost, type FakeHost } from '@shared/testing/fakeHost';
import { CONSOLE_WINDOW } from '@shared/facts';
import { createWindowRegistry } from './windowRegistry';

let host: FakeHost;
beforeEach(() => {
  host = installFakeHost();
});

const open = (...labels: string[]) => labels.forEach((l) => host.windows.set(l, { url: '/keno/variant_one.html' }));
const closeRequests = () => host.calls.filter((c) => c.command === 'plugin:window|close').map((c) => c.args.label);

describe('append and delete', () => {
  it('keeps duplicates in order and deletes every copy', () => {
    const r = createWindowRegistry();
    r.append('a', 'M');
    r.append('b', 'M');
    r.append('a', 'M');
    expect([...r.windows]).toEqual(['a', 'b', 'a']);
    r.delete('a');
    r.delete('absent');
    expect([...r.windows]).toEqual(['b']);
  });

  it('records each label with its monitor as plain data that survives a JSON round trip', () => {
    const r = createWindowRegistry();
    r.append('a', 'HDMI-1');
    r.append('b', 'DP-2');
    const saved = JSON.parse(JSON.stringify(r.entries));
    expect(saved).toEqual([
      { label: 'a', monitor: 'HDMI-1' },
      { label: 'b', monitor: 'DP-2' },
    ]);
    r.delete('a');
    expect(r.entries).toEqual([{ label: 'b', monitor: 'DP-2' }]);
  });
});

describe('windowOn', () => {
  // Each step is [action, label, monitor]; then windowOn is asked for every monitor.
  type Step = ['append', string, string] | ['delete', string];
  it.each<[string, Step[], Record<string, string | undefined>]>([
    ['nothing listed', [], { L: undefined }],
    [
      'one window per monitor',
      [
        ['append', 'a', 'L'],
        ['append', 'b', 'R'],
      ],
      { L: 'a', R: 'b', X: undefined },
    ],
    [
      'the last listed window of a monitor',
      [
        ['append', 'a', 'L'],
        ['append', 'b', 'R'],
        ['append', 'c', 'L'],
      ],
      { L: 'c', R: 'b' },
    ],
    [
      'the earlier window once the last is deleted',
      [
        ['append', 'a', 'L'],
        ['append', 'c', 'L'],
        ['delete', 'c'],
      ],
      { L: 'a' },
    ],
    [
      'a label listed again last, on another monitor',
      [
        ['append', 'a', 'L'],
        ['append', 'b', 'L'],
        ['append', 'a', 'R'],
      ],
      { L: 'b', R: 'a' },
    ],
    [
      'no window once its only label is deleted',
      [
        ['append', 'a', 'L'],
        ['delete', 'a'],
      ],
      { L: undefined },
    ],
  ])('%s', (_case, steps, expected) => {
    const r = createWindowRegistry();
    for (const step of steps) {
      if (step[0] === 'append') r.append(step[1], step[2]);
      else r.delete(step[1]);
    }
    for (const [mon, label] of Object.entries(expected)) expect(r.windowOn(mon)).toBe(label);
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
    ['s1', 's2', 's3'].forEach((l) => r.append(l, 'M'));
    await r.stopAll();
    expect(closeRequests()).toEqual(['s2', 's3']);
    expect([...r.windows]).toEqual([]);
    expect(r.entries).toEqual([]);
    expect(r.windowOn('M')).toBeUndefined();
    expect(host.windows.has(CONSOLE_WINDOW)).toBe(true);
  });

  it('empties the list before the first lookup', async () => {
    open('s1');
    const r = createWindowRegistry();
    r.append('s1', 'M');
    const done = r.stopAll();
    expect([...r.windows]).toEqual([]);
    await done;
  });

  it('keeps a label appended while it runs listed and its window open', async () => {
    open('s1', 's2', 'late');
    const r = createWindowRegistry();
    r.append('s1', 'M');
    r.append('s2', 'M');
    let lookups = 0;
    host.commands.set('plugin:window|get_all_windows', () => {
      if (++lookups === 1) r.append('late', 'M');
      return [...host.windows.keys()];
    });
    await r.stopAll();
    expect(closeRequests()).toEqual(['s1', 's2']);
    expect([...r.windows]).toEqual(['late']);
    expect(r.windowOn('M')).toBe('late');
  });

  it('does not wait for a close before the next lookup', async () => {
    open('s1', 's2');
    const r = createWindowRegistry();
    r.append('s1', 'M');
    r.append('s2', 'M');
    host.commands.set('plugin:window|close', () => new Promise(() => undefined));
    await r.stopAll();
    expect(closeRequests()).toEqual(['s1', 's2']);
  });
});

describe('windows found parked as the console page started', () => {
  const RIGHT = { name: 'RIGHT', scaleFactor: 1, position: { x: 1920, y: 0 }, size: { width: 1920, height: 1080 } };
  // A display on the right TV, parked while that TV is away (no monitor holds its place).
  const parked = () => {
    host.windows.set('s_right', { url: '/keno/variant_one.html', x: 1920, y: 0 });
    return createWindowRegistry({ placed: [], away: ['s_right'] });
  };

  it('is listed on its monitor once the host has put it back there, and only once', async () => {
    const r = parked();
    expect(await r.takeBack('RIGHT')).toBeUndefined(); // still away
    expect(await r.takeBack('DUMMY0')).toBeUndefined(); // another monitor
    host.monitors.push(RIGHT);
    expect(await r.takeBack('DUMMY0')).toBeUndefined();
    expect(await r.takeBack('RIGHT')).toBe('s_right');
    expect(r.entries).toEqual([{ label: 's_right', monitor: 'RIGHT' }]);
    expect(await r.takeBack('RIGHT')).toBeUndefined();
  });

  it('is forgotten once closed, and closed by stopAll while still away', async () => {
    const r = parked();
    await r.stopAll();
    expect(closeRequests()).toEqual(['s_right']);
    host.monitors.push(RIGHT);
    expect(await r.takeBack('RIGHT')).toBeUndefined();

    const again = parked();
    host.windows.delete('s_right');
    expect(await again.takeBack('RIGHT')).toBeUndefined();
    expect(again.entries).toEqual([]);
  });
});
