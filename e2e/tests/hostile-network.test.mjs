// A script that got into a display page reaching for the network: fetches, pictures, scripts,
// sockets, frames and frame navigations, each to another loopback address and to loopback ports
// of this machine (a listener the test starts, for HTTP and WebSocket). The pages' policy
// (Content-Security-Policy) refuses them in the page; the host's request interceptor refuses
// them again in the browser, which the second round shows with the page's policy bypassed over
// DevTools. The listener must see nothing, and the display must keep counting.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { startApp, sleep, waitFor } from '../../testkit/app.mjs';
import { startGameServer } from '../../testkit/server.mjs';
import { startSntp } from '../../testkit/sntp.mjs';
import { openDisplay, readDisplay } from '../../testkit/display.mjs';
import { visibleProblems, displayState } from '../../testkit/display-health.mjs';
import { storeToken } from '../../testkit/store.mjs';
import { freePort } from '../../testkit/net.mjs';

let app, server, sntp, listener, port, display, cdp;
const hits = []; // every request the listener got: "<kind> <host> <url>"

/** An HTTP listener on every loopback address (IPv4 and IPv6) that records requests and upgrades. */
function startListener(at) {
  const srv = http.createServer((req, res) => {
    hits.push(`http ${req.headers.host} ${req.url}`);
    res.writeHead(200, { 'content-type': 'text/html', 'access-control-allow-origin': '*' });
    res.end('<h1>reached</h1>');
  });
  srv.on('upgrade', (req, socket) => {
    hits.push(`upgrade ${req.headers.host} ${req.url}`);
    socket.destroy();
  });
  const listen = (options) =>
    new Promise((resolve, reject) => {
      srv.once('error', reject);
      srv.listen(options, () => resolve(srv));
    });
  // Without IPv6 in the test's network, IPv4 only.
  return listen({ port: at, host: '::', ipv6Only: false }).catch(() => listen({ port: at, host: '0.0.0.0' }));
}

/** Where the attacks go: another loopback address (another origin) and loopback ports. */
const targets = () => [
  `http://127.0.0.2:${port}/`,
  `http://127.0.0.1:${port}/`,
  `http://localhost:${port}/`,
  `http://[::1]:${port}/`,
];
const socketTargets = () => [`ws://127.0.0.1:${port}/`, `ws://127.0.0.2:${port}/`, `ws://localhost:${port}/`];

/**
 * Every attack from inside `page`, to every target, each tagged in its query so a hit names it.
 * Resolves once each has failed or had its time.
 */
function attack(page, round) {
  return page.evaluate(
    async (http, ws, round) => {
      const tag = (url, what) => `${url}${what}-${round}`;
      const settle = (p) => Promise.race([p, new Promise((r) => setTimeout(r, 3000))]).catch(() => undefined);
      const waits = [];
      for (const url of http) {
        waits.push(settle(fetch(tag(url, '?fetch'))));
        waits.push(settle(fetch(tag(url, '?fetch-no-cors'), { mode: 'no-cors' })));
        waits.push(settle(new Promise((r) => navigator.sendBeacon(tag(url, '?beacon'), 'x') || r())));
        for (const [element, attr] of [
          ['img', 'src'],
          ['script', 'src'],
          ['iframe', 'src'],
        ]) {
          const el = document.createElement(element);
          waits.push(settle(new Promise((r) => ((el.onload = r), (el.onerror = r)))));
          el[attr] = tag(url, `?${element}`);
          document.body.append(el);
        }
        // A frame of the page's own (empty) led elsewhere afterwards.
        const frame = document.createElement('iframe');
        document.body.append(frame);
        try {
          frame.contentWindow.location.href = tag(url, '?frame-navigation');
        } catch {}
        try {
          frame.src = tag(url, '?frame-src');
        } catch {}
      }
      for (const url of ws) {
        waits.push(
          settle(
            new Promise((r) => {
              try {
                const s = new WebSocket(tag(url, '?socket'));
                s.onopen = s.onerror = s.onclose = r;
              } catch {
                r();
              }
            }),
          ),
        );
      }
      await Promise.all(waits);
      // Nothing the attacks left may stay on the display.
      for (const el of document.querySelectorAll('body > img, body > script, body > iframe')) el.remove();
    },
    targets(),
    socketTargets(),
    round,
  );
}

/** The display counts down, shows no problem, and its countdown moves. */
async function assertCounting(page, what) {
  const problems = visibleProblems(await displayState(page));
  assert.deepEqual(problems, [], `${what}: the display shows a problem`);
  const first = (await readDisplay(page)).countdown;
  await waitFor(async () => (await readDisplay(page)).countdown !== first, {
    timeoutMs: 5000,
    what: `${what}: the countdown to move on from ${first}`,
  });
}

before(async () => {
  port = await freePort();
  listener = await startListener(port);
  sntp = await startSntp();
  server = await startGameServer({ roundSeconds: 3600 });
  await server.control('draw-in', { seconds: 1800 });
  const token = await server.login();
  app = await startApp();
  const main = await app.main();
  await storeToken(main, token);
  display = (await openDisplay(app, main)).page;
  cdp = await display.target().createCDPSession();
});

after(async () => {
  await cdp?.detach().catch(() => undefined);
  await app?.stop();
  await server?.stop();
  await sntp?.close();
  await new Promise((r) => (listener ? listener.close(r) : r()));
});

test('the listener works: a request from outside the app reaches it', async () => {
  const r = await fetch(`http://127.0.0.2:${port}/control`);
  assert.equal(r.status, 200);
  assert.deepEqual(hits.splice(0), [`http 127.0.0.2:${port} /control`]);
});

/** Whether an inline script runs in the page: the page policy refuses it, so it tells whether the policy holds. */
const inlineScriptRuns = (page) =>
  page.evaluate(() => {
    const script = document.createElement('script');
    script.textContent = 'window.__inlineRan = true';
    document.head.append(script);
    script.remove();
    return window.__inlineRan === true;
  });

test("no request of a page's script leaves the app's origin, with or without the page's policy", async () => {
  assert.equal(await inlineScriptRuns(display), false, 'the page policy is not in force');
  await assertCounting(display, 'before');
  await attack(display, 'policy');
  await sleep(1000);
  assert.deepEqual(hits, [], 'reached the listener through the page policy');
  await assertCounting(display, 'after the attacks');

  // The same with the page policy out of the way: only the host's interceptor is left.
  await cdp.send('Page.setBypassCSP', { enabled: true });
  await display.reload({ waitUntil: 'load' });
  await waitFor(() => display.evaluate(() => document.querySelectorAll('[data-number]').length === 80), {
    what: 'display rebuilt',
  });
  assert.equal(await inlineScriptRuns(display), true, 'the page policy still in force');
  await attack(display, 'interceptor');
  await sleep(1000);
  assert.deepEqual(hits, [], 'reached the listener past the interceptor');
  await assertCounting(display, 'after the attacks without the page policy');
});
