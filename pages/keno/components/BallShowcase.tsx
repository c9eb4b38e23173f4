import { createEffect, For, on, onCleanup, type JSX } from 'solid-js';
import { AnimationRun, useAnimator } from '../animation/animator';
import { useDrawRun } from '../animation/drawRun';
import { showcaseSteps } from '../animation/schedule';
import { useRoundClock } from '../clock/context';
import { PICTURES } from '../look/pictureSets';
import { ProgressBar } from './ProgressBar';

/** The round's progress bar over a stage where each drawn ball pops up in turn. */
export function BallShowcase(): JSX.Element {
  const draw = useDrawRun();
  const { timer } = useRoundClock();
  const run = new AnimationRun(useAnimator());
  let stage!: HTMLDivElement;

  createEffect(
    on(draw, ({ animate }) => {
      run.undo(); // back to the styled state: every ball hidden
      const balls = stage.querySelectorAll<HTMLElement>('.showcase-ball');
      for (const step of showcaseSteps(balls.length, animate)) {
        run.play(balls[step.index], step.keyframes, step.options);
      }
    }),
  );
  onCleanup(() => run.undo());

  return (
    <div class="flex h-full w-full flex-col gap-1">
      <ProgressBar timer={timer()} />
      <div ref={stage} class="relative flex min-h-0 flex-1 items-center justify-center overflow-hidden">
        <img {...PICTURES.showcaseLogo} alt="" class="w-4/5" draggable={false} />
        <For each={draw().game.balls}>
          {(n) => (
            <div class="showcase-ball">
              <span class="showcase-number">{n}</span>
            </div>
          )}
        </For>
      </div>
    </div>
  );
}
