import { describe, it, expect, beforeEach, afterEach } from 'vitest';
import { cleanup, fireEvent, screen } from '@solidjs/testing-library';
import { emit } from '@shared/host';
import { installFakeHost, type FakeHost } from '@shared/host/fake';
import { ScreenPanel } from './ScreenPanel';
import { consoleContexts, renderInConsole, type ConsoleContexts } from './testing/renderInConsole';
import { monitor, settle } from './testing/hostHelpers';
import { pickGame, selectTrigger } from './testing/pickGame';

// The first opening of the select is slow in jsdom on a busy machine.
const UI_TIMEOUT = 20_000;

let host: FakeHost;
let ctx: ConsoleContexts;

beforeEach(async () => {
  host = installFakeHost('main');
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

const screenWindows = () => [...host.windows.keys()].filter((l) => l.startsWith('screen_'));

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

    await emit('norvik:unauthorized', { error: 'Sesión expirada o acceso denegado' });
    await settle();
    expect(ctx.session.isAuthenticated).toBe(false);
    expect(await ctx.store.get('access_token')).toBeUndefined();
  });
});
