// The setting every fault runs in: the demo game server with short rounds, a time server
// 2.5 s behind this machine, and the app signed in with a display on each monitor.
import { startApp, userDirs } from '../../testkit/app.mjs';
import { startGameServer } from '../../testkit/server.mjs';
import { startSntp } from '../../testkit/sntp.mjs';
import { waitFor } from '../../testkit/net.mjs';
import { signInThroughForm, startDisplay, displaysByMonitor } from '../../testkit/round.mjs';
import { DISPLAY_URL } from '../../testkit/display.mjs';
import { storedToken } from '../../testkit/store.mjs';

export const ROUND_SECONDS = 30;
export const SNTP_SKEW_MS = -2500;

export async function startRig({ withServer = true, dirs = userDirs() } = {}) {
  const rig = { dirs, data: null, server: null, token: null };
  rig.sntp = await startSntp({ skewMs: SNTP_SKEW_MS });
  rig.startServer = async () => {
    rig.server = await startGameServer({
      roundSeconds: ROUND_SECONDS,
      dataDir: rig.data ?? undefined,
      extraArgs: ['--jackpot-chance', '0', '--quiet'],
    });
    rig.data = rig.server.data;
    rig.token = await rig.server.login();
  };
  rig.stopServer = async () => {
    await rig.server?.stop();
    rig.server = null;
  };
  try {
    if (withServer) await rig.startServer();
    rig.app = await startApp({ dirs });
    rig.main = await rig.app.main();
  } catch (e) {
    // The caller never gets the rig to stop: what started goes here, or the suite hangs on it.
    await rig.app?.stop();
    await rig.sntp.close();
    await rig.server?.stop();
    throw e;
  }
  rig.signIn = async () => {
    await signInThroughForm(rig.main);
    rig.appToken = storedToken(rig.dirs) ?? rig.appToken;
  };
  rig.startDisplays = async () => {
    await startDisplay(rig.main, 1);
    await startDisplay(rig.main, 2);
    rig.shows = await displaysByMonitor(rig.app, 2);
    return rig.shows;
  };
  rig.noDisplays = () =>
    waitFor(async () => (await rig.app.pages(DISPLAY_URL)).length === 0, {
      timeoutMs: 20000,
      what: 'every display closed',
    });
  rig.stop = async () => {
    await rig.app?.stop();
    await rig.sntp?.close();
    await rig.server?.stop();
  };
  return rig;
}
