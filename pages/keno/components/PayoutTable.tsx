import { For, Index, type JSX } from 'solid-js';
import { PAYOUTS, payoutCell, SELECTED } from '../look/payout';

/** The fixed table of payouts by numbers selected and numbers matched. */
export function PayoutTable(): JSX.Element {
  return (
    <div class="flex bg-white">
      <div class="flex items-center justify-center font-semibold [writing-mode:vertical-rl]">Coincidió</div>
      <div class="flex-1">
        <div class="text-center font-semibold">Seleccionado</div>
        <table class="w-full" data-testid="payouts">
          <thead>
            <tr>
              <th class="w-[40px] border-2 bg-white" />
              <For each={SELECTED}>{(n) => <th class="border-2 bg-white text-center font-semibold">{n}</th>}</For>
            </tr>
          </thead>
          <tbody class="bg-black">
            <tr />
            <Index each={PAYOUTS}>
              {(row, matched) => (
                <tr class="bg-[#006534]">
                  <td class="w-[40px] border-2 bg-white text-center text-sm font-semibold">{matched}</td>
                  <Index each={row()}>
                    {(value) => {
                      const cell = () => payoutCell(value(), matched);
                      return (
                        <td class={`border-2 border-[#14532d] text-center text-sm ${cell().tone}`}>{cell().text}</td>
                      );
                    }}
                  </Index>
                </tr>
              )}
            </Index>
          </tbody>
        </table>
      </div>
    </div>
  );
}
