// The Debian packages as a venue PC gets them: made by scripts/package.sh, read with dpkg-deb,
// installed and purged with dpkg (as root on a machine that does not have them installed), or
// unpacked into a scratch root where installing is not possible.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { ROOT } from './paths.mjs';
import { sleep } from './net.mjs';

export const APP_PACKAGE = 'norvik-vexal';
export const SERVER_PACKAGE = 'norvik-vexal-demo-server';
export const PACKAGE_DIR = join(ROOT, `${process.env.VEXAL_BUILD_DIR || 'build'}-pkg`, 'packages');

/**
 * Runs scripts/package.sh with `cmakeArgs` as the build settings; returns its output and how
 * long it took. Throws with the output when it fails (a build failure or a lintian error).
 */
export function buildPackages(cmakeArgs) {
  const t = Date.now();
  try {
    const output = execFileSync(join(ROOT, 'scripts', 'package.sh'), {
      cwd: ROOT,
      encoding: 'utf8',
      stdio: ['ignore', 'pipe', 'pipe'],
      env: { ...process.env, VEXAL_CMAKE_ARGS: cmakeArgs },
      maxBuffer: 64 * 1024 * 1024,
    });
    return { output, ms: Date.now() - t };
  } catch (e) {
    throw new Error(`scripts/package.sh failed:\n${e.stdout ?? ''}\n${e.stderr ?? ''}`);
  }
}

/** The .deb file of package `name` in PACKAGE_DIR. */
export function debOf(name) {
  const file = readdirSync(PACKAGE_DIR).find((f) => f.startsWith(`${name}_`) && f.endsWith('.deb'));
  if (!file) throw new Error(`no ${name}_*.deb in ${PACKAGE_DIR}`);
  return join(PACKAGE_DIR, file);
}

/** One control field of a .deb ("Depends", "Installed-Size", …). */
export function field(deb, name) {
  return execFileSync('dpkg-deb', ['-f', deb, name], { encoding: 'utf8' }).trim();
}

/** The package names a Depends field asks for, alternatives included, versions left out. */
export function dependsNames(deb) {
  return field(deb, 'Depends')
    .split(/[,|]/)
    .map((d) => d.trim().split(/[\s(]/)[0])
    .filter(Boolean);
}

/** What a .deb holds: { files, links, dirs }, absolute paths. */
export function contents(deb) {
  const out = { files: [], links: [], dirs: [] };
  for (const line of execFileSync('dpkg-deb', ['-c', deb], { encoding: 'utf8' }).split('\n')) {
    if (!line) continue;
    const path = line
      .slice(line.indexOf('./') + 1)
      .replace(/ -> .*$/, '')
      .replace(/\/$/, '');
    if (!path) continue;
    if (line[0] === 'd') out.dirs.push(path);
    else if (line[0] === 'l') out.links.push(path);
    else out.files.push(path);
  }
  return out;
}

/** The names of a package's control files (control, md5sums, postinst, …). */
export function controlFiles(deb) {
  const dir = mkdtempSync(join(tmpdir(), 'vexal-control-'));
  try {
    execFileSync('dpkg-deb', ['-e', deb, dir]);
    return readdirSync(dir).sort();
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

/**
 * Whether this machine's AppArmor parser accepts the profile at `path` (parsing only, nothing
 * loaded): true or false, or null when there is no parser.
 */
export function apparmorParses(path) {
  try {
    execFileSync('apparmor_parser', ['--skip-kernel-load', '--skip-cache', '--quiet', path], { stdio: 'ignore' });
    return true;
  } catch (e) {
    return e.code === 'ENOENT' ? null : false;
  }
}

/** "installed", "config-files" (removed, not purged) or "" (unknown to dpkg). */
export function packageState(name) {
  try {
    const s = execFileSync('dpkg-query', ['-W', '-f=${db:Status-Abbrev}', name], {
      encoding: 'utf8',
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    if (s.startsWith('ii')) return 'installed';
    if (s.startsWith('rc')) return 'config-files';
    return s.trim();
  } catch {
    return '';
  }
}

// Held from the install to the purge, so that two runs on one machine (other checkouts) never
// install or purge under each other: it holds the holder's pid, and a dead holder's lock is taken over.
const INSTALL_LOCK = '/var/lock/vexal-package-test.lock';

function alive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch (e) {
    return e.code === 'EPERM';
  }
}

/**
 * True when this run may install the packages, and then holds the machine's install lock until
 * releaseInstall(): root, neither package installed, no other live run installing.
 */
export function claimInstall() {
  if (process.getuid?.() !== 0) return false;
  for (let attempt = 0; attempt < 2; attempt++) {
    try {
      writeFileSync(INSTALL_LOCK, String(process.pid), { flag: 'wx' });
      break;
    } catch (e) {
      if (e.code !== 'EEXIST') return false;
      const holder = Number(readFileSync(INSTALL_LOCK, 'utf8'));
      if (holder && alive(holder)) return false;
      rmSync(INSTALL_LOCK, { force: true });
      if (attempt === 1) return false;
    }
  }
  if (packageState(APP_PACKAGE) === '' && packageState(SERVER_PACKAGE) === '') return true;
  releaseInstall();
  return false;
}

export function releaseInstall() {
  rmSync(INSTALL_LOCK, { force: true });
}

/**
 * dpkg with `args`, waiting while another dpkg or apt run holds the lock (other checkouts on the
 * same machine install packages too).
 */
export async function dpkg(args, { timeoutMs = 180000 } = {}) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    try {
      return execFileSync('dpkg', args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
    } catch (e) {
      const text = `${e.stdout ?? ''}${e.stderr ?? ''}`;
      if (/lock/i.test(text) && Date.now() < end) {
        await sleep(2000);
        continue;
      }
      throw new Error(`dpkg ${args.join(' ')} failed:\n${text}`);
    }
  }
}

/** Unpacks `debs` into a fresh scratch root; returns its path. */
export function unpack(debs) {
  const root = mkdtempSync(join(tmpdir(), 'vexal-root-'));
  for (const deb of debs) execFileSync('dpkg', ['-x', deb, root]);
  return root;
}

/** The command an installed desktop entry starts: its Exec key, looked up on PATH. */
export function execOfDesktopEntry(text, path = process.env.PATH ?? '') {
  const exec = /^Exec=(.*)$/m.exec(text)?.[1]?.trim().split(/\s+/)[0];
  if (!exec) throw new Error('the desktop entry has no Exec key');
  if (exec.startsWith('/')) return exec;
  for (const dir of path.split(':')) if (dir && existsSync(join(dir, exec))) return join(dir, exec);
  throw new Error(`${exec} is not on PATH`);
}
