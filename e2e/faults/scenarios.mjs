// The fault matrix: each entry injects one fault into a running rig (signed in, a display on
// each monitor), checks what the user sees during it and after recovery, and returns what it
// observed. A failed check throws.
import assert from 'node:assert/strict';
import { writeFileSync, mkdirSync, rmSync, statSync } from 'node:fs';
import { dirname } from 'node:path';
import { sleep, waitFor } from '../../testkit/net.mjs';
import { isSignedOut, displaysByMonitor } from '../../testkit/round.mjs';
import { DISPLAY_URL, MONITORS } from '../../testkit/display.mjs';
import { switchOffRight, switchOnRight, windowView, covers } from '../../testkit/monitors.mjs';
import { mappedWindows, watchLeftTv, windowsFillingMonitors } from '../../testkit/x-watch.mjs';
import { displayState, visibleProblems } from '../../testkit/display-health.mjs';
import { storedToken, settingsPath } from '../../testkit/store.mjs';
import { hostInvoke } from '../../testkit/bridge.mjs';
import { killRenderers } from '../../testkit/renderers.mjs';
import { ROUND_SECONDS, SNTP_SKEW_MS } from './rig.mjs';
import { stillRunning, keepsLastGoodData, snapshot, recovers, countdownRuns } from './checks.mjs';
import { BLIP_SCENARIOS } from './blips.mjs';

/** A fault on the game server's answers that lasts over one draw of the displays. */
function answerFault(name, fault, expected) {
  return {
    name,
    expected: expected ?? 'display keeps its last good round, no error shown; current again after the fault',
    async run(rig) {
      const kept = await snapshot(rig);
      await rig.server.control('faults', { count: 100000, ...fault });
      // Long enough for every display to reach a draw under the fault.
      await sleep((ROUND_SECONDS + 8) * 1000);
      const during = await keepsLastGoodData(rig, kept);
      await rig.server.control('faults', { count: 0 });
      const back = await recovers(rig);
      return `during: ${during}; current ${back} s after the fault ended`;
    },
  };
}

/** The countdown keeps the last good offset while the time server misbehaves. */
function sntpFault(mode, fast = false) {
  return {
    name: `SNTP ${mode}`,
    expected: 'countdown keeps running on the last good offset (2.5 s late), no error shown',
    fast,
    async run(rig) {
      rig.sntp.set({ mode });
      try {
        await sleep(12000);
        stillRunning(rig);
        const out = [];
        for (const [k, p] of Object.entries(rig.shows)) {
          const s = await displayState(p);
          assert.deepEqual(visibleProblems(s), [], `${k} display`);
          const runs = await countdownRuns(p);
          assert.ok(runs, `${k} countdown frozen at ${s.countdown}`);
          // Offset check: where a countdown is shown it still runs SNTP_SKEW_MS behind the server.
          // The display runs 2.5 s late, so just after a draw it still counts to the game drawn.
          // A loaded machine can take seconds to answer a page read, so the text is judged
          // against every moment between asking for it and getting it.
          const pending = await rig.server.get('/games/get_game_pending', rig.token);
          const [drawn] = await rig.server.get('/games?limit=1', rig.token);
          const asked = Date.now();
          const shown = (await displayState(p)).countdown;
          const answered = Date.now();
          const [m, sec] = shown.split(':').map(Number);
          const left = m * 60 + sec;
          const dueAt = (g, t) => (Date.parse(g.endedAt) - SNTP_SKEW_MS - t) / 1000;
          // Shown seconds are floored and the tick runs once a second: allow 2 s either way.
          const fits = (g) => left >= dueAt(g, answered) - 2 && left <= dueAt(g, asked) + 2;
          const games = [pending, drawn].filter(Boolean);
          const due = games
            .map((g) => dueAt(g, answered))
            .reduce((a, b) => (Math.abs(left - a) <= Math.abs(left - b) ? a : b));
          const read = ((answered - asked) / 1000).toFixed(1);
          if (shown !== '00:00')
            assert.ok(
              games.some(fits),
              `${k}: ${shown} with ${due.toFixed(1)} s to go on the time server's clock (read in ${read} s)`,
            );
          out.push(`${k} ${shown}${shown !== '00:00' ? ` (due ${due.toFixed(1)} s)` : ''}`);
        }
        return `${out.join(', ')}; ${rig.sntp.state.requests} SNTP requests so far`;
      } finally {
        rig.sntp.set({ mode: 'good' });
      }
    },
  };
}

export const SCENARIOS = [
  // One time-server fault in the quick part; the other two behave alike and run in the full matrix.
  sntpFault('kod', true),
  sntpFault('garbage'),
  sntpFault('silent'),
  { ...answerFault('500 on every request', { status: 500 }), fast: true },
  answerFault('500 with an HTML page', { status: 500, body: 'html' }),
  answerFault('200 with a body that is not JSON', { status: 200, body: 'notjson' }),
  // A body-less answer reads as an empty object, which no games list is: a failed fetch.
  answerFault('200 with an empty JSON body', { status: 200, body: 'empty-json' }),
  answerFault(
    '30 s latency on every request',
    { latencyMs: 30000 },
    'display keeps its data while answers hang, then catches up',
  ),
  {
    name: 'game server down mid-round (40 s)',
    expected: 'display keeps its last good round, no error shown; current again after restart',
    async run(rig) {
      const kept = await snapshot(rig);
      await rig.stopServer();
      await sleep(40000);
      const during = await keepsLastGoodData(rig, kept);
      await rig.startServer();
      return `during: ${during}; current ${await recovers(rig)} s after restart`;
    },
  },
  {
    name: 'game server down for 3 minutes',
    expected: 'display keeps its last good round, no error shown; current again after restart',
    async run(rig) {
      const kept = await snapshot(rig);
      await rig.stopServer();
      await sleep(180000);
      const during = await keepsLastGoodData(rig, kept);
      await rig.startServer();
      return `during: ${during}; current ${await recovers(rig, 130000)} s after restart`;
    },
  },
  {
    name: 'display renderer killed (Page.crash)',
    expected: 'the window reloads its page, which counts down and shows the newest round again',
    fast: true,
    async run(rig) {
      const cdp = await rig.shows.right.target().createCDPSession();
      await cdp.send('Page.crash').catch(() => undefined);
      const t = Date.now();
      await waitFor(
        async () => {
          const pages = await displaysByMonitor(rig.app, 2).catch(() => null);
          if (!pages) return false;
          const s = await displayState(pages.right);
          return s.round !== '' ? (rig.shows = pages) : false;
        },
        { timeoutMs: 40000, intervalMs: 1000, what: 'the right display back with data' },
      );
      const back = ((Date.now() - t) / 1000).toFixed(0);
      return `page back with data after ${back} s; current again ${await recovers(rig)} s later`;
    },
  },
  {
    name: 'every renderer killed at once (console and both displays, SIGKILL)',
    expected: 'every window reloads; both displays show data again within 25 s',
    fast: true,
    async run(rig) {
      const killed = killRenderers(rig.app);
      assert.ok(killed >= 1, 'no renderer found');
      const t = Date.now();
      await waitFor(
        async () => {
          const pages = await displaysByMonitor(rig.app, 2).catch(() => null);
          if (!pages) return false;
          for (const p of Object.values(pages)) {
            const s = await displayState(p).catch(() => null);
            // A page without its way to the host shows no round and a countdown stuck at 00:00.
            if (!s || (!s.round && (await countdownRuns(p).catch(() => false)) !== true)) return false;
          }
          return (rig.shows = pages);
        },
        { timeoutMs: 25000, intervalMs: 1000, what: 'both displays with data' },
      );
      const back = ((Date.now() - t) / 1000).toFixed(0);
      return `${killed} renderers killed; both displays with data after ${back} s; current again ${await recovers(rig)} s later`;
    },
  },
  {
    name: 'right monitor switched off and on while projecting (xrandr --delmonitor / --setmonitor RIGHT)',
    expected:
      'the right display is hidden but keeps counting, the left TV shows only its own display; ' +
      'back full screen on its monitor within 5 s',
    async run(rig) {
      const { left, right } = rig.shows;
      const view = windowView;
      // At the X level: the windows (with the window manager's frames) filling each TV now; while
      // the right one is away nothing but the left display may lie on the left TV and the right
      // display's windows must not be mapped, looked at every 100 ms.
      const before = windowsFillingMonitors();
      const desktopOwn = new Set(
        mappedWindows()
          .filter((w) => w.width >= MONITORS[0].width + MONITORS[1].width)
          .map((w) => w.id),
      );
      switchOffRight();
      try {
        const watched = watchLeftTv(4000, { leftIds: before.left, hiddenIds: before.right, desktopOwn, phase: 'off' });
        await waitFor(async () => (await view(right)).visibility === 'hidden', {
          timeoutMs: 5000,
          what: 'the right display hidden',
        });
        assert.deepEqual(await watched, [], 'only the left display on the left TV, the right one unmapped');
        stillRunning(rig);
        assert.deepEqual(visibleProblems(await displayState(left)), []);
        const leftView = await view(left);
        assert.ok(covers(leftView, MONITORS[0]) && leftView.visibility === 'visible', JSON.stringify(leftView));
        assert.ok(await countdownRuns(left), 'left countdown frozen');
        assert.ok(await countdownRuns(right), 'hidden right countdown frozen');
      } finally {
        switchOnRight();
      }
      const t = Date.now();
      await waitFor(
        async () => {
          const v = await view(right);
          return v.visibility === 'visible' && covers(v, MONITORS[1]);
        },
        { timeoutMs: 5000, what: 'the right display back on its monitor' },
      );
      return `right display hidden while off, both counting; back full screen ${Date.now() - t} ms after the monitor returned`;
    },
  },
  ...BLIP_SCENARIOS,
  {
    name: '401 mid-round',
    expected: 'both displays close at their next request; the console signs out; token removed',
    fast: true,
    last: true,
    async run(rig) {
      await rig.server.control('faults', { count: 100000, status: 401 });
      const t = Date.now();
      await rig.noDisplays().catch(async () => {
        await waitFor(async () => (await rig.app.pages(DISPLAY_URL)).length === 0, {
          timeoutMs: (ROUND_SECONDS + 10) * 1000,
          what: 'displays closed',
        });
      });
      const closed = ((Date.now() - t) / 1000).toFixed(0);
      await waitFor(() => isSignedOut(rig.main), { timeoutMs: 10000, what: 'login page' });
      // The store writes its file shortly after the change.
      await waitFor(() => storedToken(rig.dirs) === null, {
        timeoutMs: 5000,
        what: 'token removed from "settings.bin"',
      });
      stillRunning(rig);
      await rig.server.control('faults', { count: 0 });
      return `displays closed after ${closed} s; console on the login page; token removed`;
    },
  },
];

/** Faults around the settings file; each runs on its own fresh app (see matrix.test.mjs). */
export const STORE_SCENARIOS = [
  {
    name: '"settings.bin" corrupt at start',
    expected: 'the app starts signed out; sign-in works and stores a new token',
    prepare(dirs) {
      mkdirSync(dirname(settingsPath(dirs)), { recursive: true });
      writeFileSync(settingsPath(dirs), '{"access_token": "abc');
    },
    async run(rig) {
      await rig.signIn();
      await waitFor(() => storedToken(rig.dirs), { timeoutMs: 5000, what: 'a new token is stored' });
      await rig.startDisplays();
      return `signed in, token stored, displays current after ${await recovers(rig)} s`;
    },
  },
  {
    name: '"settings.bin" unwritable (a folder in its place)',
    expected: 'the app keeps running; the console does not render, as a settings store that cannot be opened requires',
    prepare(dirs) {
      rmSync(settingsPath(dirs), { force: true, recursive: true });
      mkdirSync(settingsPath(dirs), { recursive: true });
    },
    async run(rig) {
      await sleep(5000);
      stillRunning(rig);
      const shown = await rig.main.evaluate(() => ({
        nodes: document.getElementById('root')?.childElementCount ?? -1,
        text: document.body.innerText.trim(),
      }));
      assert.deepEqual(shown, { nodes: 0, text: '' }, 'the console renders nothing');
      // The host still answers the page.
      const answer = await hostInvoke(rig.main, 'greet', { name: 'fault matrix' });
      assert.ok(answer.ok, 'the host answers');
      assert.ok(statSync(settingsPath(rig.dirs)).isDirectory(), 'nothing was written in place of the folder');
      return 'console empty (nothing rendered), host answers, app running; "settings.bin" still a folder';
    },
  },
];
