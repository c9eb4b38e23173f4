// The page's draw-leading clock as others may watch it: its state and its text. The clock
// puts itself here when it is made and takes itself away when it goes.
import { createSignal, type Accessor } from 'solid-js';
import type { QueryClient } from '@tanstack/solid-query';
import type { ClockState } from '../clock/roundClock';

export interface LeadingClockView {
  state: Accessor<ClockState>;
  timer: Accessor<string>;
}

type Slot = [Accessor<LeadingClockView | null>, (view: LeadingClockView | null) => void];

const slots = new WeakMap<QueryClient, Slot>();

function slotOf(client: QueryClient): Slot {
  let slot = slots.get(client);
  if (!slot) {
    const [view, setView] = createSignal<LeadingClockView | null>(null);
    slot = [view, (v) => setView(() => v)];
    slots.set(client, slot);
  }
  return slot;
}

/** The leading clock of the page whose cache is `client`, once there is one. */
export const leadingClockOf = (client: QueryClient): Accessor<LeadingClockView | null> => slotOf(client)[0];

export const setLeadingClock = (client: QueryClient, view: LeadingClockView | null): void => slotOf(client)[1](view);
