import { Show } from 'solid-js';
import { useSession } from './stores/session';

/** Tells the operator that the last sign-out could not remove the session from this computer. */
export function SignOutNotice() {
  const session = useSession();
  return (
    <Show when={session.signOutProblem}>
      {(text) => (
        <p role="alert" class="bg-[#7F1D1D] px-3 py-2 text-center text-sm font-semibold text-[#FEE2E2]">
          {text()}
        </p>
      )}
    </Show>
  );
}
