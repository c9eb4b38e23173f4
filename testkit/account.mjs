// Who the application runs as under test: the ordinary account of scripts/app-user.sh when the
// harness runs as root (as `./test` does), so that the page renderers' sandbox is on as at a
// venue; the harness's own user otherwise. Root keeps the packages, the network namespace and
// the virtual desktop.
import { execFileSync } from 'node:child_process';
import { chownSync, lchownSync, lstatSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { ROOT } from './paths.mjs';

let account;

/**
 * `{ uid, gid, name }` of the account the app runs as, or null when the harness is not root and the
 * app runs as the harness's own user. `reach` lists paths (outside the checkout) the account must
 * reach, such as an unpacked package's binary.
 */
export function appAccount(...reach) {
  if (process.getuid?.() !== 0) return null;
  if (account && reach.length === 0) return account;
  const out = execFileSync(join(ROOT, 'scripts', 'app-user.sh'), ['ensure', ...reach], {
    encoding: 'utf8',
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const [uid, gid, name] = out.trim().split(/\s+/);
  account = { uid: Number(uid), gid: Number(gid), name };
  return account;
}

/** Hands `path` and everything under it to the app's account (a no-op when there is none). */
export function giveToApp(path) {
  const who = appAccount();
  if (!who) return;
  const walk = (p) => {
    const st = lstatSync(p, { throwIfNoEntry: false });
    if (!st) return;
    if (st.uid !== who.uid || st.gid !== who.gid) (st.isSymbolicLink() ? lchownSync : chownSync)(p, who.uid, who.gid);
    if (st.isDirectory()) for (const name of readdirSync(p)) walk(join(p, name));
  };
  walk(path);
}
