// After a power cut: two displays running, the app killed with SIGKILL and started again on
// the same user folders; the time from the start to both displays counting on their
// monitors again, with the game server up, and with the server down at the start and back
// some seconds later (then also from the server's return).
//
// Settings (environment): BENCH_RESTORES (3 of each), BENCH_RESTORE_OUTAGE_SECONDS (10).
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startApp, sleep } from '../../testkit/app.mjs';
import { startGameServer } from '../../testkit/server.mjs';
import { startSntp } from '../../testkit/sntp.mjs';
import { waitForScreenManager } from '../../testkit/console.mjs';
import { signInThroughForm, startDisplay, displaysByMonitor } from '../../testkit/round.mjs';
import { waitForSettings } from '../../testkit/store.mjs';
import { displayRecord, displaysCounting, powerCut } from '../../testkit/restore.mjs';
import { median, fmt } from '../lib/stats.mjs';
import { ROUND_SECONDS } from '../../common/facts.mjs';

const spread = (v) => `min ${fmt(Math.min(...v), 0)} / max ${fmt(Math.max(...v), 0)} ms`;

export async function benchRestore({ bin, log, env = process.env }) {
  const runs = Number(env.BENCH_RESTORES ?? 3);
  const outageMs = Number(env.BENCH_RESTORE_OUTAGE_SECONDS ?? 10) * 1000;
  const gs = {
    roundSeconds: ROUND_SECONDS,
    dataDir: mkdtempSync(join(tmpdir(), 'vexal-gs-bench-restore-')),
    extraArgs: ['--jackpot-chance', '0', '--quiet'],
  };
  let server = await startGameServer(gs);
  const sntp = await startSntp();
  let app = await startApp({ bin });
  try {
    let main = await app.main();
    await signInThroughForm(main);
    await startDisplay(main, 1);
    await startDisplay(main, 2);
    await displaysByMonitor(app, 2);
    await waitForSettings(app.dirs, (s) => displayRecord(s).length === 2, 'both displays recorded');

    const up = { total: [], shown: [] };
    const down = { total: [], back: [], shown: [] };
    for (let i = 0; i < runs * 2; i++) {
      const outage = i >= runs;
      // No draw while the displays come back: a display waits out a draw's 18 s at "00:00".
      await server.control('draw-in', { seconds: 200 });
      ({ app, main } = await powerCut(app, outage ? () => server.stop() : undefined, { bin }));
      let backAt = null;
      if (outage) {
        await sleep(Math.max(0, app.spawnedAt + outageMs - Date.now()));
        server = await startGameServer(gs);
        backAt = Date.now();
      }
      await waitForScreenManager(main, 2);
      const shownAt = Date.now();
      const counting = await displaysCounting(app, { timeoutMs: 60_000 });
      const figures = outage ? down : up;
      figures.total.push(counting - app.spawnedAt);
      figures.shown.push(counting - shownAt);
      if (outage) down.back.push(counting - backAt);
      log(
        `  ${outage ? 'server down' : 'server up'}: start → both counting ${counting - app.spawnedAt} ms, screen manager → both counting ${counting - shownAt} ms${outage ? `, server back → both counting ${counting - backAt} ms` : ''}`,
      );
    }
    return [
      [
        `restore, server up: start → both counting (median of ${runs})`,
        `${fmt(median(up.total), 0)} ms`,
        spread(up.total),
      ],
      ['  screen manager shown → both counting', `${fmt(median(up.shown), 0)} ms`, spread(up.shown)],
      [
        `restore, server down ${outageMs / 1000} s: start → both counting`,
        `${fmt(median(down.total), 0)} ms`,
        spread(down.total),
      ],
      ['  server back → both counting', `${fmt(median(down.back), 0)} ms`, spread(down.back)],
      ['  screen manager shown → both counting', `${fmt(median(down.shown), 0)} ms`, spread(down.shown)],
    ];
  } finally {
    await app.stop();
    await sntp.close();
    await server.stop();
  }
}
