// Where the app keeps the access token, and a check that it is nowhere else.
import { readFileSync, readdirSync, statSync, existsSync } from 'node:fs';
import { join } from 'node:path';

export const IDENTIFIER = 'bet.norvik.vexal';

export function storePath(dirs) {
  return join(dirs.data, IDENTIFIER, 'settings.bin');
}

/** The stored "access_token", or null when the store or the key is missing. */
export function storedToken(dirs) {
  const file = storePath(dirs);
  if (!existsSync(file)) return null;
  try {
    return JSON.parse(readFileSync(file, 'utf8')).access_token ?? null;
  } catch {
    return null;
  }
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
  const where = filesHolding(app.dirs.root, token, storePath(app.dirs));
  if (app.stdout().includes(token)) where.push('stdout');
  if (app.stderr().includes(token)) where.push('stderr');
  return where;
}
