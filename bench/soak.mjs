// Soak: display windows through many short rounds of the game server, with memory sampled
// once per draw cycle of the display. Each sample is taken when window 1's strip shows a newly
// drawn game (the same moment of every cycle), after a forced garbage collection in each
// display page, so the JS heap figure is what the page retains. The PSS of the host and of the
// renderers is also split by kind of mapping (malloc heap, anonymous, shared memory, files), so
// growth can be put on one of them.
//
// A display's draw cycle (post-draw wait, 20 balls, follow-up refresh) lasts about 21 s, so with
// rounds shorter than that the display counts down to whichever round is pending when its cycle
// ends and lives through the others in its history and data refreshes.
//
// Settings (environment): SOAK_ROUNDS (500: server rounds drawn while the displays run),
// SOAK_ROUND_SECONDS (5), SOAK_WINDOWS (1 or 2).
import { startApp, sleep, waitFor } from '../testkit/app.mjs';
import { startGameServer } from '../testkit/server.mjs';
import { startSntp } from '../testkit/sntp.mjs';
import { renderers, pssKiB, treePss, pssByKind } from '../testkit/procfs.mjs';
import { storeToken } from '../testkit/store.mjs';
import { openDisplay } from '../testkit/display.mjs';
import { linearFit, median, fmt, mib } from './lib/stats.mjs';
import { table } from './lib/table.mjs';

const env = process.env;
const rounds = Number(env.SOAK_ROUNDS ?? 500);
const roundSeconds = Number(env.SOAK_ROUND_SECONDS ?? 5);
const windows = Math.min(2, Math.max(1, Number(env.SOAK_WINDOWS ?? 1)));
const log = (s) => console.log(s);

const sntp = await startSntp();
const server = await startGameServer({ roundSeconds, extraArgs: ['--quiet'] });
const app = await startApp();
const hostPid = app.proc.pid;
const shown = [];
const samples = [];
let stopping = false;
const finish = async () => {
  stopping = true;
  await app.stop().catch(() => undefined);
  await server.stop().catch(() => undefined);
  await sntp.close().catch(() => undefined);
};
process.on('SIGINT', () => finish().then(() => process.exit(130)));

try {
  const main = await app.main();
  await storeToken(main, await server.login());
  const displays = [];
  for (let i = 0; i < windows; i++) {
    const before = new Set(renderers(hostPid));
    const { page } = await openDisplay(app, main, { monitor: i });
    const pid = await waitFor(
      () =>
        renderers(hostPid)
          .filter((p) => !before.has(p))
          .at(-1),
      { what: 'renderer', timeoutMs: 5000 },
    );
    const cdp = await page.target().createCDPSession();
    displays.push({ page, pid, cdp, cycles: 0, last: null });
  }
  const token = await server.login();
  log(
    `soak: ${rounds} server rounds of ${roundSeconds} s, ${windows} display window(s); renderer pids ${displays.map((d) => d.pid).join(', ')}`,
  );
  const row = (cells) => cells.map((c, i) => String(c).padStart(i ? 13 : 6)).join('');
  log(
    row([
      'cycle',
      'rounds',
      'minutes',
      'total MiB',
      'host MiB',
      'renderer MiB',
      'JS heap MiB',
      'DOM nodes',
      'listeners',
    ]),
  );

  const signature = (page) =>
    page.evaluate(() => [...document.querySelectorAll('.ball')].map((b) => b.textContent).join(','));
  const t0 = Date.now();
  // Rounds the server draws while the displays run, from the round number of its latest game.
  let drawn = 0;
  let firstRound = null;
  const countRounds = async () => {
    const [game] = (await server.get('/games?limit=1', token).catch(() => null)) ?? [];
    const round = Number(game?.round);
    if (!Number.isFinite(round)) return;
    if (firstRound === null) firstRound = round;
    drawn = round - firstRound;
  };
  const kinds = [];
  const sumKinds = (list) =>
    list.reduce((a, k) => {
      for (const [n, v] of Object.entries(k)) a[n] = (a[n] ?? 0) + v;
      return a;
    }, {});
  const deadline = t0 + rounds * roundSeconds * 1000 * 1.5 + 120000;
  while (drawn < rounds && Date.now() < deadline && !stopping) {
    await sleep(1000);
    await countRounds();
    let newCycle = false;
    for (const [i, d] of displays.entries()) {
      const sig = await signature(d.page).catch(() => null);
      if (sig === null) continue;
      if (d.last === null)
        d.last = sig; // what the page showed at start is no cycle
      else if (sig !== d.last && sig.split(',').length === 20) {
        d.last = sig;
        d.cycles++;
        if (i === 0) newCycle = true;
      }
    }
    if (!newCycle) continue;
    const heaps = [];
    for (const d of displays) {
      await d.cdp.send('HeapProfiler.collectGarbage').catch(() => undefined);
      const h = await d.cdp.send('Runtime.getHeapUsage').catch(() => ({ usedSize: NaN }));
      const c = await d.cdp.send('Memory.getDOMCounters').catch(() => ({}));
      heaps.push({ heap: h.usedSize / 1024, nodes: c.nodes, listeners: c.jsEventListeners });
    }
    const tree = treePss(hostPid);
    const s = {
      cycle: displays[0].cycles,
      rounds: drawn,
      minutes: (Date.now() - t0) / 60000,
      total: tree.total,
      host: pssKiB(hostPid),
      renderer: displays.reduce((a, d) => a + pssKiB(d.pid), 0),
      heap: heaps.reduce((a, h) => a + h.heap, 0),
      nodes: heaps.reduce((a, h) => a + (h.nodes ?? 0), 0),
      listeners: heaps.reduce((a, h) => a + (h.listeners ?? 0), 0),
    };
    samples.push(s);
    kinds.push({ host: pssByKind(hostPid), renderer: sumKinds(displays.map((d) => pssByKind(d.pid))) });
    log(
      row([
        s.cycle,
        s.rounds,
        fmt(s.minutes),
        fmt(mib(s.total)),
        fmt(mib(s.host)),
        fmt(mib(s.renderer)),
        fmt(mib(s.heap), 2),
        s.nodes,
        s.listeners,
      ]),
    );
  }

  const elapsedMin = (Date.now() - t0) / 60000;
  log(
    `\n${fmt(elapsedMin)} min; ${drawn} server rounds drawn; draw cycles seen: ${displays.map((d, i) => `window ${i + 1}: ${d.cycles}`).join(', ')}`,
  );
  if (samples.length >= 2) {
    const n = Math.min(3, Math.floor(samples.length / 2));
    const rows = [];
    for (const [key, name, unit, scale] of [
      ['total', 'PSS, whole app', 'MiB', mib],
      ['host', 'PSS, host', 'MiB', mib],
      ['renderer', `PSS, display renderer${windows > 1 ? 's' : ''}`, 'MiB', mib],
      ['heap', 'JS heap after GC', 'MiB', mib],
      ['nodes', 'DOM nodes', '', (x) => x],
      ['listeners', 'event listeners', '', (x) => x],
    ]) {
      const first = median(samples.slice(0, n).map((s) => s[key]));
      const last = median(samples.slice(-n).map((s) => s[key]));
      const fit = linearFit(
        samples.map((s) => s.cycle),
        samples.map((s) => s[key]),
      );
      const fitT = linearFit(
        samples.map((s) => s.minutes),
        samples.map((s) => s[key]),
      );
      rows.push([
        name,
        `${fmt(scale(first), 2)} ${unit}`,
        `${fmt(scale(last), 2)} ${unit}`,
        `${fmt(scale(fit.slope * 100), 3)} ${unit}`,
        `${fmt(scale(fitT.slope * 60), 2)} ${unit}`,
      ]);
    }
    log(
      table(rows, [
        'figure',
        `first (median of ${n})`,
        `last (median of ${n})`,
        'slope per 100 cycles',
        'slope per hour',
      ]),
    );
  }
  if (kinds.length >= 2) {
    // Which kind of memory moved: medians of the first and last three samples, per process.
    const n = Math.min(3, Math.floor(kinds.length / 2));
    for (const who of ['host', 'renderer']) {
      const names = [...new Set(kinds.flatMap((k) => Object.keys(k[who])))];
      const rows = names
        .map((name) => {
          const first = median(kinds.slice(0, n).map((k) => k[who][name] ?? 0));
          const last = median(kinds.slice(-n).map((k) => k[who][name] ?? 0));
          return [name, first, last, last - first];
        })
        .sort((a, b) => Math.abs(b[3]) - Math.abs(a[3]))
        .map(([name, first, last, change]) => [
          name,
          `${fmt(mib(first), 2)} MiB`,
          `${fmt(mib(last), 2)} MiB`,
          `${fmt(mib(change), 2)} MiB`,
        ]);
      log(`\nPSS of the ${who === 'host' ? 'host' : `display renderer${windows > 1 ? 's' : ''}`} by kind of mapping`);
      log(table(rows, ['kind', 'first', 'last', 'change']));
    }
  }
} finally {
  await finish();
}
