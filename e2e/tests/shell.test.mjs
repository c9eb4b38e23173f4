// The window shell in the running app: windows by label on the second monitor, the
// permission check of a display window, cross-window events, renderer crash recovery,
// the process's exit status, and what a start as root does.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { startApp, userDirs, waitFor, sleep } from '../../testkit/app.mjs';
import { xWindows } from '../../testkit/console.mjs';
import { APP } from '../../testkit/paths.mjs';
import { hostInvoke, hostEvents } from '../../testkit/bridge.mjs';
import { MONITORS } from '../../testkit/display.mjs';

let app;
let main;
const DISPLAY_LABEL = 'screen_2_VUZA4ZUV_01JTESTTESTTESTTESTTESTTES';
// A page with no host calls of its own, so the test's channel can take it over.
const PAGE = '/screens/monitor.html?index=2';

before(async () => {
  app = await startApp();
  main = await app.main();
});
after(async () => {
  await app?.stop();
});

test('main window lists two monitors in physical pixels', async () => {
  const { ok, value } = await hostInvoke(main, 'plugin:window|available_monitors');
  assert.equal(ok, true);
  assert.equal(value.length, 2);
  assert.deepEqual(value[1].position, { x: 1920, y: 0 });
  assert.deepEqual(value[1].size, { width: 1280, height: 1024 });
});

test('a labelled full-screen window opens on the second monitor and a second one under the same label is refused', async () => {
  const options = {
    label: DISPLAY_LABEL,
    url: PAGE,
    ...MONITORS[1],
    decorations: false,
    fullscreen: true,
    focus: true,
  };
  const first = await hostInvoke(main, 'plugin:webview|create_webview_window', { options });
  assert.equal(first.ok, true, JSON.stringify(first.value));
  const display = await app.page(/monitor\.html\?index=2$/);
  const geo = await waitFor(
    async () => {
      const g = await display.evaluate(() => ({
        x: window.screenX,
        y: window.screenY,
        w: window.innerWidth,
        h: window.innerHeight,
      }));
      return g.w === 1280 && g.h === 1024 ? g : null;
    },
    { what: 'full-screen geometry on monitor 2' },
  );
  assert.deepEqual(geo, { x: 1920, y: 0, w: 1280, h: 1024 });
  const again = await hostInvoke(main, 'plugin:webview|create_webview_window', { options });
  assert.equal(again.ok, false);
  const { value: labels } = await hostInvoke(main, 'plugin:window|get_all_windows');
  assert.deepEqual([...labels].sort(), ['main', DISPLAY_LABEL].sort());
});

test('a display window is refused what only the main window may do', async () => {
  const display = await app.page(/monitor\.html\?index=2$/);
  for (const [command, args] of [
    ['plugin:window|minimize', { label: DISPLAY_LABEL }],
    ['plugin:window|set_fullscreen', { label: DISPLAY_LABEL, value: false }],
    ['plugin:webview|create_webview_window', { options: { label: 'screen_9_X_Y', url: PAGE } }],
  ]) {
    const r = await hostInvoke(display, command, args);
    assert.deepEqual(r, { ok: false, value: `Command ${command} not allowed by ACL` });
  }
  const offset = await hostInvoke(display, 'get_time_offset');
  assert.equal(typeof offset.ok, 'boolean', 'application commands are never refused by the ACL');
  assert.notEqual(offset.value, 'Command get_time_offset not allowed by ACL');
});

test('a broadcast from the display window reaches a listener in the main window', async () => {
  const display = await app.page(/monitor\.html\?index=2$/);
  const l = await hostInvoke(main, 'plugin:event|listen', { event: 'norvik:unauthorized', target: null, handler: 77 });
  assert.equal(l.ok, true);
  const e = await hostInvoke(display, 'plugin:event|emit', {
    event: 'norvik:unauthorized',
    payload: { error: 'Sesión expirada o acceso denegado' },
  });
  assert.equal(e.ok, true);
  const got = await waitFor(async () => (await hostEvents(main)).find((x) => x.handler === 77), {
    what: 'event delivery',
  });
  assert.deepEqual(got, {
    handler: 77,
    name: 'norvik:unauthorized',
    payload: { error: 'Sesión expirada o acceso denegado' },
    sender: DISPLAY_LABEL,
  });
});

test('a display window whose renderer crashes gets its page back', async () => {
  const display = await app.page(/monitor\.html\?index=2$/);
  await display.evaluate(() => (document.body.dataset.marker = 'before-crash'));
  const cdp = await display.target().createCDPSession();
  await cdp.send('Page.crash').catch(() => undefined);
  const back = await waitFor(
    async () => {
      const p = await app.page(/monitor\.html\?index=2$/, 2000).catch(() => null);
      if (!p) return null;
      const text = await p
        .evaluate(() => (document.body.dataset.marker ? null : document.body.textContent))
        .catch(() => null);
      return text;
    },
    { timeoutMs: 20000, what: 'reloaded page after renderer crash' },
  );
  assert.equal(back.trim(), '2');
});

test('closing the main window leaves a display running; closing the last window exits 0', async () => {
  // The page goes away with its window, so its own call may never see the answer.
  await hostInvoke(main, 'plugin:window|close', { label: 'main' }).catch(() => undefined);
  await sleep(1500);
  assert.equal(app.proc.exitCode, null, 'process still running with a display window open');
  const display = await app.page(/monitor\.html\?index=2$/);
  await hostInvoke(display, 'plugin:window|close', { label: DISPLAY_LABEL }).catch(() => undefined);
  const code = await Promise.race([app.exited, sleep(15000).then(() => 'timeout')]);
  assert.equal(code, 0);
});

// The one run as root: Chromium's sandbox does not start for root, so the app says so and ends
// before any window opens (never a blank window).
test('started as root it ends at once with status 101 and one line saying why', async (t) => {
  if (process.getuid?.() !== 0) return t.skip('the harness does not run as root here');
  const dirs = userDirs();
  const env = {
    ...process.env,
    HOME: dirs.root,
    XDG_DATA_HOME: dirs.data,
    XDG_CONFIG_HOME: dirs.config,
    XDG_CACHE_HOME: dirs.cache,
    XDG_RUNTIME_DIR: dirs.runtime,
  };
  const proc = spawn(APP, [], { stdio: ['ignore', 'pipe', 'pipe'], env });
  let output = '';
  proc.stdout.on('data', (d) => (output += d));
  proc.stderr.on('data', (d) => (output += d));
  const exited = new Promise((r) => proc.on('exit', (c, s) => r(c ?? s)));
  const code = await Promise.race([exited, sleep(15000).then(() => 'timeout')]);
  if (code === 'timeout') proc.kill('SIGKILL');
  assert.equal(code, 101);
  assert.match(
    output,
    /^running the application failed: the page renderers' sandbox does not start for root: start Norvik Vexal as an ordinary user$/m,
  );
  assert.deepEqual(xWindows('Norvik Vexal'), []);
});
