import { createEffect, For, on, onCleanup, type JSX } from 'solid-js';
import logo from '../../assets/logo_norvik.png';
import { AnimationRun, useAnimator } from '../animation/animator';
import { useDrawRun } from '../animation/drawRun';
import { showcaseSteps } from '../animation/schedule';
import { createRoundClock } from '../clock/createRoundClock';
import { progressTransform } from '../look/progress';

/** The round's progress bar over a stage where each drawn ball pops up in turn. */
export function BallShowcase(): JSX.Element {
  const draw = useDrawRun();
  const { timer } = createRoundClock(false);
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
      <div class="h-3 w-full overflow-hidden bg-white">
        <div
          data-testid="progress"
          class="progress-fill h-full w-full bg-[#fde047] transition-transform duration-300 ease-in-out"
          style={{ transform: progressTransform(timer()) }}
        />
      </div>
      <div ref={stage} class="relative flex min-h-0 flex-1 items-center justify-center overflow-hidden">
        <img src={logo} alt="" class="w-4/5" draggable={false} />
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
