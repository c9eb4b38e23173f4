import { For, createEffect, createMemo, createSignal, onCleanup } from 'solid-js';
import { useDisplayRestore } from './displayRestore';
import { useMonitors } from './monitorsQuery';
import { nextNumber, previousNumber } from './paging';
import { ScreenPanel } from './ScreenPanel';
import { ChevronLeftIcon, ChevronRightIcon } from './icons';

/**
 * One panel per monitor, one shown at a time. Panels are keyed by monitor name, so a list
 * fetched again in another order keeps every panel's state; hidden panels stay alive.
 * A monitor missing from a list loses its panel; when it is listed again, its new panel
 * takes over the display window still open on it.
 */
export function MonitorCarousel() {
  const monitors = useMonitors();
  const [current, setCurrent] = createSignal(1);
  const count = () => monitors().length;
  const names = createMemo(() => monitors().map((m) => m.name));

  // Displays recorded before a restart start counting down once there are panels to start them.
  const restore = useDisplayRestore();
  if (restore) {
    createEffect(() => {
      if (count() > 0) restore.arm();
    });
    onCleanup(() => restore.disarm());
  }

  return (
    <div class="flex h-full w-full items-center justify-center bg-[#111827] text-center uppercase text-white">
      <div class="flex h-full w-full flex-row gap-2 p-4">
        <button type="button" title="prev" onClick={() => setCurrent((n) => previousNumber(n, count()))}>
          <ChevronLeftIcon class="h-12 w-12 text-[#2563EB]" />
        </button>
        <div class="flex h-full min-w-0 flex-1 flex-col items-center justify-center">
          <p class="text-2xl font-bold text-[#2563EB]">{`${current()}/${count()}`}</p>
          <div class="min-h-0 w-full flex-1">
            <For each={names()}>
              {(_name, index) => (
                <ScreenPanel monitor={monitors()[index()]} number={index() + 1} visible={index() + 1 === current()} />
              )}
            </For>
          </div>
        </div>
        <button type="button" title="next" onClick={() => setCurrent((n) => nextNumber(n, count()))}>
          <ChevronRightIcon class="h-12 w-12 text-[#2563EB]" />
        </button>
      </div>
    </div>
  );
}
