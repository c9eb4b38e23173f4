import { Show, Suspense, createEffect, on } from 'solid-js';
import { useLocation, useNavigate, type RouteSectionProps } from '@solidjs/router';
import { RestoreNotice } from './screenManager/RestoreNotice';
import { useDisplayRestore } from './screenManager/displayRestore';
import { SignOutNotice } from './SignOutNotice';
import { TitleBar } from './TitleBar';

/** The console frame: title bar over the content area where the routed page shows. */
export function ConsoleApp(props: RouteSectionProps) {
  const restore = useDisplayRestore();
  const navigate = useNavigate();
  const location = useLocation();

  // The stored token was accepted after a restart: on to the screen manager, which starts
  // the recorded displays again.
  createEffect(
    on(
      () => restore?.phase(),
      (phase, prev) => {
        if (prev === 'resuming' && phase === 'pending' && location.pathname !== '/vexal')
          navigate('/vexal', { replace: true });
      },
    ),
  );

  return (
    <div class="flex h-screen flex-col gap-1 rounded-lg">
      <TitleBar />
      <SignOutNotice />
      <Show when={restore}>{(r) => <RestoreNotice restore={r()} />}</Show>
      <main class="flex-1 rounded-b-lg bg-[#0B1421]">
        {/* No loading indicator: the content stays empty (or on the previous page) until a lazy page is ready. */}
        <Suspense>{props.children}</Suspense>
      </main>
    </div>
  );
}
