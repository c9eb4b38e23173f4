import { describe, expect, it, vi } from 'vitest';
import { ignoreInput } from './input';

describe('input', () => {
  it.each([
    ['keydown', () => new KeyboardEvent('keydown', { key: 'F5', bubbles: true, cancelable: true })],
    ['contextmenu', () => new MouseEvent('contextmenu', { bubbles: true, cancelable: true })],
    ['mousedown', () => new MouseEvent('mousedown', { bubbles: true, cancelable: true })],
    ['wheel', () => new WheelEvent('wheel', { bubbles: true, cancelable: true })],
  ])('%s does nothing', (type, make) => {
    const stop = ignoreInput(document);
    const reached = vi.fn();
    document.body.addEventListener(type, reached);
    const e = make();
    document.body.dispatchEvent(e);
    expect(e.defaultPrevented).toBe(true);
    expect(reached).not.toHaveBeenCalled();
    document.body.removeEventListener(type, reached);
    stop();
  });
});
