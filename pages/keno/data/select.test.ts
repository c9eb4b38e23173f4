import { describe, it, expect } from 'vitest';
import { pendingGameOf } from './select';

describe('pendingGameOf', () => {
  const good = {
    id: 'g1',
    name: '',
    status: 'PENDING',
    balls: [],
    round: '7',
    startedAt: '',
    endedAt: '2026-12-15T13:04:00.000Z',
  };

  it('passes a game the clock can count to through unchanged', () => {
    expect(pendingGameOf(good)).toBe(good);
  });

  it.each([
    ['an empty object (a body-less answer)', {}],
    ['null', null],
    ['a list', [good]],
    ['an empty id', { ...good, id: '' }],
    ['an unreadable draw time', { ...good, endedAt: 'soon' }],
    ['no draw time', { ...good, endedAt: undefined }],
  ])('fails the fetch for %s', (_, answer) => {
    expect(() => pendingGameOf(answer)).toThrow('Error en la solicitud');
  });
});
