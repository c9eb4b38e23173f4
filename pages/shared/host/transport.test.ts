import { describe, it, expect, afterEach, vi } from 'vitest';
import { QtTransport } from './transport';

// A stand-in for qwebchannel.js: one "bridge" object that answers every invoke with its command.
let ids: number[] = [];
let fireEvent: (handlerId: number, event: string, payloadJson: string, sender: string) => void = () => undefined;
function installChannel(more: Record<string, unknown> = {}) {
  let respond: (id: number, ok: boolean, v: string) => void = () => undefined;
  window.qt = { webChannelTransport: {} };
  window.QWebChannel = class {
    constructor(_t: unknown, ready: (c: { objects: Record<string, unknown> }) => void) {
      ready({
        objects: {
          bridge: {
            label: 'screen_1',
            ...more,
            invoke: (command: string, _args: string, id: number) => {
              ids.push(id);
              setTimeout(() => respond(id, true, JSON.stringify(command)));
            },
            response: { connect: (cb: typeof respond) => (respond = cb) },
            event: { connect: (cb: typeof fireEvent) => (fireEvent = cb) },
          },
        },
      });
    }
  } as unknown as Window['QWebChannel'];
}

afterEach(() => {
  ids = [];
  delete window.QWebChannel;
  delete window.qt;
  vi.useRealTimers();
});

describe('the page waits for a channel the host hands over late', () => {
  it.each([
    ['present from the start', 'before'],
    ['handed over after the page loaded', 'after'],
  ])('answers invocations when the channel is %s', async (_name, when) => {
    if (when === 'before') installChannel();
    const t = new QtTransport(1000);
    const answer = t.invoke('greet', {});
    if (when === 'after') {
      installChannel();
      window.dispatchEvent(new Event('vexal:channel'));
    }
    await expect(answer).resolves.toBe('greet');
    expect(t.label).toBe('screen_1');
  });

  it('gives up with "host bridge unavailable" when no channel comes', async () => {
    vi.useFakeTimers();
    const t = new QtTransport(1000);
    const answer = t.invoke('greet', {});
    const seen = expect(answer).rejects.toThrow('host bridge unavailable');
    // An event without a channel does not count.
    window.dispatchEvent(new Event('vexal:channel'));
    await vi.advanceTimersByTimeAsync(1000);
    await seen;
  });
});

describe('the frame ceiling the host gives', () => {
  it.each([
    ['a ceiling', { frameCeiling: 30 }, 30],
    ['none (0)', { frameCeiling: 0 }, 0],
    ['an older host without the property', {}, 0],
    ['something that is not a number', { frameCeiling: '30' }, 0],
    ['a negative number', { frameCeiling: -5 }, 0],
  ])('%s', async (_name, bridge, expected) => {
    installChannel(bridge);
    const t = new QtTransport(1000);
    expect(t.frameCeiling).toBe(0); // until the channel is up
    await t.ready();
    expect(t.frameCeiling).toBe(expected);
  });
});

describe('call ids of one document and the next', () => {
  it('do not start at the same number, so a late answer for the old page settles nothing new', async () => {
    installChannel();
    const firsts: number[] = [];
    for (let i = 0; i < 3; i++) {
      ids = [];
      const t = new QtTransport(1000);
      await t.invoke('greet', {});
      await t.invoke('greet', {});
      firsts.push(ids[0]);
      expect(ids[1]).toBe(ids[0] + 1);
      expect(ids[0]).toBeLessThan(2 ** 31);
    }
    expect(new Set(firsts).size).toBe(3);
  });
});

describe('events from the bridge', () => {
  it('carry the payload and the sender the host stamped, null for the host itself', async () => {
    installChannel();
    const t = new QtTransport(1000);
    const got: unknown[] = [];
    t.onEvent((handlerId, event, payload, sender) => got.push({ handlerId, event, payload, sender }));
    await t.ready();
    fireEvent(3, 'norvik:display_state', '{"round":"7"}', 'screen_2');
    fireEvent(4, 'window:created', '{"label":"screen_2"}', '');
    expect(got).toEqual([
      { handlerId: 3, event: 'norvik:display_state', payload: { round: '7' }, sender: 'screen_2' },
      { handlerId: 4, event: 'window:created', payload: { label: 'screen_2' }, sender: null },
    ]);
  });
});
