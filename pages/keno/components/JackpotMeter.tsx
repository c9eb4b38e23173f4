import { createMemo, For, Index, type JSX } from 'solid-js';
import { useClub } from '../data/readers';
import { amountElements, fillPercentage, segments, segmentWidth } from '../look/meter';

/** The club's jackpot in digit boxes over a ten-segment bar. */
export function JackpotMeter(): JSX.Element {
  const club = useClub();
  const jackpot = () => club().jackpot;
  const parts = createMemo(() => segments(fillPercentage(jackpot().value, jackpot().min)));
  const elements = createMemo(() => amountElements(jackpot().value));

  return (
    // Never narrower than its digits: in a narrow window the frame grows and the logo gives way;
    // the side padding keeps the row clear of the slanted edges. The slant is a class: a
    // constant style would be written into the page's markup, which the page policy refuses.
    <div
      class="w-[60%] min-w-fit rounded border border-[#1f2937] bg-[#192b1f] px-[5%] py-2 [clip-path:polygon(0%_0%,100%_0%,90%_100%,10%_100%)]"
      data-testid="meter"
    >
      <div class="flex items-center justify-center gap-4 text-5xl text-white">
        <span>$</span>
        <div class="flex flex-col gap-2">
          <div class="flex gap-2" data-testid="amount">
            <For each={elements()}>
              {(e) =>
                e.kind === 'digit' ? (
                  <span class="min-w-8 rounded-sm bg-white px-3 py-1 text-center text-4xl font-medium text-[#111827]">
                    {e.text}
                  </span>
                ) : (
                  <span class="mx-1 text-center text-4xl font-medium text-white">,</span>
                )
              }
            </For>
          </div>
          <div class="flex w-full gap-1">
            {/* Index keeps each segment's element, so its bar width transitions. */}
            <Index each={parts()}>
              {(s) => (
                <div class="flex-1 overflow-hidden rounded-sm bg-white" data-testid="segment">
                  <div
                    class="h-2 shadow-sm transition-[width] duration-500 ease-out"
                    style={{ width: segmentWidth(s()), 'background-color': s().colour }}
                  />
                </div>
              )}
            </Index>
          </div>
        </div>
        <span class="text-4xl font-bold text-[#f3f4f6]">Jackpot</span>
      </div>
    </div>
  );
}
