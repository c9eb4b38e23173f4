import { createEffect, For, on, onCleanup, type JSX } from 'solid-js';
import { AnimationRun, useAnimator } from '../animation/animator';
import { useDrawRun } from '../animation/drawRun';
import { boardSteps } from '../animation/schedule';

const NUMBERS = Array.from({ length: 80 }, (_, i) => i + 1);

/** The 80 numbers, 8 rows of 10; the last game's numbers light up. */
export function NumberBoard(): JSX.Element {
  const draw = useDrawRun();
  const run = new AnimationRun(useAnimator());
  let grid!: HTMLDivElement;

  const cellOf = (n: number): Element | undefined => {
    const cell = Number.isInteger(n) ? grid.children[n - 1] : undefined;
    return cell instanceof HTMLElement && cell.dataset.number === String(n) ? cell : undefined;
  };

  createEffect(
    on(draw, ({ game, animate }) => {
      run.undo();
      for (const step of boardSteps(game.balls.length, animate)) {
        const cell = cellOf(game.balls[step.index]);
        if (cell) run.play(cell, step.keyframes, step.options);
      }
    }),
  );
  onCleanup(() => run.undo());

  return (
    <div ref={grid} class="grid h-full min-h-0 w-full grid-cols-10 grid-rows-8">
      <For each={NUMBERS}>
        {(n) => (
          <div
            data-number={n}
            class="flex items-center justify-center border border-[#14532d] bg-[#65a568] text-2xl text-white md:text-4xl lg:text-5xl 2xl:text-7xl"
          >
            {n}
          </div>
        )}
      </For>
    </div>
  );
}
