import { Select } from '@kobalte/core/select';
import { GAME_CATALOGUE } from './gameCatalogue';

const NAMES = GAME_CATALOGUE.map((g) => g.name);

/**
 * The game chooser: the catalogue's names, showing `value` (none when empty). Every change
 * the select reports goes to `onChange` as a name or null; the panel decides what it means.
 */
export function GameSelect(props: { value: string; onChange: (value: string | null) => void }) {
  return (
    <Select<string>
      class="flex w-full flex-col gap-1"
      options={NAMES}
      value={props.value || null}
      onChange={(v) => props.onChange(v)}
      placeholder="Seleccionar un juego:"
      gutter={4}
      sameWidth
      itemComponent={(item) => (
        <Select.Item
          item={item.item}
          class="cursor-pointer rounded-md px-3 py-2 text-sm outline-none data-[highlighted]:bg-zinc-700 data-[selected]:font-semibold"
        >
          <Select.ItemLabel>{item.item.rawValue}</Select.ItemLabel>
        </Select.Item>
      )}
    >
      <Select.Label>Seleccionar Juego:</Select.Label>
      <Select.Trigger
        aria-label="Juego"
        class="flex h-10 w-full items-center justify-between rounded-xl bg-zinc-800 px-3 text-left text-sm normal-case text-zinc-100 outline-none hover:bg-zinc-700 focus-visible:ring-2 focus-visible:ring-blue-500"
      >
        <Select.Value<string> class="truncate data-[placeholder-shown]:text-zinc-400">
          {(state) => state.selectedOption()}
        </Select.Value>
        <Select.Icon class="ml-2 text-zinc-400">▾</Select.Icon>
      </Select.Trigger>
      <Select.Portal>
        <Select.Content class="z-50 rounded-xl bg-zinc-800 p-1 text-zinc-100 shadow-lg">
          <Select.Listbox class="outline-none" />
        </Select.Content>
      </Select.Portal>
    </Select>
  );
}
