// One display on a 3840x2160 TV at rest: the app on a desktop of its own with a 4K TV beside a
// 1080p one (scripts/desktop.sh with VEXAL_DESKTOP_LAYOUT=big), one display window on the 4K TV,
// counting down inside a four-minute round (the progress bar moves each second), nothing else
// moving. Whole-app CPU in 5-s slices, as the four-TV run measures it; with `barless`, again
// with the progress bar taken off the page (what its pixel steps cost).
import { startApp, sleep } from '../../testkit/app.mjs';
import { startGameServer } from '../../testkit/server.mjs';
import { startSntp } from '../../testkit/sntp.mjs';
import { storeToken } from '../../testkit/store.mjs';
import { BIG_TVS, openDisplay } from '../../testkit/display.mjs';
import { APP } from '../../testkit/paths.mjs';
import { startDesktop } from '../../testkit/desktop.mjs';
import { ROUND_SECONDS } from '../../common/facts.mjs';
import { fmt } from '../lib/stats.mjs';
import { appCpu, hideBar } from './scale.mjs';

export async function measureUhdRest({
  bin = APP,
  restSeconds = 30,
  settleSeconds = 8,
  barless = false,
  log = () => {},
} = {}) {
  const desktop = startDesktop({ VEXAL_DESKTOP_LAYOUT: 'big' });
  const sntp = await startSntp();
  const server = await startGameServer({ roundSeconds: 600, extraArgs: ['--quiet', '--jackpot-chance', '0'] });
  const app = await startApp({
    bin,
    env: {
      DISPLAY: desktop.display,
      QT_SCREEN_SCALE_FACTORS: BIG_TVS.map((m) => `${m.name}=${m.scale}`).join(';'),
    },
  });
  try {
    const main = await app.main();
    await storeToken(main, await server.login());
    await server.control('draw-in', { seconds: ROUND_SECONDS - 5 });
    const places = BIG_TVS.map(({ x, y, width, height }) => ({ x, y, width, height }));
    const { page } = await openDisplay(app, main, { monitor: 0, monitors: places });
    await sleep(settleSeconds * 1000);
    const cpu = await appCpu(app.proc.pid, restSeconds);
    if (barless) {
      await hideBar(page);
      await sleep(3000);
      cpu.barless = await appCpu(app.proc.pid, restSeconds);
    }
    log(
      `  one display on the 4K TV at rest: whole app ${fmt(cpu.pct, 2)} % (host ${fmt(cpu.host, 2)}, ` +
        `renderers ${fmt(cpu.renderers, 2)}, other ${fmt(cpu.other, 2)}; 5-s slices median ${fmt(cpu.sliceMedian, 2)} / max ${fmt(cpu.sliceMax, 2)})` +
        (cpu.barless ? `; without the progress bar ${fmt(cpu.barless.pct, 2)} %` : ''),
    );
    return cpu;
  } finally {
    await app.stop();
    await server.stop();
    await sntp.close();
    desktop.stop();
  }
}
