// Opens display windows the way the console does, without its UI: store the access token in
// the shared settings store, then ask the host for a labelled full-screen window on a monitor.
// Calls go through the main page's channel (e2e/lib/bridge.mjs takes it over).
import { randomBytes } from 'node:crypto';
import { hostInvoke } from '../../e2e/lib/bridge.mjs';

const CROCKFORD = '0123456789ABCDEFGHJKMNPQRSTVWXYZ';
export function ulid(now = Date.now()) {
  let time = '';
  for (let t = now, i = 0; i < 10; i++, t = Math.floor(t / 32)) time = CROCKFORD[t % 32] + time;
  const rnd = [...randomBytes(16)].map((b) => CROCKFORD[b % 32]).join('');
  return time + rnd;
}

export const MONITORS = [
  { x: 0, y: 0, width: 1920, height: 1080 },
  { x: 1920, y: 0, width: 1280, height: 1024 },
];

async function call(main, command, args) {
  const r = await hostInvoke(main, command, args);
  if (!r.ok) throw new Error(`${command}: ${JSON.stringify(r.value)}`);
  return r.value;
}

/** Puts the access token where every display request reads it. */
export async function storeToken(main, token) {
  const rid = await call(main, 'plugin:store|load', { path: 'settings.bin', autoSave: true });
  await call(main, 'plugin:store|set', { rid, key: 'access_token', value: token });
  await call(main, 'plugin:store|save', { rid }).catch(() => undefined);
}

/** Opens a display window on monitor `index` (0 or 1); returns its label. */
export async function openDisplay(main, index, panel = index + 1) {
  const label = `screen_${panel}_VUZA4ZUV_${ulid()}`;
  const m = MONITORS[index % MONITORS.length];
  await call(main, 'plugin:webview|create_webview_window', {
    options: { label, url: '/keno/variant_one.html', ...m, decorations: false, fullscreen: true, focus: true },
  });
  return label;
}

export async function closeWindow(main, label) {
  return hostInvoke(main, 'plugin:window|close', { label });
}
