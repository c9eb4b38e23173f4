import { TextField } from '@kobalte/core/text-field';
import type { JSX } from 'solid-js';

export interface LoginFieldProps {
  label: string;
  placeholder: string;
  value: string;
  onChange: (value: string) => void;
  type?: 'text' | 'password';
  /** Shown at the end of the field. */
  end: JSX.Element;
}

/** A labelled medium input of the login page: transparent, bordered in the brand's gold. */
export function LoginField(props: LoginFieldProps) {
  return (
    <TextField class="flex w-full flex-col gap-1.5" value={props.value} onChange={props.onChange}>
      <TextField.Label class="text-sm font-semibold">{props.label}</TextField.Label>
      <div class="flex h-10 items-center gap-2 rounded-xl border-2 border-[#C89B27] bg-transparent px-3 text-[#C89B27] transition-colors hover:bg-[#3F3F46] focus-within:bg-[#27272A]">
        <TextField.Input
          type={props.type ?? 'text'}
          placeholder={props.placeholder}
          class="w-full min-w-0 bg-transparent text-sm text-white outline-none placeholder:text-[#A1A1AA]"
        />
        {props.end}
      </div>
    </TextField>
  );
}
