import { describe, it, expect, beforeEach, afterEach } from 'vitest';
import { cleanup, fireEvent, screen } from '@solidjs/testing-library';
import { createSignal } from 'solid-js';
import { emit } from '@shared/host';
import { DISPLAY_STATE_EVENT } from '@shared/displayState';
import { installFakeHost, type FakeHost } from '@shared/testing/fakeHost';
import { UNAUTHORIZED_EVENT } from '@shared/api/messages';
import { CONSOLE_WINDOW } from '@shared/facts';
import { ScreenPanel } from './ScreenPanel';
import { consoleContexts, renderInConsole, type ConsoleContexts } from '../testing/renderInConsole';
import { monitor, settle } from '../testing/hostHelpers';
import { pickGame, selectTrigger } from '../testing/pickGame';
import { CAPTURE_COMMAND } from './displayPicture';

// The first opening of the select is slow in jsdom on a busy machine.
const UI_TIMEOUT = 20_000;

let host: FakeHost;
let ctx: ConsoleContexts;

beforeEach(async () => {
  host = installFakeHost();
  ctx = await consoleContexts();
});
afterEach(() => {
  cleanup();
  ctx.queryClient.clear();
});

function renderPanel() {
  renderInConsole(() => <ScreenPanel monitor={monitor('RIGHT', 1920)} number={2} visible />, ctx);
}

const header = () => document.querySelector('section header')!;
const trigger = () => selectTrigger(document);

const pick = (name: string) => pickGame(document.body, name);

const screenWindows = () => host.displayLabels();
/** A state report as the display window `label` sends it, to its own label. */
const fromDisplay = (label: string, payload: unknown) =>
  host.invoke(label, 'plugin:event|emit_to', { target: label, event: DISPLAY_STATE_EVENT, payload });

describe('ScreenPanel', { timeout: UI_TIMEOUT }, () => {
  it('shows an idle panel with its number, the monitor glyph, the chooser and start/stop', () => {
    renderPanel();
    expect(header()).toHaveTextContent(/^pantalla 2$/);
    expect(screen.getByTitle('turn off')).toBeInTheDocument();
    expect(screen.queryByAltText('preview game')).toBeNull();
    expect(screen.getByText('Seleccionar Juego:')).toBeInTheDocument();
    expect(trigger()).toHaveTextContent('Seleccionar un juego:');
    expect(screen.getByTitle('reset')).toBeInTheDocument();
    expect(screen.getByTitle('delete')).toBeInTheDocument();
    expect(screen.queryByTitle('play')).toBeNull();
  });

  it('previews the picked game and clears the choice when it is picked again', async () => {
    renderPanel();
    await pick('VUZA4ZUV');
    expect(screen.getByAltText('preview game')).toHaveAttribute('src', '/images/keno_variant_one.png');
    expect(screen.queryByTitle('turn off')).toBeNull();
    expect(trigger()).toHaveTextContent('VUZA4ZUV');

    await pick('VUZA4ZUV');
    expect(screen.queryByAltText('preview game')).toBeNull();
    expect(trigger()).toHaveTextContent('Seleccionar un juego:');
  });

  it('projects after the window reports created, and stop returns it to idle at once', async () => {
    host.autoCreate = false;
    renderPanel();
    await pick('VUZA4ZUV');
    fireEvent.click(screen.getByTitle('reset'));
    await settle();
    const [label] = screenWindows();
    expect(header()).toHaveTextContent(/^pantalla 2$/);
    expect(screen.getByTitle('reset')).toBeInTheDocument();

    host.created(label);
    await settle();
    expect(header()).toHaveTextContent('pantalla 2 (proyectando)');
    expect(screen.getByTitle('play')).toBeInTheDocument();
    expect(ctx.registry.windows).toEqual([label]);

    fireEvent.click(screen.getByTitle('delete'));
    expect(header()).toHaveTextContent(/^pantalla 2$/);
    expect(screen.getByTitle('turn off')).toBeInTheDocument();
    expect(trigger()).toHaveTextContent('Seleccionar un juego:');
    expect(ctx.registry.windows).toEqual([]);
    await settle();
    expect(screenWindows()).toEqual([]);
  });

  it('reload keeps projecting the same game on a new window', async () => {
    renderPanel();
    await pick('VUZA4ZUV');
    fireEvent.click(screen.getByTitle('reset'));
    await settle();
    const [oldLabel] = screenWindows();

    fireEvent.click(screen.getByTitle('play'));
    await settle();
    const [newLabel] = screenWindows();
    expect(newLabel).not.toBe(oldLabel);
    expect(ctx.registry.windows).toEqual([newLabel]);
    expect(header()).toHaveTextContent('pantalla 2 (proyectando)');
    expect(screen.getByAltText('preview game')).toBeInTheDocument();
  });

  it('returns to idle when stop-all closes its window', async () => {
    renderPanel();
    await pick('VUZA4ZUV');
    fireEvent.click(screen.getByTitle('reset'));
    await settle();

    await ctx.registry.stopAll();
    await settle();
    expect(screenWindows()).toEqual([]);
    expect(ctx.registry.windows).toEqual([]);
    expect(header()).toHaveTextContent(/^pantalla 2$/);
    expect(screen.getByTitle('reset')).toBeInTheDocument();
  });

  it('signs the operator out when a display window reports the token refused', async () => {
    ctx.session.setAuthenticated(true, 'T');
    await ctx.store.set('access_token', 'T');
    renderPanel();
    await pick('VUZA4ZUV');
    fireEvent.click(screen.getByTitle('reset'));
    await settle();

    await emit(UNAUTHORIZED_EVENT, { error: 'Sesión expirada o acceso denegado' });
    await settle();
    expect(ctx.session.isAuthenticated).toBe(false);
    expect(await ctx.store.get('access_token')).toBeUndefined();
  });
});

describe('ScreenPanel while projecting', { timeout: UI_TIMEOUT }, () => {
  const PICTURE = 'data:image/jpeg;base64,/9j/AAAA';
  const captures = () => host.calls.filter((c) => c.command === CAPTURE_COMMAND);
  const stateLine = () => document.querySelector('[data-testid="display-state"]');
  const live = () => document.querySelector('img[data-live]');

  it("shows the display's own state line and, while the panel is on screen, a live picture of it", async () => {
    host.commands.set(CAPTURE_COMMAND, () => PICTURE);
    const [visible, setVisible] = createSignal(false);
    renderInConsole(() => <ScreenPanel monitor={monitor('RIGHT', 1920)} number={2} visible={visible()} />, ctx);
    await pick('VUZA4ZUV');
    fireEvent.click(screen.getByTitle('reset'));
    await settle();
    const [label] = screenWindows();
    expect(stateLine()).toHaveTextContent('Esperando a la pantalla');

    await fromDisplay(label, {
      clock: 'counting',
      round: '128',
      secondsToDraw: 134,
      lastGoodAt: null,
      failing: false,
    });
    await settle();
    expect(stateLine()).toHaveTextContent('Ronda 128 · sorteo en 02:1');
    expect(stateLine()).toHaveAttribute('data-health', 'ok');

    // A hidden panel takes no pictures and keeps the game's image.
    expect(captures()).toEqual([]);
    expect(screen.getByAltText('preview game')).toHaveAttribute('src', '/images/keno_variant_one.png');

    setVisible(true);
    await settle();
    expect(captures().map((c) => c.args.label)).toEqual([label]);
    expect(captures()[0].window).toBe(CONSOLE_WINDOW);
    expect(live()).toHaveAttribute('src', PICTURE);

    // Clearing the choice while projecting shows the glyph, as without a picture.
    await pick('VUZA4ZUV');
    expect(live()).toBeNull();
    expect(screen.getByTitle('turn off')).toBeInTheDocument();
    await pick('VUZA4ZUV');
    await settle();
    expect(live()).toHaveAttribute('src', PICTURE);

    await fromDisplay(label, {
      clock: 'no-data',
      round: '',
      secondsToDraw: null,
      lastGoodAt: null,
      failing: true,
    });
    await settle();
    expect(stateLine()).toHaveTextContent('Sin conexión con el servidor');
    expect(stateLine()).toHaveAttribute('data-health', 'bad');

    fireEvent.click(screen.getByTitle('delete'));
    await settle();
    expect(stateLine()).toBeNull();
    expect(live()).toBeNull();
    expect(screen.getByTitle('turn off')).toBeInTheDocument();
  });

  it('keeps the static image when the host has no picture to give', async () => {
    host.failures.set(CAPTURE_COMMAND, 'window `screen_x` not found');
    renderPanel();
    await pick('VUZA4ZUV');
    fireEvent.click(screen.getByTitle('reset'));
    await settle();
    expect(captures().length).toBe(1);
    expect(live()).toBeNull();
    expect(screen.getByAltText('preview game')).toHaveAttribute('src', '/images/keno_variant_one.png');
  });
});
