// The outline glyphs of the console: title bar controls and login field icons.
import { Glyph, type GlyphProps } from './Glyph';

/** A door frame with an arrow pointing out of it. */
export function ExitGlyph(props: GlyphProps) {
  return (
    <Glyph {...props}>
      <path d="M14 4H6.5A1.5 1.5 0 0 0 5 5.5v13A1.5 1.5 0 0 0 6.5 20H14" />
      <path d="M10 12h10.5M17.5 9l3 3-3 3" />
    </Glyph>
  );
}

export function GearGlyph(props: GlyphProps) {
  return (
    <Glyph {...props}>
      <path d="M19.07 10.18L21.36 10.37L21.36 13.63L19.07 13.82L18.28 15.72L19.77 17.46L17.46 19.77L15.72 18.28L13.82 19.07L13.63 21.36L10.37 21.36L10.18 19.07L8.28 18.28L6.54 19.77L4.23 17.46L5.72 15.72L4.93 13.82L2.64 13.63L2.64 10.37L4.93 10.18L5.72 8.28L4.23 6.54L6.54 4.23L8.28 5.72L10.18 4.93L10.37 2.64L13.63 2.64L13.82 4.93L15.72 5.72L17.46 4.23L19.77 6.54L18.28 8.28Z" />
      <circle cx="12" cy="12" r="3" />
    </Glyph>
  );
}

export function MinusGlyph(props: GlyphProps) {
  return (
    <Glyph {...props}>
      <path d="M5 12h14" />
    </Glyph>
  );
}

export function CrossGlyph(props: GlyphProps) {
  return (
    <Glyph {...props}>
      <path d="M6 6l12 12M18 6L6 18" />
    </Glyph>
  );
}

export function EnvelopeGlyph(props: GlyphProps) {
  return (
    <Glyph {...props}>
      <rect x="3" y="5" width="18" height="14" rx="2" />
      <path d="M3.5 6.5l8.5 6 8.5-6" />
    </Glyph>
  );
}

export function EyeGlyph(props: GlyphProps) {
  return (
    <Glyph {...props}>
      <path d="M2 12s3.6-7 10-7 10 7 10 7-3.6 7-10 7S2 12 2 12z" />
      <circle cx="12" cy="12" r="3" />
    </Glyph>
  );
}

export function EyeOffGlyph(props: GlyphProps) {
  return (
    <Glyph {...props}>
      <path d="M2 12s3.6-7 10-7 10 7 10 7-3.6 7-10 7S2 12 2 12z" />
      <circle cx="12" cy="12" r="3" />
      <path d="M3 3l18 18" />
    </Glyph>
  );
}
