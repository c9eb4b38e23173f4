import { useWindowRegistry } from '../stores/windowRegistry';
import { identifyScreens } from './identifyScreens';

/** Page-wide actions under the carousel. */
export function ScreenManagerFooter() {
  const registry = useWindowRegistry();
  return (
    <footer class="flex items-center justify-between rounded-b-lg bg-[#1F2937] p-2 text-sm font-semibold uppercase text-white">
      <button
        type="button"
        class="rounded-2xl bg-[#7F1D1D] p-2 uppercase disabled:cursor-not-allowed disabled:opacity-50"
        disabled={registry.windows.length === 0}
        onClick={() => registry.stopAll().catch(() => undefined)}
      >
        Detener todo
      </button>
      <button type="button" class="rounded-2xl bg-[#0369A1] px-2 py-1 uppercase">
        Iniciar todo
      </button>
      <button type="button" class="rounded-2xl bg-[#6B7280] px-2 py-1 uppercase" onClick={() => void identifyScreens()}>
        Identificar pantallas
      </button>
    </footer>
  );
}
