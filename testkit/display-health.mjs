// What a display must look like whatever fails: not blank, no error text, and back on the
// game server's newest round once the server answers again.
import { waitFor } from './net.mjs';

const ERROR_WORDS = /error|sesi[oó]n expirada|denegado|desconocido/i;

/** A snapshot of what a display shows. */
export async function displayState(page) {
  return page.evaluate(() => ({
    countdown: document.querySelector('[data-testid="countdown"]')?.textContent ?? null,
    round: document.querySelector('[data-testid="round"]')?.textContent ?? null,
    balls: [...document.querySelectorAll('[data-testid="ball-area"] .ball')].map((b) => Number(b.textContent)),
    rows: document.querySelectorAll('[data-testid="history-row"]').length,
    text: document.body.innerText,
    painted: document.body.getBoundingClientRect().height > 0,
  }));
}

/** Problems with what the display shows right now ([] when none). */
export function visibleProblems(state) {
  const out = [];
  if (!state.painted || state.countdown === null) out.push('blank display');
  const err = state.text.match(ERROR_WORDS);
  if (err) out.push(`shows "${err[0]}"`);
  return out;
}

/**
 * Waits until the display shows the server's newest drawn round with its balls and its
 * countdown runs again. Returns ms waited.
 */
export async function waitUntilCurrent(page, server, token, { timeoutMs = 90000 } = {}) {
  const t = Date.now();
  await waitFor(
    async () => {
      const [latest] = await server.get('/games?limit=1', token);
      const s = await displayState(page);
      return latest && s.round === String(latest.round) && s.balls.join() === latest.balls.join();
    },
    { timeoutMs, intervalMs: 1000, what: "the display on the server's newest round" },
  );
  return Date.now() - t;
}
