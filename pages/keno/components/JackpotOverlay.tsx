import { createEffect, createSignal, For, on, onCleanup, type JSX } from 'solid-js';
import { predecode } from '../animation/pictures';
import { useJackpot, useLastGame } from '../data/readers';
import { WinnerAnnouncer } from '../look/announcer';
import { formatAmount } from '../look/money';
import { PICTURES } from '../look/pictureSets';

/** Longest the overlay waits for its pictures to be decoded before it shows. */
const DECODE_WAIT_MS = 250;

/** Full-screen announcement of a winning jackpot ticket, for 15 s after the last one. */
export function JackpotOverlay(): JSX.Element {
  const jackpot = useJackpot();
  const last = useLastGame();
  const [shown, setShown] = createSignal(false);

  // Kept in the page while hidden, so its pictures are loaded before the first winner. They are
  // decoded just before the overlay shows (waiting DECODE_WAIT_MS at most): shown at once, its
  // first frame would pay the decode; decoded ahead for the whole day, every display would hold
  // some 18 MiB of pixels it shows a few times a day.
  let pictures!: HTMLDivElement;
  let turn = 0;
  // How much later than asked the overlay came up; it goes away as much later, so it still shows
  // for its full time.
  let lateMs = 0;
  const show = (on: boolean) => {
    const mine = ++turn;
    if (!on) {
      setTimeout(() => mine === turn && setShown(false), lateMs);
      return;
    }
    const asked = Date.now();
    const decoded = predecode(pictures.querySelectorAll('img'));
    const enough = new Promise((resolve) => setTimeout(resolve, DECODE_WAIT_MS));
    void Promise.race([decoded, enough]).then(() => {
      if (mine !== turn) return;
      lateMs = Date.now() - asked;
      setShown(true);
    });
  };
  const announcer = new WinnerAnnouncer(show);
  createEffect(on(jackpot, (record) => announcer.receive(record)));
  onCleanup(() => announcer.dispose());

  return (
    <div class="fixed inset-0 z-50" classList={{ hidden: !shown() }} data-testid="jackpot-overlay">
      <div class="absolute inset-0 bg-black opacity-90" />
      <div class="relative flex h-full w-full flex-col">
        <div class="flex items-center gap-2 border-b-4 border-[#ca8a04] bg-black px-10 py-2">
          <div class="flex flex-col">
            <span class="text-2xl font-bold text-white">ROUND</span>
            <span class="text-xl font-semibold text-[#ca8a04]">#27356</span>
          </div>
          <div class="flex flex-1 gap-1">
            <For each={last().game.balls}>
              {(n) => (
                <div class="flex aspect-square flex-1 items-center justify-center rounded-full border-2 border-[#eab308] font-bold text-[#eab308]">
                  {n}
                </div>
              )}
            </For>
          </div>
        </div>
        <div
          ref={pictures}
          class="relative flex flex-1 flex-col items-center justify-center overflow-hidden text-white"
        >
          <img {...PICTURES.lights} alt="" class="absolute inset-0 h-full w-full object-cover opacity-20" />
          <img
            {...PICTURES.ring}
            alt=""
            class="absolute left-1/2 top-1/2 w-[min(41.667vw,74vh)] max-w-none -translate-x-1/2 -translate-y-1/2"
          />
          <img {...PICTURES.coins} alt="" class="absolute inset-0 h-full w-full object-cover" />
          <img {...PICTURES.jackpotWord} alt="" class="relative w-2/3" />
          {/* The amount and coupon take the screen's share that 6rem and 2.25rem take of a
              1920 × 1080 TV, so they keep their place in the ring on a 4K TV or at scale 1.5. */}
          <div class="relative -mt-[20px] flex w-2/3 flex-col items-center">
            <div class="flex items-center gap-5 rounded-full border-8 border-[#eab308] bg-black px-5 py-2 text-[min(5vw,8.889vh)] font-bold leading-none text-[#eab308]">
              <span>$</span>
              <span class="px-8" data-testid="jackpot-amount">
                {formatAmount(jackpot().amount)}
              </span>
            </div>
            <div class="rounded-b-full border-4 border-t-0 border-[#eab308] bg-[#ef4444] px-4 py-1 text-[min(1.875vw,3.333vh)] font-bold leading-[1.111] text-[#eab308]">
              #{jackpot().cupon ?? ''}
            </div>
          </div>
        </div>
      </div>
    </div>
  );
}
