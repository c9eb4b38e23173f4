import { onCleanup, onMount, Show } from 'solid-js';
import { getCurrentWindow, installDragRegion } from '@shared/host';
import { CrossGlyph, ExitGlyph, GearGlyph, MinusGlyph } from '@shared/icons/glyphs';
import { useSession } from './stores/session';
import { useWindowRegistry } from './stores/windowRegistry';

export const APP_TITLE = 'Administrador de juegos V0.1.0';

const buttonClass = 'flex items-center bg-transparent text-inherit';
const glyphClass = 'h-5 w-5';

/** The window's own title bar; its free surface drags the window. */
export function TitleBar() {
  const session = useSession();
  const registry = useWindowRegistry();

  onMount(() => onCleanup(installDragRegion()));

  const signOut = () => {
    // The display windows start closing while the token is being removed.
    session.logout().catch(() => undefined);
    registry.stopAll().catch(() => undefined);
  };
  const minimize = () =>
    getCurrentWindow()
      .minimize()
      .catch(() => undefined);
  const close = () =>
    getCurrentWindow()
      .close()
      .catch(() => undefined);

  return (
    <header
      data-drag-region
      class="flex select-none items-center justify-between rounded-t-lg bg-[#0B1421] px-3 py-2 text-[#ECEDEE]"
    >
      <span class="select-none font-medium uppercase">{APP_TITLE}</span>
      <div class="flex items-center gap-2">
        <Show when={session.isAuthenticated}>
          <button type="button" aria-label="Cerrar sesión" class={buttonClass} onClick={signOut}>
            <ExitGlyph class={glyphClass} />
          </button>
          <button type="button" aria-label="Configuración" class={buttonClass}>
            <GearGlyph class={glyphClass} />
          </button>
        </Show>
        <button type="button" aria-label="Minimizar" class={buttonClass} onClick={minimize}>
          <MinusGlyph class={glyphClass} />
        </button>
        <button type="button" aria-label="Cerrar" class={buttonClass} onClick={close}>
          <CrossGlyph class={glyphClass} />
        </button>
      </div>
    </header>
  );
}
