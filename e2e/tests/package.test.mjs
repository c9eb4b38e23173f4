// The Debian packages end to end: scripts/package.sh makes them (lintian passing), they hold
// what a venue PC needs and nothing of the tests, and the installed application — started as its
// desktop entry says, by an ordinary user with the renderers' sandbox on — signs in against the
// installed demo server and runs a display. The AppArmor profile is put in place only where
// AppArmor can parse it. Purging them leaves nothing behind but the user's data.
//
// As root on a machine without the packages (CI) they are installed with dpkg -i and purged
// again; elsewhere they are unpacked into a scratch root (dpkg -x) and the purge is not checked.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, rmSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { startApp, waitFor } from '../../testkit/app.mjs';
import { startGameServer } from '../../testkit/server.mjs';
import { startSntp } from '../../testkit/sntp.mjs';
import { signInThroughForm, startDisplay, countdownOf } from '../../testkit/round.mjs';
import { DISPLAY_URL } from '../../testkit/display.mjs';
import { settingsPath } from '../../testkit/store.mjs';
import { xWindows } from '../../testkit/console.mjs';
import {
  APP_PACKAGE,
  SERVER_PACKAGE,
  apparmorParses,
  buildPackages,
  claimInstall,
  contents,
  controlFiles,
  debOf,
  dependsNames,
  dpkg,
  execOfDesktopEntry,
  field,
  packageState,
  releaseInstall,
  unpack,
} from '../../testkit/packages.mjs';

const ICON_SIZES = [16, 24, 32, 48, 64, 128, 256, 512];
const APPARMOR_SHIPPED = '/usr/share/norvik-vexal/apparmor/norvik-vexal';
const APPARMOR_PROFILE = '/etc/apparmor.d/norvik-vexal';
// The package build uses the fake time server of the suites, like the test build.
const SETTINGS = '-DVEXAL_SNTP_HOST=127.0.0.1 -DVEXAL_SNTP_PORT=12123';

let install = false;
let debs;
let root = '/'; // where the packages' files are: / when installed, a scratch root when unpacked
let installed = false;
let sntp;
let server;
let app;
let userData; // the user folders of the installed app's run, and the demo server's data folder

before(async () => {
  const { output, ms } = buildPackages(SETTINGS);
  console.log(
    output
      .split('\n')
      .filter((l) => /\.deb:|Depends:|^[EWIPNX]: |lintian/.test(l))
      .join('\n'),
  );
  console.log(`scripts/package.sh took ${(ms / 1000).toFixed(1)} s`);
  debs = { app: debOf(APP_PACKAGE), server: debOf(SERVER_PACKAGE) };
  install = claimInstall();
  console.log(
    install
      ? 'installing with dpkg -i'
      : 'not root, already installed or another run installing: unpacking with dpkg -x',
  );
});

after(async () => {
  await app?.stop();
  await server?.stop();
  await sntp?.close();
  if (installed) await dpkg(['--purge', APP_PACKAGE, SERVER_PACKAGE]).catch(() => {});
  if (install) releaseInstall();
  if (root !== '/') rmSync(root, { recursive: true, force: true });
});

test('the packages hold the application, its desktop entry, icons and autostart entry, and the demo server; no Qt, no tests', () => {
  const app = contents(debs.app);
  const srv = contents(debs.server);
  const expected = [
    [app, '/usr/bin/norvik-vexal'],
    [app, '/usr/share/applications/norvik-vexal.desktop'],
    [app, '/usr/share/norvik-vexal/autostart/norvik-vexal.desktop'],
    [app, '/usr/share/man/man1/norvik-vexal.1.gz'],
    [app, '/usr/share/doc/norvik-vexal/copyright'],
    [app, APPARMOR_SHIPPED],
    ...ICON_SIZES.map((n) => [app, `/usr/share/icons/hicolor/${n}x${n}/apps/norvik-vexal.png`]),
    [srv, '/usr/bin/vexal-game-server'],
    [srv, '/usr/share/norvik-vexal-demo-server/autostart/vexal-game-server.desktop'],
    [srv, '/usr/lib/systemd/system/norvik-vexal-demo-server.service'],
    [srv, '/usr/share/doc/norvik-vexal-demo-server/copyright'],
  ];
  for (const [pkg, path] of expected) assert.ok(pkg.files.includes(path), `${path} missing`);
  for (const f of [...app.files, ...srv.files]) {
    assert.doesNotMatch(f, /libQt6|\.so(\.|$)|_tests?$|bench|\/include\//, `${f} does not belong in a package`);
  }
  // Qt comes from Debian: the application depends on its libraries and on the page renderer.
  const deps = dependsNames(debs.app);
  // Debian 13 renamed some libraries for its 64-bit time_t (libqt6core6t64).
  for (const d of ['libqt6core6', 'libqt6webenginecore6', 'libqt6webenginecore6-bin', 'libbrotli1']) {
    assert.ok(deps.includes(d) || deps.includes(`${d}t64`), `norvik-vexal does not depend on ${d}: ${deps}`);
  }
  assert.ok(dependsNames(debs.server).includes('libsqlite3-0'));
  assert.deepEqual(
    controlFiles(debs.app).filter((f) => /^post/.test(f)),
    ['postinst', 'postrm'],
  );
  assert.equal(field(debs.app, 'Package'), APP_PACKAGE);
  assert.equal(field(debs.server, 'Package'), SERVER_PACKAGE);
});

test('installed (or unpacked), the desktop entry starts the application, which signs in against the installed demo server and runs a display', async () => {
  if (install) {
    await dpkg(['-i', debs.app, debs.server]);
    installed = true;
    assert.equal(packageState(APP_PACKAGE), 'installed');
    assert.equal(packageState(SERVER_PACKAGE), 'installed');
    // The profile goes into /etc/apparmor.d only where this machine's AppArmor parses it (version
    // 4 and later); Debian 12's AppArmor 3 does not, and the install succeeded all the same.
    const parses = apparmorParses(APPARMOR_SHIPPED);
    console.log(
      `AppArmor parser: ${parses === null ? 'none' : parses ? 'accepts the profile' : 'rejects the profile'}`,
    );
    assert.equal(existsSync(APPARMOR_PROFILE), parses === true);
  } else {
    root = unpack([debs.app, debs.server]);
  }
  const entry = readFileSync(join(root, 'usr/share/applications/norvik-vexal.desktop'), 'utf8');
  assert.match(entry, /^Name=Norvik Vexal$/m);
  assert.match(entry, /^Categories=.*\bGame;/m);
  const icon = /^Icon=(.*)$/m.exec(entry)[1];
  for (const n of ICON_SIZES) assert.ok(existsSync(join(root, `usr/share/icons/hicolor/${n}x${n}/apps/${icon}.png`)));
  const bin = execOfDesktopEntry(entry, install ? process.env.PATH : join(root, 'usr/bin'));
  assert.equal(bin, join(root, 'usr/bin/norvik-vexal'));

  sntp = await startSntp();
  server = await startGameServer({ bin: join(root, 'usr/bin/vexal-game-server'), roundSeconds: 30 });
  app = await startApp({ bin });
  // startApp has checked every renderer's sandbox; the installed app runs as an ordinary user.
  assert.notEqual(app.sandbox.hostUid, 0);
  const main = await app.main();
  // Docks match the windows to the entry by their X11 class.
  const [win] = await waitFor(() => xWindows('Norvik Vexal').length && xWindows('Norvik Vexal'), {
    what: 'the main window',
  });
  const wmClass = execFileSync('xprop', ['-id', win, 'WM_CLASS'], { encoding: 'utf8' });
  assert.equal(/"([^"]*)"\s*$/.exec(wmClass.trim())?.[1], /^StartupWMClass=(.*)$/m.exec(entry)?.[1]);
  await signInThroughForm(main);
  await startDisplay(main, 1);
  const display = await app.page(DISPLAY_URL, 20000);
  const first = await waitFor(async () => /^\d\d:\d\d$/.test(await countdownOf(display)) && countdownOf(display), {
    timeoutMs: 20000,
    what: 'the countdown',
  });
  await waitFor(async () => (await countdownOf(display)) !== first, { timeoutMs: 5000, what: 'the countdown moving' });
  await waitFor(() => existsSync(settingsPath(app.dirs)), { what: 'the settings store' });
  userData = { store: settingsPath(app.dirs), server: join(server.data, 'game-server.sqlite3') };
  await app.stop();
  app = null;
  await server.stop();
  server = null;
});

test('purged, nothing of the packages is left but the user data is', async (t) => {
  if (!install) return t.skip('not installed here');
  const files = [...contents(debs.app).files, ...contents(debs.server).files];
  const ownDirs = ['/usr/share/norvik-vexal', '/usr/share/doc/norvik-vexal', '/usr/share/norvik-vexal-demo-server'];
  await dpkg(['--purge', APP_PACKAGE, SERVER_PACKAGE]);
  installed = false;
  assert.equal(packageState(APP_PACKAGE), '');
  assert.equal(packageState(SERVER_PACKAGE), '');
  assert.deepEqual(
    [...files, ...ownDirs, APPARMOR_PROFILE].filter((p) => existsSync(p)),
    [],
  );
  // The user's data stays: the settings store of the app run above and the demo server's data.
  for (const f of Object.values(userData)) assert.ok(statSync(f).size > 0, `${f} is gone`);
});
