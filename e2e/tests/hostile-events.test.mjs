// Window events in the running app attacked from a display page: a flood of listeners, a payload
// over the budget, listening on what is sent to the console, and state reports forged in the
// name of another display. The console's panel of the forged display and the display itself
// carry on as before. The right display plays the hostile page (the test's channel takes over
// its page); the left display is the one it pretends to be.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { waitFor, sleep } from '../../testkit/app.mjs';
import { hostInvoke, hostEvents, hostLabel } from '../../testkit/bridge.mjs';
import { displayState, visibleProblems } from '../../testkit/display-health.mjs';
import { showPanel } from '../../testkit/round.mjs';
import { CONSOLE_WINDOW, DISPLAY_WINDOW_PREFIX, EVENTS } from '../../common/facts.mjs';
import { startRig } from '../faults/rig.mjs';

let rig;
let hostile; // the right display's page, its channel the test's
let hostileLabel;
let victimLabel; // the left display's window

before(async () => {
  rig = await startRig();
  await rig.signIn();
  await rig.startDisplays();
  hostile = rig.shows.right;
  hostileLabel = await hostLabel(hostile);
  const { value: labels } = await hostInvoke(hostile, 'plugin:window|get_all_windows');
  victimLabel = labels.find((l) => l.startsWith(`${DISPLAY_WINDOW_PREFIX}1_`));
  assert.ok(victimLabel, `the left display among ${JSON.stringify(labels)}`);
});
after(async () => {
  await rig?.stop();
});

/** Panel 1's state line in the console, as its page shows it. */
function panelOne() {
  return rig.main.evaluate(() => {
    const panel = [...document.querySelectorAll('section[data-monitor]')].find((e) => e.style.display !== 'none');
    const line = panel?.querySelector('[data-testid="display-state"]');
    return { line: line?.textContent.trim() ?? null, health: line?.getAttribute('data-health') ?? null };
  });
}

const listen = (args) => hostInvoke(hostile, 'plugin:event|listen', args);

test('a display hears broadcasts and its own label, stamped with the sender, but not the console', async () => {
  // Another window's label, the console's included: what is sent there is not for this page.
  for (const target of [CONSOLE_WINDOW, victimLabel]) {
    const r = await listen({ event: EVENTS.fileDrop, target, handler: 1 });
    assert.deepEqual(r, {
      ok: false,
      value: `argument "target" of command "plugin:event|listen": window \`${hostileLabel}\` may listen only on its own label`,
    });
  }
  assert.equal((await listen({ event: 'norvik:probe', target: null, handler: 2 })).ok, true);
  assert.equal((await listen({ event: 'norvik:probe', target: hostileLabel, handler: 3 })).ok, true);
  // A sender written into the arguments is not the sender.
  await hostInvoke(hostile, 'plugin:event|emit', { event: 'norvik:probe', payload: 1, sender: CONSOLE_WINDOW });
  await hostInvoke(hostile, 'plugin:event|emit_to', { event: 'norvik:probe', target: hostileLabel, payload: 2 });
  const got = await waitFor(
    async () => {
      const seen = (await hostEvents(hostile)).filter((e) => e.name === 'norvik:probe');
      return seen.length >= 3 ? seen : null;
    },
    { what: 'the probes back' },
  );
  assert.deepEqual(
    got.map((e) => [e.handler, e.payload, e.sender]),
    [
      [2, 1, hostileLabel],
      [3, 1, hostileLabel],
      [3, 2, hostileLabel],
    ],
  );
  for (const handler of [2, 3])
    await hostInvoke(hostile, 'plugin:event|unlisten', { event: 'norvik:probe', eventId: handler });
});

test('a listener flood and an oversized payload are refused at their budgets', async () => {
  let accepted = 0;
  let refused = null;
  for (let h = 100; h < 1100 && !refused; h++) {
    const r = await listen({ event: 'norvik:flood', target: null, handler: h });
    if (r.ok) accepted++;
    else refused = r.value;
  }
  const flood =
    /^argument "event" of command "plugin:event\|listen": too many listeners in this window \(at most (\d+)\)$/.exec(
      refused ?? '',
    );
  assert.ok(flood, `refused with ${JSON.stringify(refused)}`);
  assert.equal(accepted, Number(flood[1]), 'the page had no listeners of its own');
  // Removing one makes room for one.
  await hostInvoke(hostile, 'plugin:event|unlisten', { event: 'norvik:flood', eventId: 100 });
  assert.equal((await listen({ event: 'norvik:flood', target: null, handler: 100 })).ok, true);
  assert.equal((await listen({ event: 'norvik:flood', target: null, handler: 5000 })).ok, false);

  const big = await hostInvoke(hostile, 'plugin:event|emit', { event: 'norvik:big', payload: 'x'.repeat(1 << 20) });
  const over =
    /^argument "payload" of command "plugin:event\|emit": (\d+) bytes of JSON, more than an event may carry \(at most (\d+)\)$/.exec(
      big.ok ? '' : big.value,
    );
  assert.ok(over, JSON.stringify(big).slice(0, 200));
  assert.equal(Number(over[1]), (1 << 20) + 2);
  const limit = Number(over[2]);
  // At the budget (a string's quotes count) it goes; a byte more does not, to a label either.
  assert.equal(
    (await hostInvoke(hostile, 'plugin:event|emit', { event: 'norvik:big', payload: 'x'.repeat(limit - 2) })).ok,
    true,
  );
  const toLabel = await hostInvoke(hostile, 'plugin:event|emit_to', {
    event: 'norvik:big',
    target: victimLabel,
    payload: 'x'.repeat(limit - 1),
  });
  assert.equal(toLabel.ok, false);
  assert.match(toLabel.value, /^argument "payload" of command "plugin:event\|emit_to": \d+ bytes of JSON/);
});

test('state reports forged in the name of another display change nothing in its panel, and it counts on', async () => {
  await showPanel(rig.main, 1);
  const victim = rig.shows.left;
  // The panel has heard its display before the forgeries start.
  const first = await waitFor(
    async () => {
      const p = await panelOne();
      return /^Ronda \S+ · /.test(p.line ?? '') ? p : null;
    },
    { timeoutMs: 60000, intervalMs: 500, what: 'panel 1 following its display' },
  );
  assert.equal(first.health, 'ok');
  const forged = { clock: 'no-data', round: '999999', secondsToDraw: null, lastGoodAt: null, failing: true };
  const seen = [];
  const countdowns = new Set();
  for (let i = 0; i < 10; i++) {
    const r = await hostInvoke(hostile, 'plugin:event|emit_to', {
      event: EVENTS.displayState,
      target: victimLabel,
      payload: { ...forged, label: victimLabel, sender: victimLabel },
    });
    assert.equal(r.ok, true, 'the host delivers it; the panel is the one that knows better');
    await sleep(500);
    seen.push(await panelOne());
    countdowns.add((await displayState(victim)).countdown);
  }
  for (const p of seen) {
    assert.doesNotMatch(p.line ?? '', /999999|Sin conexión/, JSON.stringify(seen));
    assert.equal(p.health, 'ok', JSON.stringify(seen));
  }
  // The display counts on (a draw in between holds its countdown for a while).
  await waitFor(
    async () => {
      countdowns.add((await displayState(victim)).countdown);
      return countdowns.size >= 4;
    },
    { timeoutMs: 45000, intervalMs: 500, what: `the left display counting (${[...countdowns].join(' ')})` },
  );
  assert.deepEqual(visibleProblems(await displayState(victim)), []);
  // And its panel still hears it.
  assert.match((await panelOne()).line ?? '', /^Ronda \S+ · /);
});
