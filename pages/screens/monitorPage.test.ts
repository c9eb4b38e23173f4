import { describe, it, expect } from 'vitest';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
// @ts-expect-error jsdom comes without type declarations; only its constructor is used here.
import { JSDOM as UntypedJSDOM } from 'jsdom';

interface PageDom {
  window: Window & typeof globalThis;
}
const JSDOM = UntypedJSDOM as new (html: string, options: { url: string; runScripts?: 'dangerously' }) => PageDom;

const html = readFileSync(resolve(import.meta.dirname, 'monitor.html'), 'utf8');

function parse(search: string, runScripts: boolean) {
  return new JSDOM(html, {
    url: `http://localhost/screens/monitor.html${search}`,
    runScripts: runScripts ? 'dangerously' : undefined,
  });
}

/** The page after its script has run. */
async function load(search: string) {
  const dom = parse(search, true);
  await new Promise((r) => dom.window.addEventListener('load', r));
  return dom.window.document;
}

describe('identification page', () => {
  it.each([
    ['?index=2', '2'],
    ['?index=12&x=1', '12'],
    ['?index=', '?'],
    ['', '?'],
    ['?other=3', '?'],
  ])('with %j shows %j', async (search, shown) => {
    const doc = await load(search);
    expect(doc.getElementById('monitor-number')).toBe(doc.body);
    expect(doc.body.textContent).toBe(shown);
  });

  it('shows "?" before its script has run', () => {
    expect(parse('?index=2', false).window.document.body.textContent!.trim()).toBe('?');
  });

  it('is a self-contained English page titled "Document"', async () => {
    const doc = await load('?index=1');
    expect(doc.documentElement.lang).toBe('en');
    expect(doc.title).toBe('Document');
    expect(doc.querySelectorAll('link, script[src]')).toHaveLength(0);
  });

  it('fills the window with a big black bold number on white, centred and not selectable', async () => {
    const doc = await load('?index=1');
    const style = doc.defaultView!.getComputedStyle(doc.body);
    expect({
      margin: style.marginTop,
      width: style.width,
      height: style.height,
      display: style.display,
      alignItems: style.alignItems,
      justifyContent: style.justifyContent,
      background: style.backgroundColor,
      color: style.color,
      fontSize: style.fontSize,
      fontWeight: style.fontWeight,
      userSelect: style.getPropertyValue('user-select'),
    }).toEqual({
      margin: '0px',
      width: '100vw',
      height: '100vh',
      display: 'flex',
      alignItems: 'center',
      justifyContent: 'center',
      background: 'rgb(255, 255, 255)',
      color: 'rgb(0, 0, 0)',
      fontSize: '200px',
      fontWeight: 'bold',
      userSelect: 'none',
    });
  });
});
