// The planned disturbances carried out on the simulated world: each begins at its time and,
// when it lasts, ends after its length.
import { vi } from 'vitest';
import { focusManager } from '@tanstack/solid-query';
import type { GameServerModel } from './gameServerModel';
import type { Disturbance } from './schedule';

/** What the disturbances act on: the true clock's skew, the game server and the time server. */
export interface Disturbed {
  log(line: string): void;
  /** How far the local clock runs ahead of true time, in ms. */
  skew: number;
  server: GameServerModel;
  /** The time offset command fails; slowly (after its 3 s time-out) when `sntpSlowFail`. */
  sntpDown: boolean;
  sntpSlowFail: boolean;
}

/** Sets a timer for each disturbance's start and end; returns them, to be cleared. */
export function scheduleDisturbances(
  world: Disturbed,
  disturbances: Disturbance[],
): Array<ReturnType<typeof setTimeout>> {
  const timers: Array<ReturnType<typeof setTimeout>> = [];
  for (const d of disturbances) {
    timers.push(setTimeout(() => begin(world, d), d.at));
    if (d.ms > 0) timers.push(setTimeout(() => finish(world, d), d.at + d.ms));
  }
  return timers;
}

function begin(world: Disturbed, d: Disturbance): void {
  const { server } = world;
  world.log(
    `BEGIN ${d.kind} for ${(d.ms / 1000).toFixed(1)} s ${d.mode ?? ''}${d.latency ? ` latency ${Math.round(d.latency)}` : ''}${d.jump ? ` jump ${Math.round(d.jump)}` : ''}`,
  );
  switch (d.kind) {
    case 'blip':
      server.unreachable = true;
      window.dispatchEvent(new Event('offline'));
      break;
    case 'hidden':
      focusManager.setFocused(false);
      break;
    case 'answers':
      server.fault = { mode: d.mode!, share: d.share! };
      break;
    case 'slow':
      server.slow = d.latency!;
      break;
    case 'sntp':
      world.sntpDown = true;
      world.sntpSlowFail = !!d.slowFail;
      break;
    case 'clock-jump':
      world.skew += Math.round(d.jump!);
      vi.setSystemTime(Date.now() + Math.round(d.jump!));
      break;
    case 'down':
    case 'restart':
      server.setUp(false);
      break;
  }
}

function finish(world: Disturbed, d: Disturbance): void {
  const { server } = world;
  world.log(`END ${d.kind}`);
  switch (d.kind) {
    case 'blip':
      server.unreachable = false;
      window.dispatchEvent(new Event('online'));
      break;
    case 'hidden':
      focusManager.setFocused(true);
      break;
    case 'answers':
      server.fault = null;
      break;
    case 'slow':
      server.slow = null;
      break;
    case 'sntp':
      world.sntpDown = false;
      break;
    case 'down':
    case 'restart':
      server.setUp(true);
      break;
    default:
      break;
  }
}
