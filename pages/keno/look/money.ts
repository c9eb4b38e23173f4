const format = new Intl.NumberFormat(undefined, { maximumFractionDigits: 3 });

/** An amount in the system locale's number format, with at most three decimals. */
export function formatAmount(amount: number): string {
  return format.format(amount);
}
