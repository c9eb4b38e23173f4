// A page flooding the settings store: more store files than a window may hold, a value larger
// than a store file may be, and a storm of saves. Each is refused past its budget with the
// command's error text, while the console's own settings file stays as it was and loads, and a
// running display keeps counting down. One app, one display, one flooding window.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { sleep, startApp, waitFor } from '../../testkit/app.mjs';
import { hostInvoke } from '../../testkit/bridge.mjs';
import { openDisplay, readDisplay, secondsOf } from '../../testkit/display.mjs';
import { displayState, visibleProblems } from '../../testkit/display-health.mjs';
import { startGameServer } from '../../testkit/server.mjs';
import { startSntp } from '../../testkit/sntp.mjs';
import { STORE, readSettings, settingsPath, storeToken } from '../../testkit/store.mjs';

// The budgets of host/src/contract/budgets.h, as the refusals state them.
const FILES_PER_WINDOW = 4;
const FILE_BYTES = 1024 * 1024;
const SAVES_PER_SECOND = 10;
const SAVE_BURST = 20;

const FLOOD_LABEL = 'monitor_2';
// A page with no host calls of its own, so the test's channel can take it over.
const FLOOD_PAGE = '/screens/monitor.html?index=2';

let app, server, sntp, token, main, display, flood;

before(async () => {
  sntp = await startSntp({ skewMs: 0 });
  server = await startGameServer({ roundSeconds: 60 });
  token = await server.login();
  app = await startApp();
  main = await app.main();
  await storeToken(main, token);
  ({ page: display } = await openDisplay(app, main));
  const opened = await hostInvoke(main, 'plugin:webview|create_webview_window', {
    options: { label: FLOOD_LABEL, url: FLOOD_PAGE, width: 300, height: 200, x: 1960, y: 40 },
  });
  assert.equal(opened.ok, true, JSON.stringify(opened.value));
  flood = await app.page(/monitor\.html\?index=2$/);
});

after(async () => {
  await app?.stop();
  await server?.stop();
  await sntp?.close();
});

/** Runs `calls` ([command, args] pairs, args may name `$rid`) one after another inside the flooding page. */
function inFlood(calls, rid) {
  return flood.evaluate(
    async (calls, rid) => {
      // The test channel of bridge.mjs, opened by an earlier hostInvoke on this page.
      const bridge = await window.__testBridge;
      const out = [];
      for (const [command, args] of calls) {
        out.push(await bridge.call(command, JSON.parse(JSON.stringify(args).replaceAll('"$rid"', String(rid)))));
      }
      return out;
    },
    calls,
    rid,
  );
}

/** The display counts down, shows no error, and its countdown moves within a few seconds. */
async function assertDisplayCounts(what) {
  const first = await readDisplay(display);
  await waitFor(async () => (await readDisplay(display)).countdown !== first.countdown, {
    timeoutMs: 5000,
    what: `${what}: the countdown moving`,
  });
  const state = await displayState(display);
  assert.deepEqual(visibleProblems(state), [], `${what}: ${state.text.slice(0, 200)}`);
  assert.ok(secondsOf(state.countdown) >= 0, `${what}: countdown ${state.countdown}`);
}

/** The console's settings file still holds the session, and loads with it. */
async function assertSettingsIntact(what) {
  assert.equal(readSettings(app.dirs)?.access_token, token, `${what}: the file on disk`);
  const rid = await hostInvoke(main, 'plugin:store|load', { path: STORE, autoSave: true });
  assert.equal(rid.ok, true, `${what}: ${JSON.stringify(rid.value)}`);
  const got = await hostInvoke(main, 'plugin:store|get', { rid: rid.value, key: 'access_token' });
  assert.deepEqual(got, { ok: true, value: [token, true] }, what);
}

test('a window opens no more store files than its budget; other windows are not affected', async () => {
  await assertDisplayCounts('before the flood');
  // The first call opens the test's channel on the page.
  const first = await hostInvoke(flood, 'plugin:store|load', { path: 'flood-0.json', autoSave: true });
  assert.equal(first.ok, true, JSON.stringify(first.value));
  const loads = await inFlood(
    Array.from({ length: 200 }, (_, i) => ['plugin:store|load', { path: `flood-${i + 1}.json`, autoSave: true }]),
  );
  const opened = loads.filter((r) => r.ok);
  assert.equal(opened.length, FILES_PER_WINDOW - 1);
  for (const r of loads.slice(FILES_PER_WINDOW - 1))
    assert.deepEqual(r, {
      ok: false,
      value: `too many store files open in this window (at most ${FILES_PER_WINDOW})`,
    });
  // The refused names were never opened: no file of theirs exists, now or after a save.
  await inFlood(opened.map((r) => ['plugin:store|set', { rid: r.value, key: 'k', value: 1 }]));
  const folder = dirname(settingsPath(app.dirs));
  await waitFor(() => readdirSync(folder).filter((f) => f.startsWith('flood-')).length === FILES_PER_WINDOW - 1, {
    what: 'the opened files saved',
  });
  // flood-0 was opened but never changed: a store with nothing to save makes no file.
  assert.deepEqual(
    readdirSync(folder)
      .filter((f) => f.startsWith('flood-'))
      .sort(),
    Array.from({ length: FILES_PER_WINDOW - 1 }, (_, i) => `flood-${i + 1}.json`),
  );
  // The console's window has a budget of its own.
  await assertSettingsIntact('after the file flood');
});

test('a value larger than a store file may be is refused and changes nothing', async () => {
  const [rid] = await inFlood([['plugin:store|load', { path: 'flood-0.json', autoSave: true }]]);
  assert.equal(rid.ok, true);
  const huge = 'x'.repeat(FILE_BYTES);
  const [kept, refused, after, nested] = await inFlood(
    [
      ['plugin:store|set', { rid: '$rid', key: 'keep', value: 'me' }],
      ['plugin:store|set', { rid: '$rid', key: 'keep', value: huge }],
      ['plugin:store|get', { rid: '$rid', key: 'keep' }],
      [
        'plugin:store|set',
        { rid: '$rid', key: 'nested', value: { a: [huge.slice(0, FILE_BYTES / 2), huge.slice(0, FILE_BYTES / 2)] } },
      ],
    ],
    rid.value,
  );
  assert.equal(kept.ok, true);
  assert.equal(refused.ok, false);
  assert.match(
    refused.value,
    new RegExp(`^cannot set "keep": the store would take \\d+ bytes, more than ${FILE_BYTES}$`),
  );
  assert.deepEqual(after, { ok: true, value: ['me', true] });
  assert.equal(nested.ok, false);
  assert.match(nested.value, /^cannot set "nested": the store would take \d+ bytes/);
  await assertDisplayCounts('after the huge value');
});

test('a storm of saves writes at the budgeted rate and refuses the rest', async () => {
  const [rid] = await inFlood([['plugin:store|load', { path: 'flood-1.json', autoSave: false }]]);
  const storm = Array.from({ length: 300 }, (_, i) => [
    ['plugin:store|set', { rid: '$rid', key: 'n', value: i }],
    ['plugin:store|save', { rid: '$rid' }],
  ]).flat();
  const started = Date.now();
  const answers = await inFlood(storm, rid.value);
  const seconds = (Date.now() - started) / 1000;
  const saves = answers.filter((_, i) => i % 2 === 1);
  const written = saves.filter((r) => r.ok).length;
  const refusal = `failed to save the store: too many saves from this window (at most ${SAVES_PER_SECOND} a second, ${SAVE_BURST} at once)`;
  for (const r of saves.filter((s) => !s.ok)) assert.equal(r.value, refusal);
  assert.ok(written >= SAVE_BURST, `${written} saves written`);
  assert.ok(
    written <= SAVE_BURST + Math.ceil(seconds * SAVES_PER_SECOND) + 1,
    `${written} saves written in ${seconds.toFixed(1)} s`,
  );
  // Once the rate has refilled, the last value is written; then a save with nothing new is no
  // save, answered without a refusal however many come.
  await sleep(1000 / SAVES_PER_SECOND + 50);
  const [last] = await inFlood([['plugin:store|save', { rid: '$rid' }]], rid.value);
  assert.deepEqual(last, { ok: true, value: null });
  assert.equal(JSON.parse(readFileSync(join(dirname(settingsPath(app.dirs)), 'flood-1.json'), 'utf8')).n, 299);
  const idle = await inFlood(
    Array.from({ length: 50 }, () => ['plugin:store|save', { rid: '$rid' }]),
    rid.value,
  );
  for (const r of idle) assert.deepEqual(r, { ok: true, value: null });

  await assertSettingsIntact('after the save storm');
  await assertDisplayCounts('after the save storm');
  // The console's own saves still go through: its window's rate is its own.
  const mine = await hostInvoke(main, 'plugin:store|load', { path: STORE, autoSave: true });
  await hostInvoke(main, 'plugin:store|set', { rid: mine.value, key: 'probe', value: 1 });
  assert.deepEqual(await hostInvoke(main, 'plugin:store|save', { rid: mine.value }), { ok: true, value: null });
  assert.equal(readSettings(app.dirs).probe, 1);
  await hostInvoke(main, 'plugin:store|delete', { rid: mine.value, key: 'probe' });
  await hostInvoke(main, 'plugin:store|save', { rid: mine.value });
  assert.equal(readSettings(app.dirs).access_token, token);
});
