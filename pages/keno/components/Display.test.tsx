import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen } from '@solidjs/testing-library';
import { onlineManager, type QueryClient } from '@tanstack/solid-query';
import { installFakeHost } from '@shared/testing/fakeHost';
import { AnimatorContext } from '../animation/animator';
import { EASE_OUT_QUAD } from '../animation/curves';
import { RoundClockProvider } from '../clock/context';
import { DisplayQueryContext } from '../data/context';
import type { LastGame } from '../data/models';
import { createDisplayQueryClient } from '../data/queryClient';
import { displayKeys } from '../data/queryKeys';
import { club, FakeServer, game, jackpot } from '../testing/fakeServer';
import { RecordingAnimator } from '../testing/recordingAnimator';
import { Display } from './Display';

let server: FakeServer;
let client: QueryClient;
let anim: RecordingAnimator;
const settle = () => vi.advanceTimersByTimeAsync(20);

function show() {
  return render(() => (
    <DisplayQueryContext.Provider value={client}>
      <RoundClockProvider>
        <AnimatorContext.Provider value={anim}>
          <Display />
        </AnimatorContext.Provider>
      </RoundClockProvider>
    </DisplayQueryContext.Provider>
  ));
}

/** Publishes a last game as the post-draw sequence would. */
async function draw(balls: number[], id = `g${balls.join('-')}`) {
  client.setQueryData<LastGame>(displayKeys.lastGame(), { game: game(id, { balls }), animation: true });
  await settle();
}

const texts = (selector: string) => [...document.querySelectorAll(selector)].map((e) => e.textContent);
const numberOf = (r: { el: Element }) => Number((r.el as HTMLElement).dataset.number ?? r.el.textContent);

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(Date.parse('2025-03-01T12:00:00Z'));
  installFakeHost('screen_1_VUZA4ZUV_01J');
  server = new FakeServer();
  server.pending = new Error('Error desconocido');
  server.games = new Error('Error desconocido');
  server.club = new Error('Error desconocido');
  client = createDisplayQueryClient(server.services);
  anim = new RecordingAnimator();
});
afterEach(() => {
  cleanup();
  client.clear();
  vi.useRealTimers();
});

describe('before any data', () => {
  it('shows the full layout with its defaults', async () => {
    show();
    await settle();
    expect(document.querySelectorAll('.ball')).toHaveLength(0);
    expect(document.querySelectorAll('[data-number]')).toHaveLength(80);
    expect(anim.all).toHaveLength(0);
    expect(screen.getByText('Ronda:')).toBeInTheDocument();
    expect(screen.getByTestId('round').textContent).toBe('');
    expect(screen.getByTestId('countdown').textContent).toBe('00:00');
    expect(screen.getByTestId('history-timer').textContent).toBe('00:00');
    expect(screen.getByTestId('progress').style.transform).toBe('scaleX(1)');
    expect(texts('[data-testid="amount"] > span')).toEqual(['0', '0', '0', '0', '0', '0']);
    expect(screen.getAllByTestId('segment')).toHaveLength(10);
    expect(screen.getByText('Lotto')).toBeInTheDocument();
    expect(screen.getByText('4 min')).toBeInTheDocument();
    expect(screen.getByText('Coincidió')).toBeInTheDocument();
    expect(screen.getByText('Seleccionado')).toBeInTheDocument();
    const body = screen.getByTestId('payouts').querySelectorAll('tbody tr');
    expect(body).toHaveLength(12);
    expect(body[0].children).toHaveLength(0);
    expect([...body].slice(1).map((r) => r.children.length)).toEqual(Array(11).fill(11));
    expect(texts('[data-testid="payouts"] tbody td').filter((t) => t === '-')).toHaveLength(68);
    expect(screen.getByTestId('jackpot-overlay')).toHaveClass('hidden');
  });
});

describe('a game arriving without the flag (page start)', () => {
  it('slides the strip balls into place and lights the cells at once; the showcase stays empty', async () => {
    server.games = [game('g1', { balls: [42, 7, 99] }), game('g0', { balls: [30, 2, 11] })];
    show();
    await settle();
    expect(texts('.ball')).toEqual(['42', '7', '99']);
    const strip = anim.live('.ball');
    expect(strip.map((r) => [r.options.delay ?? 0, r.options.duration, r.options.easing])).toEqual(
      Array(3).fill([0, 500, EASE_OUT_QUAD]),
    );
    // 99 has no cell on the board.
    expect(anim.live('[data-number]').map(numberOf)).toEqual([42, 7]);
    expect(anim.live('.showcase-ball')).toHaveLength(0);
    expect(screen.getByTestId('round').textContent).toBe('R-g1');
    expect(screen.getAllByTestId('history-row').map((r) => [...r.children].map((c) => c.textContent))).toEqual([
      ['R-g0', '2', '11', '30'],
    ]);
  });

  it('measures the strip when the run starts', async () => {
    const rect = vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (
      this: HTMLElement,
    ) {
      const w = this.classList.contains('ball') ? 60 : 1200;
      return { width: w, height: this.classList.contains('ball') ? 60 : 0 } as DOMRect;
    });
    server.games = [game('g1', { balls: [1, 2] })];
    show();
    await settle();
    expect(screen.getByTestId('ball-area').style.height).toBe('60px');
    expect(anim.live('.ball').map((r) => r.keyframes[1].transform)).toEqual(['translateX(0px)', 'translateX(60px)']);
    await draw([5, 6, 7]);
    expect(anim.live('.ball')[0].keyframes[0].transform).toBe('translateX(1140px) rotate(0deg)');
    rect.mockRestore();
  });
});

describe('a drawn game (flag on)', () => {
  it('runs strip, board and showcase together, one ball per second in list order', async () => {
    show();
    await settle();
    await draw([12, 80, 1]);
    const delays = (sel: string) => anim.live(sel).map((r) => r.options.delay);
    expect(delays('.ball')).toEqual([0, 1000, 2000]);
    expect(anim.live('[data-number]').map((r) => [numberOf(r), r.options.delay])).toEqual([
      [12, 0],
      [80, 1000],
      [1, 2000],
    ]);
    expect(delays('.showcase-ball')).toEqual([0, 1000, 2000]);
  });

  it('undoes a run still going when the next game arrives, and starts from its first ball', async () => {
    show();
    await settle();
    await draw([12, 80, 1]);
    const first = [...anim.all];
    await vi.advanceTimersByTimeAsync(1500);
    await draw([5, 6]);
    expect(first.every((r) => r.cancelled)).toBe(true);
    expect(anim.live('[data-number]').map(numberOf)).toEqual([5, 6]);
    expect(anim.live('.ball').map((r) => r.options.delay)).toEqual([0, 1000]);
  });

  it('runs nothing again when the same game is published again', async () => {
    show();
    await settle();
    await draw([12, 80, 1], 'same');
    const count = anim.all.length;
    client.setQueryData<LastGame>(displayKeys.lastGame(), {
      game: game('same', { balls: [12, 80, 1] }),
      animation: true,
    });
    await settle();
    expect(anim.all.length).toBe(count);
  });
});

describe('a draw and the refetches around it', () => {
  const T0 = Date.parse('2025-03-01T12:00:00Z');
  const at = (ms: number) => new Date(T0 + ms).toISOString();
  let unmount: () => void;
  beforeEach(() => {
    // The page's own refetch triggers (network back, page shown again), as main.tsx sets them up.
    client.mount();
    unmount = () => client.unmount();
  });
  afterEach(() => {
    unmount();
    onlineManager.setOnline(true);
  });

  it('the post-draw fetch returning the game already on the board animates nothing', async () => {
    server.games = [game('g1', { balls: [4, 5] })];
    show();
    await settle();
    const slid = [...anim.all];
    expect(slid.map(numberOf)).toEqual([4, 5, 4, 5]); // strip and board, final state
    // The pending game's retry brings that same game; its draw cycle finds it on the board already.
    server.pending = game('g1', { endedAt: at(1500) });
    await vi.advanceTimersByTimeAsync(6000);
    expect(client.getQueryData<LastGame>(displayKeys.lastGame())).toMatchObject({
      game: { id: 'g1' },
      animation: true,
    });
    expect(anim.all).toEqual(slid);
    expect(slid.every((r) => !r.cancelled)).toBe(true);
  });

  it.each([
    [
      'the network comes back',
      () => (window.dispatchEvent(new Event('offline')), window.dispatchEvent(new Event('online'))),
    ],
    ['the page is shown again', () => document.dispatchEvent(new Event('visibilitychange', { bubbles: true }))],
  ])('a refetch of the game being drawn when %s neither replays nor cuts the draw short', async (_, trigger) => {
    server.pending = game('g1', { endedAt: at(1500) });
    server.games = [game('g0', { balls: [1, 2] })];
    show();
    await settle();
    server.games = [game('g1', { balls: [7, 8, 9] }), game('g0', { balls: [1, 2] })];
    await vi.advanceTimersByTimeAsync(1000 + 3000 + 100);
    const drawn = anim.live('.ball');
    expect(drawn.map((r) => r.options.delay)).toEqual([0, 1000, 2000]);
    const count = anim.all.length;
    const asked = server.count('games');
    trigger();
    await settle();
    expect(server.count('games')).toBeGreaterThan(asked);
    expect(anim.all.length).toBe(count);
    expect(drawn.every((r) => !r.cancelled)).toBe(true);
  });
});

describe('jackpot', () => {
  it('shows the club amount in the meter', async () => {
    server.club = club({ jackpot: { min: 50000, max: 250000, value: 37500 } });
    show();
    await settle();
    expect(texts('[data-testid="amount"] > span')).toEqual(['3', '7', ',', '5', '0', '0']);
    const bars = screen.getAllByTestId('segment').map((s) => (s.firstElementChild as HTMLElement).style.width);
    expect(bars).toEqual(['100%', '100%', '100%', '100%', '100%', '100%', '100%', '50%', '0%', '0%']);
  });

  it('a club record without its jackpot leaves the meter at its amount and the rest of the page updating', async () => {
    server.club = { ...club(), jackpot: undefined } as never;
    server.games = [game('g1', { balls: [9, 4] })];
    show();
    await settle();
    expect(texts('[data-testid="amount"] > span')).toEqual(['0', '0', '0', '0', '0', '0']);
    expect(texts('.ball')).toEqual(['9', '4']);
    expect(screen.getByTestId('round').textContent).toBe('R-g1');
  });

  it('announces a winning ticket with the balls, amount and coupon for 15 s', async () => {
    server.games = [game('g1', { balls: [9, 4] })];
    server.club = club();
    server.jackpot = jackpot({ ticketId: 'T-1', amount: 1500.5, cupon: '0042' });
    show();
    await settle();
    const overlay = screen.getByTestId('jackpot-overlay');
    expect(overlay).not.toHaveClass('hidden');
    expect(overlay.textContent).toContain('ROUND');
    expect(overlay.textContent).toContain('#27356');
    expect(overlay.textContent).toContain('#0042');
    expect(screen.getByTestId('jackpot-amount').textContent).toBe(
      new Intl.NumberFormat(undefined, { maximumFractionDigits: 3 }).format(1500.5),
    );
    await vi.advanceTimersByTimeAsync(15_000);
    expect(overlay).toHaveClass('hidden');
  });

  describe('the overlay pictures are decoded for a winner only', () => {
    let finish: () => void;
    let decode: ReturnType<typeof vi.fn>;
    beforeEach(() => {
      const waiting: Array<() => void> = [];
      finish = () => waiting.forEach((resolve) => resolve());
      decode = vi.fn(() => new Promise<void>((resolve) => waiting.push(resolve)));
      Object.defineProperty(HTMLImageElement.prototype, 'decode', { value: decode, configurable: true });
      server.games = [game('g1', { balls: [9, 4] })];
      server.club = club();
    });
    afterEach(() => {
      delete (HTMLImageElement.prototype as { decode?: unknown }).decode;
    });

    it('holds no decoded pictures while nobody has won', async () => {
      server.jackpot = jackpot({ ticketId: '', amount: 10, cupon: '' });
      show();
      await settle();
      await vi.advanceTimersByTimeAsync(60_000);
      expect(decode).not.toHaveBeenCalled();
    });

    it.each([
      ['once its pictures are decoded', 'decoded', 20],
      ['after 250 ms when decoding takes longer', 'hangs', 250],
    ])('shows the overlay %s', async (_name, how, showsAfterMs) => {
      server.jackpot = jackpot({ ticketId: 'T-2', amount: 10, cupon: '0043' });
      show();
      await settle();
      const overlay = screen.getByTestId('jackpot-overlay');
      expect(decode).toHaveBeenCalled();
      expect(overlay).toHaveClass('hidden');
      if (how === 'decoded') finish();
      await vi.advanceTimersByTimeAsync(showsAfterMs);
      expect(overlay).not.toHaveClass('hidden');
      // Up for its full 15 s from the moment it came.
      await vi.advanceTimersByTimeAsync(14_700);
      expect(overlay).not.toHaveClass('hidden');
      await vi.advanceTimersByTimeAsync(600);
      expect(overlay).toHaveClass('hidden');
    });
  });
});
