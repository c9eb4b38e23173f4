import { splitProps, type JSX } from 'solid-js';

export type GlyphProps = JSX.SvgSVGAttributes<SVGSVGElement>;

/** A 24-unit outline glyph drawn in the current text colour; size it with classes. */
export function Glyph(props: GlyphProps) {
  const [own, rest] = splitProps(props, ['children']);
  return (
    <svg
      xmlns="http://www.w3.org/2000/svg"
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      stroke-width="1.5"
      stroke-linecap="round"
      stroke-linejoin="round"
      aria-hidden="true"
      {...rest}
    >
      {own.children}
    </svg>
  );
}
