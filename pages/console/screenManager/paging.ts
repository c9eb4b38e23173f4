// Carousel paging over panels numbered 1..count.
//
// With no monitors the number stays where it is (the counter reads "1/0"). When the list
// has shrunk below the current number, "previous" lands on the last panel rather than on
// another number without a panel.

export function previousNumber(current: number, count: number): number {
  if (count <= 0) return current;
  const n = Math.min(current - 1, count);
  return n < 1 ? count : n;
}

export function nextNumber(current: number, count: number): number {
  if (count <= 0) return current;
  const n = current + 1;
  return n > count ? 1 : n;
}
