import { splitProps, type JSX } from 'solid-js';

export type GlyphProps = JSX.SvgSVGAttributes<SVGSVGElement> & { title?: string };

/**
 * A 24-unit outline glyph drawn in the current text colour; size it with classes. With a
 * title it is an image with that name, otherwise it is hidden from assistive technology.
 */
export function Glyph(props: GlyphProps) {
  const [own, rest] = splitProps(props, ['children', 'title']);
  return (
    <svg
      xmlns="http://www.w3.org/2000/svg"
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      stroke-width="1.5"
      stroke-linecap="round"
      stroke-linejoin="round"
      aria-hidden={own.title ? undefined : 'true'}
      role={own.title ? 'img' : undefined}
      {...rest}
    >
      {own.title && <title>{own.title}</title>}
      {own.children}
    </svg>
  );
}
