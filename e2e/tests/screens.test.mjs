// The screen manager on the two-monitor desktop against the demo game server: paging, starting
// a display window on monitor 2, reloading it under a new label, "Detener todo", screen
// identification, and a display window that ends the session after a 401.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, screenshotDesktop, shootPage, clickButton, waitFor, sleep } from '../../testkit/app.mjs';
import { startGameServer, CASHIER } from '../../testkit/server.mjs';
import { startSntp } from '../../testkit/sntp.mjs';
import { hostInvoke } from '../../testkit/bridge.mjs';
import { DISPLAY_URL, MONITORS as DESKTOP } from '../../testkit/display.mjs';
import {
  chooseGame,
  counter,
  greyRange,
  hex,
  panelHeader,
  pixel,
  region,
  livePages,
  netWmState,
  xWindowsCovering,
  pressPanelButton,
  VISIBLE_PANEL,
  signIn,
  waitForLogin,
  waitForScreenManager,
  watchErrors,
} from '../../testkit/console.mjs';

const IDENTIFY = /\/screens\/monitor\.html\?index=\d+$/;
const LABEL = /^screen_2_VUZA4ZUV_[0-9A-HJKMNP-TV-Z]{26}$/;
const MONITORS = DESKTOP.map((m, i) => ({ index: String(i + 1), x: m.x, y: m.y, w: m.width, h: m.height }));

let server;
let sntp;
let app;
let main;
let errors;

before(async () => {
  sntp = await startSntp();
  server = await startGameServer({ roundSeconds: 30 });
  app = await startApp();
  main = await app.main();
  errors = watchErrors(main);
  await signIn(main, CASHIER);
  await waitForScreenManager(main, 2);
});
after(async () => {
  await app?.stop();
  await server?.stop();
  await sntp?.close();
});

const geometry = (page) =>
  page.evaluate(() => ({ x: window.screenX, y: window.screenY, w: window.innerWidth, h: window.innerHeight }));

/** Waits until `page` covers the given monitor exactly. */
const waitForGeometry = (page, m) =>
  waitFor(
    async () => {
      const g = await geometry(page);
      return g.x === m.x && g.y === m.y && g.w === m.w && g.h === m.h ? g : null;
    },
    { what: `full-screen geometry on monitor ${m.index}` },
  ).catch(async (e) => {
    throw new Error(`${e.message}: ${JSON.stringify(await geometry(page).catch(() => null))}`);
  });

/** Display pages open right now. */
const displays = () => livePages(app.browser, DISPLAY_URL);
const identifications = () => livePages(app.browser, IDENTIFY);
const detenerTodoEnabled = () =>
  main.evaluate(() => {
    const b = [...document.querySelectorAll('footer button')].find((e) => e.textContent.trim() === 'Detener todo');
    return !b.disabled;
  });

/** The open windows' labels, asked of the host from a page about to go away (its channel is taken over). */
async function labelsFrom(page) {
  const { ok, value } = await hostInvoke(page, 'plugin:window|get_all_windows');
  assert.equal(ok, true, JSON.stringify(value));
  return [...value].sort();
}

test('the counter pages through the two monitors', async () => {
  assert.equal(await counter(main), '1/2');
  assert.equal(await panelHeader(main), 'PANTALLA 1');
  for (const [button, want] of [
    ['next', '2/2'],
    ['next', '1/2'],
    ['prev', '2/2'],
  ]) {
    await clickButton(main, button);
    assert.equal(await counter(main), want);
  }
  assert.equal(await panelHeader(main), 'PANTALLA 2');
  assert.equal(await detenerTodoEnabled(), false);
});

test('start opens a frameless full-screen display on monitor 2; the header says "(proyectando)" only once it exists', async () => {
  await chooseGame(main, 'VUZA4ZUV');
  assert.equal(
    await main.$eval(`${VISIBLE_PANEL} img[alt="preview game"]`, (i) => i.getAttribute('src')),
    '/images/keno_variant_one.png',
  );
  // Right after the press the window does not exist yet, so the panel is not projecting.
  const atPress = await main.evaluate(
    (sel) =>
      new Promise((resolve) => {
        document.querySelector(`${sel} button[title="reset"]`).click();
        const header = () => document.querySelector(`${sel} > header`).innerText.trim();
        const sync = header();
        setTimeout(() => resolve([sync, header()]), 0);
      }),
    VISIBLE_PANEL,
  );
  assert.deepEqual(atPress, ['PANTALLA 2', 'PANTALLA 2']);

  const display = await waitFor(async () => (await displays())[0], { what: 'the display page' });
  await waitFor(async () => (await panelHeader(main)) === 'PANTALLA 2 (PROYECTANDO)', { what: '(proyectando)' });
  await waitForGeometry(display, MONITORS[1]);
  // On the desktop the window covering monitor 2 is full screen under the window manager.
  await waitFor(() => xWindowsCovering(MONITORS[1]).some((id) => netWmState(id).includes('_NET_WM_STATE_FULLSCREEN')), {
    what: 'a full-screen X window covering monitor 2',
  });
  assert.equal(await detenerTodoEnabled(), true);
  assert.equal(await main.$eval(`${VISIBLE_PANEL} button[title="play"]`, () => true), true);
  assert.equal((await displays()).length, 1);
});

test('reload replaces the display window with one under a new label and keeps the panel projecting', async () => {
  const [old] = await displays();
  const before = await labelsFrom(old);
  const oldLabel = before.find((l) => l.startsWith('screen_'));
  assert.match(oldLabel, LABEL);
  assert.deepEqual(before, ['main', oldLabel]);
  const oldTarget = old.target();

  await pressPanelButton(main, 'play');
  const fresh = await waitFor(async () => (await displays()).find((p) => p.target() !== oldTarget), {
    what: 'the new display page',
  });
  await waitFor(async () => !app.browser.targets().includes(oldTarget), { what: 'the old display page to go' });
  await waitForGeometry(fresh, MONITORS[1]);
  assert.equal(await panelHeader(main), 'PANTALLA 2 (PROYECTANDO)');
  assert.equal(
    await main.$eval(`${VISIBLE_PANEL} button[aria-label="Juego"] span`, (s) => s.textContent.trim()),
    'VUZA4ZUV',
  );
  assert.equal(await detenerTodoEnabled(), true);

  const after = await labelsFrom(fresh);
  const newLabel = after.find((l) => l.startsWith('screen_'));
  assert.match(newLabel, LABEL);
  assert.notEqual(newLabel, oldLabel);
  assert.deepEqual(after, ['main', newLabel]);
  assert.equal((await displays()).length, 1);
});

test('"Detener todo" closes the display window and returns the panel to idle', async () => {
  await clickButton(main, 'Detener todo');
  await waitFor(async () => (await displays()).length === 0, { what: 'display window closed' });
  await waitFor(async () => (await panelHeader(main)) === 'PANTALLA 2', { what: 'idle header' });
  assert.equal(await detenerTodoEnabled(), false);
  const panel = await main.$eval(VISIBLE_PANEL, (s) => ({
    start: !!s.querySelector('button[title="reset"]'),
    preview: !!s.querySelector('img[alt="preview game"]'),
    glyph: [...s.querySelectorAll('svg title')].some((t) => t.textContent === 'turn off'),
  }));
  assert.deepEqual(panel, { start: true, preview: false, glyph: true });
});

test('clearing the choice while projecting makes reload do nothing while stop still closes the window', async () => {
  await chooseGame(main, 'VUZA4ZUV');
  await pressPanelButton(main, 'reset');
  await waitFor(async () => (await panelHeader(main)) === 'PANTALLA 2 (PROYECTANDO)', { what: '(proyectando)' });
  const display = await waitFor(async () => (await displays())[0], { what: 'the display page' });
  await chooseGame(main, 'VUZA4ZUV'); // picking the chosen entry again clears the choice
  await waitFor(() => main.$eval(VISIBLE_PANEL, (s) => !s.querySelector('img[alt="preview game"]')), {
    what: 'the preview to clear',
  });
  await pressPanelButton(main, 'play');
  await sleep(1000);
  const open = await displays();
  assert.deepEqual(
    open.map((p) => p.target()),
    [display.target()],
    'reload without a game opens nothing and closes nothing',
  );
  assert.equal(await panelHeader(main), 'PANTALLA 2 (PROYECTANDO)');

  await pressPanelButton(main, 'delete');
  assert.equal(await panelHeader(main), 'PANTALLA 2', 'stop leaves projecting at once');
  await waitFor(async () => (await displays()).length === 0, { what: 'display window closed' });
  assert.equal(await detenerTodoEnabled(), false);
});

test('two quick presses on start open two windows on the monitor and "Detener todo" closes both', async () => {
  await chooseGame(main, 'VUZA4ZUV');
  await main.evaluate((sel) => {
    const b = document.querySelector(`${sel} button[title="reset"]`);
    b.click();
    b.click();
  }, VISIBLE_PANEL);
  const pages = await waitFor(
    async () => {
      const p = await displays();
      return p.length === 2 ? p : null;
    },
    { what: 'two display windows' },
  );
  for (const p of pages) await waitForGeometry(p, MONITORS[1]);
  await waitFor(async () => (await panelHeader(main)) === 'PANTALLA 2 (PROYECTANDO)', { what: '(proyectando)' });
  const listed = await labelsFrom(pages[0]);
  assert.equal(listed.filter((l) => LABEL.test(l)).length, 2);

  await clickButton(main, 'Detener todo');
  await waitFor(async () => (await displays()).length === 0, { what: 'both display windows closed' });
  await waitFor(async () => (await panelHeader(main)) === 'PANTALLA 2', { what: 'idle header' });
  assert.equal(await detenerTodoEnabled(), false);
});

test('"Identificar pantallas" shows each monitor\'s number full screen on it for 5 seconds', async () => {
  const pressed = Date.now();
  await clickButton(main, 'Identificar pantallas');
  const pages = await waitFor(
    async () => {
      const p = await identifications();
      return p.length === 2 ? p : null;
    },
    { what: 'two identification windows' },
  );
  // Pressing again while they are open opens no further windows.
  await clickButton(main, 'Identificar pantallas');
  const seen = [];
  for (const page of pages) {
    const index = new URL(page.url()).searchParams.get('index');
    const m = MONITORS.find((x) => x.index === index);
    await waitForGeometry(page, m);
    seen.push([index, await page.evaluate(() => document.body.textContent.trim())]);
  }
  assert.deepEqual(seen.sort(), [
    ['1', '1'],
    ['2', '2'],
  ]);
  const file = screenshotDesktop('identify');
  // Each monitor is white with a black number on it.
  for (const m of MONITORS) {
    assert.equal(hex(pixel(file, m.x + 20, m.y + 20)), '#FFFFFF', `monitor ${m.index} background`);
    assert.deepEqual(greyRange(file, m), { min: 0, max: 1 }, `monitor ${m.index} shows black on white`);
  }
  assert.equal((await identifications()).length, 2);

  await waitFor(async () => (await identifications()).length === 0, {
    timeoutMs: 8000,
    what: 'identification windows closed',
  });
  const lived = Date.now() - pressed;
  assert.ok(lived >= 4500, `closed after ${lived} ms`);
});

test("the screen manager picture is kept: a chosen game's preview stays on its panel, loaded and drawn, while the carousel pages away and back", async () => {
  const PREVIEW = `${VISIBLE_PANEL} img[alt="preview game"]`;
  /** The visible panel's preview: its address, whether it loaded, and where it is (inside its edges); null when none. */
  const preview = () =>
    main.evaluate((sel) => {
      const img = document.querySelector(sel);
      if (!img) return null;
      const r = img.getBoundingClientRect();
      const x = Math.ceil(r.left) + 1;
      const y = Math.ceil(r.top) + 1;
      return {
        src: img.getAttribute('src'),
        loaded: img.complete && img.naturalWidth > 0,
        box: { x, y, w: Math.floor(r.right) - 1 - x, h: Math.floor(r.bottom) - 1 - y },
      };
    }, PREVIEW);

  assert.equal(await panelHeader(main), 'PANTALLA 2');
  await chooseGame(main, 'VUZA4ZUV');
  const chosen = await waitFor(
    async () => {
      const p = await preview();
      return p?.loaded ? p : null;
    },
    { what: 'the preview picture loaded' },
  );
  assert.equal(chosen.src, '/images/keno_variant_one.png');
  assert.ok(chosen.box.w > 50 && chosen.box.h > 50, `preview drawn at ${JSON.stringify(chosen.box)}`);
  const first = await shootPage(main, 'screen-manager');
  const drawn = greyRange(first, chosen.box);
  assert.ok(drawn.max - drawn.min > 0.3, `the preview is a picture, not a flat area: grey ${drawn.min}–${drawn.max}`);

  await clickButton(main, 'next');
  assert.equal(await panelHeader(main), 'PANTALLA 1');
  assert.equal(await main.$(PREVIEW), null, 'panel 1 has no game chosen');
  await clickButton(main, 'prev');
  assert.equal(await panelHeader(main), 'PANTALLA 2');
  assert.deepEqual(await preview(), chosen, 'panel 2 shows the same preview again');
  const again = await shootPage(main, 'screen-manager-paged');
  assert.ok(
    region(again, chosen.box).equals(region(first, chosen.box)),
    'the preview shows the same pixels after paging',
  );

  // Picking the chosen entry again clears the choice, as the next test expects.
  await chooseGame(main, 'VUZA4ZUV');
  await waitFor(async () => (await main.$(PREVIEW)) === null, { what: 'the preview to clear' });
});

test('a display window answered 401 closes itself and the console returns to the login page', async () => {
  await chooseGame(main, 'VUZA4ZUV');
  await pressPanelButton(main, 'reset');
  await waitFor(async () => (await panelHeader(main)) === 'PANTALLA 2 (PROYECTANDO)', { what: '(proyectando)' });
  const display = await waitFor(async () => (await displays())[0], { what: 'the display page' });
  await server.control('expire-tokens');
  // The display asks the server again when it becomes visible; its own 401 handling does the rest.
  await display.evaluate(() => document.dispatchEvent(new Event('visibilitychange'))).catch(() => undefined);
  await waitFor(async () => (await displays()).length === 0, {
    timeoutMs: 40000,
    what: 'the display window to close itself',
  });
  await waitForLogin(main, 10000);
});

test('signed in again, each panel projects on its own monitor, paging keeps both, and sign-out closes them all', async () => {
  await signIn(main, CASHIER);
  await waitForScreenManager(main, 2);
  assert.equal(await counter(main), '1/2', 'a fresh carousel starts at 1');
  assert.equal(await detenerTodoEnabled(), false, 'the window that closed itself left the registry');

  for (const n of [1, 2]) {
    if (n === 2) await clickButton(main, 'next');
    await chooseGame(main, 'VUZA4ZUV');
    await pressPanelButton(main, 'reset');
    await waitFor(async () => (await panelHeader(main)) === `PANTALLA ${n} (PROYECTANDO)`, {
      what: `panel ${n} projecting`,
    });
  }
  const pages = await waitFor(
    async () => {
      const p = await displays();
      return p.length === 2 ? p : null;
    },
    { what: 'two display windows' },
  );
  const placed = [];
  for (const p of pages) placed.push(await geometry(p));
  placed.sort((a, b) => a.x - b.x);
  assert.deepEqual(
    placed,
    MONITORS.map(({ x, y, w, h }) => ({ x, y, w, h })),
  );

  await clickButton(main, 'prev');
  assert.equal(await panelHeader(main), 'PANTALLA 1 (PROYECTANDO)');
  assert.equal((await displays()).length, 2, 'paging leaves both windows open');

  await main.evaluate(() =>
    document.querySelector('header[data-drag-region] button[aria-label="Cerrar sesión"]').click(),
  );
  await waitForLogin(main);
  await waitFor(async () => (await displays()).length === 0, { what: 'every display window closed' });
});

test('the console page reported no errors', () => {
  assert.deepEqual(errors, []);
});
