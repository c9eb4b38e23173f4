// The fixed payout table: rows are numbers matched (0–10), columns numbers selected (1–10).

export const PAYOUTS: readonly (readonly number[])[] = [
  [0, 0, 0, 0, 0, 0, 1, 1, 2, 2],
  [3.5, 1, 0, 0, 0, 0, 0, 0, 0, 0],
  [0, 10, 2, 1, 1, 0, 0, 0, 0, 0],
  [0, 0, 50, 10, 3, 2, 2, 0, 0, 0],
  [0, 0, 0, 100, 20, 15, 4, 5, 1, 0],
  [0, 0, 0, 0, 150, 60, 20, 15, 10, 5],
  [0, 0, 0, 0, 0, 500, 80, 50, 25, 30],
  [0, 0, 0, 0, 0, 0, 1000, 200, 125, 100],
  [0, 0, 0, 0, 0, 0, 0, 2000, 1000, 300],
  [0, 0, 0, 0, 0, 0, 0, 0, 5000, 2000],
  [0, 0, 0, 0, 0, 0, 0, 0, 0, 10000],
];

export const SELECTED = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10] as const;

export interface PayoutCell {
  text: string;
  /** Tailwind classes for background and text colour. */
  tone: string;
}

const EMPTY_TONE = 'bg-[#166534]';
const ODD_TONE = 'bg-[#16a34a] text-white';
const EVEN_TONE = 'bg-[#fde047] text-[#713f12]';

/** A value cell: "-" on dark green for 0, else the plain decimal on the row's colours. */
export function payoutCell(value: number, matched: number): PayoutCell {
  if (value === 0) return { text: '-', tone: EMPTY_TONE };
  return { text: String(value), tone: matched % 2 === 1 ? ODD_TONE : EVEN_TONE };
}
