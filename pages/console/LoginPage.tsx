import { createSignal, Show } from 'solid-js';
import { useNavigate } from '@solidjs/router';
import { EnvelopeGlyph, EyeGlyph, EyeOffGlyph } from '@shared/icons/glyphs';
import logoUrl from '../assets/norvik_logo.svg?no-inline';
import { authService, INVALID_CREDENTIALS, sessionToken } from './authService';
import { LoginField } from './LoginField';
import { useSession } from './stores/session';

const glyphClass = 'h-6 w-6 shrink-0 text-[#71717A]';

export default function LoginPage() {
  const session = useSession();
  const navigate = useNavigate();
  const [username, setUsername] = createSignal('');
  const [password, setPassword] = createSignal('');
  const [busy, setBusy] = createSignal(false);
  const [error, setError] = createSignal('');
  const [shown, setShown] = createSignal(false);

  // The button stays enabled while busy: a second press starts a second sign-in.
  const signIn = async () => {
    setBusy(true);
    let token: string | null;
    try {
      token = sessionToken(await authService.login(username(), password()));
    } catch {
      setError(INVALID_CREDENTIALS);
      setBusy(false);
      return;
    }
    setBusy(false);
    if (token === null) return;
    session.setAuthenticated(true, token);
    navigate('/vexal');
  };

  return (
    <div class="mx-auto flex h-full w-4/5 flex-col items-center p-4">
      <div class="flex flex-1 flex-col justify-center gap-6 p-4">
        <img src={logoUrl} alt="logo norvik" />
        <LoginField
          label="Usuario"
          placeholder="Digite aqui su usuario"
          value={username()}
          onChange={setUsername}
          end={<EnvelopeGlyph class={`pointer-events-none ${glyphClass}`} />}
        />
        <LoginField
          label="Contraseña"
          placeholder="Digite aqui su contraseña"
          type={shown() ? 'text' : 'password'}
          value={password()}
          onChange={setPassword}
          end={
            <button
              type="button"
              aria-label={shown() ? 'Ocultar contraseña' : 'Mostrar contraseña'}
              class="flex items-center bg-transparent"
              onClick={() => setShown((s) => !s)}
            >
              <Show when={shown()} fallback={<EyeGlyph class={glyphClass} />}>
                <EyeOffGlyph class={glyphClass} />
              </Show>
            </button>
          }
        />
        <div class="flex w-full flex-col items-center gap-1">
          <button
            type="button"
            class="w-full rounded bg-[#C89B27] py-2 text-lg font-medium text-[#111827]"
            onClick={() => void signIn()}
          >
            {busy() ? 'Procesando...' : 'Iniciar Sesión'}
          </button>
          <Show when={error()}>
            <p class="text-[#FEE2E2]">{error()}</p>
          </Show>
        </div>
      </div>
    </div>
  );
}
