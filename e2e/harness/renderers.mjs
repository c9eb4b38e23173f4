// The app's page renderers: the processes its Chromium zygotes forked (a renderer's own command
// line is the zygote's, so it is told apart by its parent).
import { execFileSync } from 'node:child_process';

function processes() {
  return execFileSync('ps', ['-e', '-o', 'pid=,ppid=,args='])
    .toString()
    .split('\n')
    .map((l) => /^\s*(\d+)\s+(\d+)\s+(.*)$/.exec(l))
    .filter(Boolean)
    .map(([, pid, ppid, args]) => ({ pid: Number(pid), ppid: Number(ppid), args }));
}

/** Pids of the renderers under the app's host process. */
export function rendererPids(app) {
  const all = processes();
  const byPid = new Map(all.map((p) => [p.pid, p]));
  const under = (p) => {
    for (let q = p; q; q = byPid.get(q.ppid)) if (q.ppid === app.proc.pid) return true;
    return false;
  };
  return all.filter((p) => under(p) && /--type=zygote/.test(byPid.get(p.ppid)?.args ?? '')).map((p) => p.pid);
}

/** Kills every renderer of the app at once (SIGKILL); returns how many. */
export function killRenderers(app) {
  const pids = rendererPids(app);
  for (const pid of pids) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {}
  }
  return pids.length;
}
