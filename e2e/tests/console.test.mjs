// The operator console in the running app against the demo game server: the login page and
// its title bar, sign-in and the stored token, restart, sign-out, unknown addresses, and the
// frameless window under the window manager with real pointer events: minimizing, moving by the
// title bar, maximising by a double click, resizing from its edges.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { startApp, screenshotDesktop, shootPage, textOf, waitFor, sleep } from '../../testkit/app.mjs';
import { startGameServer, CASHIER } from '../../testkit/server.mjs';
import { startSntp } from '../../testkit/sntp.mjs';
import {
  INVALID_CREDENTIALS,
  hex,
  pixel,
  signIn,
  titleBarButtons,
  waitForLogin,
  waitForScreenManager,
  watchErrors,
  wmState,
  xDepth,
  xGeometry,
  xWindows,
} from '../../testkit/console.mjs';
import { readSettings, waitForSettings } from '../../testkit/store.mjs';

const SIGNED_OUT_BUTTONS = ['Minimizar', 'Cerrar'];
const SIGNED_IN_BUTTONS = ['Cerrar sesión', 'Configuración', 'Minimizar', 'Cerrar'];

let server;
let sntp;
let app;
let main;
let errors;

before(async () => {
  sntp = await startSntp();
  server = await startGameServer();
  app = await startApp();
  main = await app.main();
  errors = watchErrors(main);
});
after(async () => {
  await app?.stop();
  await server?.stop();
  await sntp?.close();
});

const SURFACE = '#0B1421';

/** The main window's X11 id once the window manager shows it. */
const mainWindow = () =>
  waitFor(
    () => {
      const ids = xWindows('Norvik Vexal').filter((w) => wmState(w) === 'Normal');
      return ids.length ? ids : null;
    },
    { what: 'the main window on the desktop' },
  ).then(([id]) => id);

const pressTitleButton = (label) =>
  main.evaluate((l) => document.querySelector(`header[data-drag-region] button[aria-label="${l}"]`).click(), label);

test('the app starts on the login page with only minimize and close in the title bar', async () => {
  await waitForLogin(main);
  assert.equal(await main.evaluate(() => document.title), 'Vexal');
  assert.equal(await textOf(main, 'header[data-drag-region] span'), 'Administrador de juegos V0.1.0');
  assert.deepEqual(await titleBarButtons(main), SIGNED_OUT_BUTTONS);
  assert.deepEqual(
    await main.evaluate(() => [...document.querySelectorAll('label')].map((l) => l.textContent.trim())),
    ['Usuario', 'Contraseña'],
  );
  assert.equal(readSettings(app.dirs)?.access_token, undefined);
});

test('the login window is 500 × 600 with transparent rounded corners, dark surfaces and gold fields', async () => {
  // Let the logo and the font settle before the picture.
  await main.evaluate(() => document.fonts.ready);
  await main.waitForSelector('img[alt="logo norvik"]');
  await main.waitForFunction(() => document.querySelector('img[alt="logo norvik"]').complete);
  const file = await shootPage(main, 'login', { omitBackground: true });
  assert.deepEqual(await main.evaluate(() => [window.innerWidth, window.innerHeight]), [500, 600]);

  const corners = [
    [0, 0],
    [499, 0],
    [0, 599],
    [499, 599],
  ];
  for (const [x, y] of corners) assert.equal(pixel(file, x, y)[3], 0, `corner ${x},${y} is transparent`);
  // The title bar and the content area, away from any text.
  assert.equal(hex(pixel(file, 250, 4)), SURFACE, 'title bar surface');
  assert.equal(hex(pixel(file, 10, 300)), SURFACE, 'content surface');
  // Between the two surfaces: the 0.25rem gap shows the transparent window behind.
  const bar = await main.evaluate(
    () => document.querySelector('header[data-drag-region]').getBoundingClientRect().bottom,
  );
  assert.equal(pixel(file, 250, Math.round(bar) + 1)[3], 0, 'the gap under the title bar is transparent');

  // The fields' 2px border in gold.
  const box = await main.evaluate(() => {
    const r = document
      .querySelector('input[placeholder="Digite aqui su usuario"]')
      .parentElement.getBoundingClientRect();
    return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top) };
  });
  assert.equal(hex(pixel(file, box.x, box.y)), '#C89B27', 'field border');
  const button = await main.evaluate(() => {
    const b = [...document.querySelectorAll('button')].find((e) => e.textContent.trim() === 'Iniciar Sesión');
    const r = b.getBoundingClientRect();
    return { x: Math.round(r.left + 6), y: Math.round(r.top + r.height / 2) };
  });
  assert.equal(hex(pixel(file, button.x, button.y)), '#C89B27', 'submit button');

  // On the desktop, where the compositor blends the window by its alpha channel: the window
  // has one (a 32-bit visual), and its corners show the desktop behind it while its
  // surface shows as painted. A window without an alpha channel paints its corners over.
  const id = await mainWindow();
  assert.equal(xDepth(id), 32, 'the login window has an alpha channel');
  const at = xGeometry(id);
  assert.deepEqual([at.width, at.height], [500, 600]);
  const desktop = screenshotDesktop('login-desktop');
  const behind = hex(pixel(desktop, at.x >= 10 ? at.x - 10 : at.x + at.width + 10, at.y + 300));
  assert.notEqual(behind, SURFACE, 'the desktop next to the window is not its surface');
  for (const [x, y] of corners)
    assert.equal(hex(pixel(desktop, at.x + x, at.y + y)), behind, `corner ${x},${y} shows the desktop`);
  assert.equal(hex(pixel(desktop, at.x + 10, at.y + 300)), SURFACE, 'the content surface on the desktop');
  assert.equal(
    hex(pixel(desktop, at.x + 250, at.y + Math.round(bar) + 1)),
    behind,
    'the gap under the title bar shows the desktop',
  );
});

test('a wrong password shows "Credenciales Invalidas." and stores nothing', async () => {
  await signIn(main, { username: CASHIER.username, password: 'wrong-password' });
  await waitFor(() => main.evaluate((t) => document.body.innerText.includes(t), INVALID_CREDENTIALS), {
    what: 'error message',
  });
  assert.equal(await main.evaluate(() => location.pathname), '/login');
  assert.deepEqual(await titleBarButtons(main), SIGNED_OUT_BUTTONS);
  await sleep(700); // longer than the store's automatic save
  assert.equal(readSettings(app.dirs)?.access_token, undefined);
});

test('the right password opens the screen manager and the settings file holds a working token', async () => {
  await signIn(main, CASHIER);
  await waitForScreenManager(main);
  assert.deepEqual(await titleBarButtons(main), SIGNED_IN_BUTTONS);
  const { access_token: token } = await waitForSettings(
    app.dirs,
    (s) => typeof s.access_token === 'string' && s.access_token !== '',
  );
  const me = await server.get('/auth/me', token);
  assert.equal(me.username, CASHIER.username);
});

test('the settings button does nothing', async () => {
  await pressTitleButton('Configuración');
  await sleep(300);
  assert.equal(await main.evaluate(() => location.pathname), '/vexal');
  assert.deepEqual(await titleBarButtons(main), SIGNED_IN_BUTTONS);
});

test('an unknown address shows "NOT FOUND" under the title bar', async () => {
  await main.evaluate(() => {
    history.pushState(null, '', '/nope');
    dispatchEvent(new PopStateEvent('popstate'));
  });
  await waitFor(() => main.evaluate(() => document.querySelector('main')?.textContent.trim() === 'NOT FOUND'), {
    what: 'NOT FOUND',
  });
  assert.equal(await textOf(main, 'header[data-drag-region] span'), 'Administrador de juegos V0.1.0');
  // Back to the screen manager through the history.
  await main.evaluate(() => history.back());
  await waitForScreenManager(main);
});

test('the minimize button iconifies the main window under the window manager', async () => {
  const id = await mainWindow();
  await pressTitleButton('Minimizar');
  await waitFor(() => wmState(id) === 'Iconic', { what: 'WM_STATE Iconic' });
  await waitFor(() => main.evaluate(() => document.visibilityState === 'hidden'), { what: 'page hidden' });
  // Restored, the page is visible again and still signed in.
  execFileSync('xdotool', ['windowactivate', id]);
  await waitFor(() => wmState(id) === 'Normal', { what: 'WM_STATE Normal' });
  await waitForScreenManager(main);
});

const xdo = (...args) => execFileSync('xdotool', args.map(String));

/**
 * Real pointer events: presses at (x, y) on the desktop, moves by (dx, dy) in `steps`, lets go.
 * After the first step it waits a moment, so that whatever that step starts (a move of the
 * window) has started before the pointer goes on.
 */
async function pointerDrag(x, y, dx, dy, steps = 10) {
  xdo('mousemove', x, y);
  xdo('mousedown', 1);
  for (let i = 1; i <= steps; i++) {
    xdo('mousemove', Math.round(x + (dx * i) / steps), Math.round(y + (dy * i) / steps));
    await sleep(i === 1 ? 400 : 30);
  }
  xdo('mouseup', 1);
}

/** The window's geometry once the window manager has stopped changing it and `changed` holds. */
function geometryAtRest(id, changed, what) {
  let last = xGeometry(id);
  return waitFor(
    () => {
      const g = xGeometry(id);
      const resting = ['x', 'y', 'width', 'height'].every((k) => g[k] === last[k]) && changed(g);
      last = g;
      return resting ? g : null;
    },
    { timeoutMs: 5000, intervalMs: 300, what },
  );
}

/** A point of the title bar between the title and the buttons, on the desktop. */
async function titleBarSpot(id) {
  const g = xGeometry(id);
  const spot = await main.evaluate(() => {
    const bar = document.querySelector('header[data-drag-region]').getBoundingClientRect();
    const title = document.querySelector('header[data-drag-region] span').getBoundingClientRect();
    return { x: Math.round(title.right + 30), y: Math.round(bar.top + bar.height / 2) };
  });
  return { x: g.x + spot.x, y: g.y + spot.y };
}

const sameBox = (a, b) => a.x === b.x && a.y === b.y && a.width === b.width && a.height === b.height;

test("dragging the title bar's free surface moves the main window", async () => {
  const [id] = xWindows('Norvik Vexal').filter((w) => wmState(w) === 'Normal');
  const before = xGeometry(id);
  const spot = await titleBarSpot(id);
  // The move starts once the pointer has gone a few pixels with the button held (so that a
  // second press can still make a double click): the window follows from the first step on.
  await pointerDrag(spot.x, spot.y, 100, 60);
  const after = await geometryAtRest(id, (g) => g.x !== before.x || g.y !== before.y, 'the window to move and rest');
  assert.deepEqual([after.x - before.x, after.y - before.y], [90, 54]);
  assert.deepEqual([after.width, after.height], [500, 600]);
});

test('a double click on the free surface maximises the window to its monitor; a second one restores it', async () => {
  const id = await mainWindow();
  const before = xGeometry(id);
  const doubleClick = async () => {
    const spot = await titleBarSpot(id);
    xdo('mousemove', spot.x, spot.y);
    xdo('click', '--repeat', 2, '--delay', 70, 1);
  };
  await doubleClick();
  const maximised = await geometryAtRest(id, (g) => g.width !== before.width, 'the window maximised');
  assert.deepEqual(maximised, { x: 0, y: 0, width: 1920, height: 1080 });
  await doubleClick();
  const restored = await geometryAtRest(id, (g) => g.width !== 1920, 'the window restored');
  assert.deepEqual(restored, before);
});

test('the frameless window resizes from its edges and corners through the window manager', async () => {
  const id = await mainWindow();
  // Each drag starts 2 px inside the window at the named edge or corner (the resize border is 6 px).
  const drags = [
    {
      at: 'bottom-right corner',
      spot: (g) => [g.x + g.width - 2, g.y + g.height - 2],
      by: [120, 90],
      grows: [0, 0, 120, 90],
    },
    { at: 'left edge', spot: (g) => [g.x + 2, g.y + g.height / 2], by: [-60, 0], grows: [-60, 0, 60, 0] },
    { at: 'top edge', spot: (g) => [g.x + g.width / 2, g.y + 2], by: [0, -40], grows: [0, -40, 0, 40] },
    { at: 'bottom edge', spot: (g) => [g.x + g.width / 2, g.y + g.height - 2], by: [0, -70], grows: [0, 0, 0, -70] },
    { at: 'top-left corner', spot: (g) => [g.x + 2, g.y + 2], by: [50, 30], grows: [50, 30, -50, -30] },
  ];
  for (const d of drags) {
    const before = xGeometry(id);
    const [x, y] = d.spot(before).map(Math.round);
    await pointerDrag(x, y, ...d.by);
    const after = await geometryAtRest(id, (g) => !sameBox(g, before), `a resize from the ${d.at}`);
    assert.deepEqual(
      [after.x - before.x, after.y - before.y, after.width - before.width, after.height - before.height],
      d.grows,
      d.at,
    );
  }
  // The page follows the window's size.
  const g = xGeometry(id);
  await waitFor(
    async () => {
      const inner = await main.evaluate(() => [innerWidth, innerHeight]);
      return inner[0] === g.width && inner[1] === g.height;
    },
    { what: 'the page at the new size' },
  );
  screenshotDesktop('console-resized');
  // Back to the size the next tests expect.
  xdo('windowsize', id, 500, 600);
  await geometryAtRest(id, (g) => g.width === 500 && g.height === 600, 'the window back at 500 × 600');
});

test('a restart shows the login page although the file still holds the token', async () => {
  const { access_token: before } = readSettings(app.dirs);
  await app.stop();
  app = await startApp({ dirs: app.dirs });
  main = await app.main();
  watchErrors(main, errors);
  await waitForLogin(main);
  assert.deepEqual(await titleBarButtons(main), SIGNED_OUT_BUTTONS);
  // Opening the screen manager's address directly still lands on the login page.
  await main.evaluate(() => {
    history.pushState(null, '', '/vexal');
    dispatchEvent(new PopStateEvent('popstate'));
  });
  await sleep(300);
  await waitForLogin(main);
  assert.equal(readSettings(app.dirs).access_token, before);
});

test('a new sign-in replaces the stored token and sign-out removes it', async () => {
  const { access_token: old } = readSettings(app.dirs);
  await signIn(main, CASHIER);
  await waitForScreenManager(main);
  await waitForSettings(app.dirs, (s) => typeof s.access_token === 'string' && s.access_token !== old, 'a new token');
  await pressTitleButton('Cerrar sesión');
  await waitForLogin(main);
  assert.deepEqual(await titleBarButtons(main), SIGNED_OUT_BUTTONS);
  const settings = await waitForSettings(app.dirs, (s) => !('access_token' in s), 'token removed');
  assert.deepEqual(settings, {});
});

test('the console page reported no errors', () => {
  assert.deepEqual(errors, []);
});

test('the close button closes the main window and, with no display open, the app exits with status 0', async () => {
  await main
    .evaluate(() => document.querySelector('header[data-drag-region] button[aria-label="Cerrar"]').click())
    .catch(() => undefined);
  const code = await Promise.race([app.exited, sleep(15000).then(() => 'still running')]);
  assert.equal(code, 0);
});
