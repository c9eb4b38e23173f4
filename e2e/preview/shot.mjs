// Takes the game's preview picture (pages/images/keno_variant_one.png, 3020 × 1888): the real
// display page in the running app against the demo game server, with six previous rounds, a
// settled draw, a jackpot on the way up and a countdown running. Run through
// scripts/preview-shot.sh, which provides the virtual desktop.
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { startApp, sleep, waitFor } from '../../testkit/app.mjs';
import { startGameServer } from '../../testkit/server.mjs';
import { startSntp } from '../../testkit/sntp.mjs';
import { ROOT } from '../../testkit/paths.mjs';
import { openDisplay, readDisplay } from '../../testkit/display.mjs';
import { storeToken } from '../../testkit/store.mjs';

const OUT = process.argv[2] ?? join(ROOT, 'pages', 'images', 'keno_variant_one.png');
// Half the picture's size at twice the pixel density.
const VIEW = { width: 1510, height: 944, deviceScaleFactor: 2 };

const sntp = await startSntp();
const server = await startGameServer({ roundSeconds: 3600 });
let app;
try {
  const token = await server.login();
  // Seven draws: the last one on the board, six in the history; the jackpot grows each time.
  let lastId;
  for (let i = 0; i < 7; i++) {
    await server.control('draw-in', { seconds: 0 });
    lastId = await waitFor(
      async () => {
        const [g] = await server.get('/games?limit=1', token);
        return g && g.id !== lastId ? g.id : null;
      },
      { what: 'draw' },
    );
  }
  await server.control('draw-in', { seconds: 151 });

  app = await startApp();
  const main = await app.main();
  await storeToken(main, token);
  const { page } = await openDisplay(app, main);
  await page.setViewport(VIEW);
  await waitFor(
    async () => {
      const d = await readDisplay(page);
      return (
        d.stripVisible.length === 20 &&
        d.lit.length > 0 &&
        d.history.length === 6 &&
        d.countdown !== '00:00' &&
        d.amount !== '000000'
      );
    },
    { timeoutMs: 30_000, what: 'display with its data' },
  );
  // Let the strip, the board and the meter's bars finish their moves.
  await sleep(1500);
  await page.screenshot({ path: OUT });
  // A palette of 256 colours keeps the file small without visible loss on this flat artwork.
  try {
    execFileSync('pngquant', ['--quality', '70-90', '--strip', '--speed', '1', '--force', '--output', OUT, OUT]);
  } catch {
    execFileSync('convert', [OUT, '-strip', '-define', 'png:compression-level=9', OUT]);
  }
  console.log(`wrote ${OUT}`);
} finally {
  await app?.stop();
  await server.stop();
  await sntp.close();
}
