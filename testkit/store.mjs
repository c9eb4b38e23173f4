// The app's settings store: the file it lives in, what it holds, putting the access token in
// it through the host (as a signed-in console does), and a check that the token is nowhere else.
import { readFileSync, readdirSync, statSync, existsSync } from 'node:fs';
import { join } from 'node:path';
import { hostInvoke } from './bridge.mjs';
import { waitFor } from './net.mjs';

/** The application identifier the build names its per-user folders after. */
export const IDENTIFIER = 'bet.norvik.vexal';
/** The store's name as the pages open it. */
export const STORE = 'settings.bin';

/** The settings store file of an app started with `dirs`. */
export function settingsPath(dirs) {
  return join(dirs.data, IDENTIFIER, STORE);
}

/** The settings file's JSON object, or null while the file does not exist. */
export function readSettings(dirs) {
  const file = settingsPath(dirs);
  if (!existsSync(file)) return null;
  return JSON.parse(readFileSync(file, 'utf8'));
}

/** Waits until the auto-saved settings file satisfies `pred(settings)`. */
export function waitForSettings(dirs, pred, what = STORE) {
  return waitFor(
    () => {
      const s = readSettings(dirs);
      return s && pred(s) ? s : null;
    },
    { timeoutMs: 10000, what },
  );
}

/** The stored "access_token", or null when the store or the key is missing or unreadable. */
export function storedToken(dirs) {
  try {
    return readSettings(dirs)?.access_token ?? null;
  } catch {
    return null;
  }
}

async function call(page, command, args) {
  const r = await hostInvoke(page, command, args);
  if (!r.ok) throw new Error(`${command}: ${JSON.stringify(r.value)}`);
  return r.value;
}

/**
 * Stores `token` as the access token every display request reads, through `main`'s host
 * channel (which leaves the console UI on that page disconnected from the host).
 */
export async function storeToken(main, token) {
  const rid = await call(main, 'plugin:store|load', { path: STORE, autoSave: true });
  await call(main, 'plugin:store|set', { rid, key: 'access_token', value: token });
  await hostInvoke(main, 'plugin:store|save', { rid });
}

/** Files under `root` (other than the store itself) whose bytes contain `token`. */
export function filesHolding(root, token, store) {
  const out = [];
  const walk = (dir) => {
    for (const name of readdirSync(dir)) {
      const p = join(dir, name);
      let st;
      try {
        st = statSync(p);
      } catch {
        continue;
      }
      if (st.isDirectory()) walk(p);
      else if (st.isFile() && p !== store && st.size < 64 * 1024 * 1024 && readFileSync(p).includes(token)) out.push(p);
    }
  };
  walk(root);
  return out;
}

/** Where a token leaked: the app's output streams and its user folders (the store aside). */
export function tokenLeaks(app, token) {
  const where = filesHolding(app.dirs.root, token, settingsPath(app.dirs));
  if (app.stdout().includes(token)) where.push('stdout');
  if (app.stderr().includes(token)) where.push('stderr');
  return where;
}
