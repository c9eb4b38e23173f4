import { Glyph, type GlyphProps } from '@shared/icons/Glyph';

type IconProps = GlyphProps;

export const ChevronLeftIcon = (p: IconProps) => (
  <Glyph {...p}>
    <path d="M15.75 19.5 8.25 12l7.5-7.5" />
  </Glyph>
);

export const ChevronRightIcon = (p: IconProps) => (
  <Glyph {...p}>
    <path d="m8.25 4.5 7.5 7.5-7.5 7.5" />
  </Glyph>
);

/** A play triangle inside a circle. */
export const PlayCircleIcon = (p: IconProps) => (
  <Glyph {...p}>
    <circle cx="12" cy="12" r="9" />
    <path d="M10 8.5v7l5.5-3.5z" />
  </Glyph>
);

/** Two arrows chasing each other round a circle. */
export const ReloadIcon = (p: IconProps) => (
  <Glyph {...p}>
    <path d="M16.02 9.35h4.99V4.36" />
    <path d="M20.39 9.35a8.25 8.25 0 0 0-15.2 1.4" />
    <path d="M7.98 14.65H2.99v4.99" />
    <path d="M3.61 14.65a8.25 8.25 0 0 0 15.2-1.4" />
  </Glyph>
);

/** A waste bin. */
export const TrashIcon = (p: IconProps) => (
  <Glyph {...p}>
    <path d="M4 6.5h16" />
    <path d="M9.5 6.5V4.5h5v2" />
    <path d="M6 6.5l1 13h10l1-13" />
    <path d="M10 10.5v6M14 10.5v6" />
  </Glyph>
);

/** A monitor on its stand. */
export const MonitorIcon = (p: IconProps) => (
  <Glyph {...p}>
    <rect x="2.5" y="3.5" width="19" height="13" rx="1.5" />
    <path d="M9 20.5h6M12 16.5v4" />
  </Glyph>
);
