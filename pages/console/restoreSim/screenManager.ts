// The screen manager as the console page runs it: shown while signed in, one panel per listed
// monitor, each registered with the restore, armed once there are panels.
import { createRoot } from 'solid-js';
import { RESTORE_SECONDS, type PanelStarter } from '../screenManager/displayRestore';
import { createPanelState, type PanelState } from '../screenManager/panelState';
import { monitorOf, type Panel, type World } from './world';

export async function syncScreenManager(w: World): Promise<void> {
  const shown = w.session.isAuthenticated;
  const listed = shown ? w.desk.host.monitors.map((m) => m.name) : [];
  for (const [name, p] of w.panels) {
    if (listed.includes(name)) continue;
    p.dispose();
    w.panels.delete(name);
  }
  listed.forEach((name, i) => {
    if (w.panels.has(name)) return;
    w.panels.set(name, makePanel(w, name, i + 1));
  });
  if (shown && w.panels.size > 0) w.restore.arm();
  if (!shown) w.restore.disarm();
}

function makePanel(w: World, name: string, number: number): Panel {
  return createRoot((dispose) => {
    const panelState = createPanelState({
      monitor: () => monitorOf(name),
      number: () => number,
      registry: w.registry,
      logout: () => w.session.logout(),
    });
    const unregister = w.restore.register(name, restoreStarts(w, name, panelState));
    return {
      state: panelState,
      dispose() {
        unregister();
        dispose();
      },
    };
  });
}

/** The panel's starter for the restore, checking that it starts only as it should. */
function restoreStarts(w: World, name: string, panelState: PanelState): PanelStarter {
  const { t } = w;
  return (game) => {
    t.log(`restore starts ${game.name} on ${name}`);
    if (w.ended) t.violate(`restore started ${name} after it was cancelled or dropped`);
    if (w.fired?.at !== t.now() || w.fired.counted < RESTORE_SECONDS * 1000 - 1)
      t.violate(`restore started ${name} but not as its countdown ran out (${JSON.stringify(w.fired)})`);
    if (w.startedBy.has(name)) t.violate(`restore started ${name} twice`);
    w.startedBy.add(name);
    const recorded = w.restore.record.find((d) => d.monitor === name);
    if (recorded?.game !== game.name) t.violate(`restore started ${game.name} on ${name}, recorded ${recorded?.game}`);
    if (!w.desk.host.monitors.some((m) => m.name === name))
      t.violate(`restore started on ${name}, which is not listed`);
    w.dirty = true;
    panelState.startGame(game);
  };
}
