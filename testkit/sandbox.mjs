// Whether the app runs as a venue runs it: as an ordinary account, its page renderers inside
// Chromium's sandbox (seccomp-bpf, mode 2, in a user namespace of their own).
import { readlinkSync } from 'node:fs';
import { renderers, status } from './procfs.mjs';
import { waitFor } from './net.mjs';

function userNamespace(pid) {
  try {
    return readlinkSync(`/proc/${pid}/ns/user`);
  } catch {
    return null;
  }
}

/**
 * How each live renderer of the app is confined: `{ pid, seccomp, ownUserNamespace }`, and the
 * host's real user id.
 */
export function confinement(hostPid) {
  const hostNs = userNamespace(hostPid);
  const hostUid = Number((status(hostPid)?.get('Uid') ?? '').split(/\s+/)[0]);
  const list = renderers(hostPid).map((pid) => {
    const ns = userNamespace(pid);
    return { pid, seccomp: Number(status(pid)?.get('Seccomp')), ownUserNamespace: ns !== null && ns !== hostNs };
  });
  return { hostUid, renderers: list };
}

/**
 * Waits for the app's first renderer, then throws unless the host runs as an ordinary user and
 * every renderer is sandboxed. Returns what was seen.
 */
export async function assertSandboxed(hostPid, timeoutMs = 15000) {
  const seen = await waitFor(
    () => {
      const c = confinement(hostPid);
      return c.renderers.length > 0 ? c : null;
    },
    { timeoutMs, what: 'a page renderer' },
  );
  if (seen.hostUid === 0) throw new Error('the app runs as root');
  const loose = seen.renderers.filter((r) => r.seccomp !== 2 || !r.ownUserNamespace);
  if (loose.length) throw new Error(`renderers outside the sandbox: ${JSON.stringify(loose)}`);
  return seen;
}
