import { describe, it, expect, vi, beforeEach } from 'vitest';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';

const read = (name: string) => readFileSync(resolve(import.meta.dirname, name), 'utf8');
const html = read('monitor.html');
const css = read('monitor.css');

/** The page's document at `search`, its style sheet applied, before its script has run. */
function open(search: string) {
  window.history.replaceState(null, '', `/screens/monitor.html${search}`);
  document.documentElement.innerHTML = new DOMParser().parseFromString(html, 'text/html').documentElement.innerHTML;
  const style = document.createElement('style');
  style.textContent = css;
  document.head.append(style);
  return document;
}

/** The page after its script has run. */
async function load(search: string) {
  const doc = open(search);
  vi.resetModules();
  await import('./monitor');
  return doc;
}

describe('identification page', () => {
  beforeEach(() => {
    document.documentElement.innerHTML = '';
  });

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
    expect(open('?index=2').body.textContent!.trim()).toBe('?');
  });

  it('is an English page titled "Document" with no inline script or style', () => {
    const doc = new DOMParser().parseFromString(html, 'text/html');
    expect(doc.documentElement.lang).toBe('en');
    expect(doc.title).toBe('Document');
    // The pages' policy allows only the app's own files: the script and style sheet are files.
    expect([...doc.querySelectorAll('script')].map((s) => s.getAttribute('src'))).toEqual(['./monitor.ts']);
    expect(doc.querySelectorAll('style, [style]')).toHaveLength(0);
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
