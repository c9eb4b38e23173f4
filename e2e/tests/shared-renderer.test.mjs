// The app's windows share one renderer process (the host starts the web engine with
// --process-per-site, see host/src/shell/engine_switches.h). When that process dies every
// window loses its page at once: both displays must come back counting down with the round
// they showed, and the console must come back too.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, waitFor } from '../harness/app.mjs';
import { CASHIER, startGameServer } from '../harness/server.mjs';
import { signIn, waitForScreenManager } from '../harness/console.mjs';
import { startSntp } from '../harness/sntp.mjs';
import { storedToken } from '../harness/store.mjs';
import { DISPLAY_URL, openDisplay, readDisplay, secondsOf } from '../harness/display.mjs';
import { renderers } from '../../bench/lib/procfs.mjs';

let app, server, sntp;

before(async () => {
  sntp = await startSntp();
  server = await startGameServer({ roundSeconds: 3600, extraArgs: ['--quiet'] });
  app = await startApp();
});

after(async () => {
  await app?.stop();
  await server?.stop();
  await sntp?.close();
});

/** Resolves once `page` shows `round` and its countdown has moved on by a second or more. */
async function counting(page, round) {
  let last;
  const first = await waitFor(
    async () => {
      last = await readDisplay(page);
      return last.round === round && Number.isFinite(secondsOf(last.countdown)) ? last : null;
    },
    { timeoutMs: 45000, what: `round ${round} with a countdown` },
  ).catch((e) => {
    const where = `${app.stderr().slice(-600)} token ${storedToken(app.dirs) ? 'stored' : 'gone'}`;
    throw new Error(`${e.message}; showing round ${last?.round}, countdown ${last?.countdown}; ${where}`);
  });
  await waitFor(async () => secondsOf((await readDisplay(page)).countdown) < secondsOf(first.countdown), {
    timeoutMs: 5000,
    what: 'the countdown moving',
  });
}

test('two displays and the console share one renderer; when it is killed all of them come back', async () => {
  const main = await app.main();
  // Signed in, as at a venue: the console keeps its session across a reload of its page.
  await signIn(main, CASHIER);
  await waitForScreenManager(main, 2);
  const token = await server.login();
  // One game drawn first: the displays then show its round.
  await server.control('draw-in', { seconds: 0 });
  await waitFor(async () => (await server.get('/games?limit=1', token)).length === 1, { what: 'a drawn game' });
  await server.control('draw-in', { seconds: 1800 });
  const tv = (await openDisplay(app, main, { monitor: 0 })).page;
  const side = (await openDisplay(app, main, { monitor: 1 })).page;
  const round = await waitFor(async () => (await readDisplay(tv)).round, { timeoutMs: 20000, what: 'the round shown' });
  for (const page of [tv, side]) await counting(page, round);

  const host = app.proc.pid;
  const shared = renderers(host);
  assert.equal(shared.length, 1, `one renderer for the console and both displays, not ${shared.length}`);
  for (const page of [tv, side, main]) await page.evaluate(() => (document.body.dataset.marker = 'before-kill'));

  process.kill(shared[0], 'SIGKILL');
  const fresh = await waitFor(() => renderers(host).find((p) => p !== shared[0]), {
    timeoutMs: 20000,
    what: 'a new renderer',
  });
  assert.deepEqual(renderers(host), [fresh], 'the windows share the new renderer too');

  // Each window reloads its own page: a fresh document (no marker) that counts again.
  const reloaded = (page) =>
    waitFor(() => page.evaluate(() => document.readyState === 'complete' && !document.body.dataset.marker), {
      timeoutMs: 20000,
      what: `${page.url()} reloaded`,
    });
  const displays = await waitFor(
    async () => {
      const pages = await app.pages(DISPLAY_URL);
      return pages.length === 2 ? pages : null;
    },
    { what: 'both display pages' },
  );
  for (const page of displays) {
    await reloaded(page);
    await waitFor(() => page.evaluate(() => document.querySelectorAll('[data-number]').length === 80), {
      what: 'display built again',
    });
    await counting(page, round);
  }
  await reloaded(await app.main());
});
