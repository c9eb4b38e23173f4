// Seeded simulation of a panel's watch over its display windows: displays that count, draw,
// lose the server, lose their renderer, hang, and are replaced by a reload, with events that
// arrive late. Every step checks what the panel's line says against what the displays did.
// WATCH_SIM_SEEDS (default 100) seeds from WATCH_SIM_FROM (1); WATCH_SIM_SEED=n replays one seed with its trace.
import { vi } from 'vitest';
import { createRoot, createSignal } from 'solid-js';
import { installFakeHost, type FakeHost } from '@shared/testing/fakeHost';
import { DISPLAY_STATE_EVENT, ROUND_MS, type DisplayStateReport } from '@shared/displayState';
import { Random } from '@shared/testing/random';
import { seededSimulation, type SeedOutcome } from '@shared/testing/seeds';
import { createDisplayWatch } from './displayWatch';
import type { DisplayLine } from './displayLine';

const STEP_MS = 250;
const HEARTBEAT_MS = 15_000;

/** One display window as the console sees it: what it sent and when it arrived. */
interface Shown {
  label: string;
  /** Rounds this window reported (each window has rounds of its own). */
  rounds: Set<string>;
  lastArrival: number | null;
  last: DisplayStateReport | null;
  opened: number;
}

async function runSeed(seed: number): Promise<SeedOutcome> {
  const rng = new Random(seed);
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
  vi.setSystemTime(Date.parse('2026-03-02T10:00:00Z'));
  const t0 = Date.now();
  const trace: string[] = [];
  const violations: string[] = [];
  const at = () => ((Date.now() - t0) / 1000).toFixed(3);
  const log = (l: string) => trace.push(`${at()} ${l}`);
  const fail = (l: string) => {
    violations.push(`${at()} VIOLATION ${l}`);
    log(`VIOLATION ${l}`);
  };

  const host: FakeHost = installFakeHost();
  const [label, setLabel] = createSignal<string | null>(null);
  let dispose!: () => void;
  const line = createRoot((d) => {
    dispose = d;
    return createDisplayWatch(label);
  });

  let windows = 0;
  let shown: Shown | null = null;
  let stopDisplay: (() => void) | null = null;

  /** A display page in window `w`: its clock, its server, its renderer, its reports. */
  function runDisplay(w: Shown, index: number): () => void {
    let alive = true;
    let round = 100 + rng.int(0, 50);
    const roundMs = rng.int(45, 240) * 1000;
    let drawAt = Date.now() + rng.int(5, roundMs / 1000) * 1000;
    let drawing = false;
    let failing = false;
    let lastGoodAt: number | null = Date.now();
    let silentUntil = 0;
    let sent: string | null = null;
    let sentAt = 0;
    const timers: ReturnType<typeof setTimeout>[] = [];
    const report = (): DisplayStateReport => ({
      clock: drawing ? 'drawing' : 'counting',
      round: `${index}-${round}`,
      secondsToDraw: drawing ? null : Math.max(0, Math.floor((drawAt - Date.now()) / 1000)),
      lastGoodAt,
      failing,
    });
    const send = (force: boolean) => {
      if (!alive || Date.now() < silentUntil) return;
      const r = report();
      const key = `${r.clock}|${r.round}|${r.failing}`;
      if (!force && key === sent && Date.now() - sentAt < HEARTBEAT_MS) return;
      sent = key;
      sentAt = Date.now();
      // Events reach the console a little later, in order.
      const delay = rng.range(0, 300);
      timers.push(
        setTimeout(() => {
          if (!alive) return;
          w.rounds.add(r.round);
          w.lastArrival = Date.now();
          w.last = r;
          void host.invoke(w.label, 'plugin:event|emit_to', {
            target: w.label,
            event: DISPLAY_STATE_EVENT,
            payload: r,
          });
        }, delay),
      );
    };
    const tick = setInterval(() => {
      if (!drawing && Date.now() >= drawAt) {
        drawing = true;
        timers.push(
          setTimeout(() => {
            drawing = false;
            round += 1;
            drawAt = Date.now() + roundMs - 20_000;
            if (!failing) lastGoodAt = Date.now();
            send(false);
          }, 20_000),
        );
      }
      // Disturbances, now and then.
      if (rng.chance(0.002)) {
        failing = !failing;
        if (!failing) lastGoodAt = Date.now();
        log(`${w.label} server ${failing ? 'lost' : 'back'}`);
      }
      if (Date.now() >= silentUntil && rng.chance(0.0015)) {
        const hang = rng.chance(0.5);
        const ms = hang ? rng.range(ROUND_MS - 30_000, ROUND_MS + 120_000) : rng.range(1000, 10_000);
        silentUntil = Date.now() + ms;
        sent = null;
        log(`${w.label} ${hang ? 'hangs' : 'renderer killed'} for ${(ms / 1000).toFixed(1)} s`);
      }
      send(Date.now() - sentAt >= HEARTBEAT_MS);
    }, 1000);
    return () => {
      alive = false;
      clearInterval(tick);
      timers.forEach(clearTimeout);
    };
  }

  function open(): void {
    stopDisplay?.();
    windows += 1;
    const w: Shown = {
      label: `screen_1_VUZA4ZUV_${windows}`,
      rounds: new Set(),
      lastArrival: null,
      last: null,
      opened: Date.now(),
    };
    shown = w;
    stopDisplay = runDisplay(w, windows);
    setLabel(w.label);
    log(`panel projects ${w.label}`);
  }
  function stop(): void {
    stopDisplay?.();
    stopDisplay = null;
    shown = null;
    setLabel(null);
    log('panel stops');
  }

  let previous: { line: DisplayLine | null; at: number } = { line: null, at: 0 };
  function check(): void {
    const l = line();
    const now = Date.now();
    if ((l === null) !== (shown === null)) fail(`line ${JSON.stringify(l)} with window ${shown?.label ?? 'none'}`);
    if (!l || !shown) return;
    const quiet = now - (shown.lastArrival ?? shown.opened);
    if (quiet > ROUND_MS + 1000 && !l.notAnswering) fail(`silent for ${quiet} ms but shown as "${l.text}"`);
    if (quiet < ROUND_MS - 1000 && l.notAnswering) fail(`heard ${quiet} ms ago but shown as not answering`);
    const round = /^Ronda (\S+) · /.exec(l.text)?.[1];
    if (round !== undefined && !shown.rounds.has(round)) fail(`shows round ${round}, never sent by ${shown.label}`);
    const r = shown.last;
    if (!l.notAnswering && r && shown.lastArrival !== null && now - shown.lastArrival > 50) {
      if (r.failing && !l.text.startsWith('Sin conexión')) fail(`"${l.text}" after a failing report`);
      if (!r.failing && l.text.startsWith('Sin conexión')) fail(`"${l.text}" after a good report`);
      const mmss = /sorteo en (\d+):(\d\d)$/.exec(l.text);
      if (r.clock === 'counting' && r.secondsToDraw !== null && !r.failing) {
        if (!mmss) fail(`"${l.text}" for a counting display`);
        else {
          const s = Number(mmss[1]) * 60 + Number(mmss[2]);
          const expected = Math.max(0, r.secondsToDraw - Math.floor((now - shown.lastArrival) / 1000));
          if (Math.abs(s - expected) > 1) fail(`countdown ${s} s, the display's runs at ${expected} s`);
          // Between two steps without news the countdown only goes down.
          const p = previous.line && /sorteo en (\d+):(\d\d)$/.exec(previous.line.text);
          if (p && previous.at >= shown.lastArrival && Number(p[1]) * 60 + Number(p[2]) < s)
            fail(`countdown went up from ${previous.line!.text} to ${l.text}`);
        }
      }
    }
    previous = { line: l, at: now };
  }

  const end = rng.int(20, 60) * 60_000;
  try {
    open();
    while (Date.now() - t0 < end) {
      await vi.advanceTimersByTimeAsync(STEP_MS);
      check();
      if (rng.chance(0.0005))
        open(); // the operator reloads
      else if (rng.chance(0.0002)) stop();
      else if (!shown && rng.chance(0.01)) open();
    }
    stop();
    await vi.advanceTimersByTimeAsync(STEP_MS);
    if (host.listenerCount(DISPLAY_STATE_EVENT) !== 0) fail('still listening with no window');
  } finally {
    // Set by open() and stop(): TypeScript does not follow assignments made in closures.
    (stopDisplay as (() => void) | null)?.();
    dispose();
    vi.clearAllTimers();
    vi.useRealTimers();
  }
  return { violations, trace };
}

seededSimulation("a panel's line follows its displays", { env: 'WATCH_SIM', seeds: 100, traceTail: 60 }, runSeed);
