import { createEffect, For, on, onCleanup, type JSX } from 'solid-js';
import { AnimationRun, useAnimator } from '../animation/animator';
import { useDrawRun } from '../animation/drawRun';
import { stripSteps } from '../animation/schedule';
import { useRoundClock } from '../clock/context';

/** The row of drawn balls under the header, with the round's countdown. */
export function BallStrip(): JSX.Element {
  const draw = useDrawRun();
  const { timer } = useRoundClock();
  const run = new AnimationRun(useAnimator());
  let area!: HTMLDivElement;

  createEffect(
    on(draw, ({ animate }) => {
      run.undo();
      const balls = area.querySelectorAll<HTMLElement>('.ball');
      if (balls.length === 0) return;
      // The balls are positioned freely, so the area takes its height from them.
      const ball = balls[0].getBoundingClientRect();
      area.style.height = `${ball.height}px`;
      const width = area.getBoundingClientRect().width;
      for (const step of stripSteps(balls.length, width, ball.width, animate)) {
        run.play(balls[step.index], step.keyframes, step.options);
      }
    }),
  );
  onCleanup(() => run.undo());

  return (
    <div class="flex w-full items-stretch">
      <div ref={area} class="relative flex-1" data-testid="ball-area">
        <For each={draw().game.balls}>
          {(n) => (
            <div class="ball">
              <span class="ball-number">{n}</span>
            </div>
          )}
        </For>
      </div>
      <div class="flex w-1/12 items-center justify-center bg-[#fde047] py-2">
        <span class="countdown font-semibold text-[#713f12]" data-testid="countdown">
          {timer()}
        </span>
      </div>
    </div>
  );
}
