// Jackpot meter maths: fill percentage, the ten segments and the amount's digit boxes.

export const SEGMENTS = 10;
export const GREEN = '#22c55e';
export const ORANGE = '#f97316';
export const RED = '#dc2626';

/** value × 100 / min, kept within 0–100; not a number counts as 0. */
export function fillPercentage(value: number, min: number): number {
  const p = (value * 100) / min;
  if (Number.isNaN(p)) return 0;
  return Math.min(100, Math.max(0, p));
}

export interface Segment {
  /** 0 to 10: how much of the segment's tenth is reached. */
  fill: number;
  colour: string;
}

function segmentFill(percentage: number, n: number): number {
  if (percentage >= (n + 1) * 10) return 10;
  if (percentage > n * 10) return percentage - n * 10;
  return 0;
}

function segmentColour(n: number, fill: number): string {
  if (fill === 0 || n <= 5) return GREEN;
  return n <= 7 ? ORANGE : RED;
}

export function segments(percentage: number): Segment[] {
  return Array.from({ length: SEGMENTS }, (_, n) => {
    const fill = segmentFill(percentage, n);
    return { fill, colour: segmentColour(n, fill) };
  });
}

/** The bar's width inside its segment, as a CSS percentage. */
export const segmentWidth = (s: Segment): string => `${s.fill * 10}%`;

export type AmountElement = { kind: 'digit'; text: string } | { kind: 'separator' };

const MIN_ELEMENTS = 6;

/** Whole units, halves away from zero; anything unreadable shows as 0. */
function wholeUnits(amount: number): number {
  if (!Number.isFinite(amount)) return 0;
  return Math.sign(amount) * Math.round(Math.abs(amount));
}

/** One digit box per digit and one separator per group of three, padded with "0" boxes to six. */
export function amountElements(amount: number): AmountElement[] {
  const digits = String(Math.abs(wholeUnits(amount)));
  const out: AmountElement[] = [];
  for (let i = 0; i < digits.length; i++) {
    if (i > 0 && (digits.length - i) % 3 === 0) out.push({ kind: 'separator' });
    out.push({ kind: 'digit', text: digits[i] });
  }
  if (wholeUnits(amount) < 0) out.unshift({ kind: 'digit', text: '-' });
  while (out.length < MIN_ELEMENTS) out.unshift({ kind: 'digit', text: '0' });
  return out;
}
