// The record of which monitor shows which game, kept in the settings store so that the
// displays can be started again after the console restarts. Plain data and plain functions:
// reading a stored value back, making the record from the window registry, and planning what
// to start on the monitors that are there now.
import type { WindowEntry } from '../stores/windowRegistry';
import { catalogueEntry, isGameChosen, type GameEntry } from './gameCatalogue';
import { gameNameInLabel } from './windowLabel';

/** The settings store key of the record, beside the access token in the same file. */
export const DISPLAYS_KEY = 'displays';

/** One running display: the monitor's name as the host lists it, and the game's name. */
export interface RecordedDisplay {
  monitor: string;
  game: string;
}

const isText = (v: unknown): v is string => typeof v === 'string' && v !== '';

/**
 * The record held in a stored value: absent gives an empty record; anything that is not a
 * list of { monitor, game } texts with each monitor once gives null (the value is unusable
 * and is left out as a whole). Further members of an entry are ignored.
 */
export function parseDisplayRecord(value: unknown): RecordedDisplay[] | null {
  if (value === undefined) return [];
  if (!Array.isArray(value)) return null;
  const out: RecordedDisplay[] = [];
  const seen = new Set<string>();
  for (const item of value) {
    if (typeof item !== 'object' || item === null || Array.isArray(item)) return null;
    const { monitor, game } = item as Record<string, unknown>;
    if (!isText(monitor) || !isText(game) || seen.has(monitor)) return null;
    seen.add(monitor);
    out.push({ monitor, game });
  }
  return out;
}

/**
 * The record of the listed display windows: per monitor, the game of the last window listed
 * on it (the one its panel follows), in the order those windows were listed. A label that
 * carries no game name is left out.
 */
export function recordOf(entries: readonly WindowEntry[]): RecordedDisplay[] {
  const byMonitor = new Map<string, string>();
  for (const { label, monitor } of entries) {
    const game = gameNameInLabel(label);
    if (game === null) continue;
    byMonitor.delete(monitor);
    byMonitor.set(monitor, game);
  }
  return [...byMonitor].map(([monitor, game]) => ({ monitor, game }));
}

export function sameRecord(a: readonly RecordedDisplay[], b: readonly RecordedDisplay[]): boolean {
  return a.length === b.length && a.every((d, i) => d.monitor === b[i].monitor && d.game === b[i].game);
}

/** Why a recorded display is not started again. */
export type SkipReason = 'monitor' | 'game';

export interface RestorePlan {
  /** What to start, in record order: a monitor that is listed now and a catalogue game. */
  start: Array<{ monitor: string; game: GameEntry }>;
  /** What is not started: its monitor is no longer listed, or its game is not in the catalogue. */
  skipped: Array<RecordedDisplay & { reason: SkipReason }>;
}

/** Splits `record` into what can start on the monitors named `monitors` and what cannot. */
export function planRestore(record: readonly RecordedDisplay[], monitors: readonly string[]): RestorePlan {
  const listed = new Set(monitors);
  const plan: RestorePlan = { start: [], skipped: [] };
  for (const d of record) {
    const game = catalogueEntry(d.game);
    if (!listed.has(d.monitor)) plan.skipped.push({ ...d, reason: 'monitor' });
    else if (!isGameChosen(game)) plan.skipped.push({ ...d, reason: 'game' });
    else plan.start.push({ monitor: d.monitor, game });
  }
  return plan;
}
