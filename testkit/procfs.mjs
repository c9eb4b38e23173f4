// Process figures straight from /proc: the process tree under a pid, CPU time and PSS.
import { readFileSync, readdirSync } from 'node:fs';
import { execFileSync } from 'node:child_process';

export const CLK_TCK = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim()) || 100;

function read(path) {
  try {
    return readFileSync(path, 'utf8');
  } catch {
    return null;
  }
}

/** Fields of /proc/<pid>/stat after the command name (index 0 = state, field 3 of the man page). */
function statFields(pid) {
  const s = read(`/proc/${pid}/stat`);
  if (!s) return null;
  return s.slice(s.lastIndexOf(')') + 2).split(' ');
}

/** Every live descendant of `root` (children, grandchildren, …), oldest pid first. */
export function descendants(root) {
  const parent = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const f = statFields(name);
    if (f) parent.set(Number(name), Number(f[1]));
  }
  const out = [];
  const want = new Set([root]);
  let grew = true;
  while (grew) {
    grew = false;
    for (const [pid, ppid] of parent) {
      if (!want.has(pid) && want.has(ppid)) {
        want.add(pid);
        out.push(pid);
        grew = true;
      }
    }
  }
  return out.sort((a, b) => a - b);
}

function ownType(pid) {
  const c = read(`/proc/${pid}/cmdline`);
  if (c === null) return null;
  const m = c.split('\0').find((a) => a.startsWith('--type='));
  return m ? m.slice(7) : 'host';
}

/** The fields of /proc/<pid>/status as a map of name → text (null when the process is gone). */
export function status(pid) {
  const s = read(`/proc/${pid}/status`);
  if (!s) return null;
  const out = new Map();
  for (const line of s.split('\n')) {
    const i = line.indexOf(':');
    if (i > 0) out.set(line.slice(0, i), line.slice(i + 1).trim());
  }
  return out;
}

/**
 * The Chromium process type of a QtWebEngineProcess ("renderer", "zygote", …). Renderers are
 * forked from the zygote without exec, so they keep its command line. With the sandbox on, the
 * zygote runs in namespaces of its own under a reaper that also says "zygote", and a renderer is
 * the zygote child that has entered seccomp (mode 2); with the sandbox off (a run as root), a
 * "zygote" whose parent is a zygote is a renderer.
 */
export function processType(pid) {
  const type = ownType(pid);
  if (type !== 'zygote') return type;
  const f = statFields(pid);
  if (!f || ownType(Number(f[1])) !== 'zygote') return 'zygote';
  const st = status(pid);
  if (st?.get('Seccomp') === '2') return 'renderer';
  // NSpid lists one id per PID namespace level: more than one means a sandboxed tree.
  const sandboxedTree = (st?.get('NSpid') ?? '').split(/\s+/).length > 1;
  return sandboxedTree ? 'zygote' : 'renderer';
}

/** Start time of a process in clock ticks since boot (orders processes by age). */
export function startTicks(pid) {
  const f = statFields(pid);
  return f ? Number(f[19]) : null;
}

/** User + system CPU time of a process in clock ticks. */
export function cpuTicks(pid) {
  const f = statFields(pid);
  return f ? Number(f[11]) + Number(f[12]) : null;
}

/** Proportional set size of a process in KiB (smaps_rollup). */
export function pssKiB(pid) {
  const s = read(`/proc/${pid}/smaps_rollup`);
  const m = s && /^Pss:\s+(\d+) kB/m.exec(s);
  return m ? Number(m[1]) : 0;
}

/**
 * PSS and private memory of a process in KiB, from one read of smaps_rollup (zeros once it is
 * gone). PSS shares the pages of the libraries among every process that maps them, other
 * programs on the machine included; private memory (clean and dirty pages no other process
 * maps) is the process's alone.
 */
export function memoryKiB(pid) {
  const s = read(`/proc/${pid}/smaps_rollup`);
  const kib = (name) => Number((s && new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(s)?.[1]) ?? 0);
  return { pss: kib('Pss'), private: kib('Private_Clean') + kib('Private_Dirty') };
}

/** Renderer processes under the host, newest last. */
export function renderers(hostPid) {
  return descendants(hostPid)
    .filter((p) => processType(p) === 'renderer')
    .sort((a, b) => startTicks(a) - startTicks(b));
}

/** PSS of the host and every QtWebEngineProcess below it, in KiB, by process type. */
export function treePss(hostPid) {
  const byType = { host: pssKiB(hostPid) };
  let total = byType.host;
  for (const pid of descendants(hostPid)) {
    const type = processType(pid) ?? 'gone';
    const kib = pssKiB(pid);
    byType[type] = (byType[type] ?? 0) + kib;
    total += kib;
  }
  return { total, byType };
}

/** CPU ticks per thread of a process, summed by thread name. */
export function threadTicksByName(pid) {
  const out = {};
  let tids = [];
  try {
    tids = readdirSync(`/proc/${pid}/task`);
  } catch {
    return out;
  }
  for (const tid of tids) {
    const s = read(`/proc/${pid}/task/${tid}/stat`);
    if (!s) continue;
    const name = s.slice(s.indexOf('(') + 1, s.lastIndexOf(')')).replace(/\d+$/, '#');
    const f = s.slice(s.lastIndexOf(')') + 2).split(' ');
    out[name] = (out[name] ?? 0) + Number(f[11]) + Number(f[12]);
  }
  return out;
}

/** The kind of one mapping of /proc/<pid>/smaps, from its path column. */
export function mappingKind(path) {
  if (!path) return 'anonymous';
  if (path === '[heap]') return 'heap';
  if (path === '[stack]' || path.startsWith('[stack:')) return 'stack';
  if (path.startsWith('/memfd:') || path.startsWith('/dev/shm/') || path === '/SYSV00000000 (deleted)')
    return 'shared memory';
  if (path.startsWith('/dev/dri/')) return 'gpu device';
  if (path.startsWith('[')) return 'other';
  return 'files';
}

/** PSS of a process in KiB split by kind of mapping (see mappingKind). */
export function pssByKind(pid) {
  const s = read(`/proc/${pid}/smaps`);
  const out = {};
  if (!s) return out;
  let kind = 'other';
  for (const line of s.split('\n')) {
    const head = /^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$/.exec(line);
    if (head) {
      kind = mappingKind(head[1].trim());
      continue;
    }
    const pss = /^Pss:\s+(\d+) kB/.exec(line);
    if (pss) out[kind] = (out[kind] ?? 0) + Number(pss[1]);
  }
  return out;
}
