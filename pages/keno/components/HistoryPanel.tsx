import { For, type JSX } from 'solid-js';
import { useRoundClock } from '../clock/context';
import { useHistory, useLastGame } from '../data/readers';

/** The current round and its countdown, beside the six previous rounds. */
export function HistoryPanel(): JSX.Element {
  const last = useLastGame();
  const history = useHistory();
  const { timer } = useRoundClock();

  return (
    <div class="flex gap-2">
      <div class="flex flex-col items-center justify-center gap-4 bg-[#f7db49] px-4 text-[clamp(1rem,2.5vw,2rem)] font-medium uppercase leading-none text-[#6a1f1a]">
        <div class="flex flex-col items-center">
          <span>Ronda:</span>
          <span data-testid="round">{last().game.round}</span>
        </div>
        <span data-testid="history-timer">{timer()}</span>
      </div>
      <div class="flex-1 overflow-hidden rounded-md bg-[#168539]">
        <table class="w-full bg-white text-sm text-[#d1d5db] lg:text-base">
          <tbody>
            <For each={history()}>
              {(game) => (
                <tr class="border text-center" data-testid="history-row">
                  <td class="border-r bg-white font-semibold text-[#1f2937]">{game.round}</td>
                  <For each={game.balls}>{(n) => <td class="border text-sm font-medium text-[#1f2937]">{n}</td>}</For>
                </tr>
              )}
            </For>
          </tbody>
        </table>
      </div>
    </div>
  );
}
