import { Show, onCleanup } from 'solid-js';
import type { Monitor } from '@shared/host';
import { useSession } from '../stores/session';
import { useWindowRegistry } from '../stores/windowRegistry';
import { useDisplayRestore } from './displayRestore';
import { createPanelState } from './panelState';
import { createDisplayPicture, createPageShown } from './displayPicture';
import { createDisplayWatch } from './displayWatch';
import type { Health } from './displayLine';
import { GameSelect } from './GameSelect';
import { MonitorIcon, PlayCircleIcon, ReloadIcon, TrashIcon } from './icons';

export interface ScreenPanelProps {
  monitor: Monitor;
  /** The monitor's place in the host's list, from 1. */
  number: number;
  visible: boolean;
}

const BUTTON = 'flex flex-1 items-center justify-center bg-[#FDE047] p-1 text-[#713F12]';

/** The state line's colour by the display's health. */
const HEALTH_COLOUR: Record<Health, string> = {
  ok: 'text-[#4ADE80]',
  warn: 'text-[#FACC15]',
  bad: 'text-[#F87171]',
  unknown: 'text-[#9CA3AF]',
};

/** One monitor's panel: choose a game, then start, reload or stop its display window. */
export function ScreenPanel(props: ScreenPanelProps) {
  const session = useSession();
  const registry = useWindowRegistry();
  const panel = createPanelState({
    monitor: () => props.monitor,
    number: () => props.number,
    registry,
    logout: () => session.logout(),
  });
  // After a restart, the display recorded on this panel's monitor starts here again. A
  // panel keeps its monitor for its whole life (the carousel keys panels by name).
  const restore = useDisplayRestore();
  // eslint-disable-next-line solid/reactivity -- the monitor's name is fixed for the panel's life
  if (restore) onCleanup(restore.register(props.monitor.name, (game) => panel.startGame(game)));
  const label = () => panel.current()?.label ?? null;
  const line = createDisplayWatch(label);
  const pageShown = createPageShown();
  let previewBox!: HTMLDivElement;
  const picture = createDisplayPicture({
    label,
    // The picture takes the game image's place: none while the choice is cleared.
    seen: () => props.visible && pageShown() && !!panel.chosen().image,
    width: () => previewBox.clientWidth * (window.devicePixelRatio || 1),
  });

  return (
    <section
      data-monitor={props.monitor.name}
      class="flex h-full w-full flex-col items-center overflow-hidden rounded-xl border-8 border-[#FDE047]"
      style={{ display: props.visible ? undefined : 'none' }}
    >
      <header class="w-full bg-[#FDE047] p-2 text-center font-bold text-[#713F12]">
        {`pantalla ${props.number}${panel.projecting() ? ' (proyectando)' : ''}`}
      </header>
      <div class="flex min-h-0 w-full flex-1 flex-col gap-2">
        <div ref={previewBox} class="relative flex h-1/2 w-full items-center justify-center overflow-hidden bg-black">
          <Show
            when={panel.projecting() && panel.chosen().image && picture()}
            fallback={
              <Show when={panel.chosen().image} fallback={<MonitorIcon title="turn off" class="h-24 w-24" />}>
                {(image) => <img src={image()} alt="preview game" class="h-full w-full object-fill" />}
              </Show>
            }
          >
            {/* Laid over the box: a picture of a taller monitor must not make the panel taller. */}
            {(live) => (
              <img src={live()} alt="preview game" data-live="" class="absolute inset-0 h-full w-full object-fill" />
            )}
          </Show>
        </div>
        <Show when={line()}>
          {(l) => (
            <p
              data-testid="display-state"
              data-health={l().health}
              class={`flex items-center justify-center gap-2 px-2 text-center text-sm font-semibold ${HEALTH_COLOUR[l().health]}`}
            >
              <span class="h-2 w-2 shrink-0 rounded-full bg-current" aria-hidden="true" />
              {l().text}
            </p>
          )}
        </Show>
        <div class="mx-auto flex w-4/5 flex-col items-center gap-1">
          <GameSelect value={panel.chosen().name} onChange={panel.choose} />
        </div>
      </div>
      <div class="mx-auto flex w-3/5 gap-1 p-2">
        <Show
          when={panel.projecting()}
          fallback={
            <button type="button" title="reset" class={`${BUTTON} rounded-l-full`} onClick={() => panel.start()}>
              <PlayCircleIcon class="h-8 w-8" />
            </button>
          }
        >
          <button
            type="button"
            title="play"
            class={`${BUTTON} rounded-l-full ${line()?.notAnswering ? 'animate-pulse ring-4 ring-inset ring-[#F87171]' : ''}`}
            onClick={() => panel.reload().catch(() => undefined)}
          >
            <ReloadIcon class="h-8 w-8" />
          </button>
        </Show>
        <button type="button" title="delete" class={`${BUTTON} rounded-r-full`} onClick={() => panel.stop()}>
          <TrashIcon class="h-8 w-8" />
        </button>
      </div>
    </section>
  );
}
