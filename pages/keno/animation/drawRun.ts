import { createMemo, type Accessor } from 'solid-js';
import { useLastGame } from '../data/readers';
import { DrawPresenter, type DrawRun } from './presenter';

/**
 * The last game as the draw components run it: changes only when they must start a new run
 * (see DrawPresenter), not on every change of the last-game entry.
 */
export function useDrawRun(): Accessor<DrawRun> {
  const last = useLastGame();
  const presenter = new DrawPresenter();
  const run = createMemo<DrawRun>((prev) => presenter.next(last()) ?? prev!);
  return run;
}
