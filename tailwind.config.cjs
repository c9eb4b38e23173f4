/** Utility classes for every page. Breakpoints 640/768/1024/1280/1536 are Tailwind's defaults. */
module.exports = {
  content: ['./pages/**/*.{html,ts,tsx}'],
  darkMode: 'class',
  // Part of the shared sheet whether or not a page names it in its markup.
  safelist: ['font-clash_display'],
  theme: {
    extend: {
      fontFamily: {
        clash_display: ['ClashDisplay-Variable', 'sans-serif'],
      },
      screens: { '3xl': '1920px' },
    },
  },
  plugins: [],
};
