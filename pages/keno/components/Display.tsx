import type { JSX } from 'solid-js';
import { ROUND_LABEL } from '@shared/facts';
import { BallShowcase } from './BallShowcase';
import { BallStrip } from './BallStrip';
import { HistoryPanel } from './HistoryPanel';
import { JackpotMeter } from './JackpotMeter';
import { JackpotOverlay } from './JackpotOverlay';
import { NumberBoard } from './NumberBoard';
import { PayoutTable } from './PayoutTable';
import { PICTURES } from '../look/pictureSets';

/** The whole screen, built once; only the data-driven parts change afterwards. */
export function Display(): JSX.Element {
  return (
    <div class="h-screen overflow-hidden bg-[#0e4214] font-clash_display">
      <div class="flex h-full flex-col gap-4 px-4 py-1">
        <header class="flex items-end justify-between">
          {/* The logo gives way first when the window is too narrow for the meter and title. */}
          <img {...PICTURES.headerLogo} alt="" class="w-[250px] min-w-0" draggable={false} />
          <JackpotMeter />
          <div class="flex shrink-0 flex-col items-center uppercase text-[#fde047]" data-testid="title">
            <span class="text-xl font-bold lg:text-4xl">Lotto</span>
            <span class="text-xl font-semibold lg:text-2xl">{ROUND_LABEL}</span>
          </div>
        </header>
        <BallStrip />
        <main class="flex min-h-0 w-full flex-1 flex-col gap-8 md:flex-row">
          <div class="flex min-h-0 min-w-0 flex-1 flex-col gap-2">
            <div class="min-h-0 flex-1">
              <NumberBoard />
            </div>
            <HistoryPanel />
          </div>
          <div class="flex w-[40%] flex-col rounded-md bg-[#0e4214]">
            <div class="min-h-0 flex-1 rounded-md bg-[#166534]">
              <BallShowcase />
            </div>
            <PayoutTable />
          </div>
        </main>
      </div>
      <JackpotOverlay />
    </div>
  );
}
