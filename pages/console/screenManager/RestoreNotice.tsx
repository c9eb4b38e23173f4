import { For, Match, Switch } from 'solid-js';
import type { DisplayRestore } from './displayRestore';

const BAR = 'flex items-center justify-between gap-2 bg-[#0369A1] px-3 py-2 text-sm font-semibold text-white';
const BUTTON = 'shrink-0 rounded-2xl px-2 py-1 uppercase';

const screens = (n: number) => (n === 1 ? '1 pantalla' : `${n} pantallas`);

/**
 * The console's notice of the displays being started again after a restart: while the
 * server is awaited and while it counts down, with a button that cancels; afterwards, the
 * recorded displays that could not be started, until closed.
 */
export function RestoreNotice(props: { restore: DisplayRestore }) {
  const count = () => props.restore.record.length;
  return (
    <Switch>
      <Match when={props.restore.phase() === 'resuming'}>
        <div role="status" class={BAR}>
          <span>{`Esperando al servidor para restaurar ${screens(count())}...`}</span>
          <button type="button" class={`${BUTTON} bg-[#7F1D1D]`} onClick={() => props.restore.cancel()}>
            Cancelar
          </button>
        </div>
      </Match>
      <Match when={props.restore.phase() === 'counting'}>
        <div role="status" class={BAR}>
          <span>{`Restaurando ${screens(count())} en ${props.restore.secondsLeft()} s`}</span>
          <button type="button" class={`${BUTTON} bg-[#7F1D1D]`} onClick={() => props.restore.cancel()}>
            Cancelar
          </button>
        </div>
      </Match>
      <Match when={props.restore.phase() === 'done'}>
        <div role="status" class={`${BAR} bg-[#7F1D1D]`}>
          <ul>
            <For each={props.restore.skipped()}>
              {(d) => (
                <li>
                  {d.reason === 'monitor'
                    ? `Monitor ${d.monitor} no conectado: ${d.game} no se restauró`
                    : `Juego ${d.game} no disponible: el monitor ${d.monitor} no se restauró`}
                </li>
              )}
            </For>
          </ul>
          <button type="button" class={`${BUTTON} bg-[#6B7280]`} onClick={() => props.restore.dismiss()}>
            Aceptar
          </button>
        </div>
      </Match>
    </Switch>
  );
}
