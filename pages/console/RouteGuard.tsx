import { Show } from 'solid-js';
import { Navigate, type RouteSectionProps } from '@solidjs/router';
import { useSession } from './stores/session';

/** Renders its child route only while someone is signed in; otherwise sends the window to the login page. */
export function RouteGuard(props: RouteSectionProps) {
  const session = useSession();
  return (
    <Show when={session.isAuthenticated} fallback={<Navigate href="/login" />}>
      {props.children}
    </Show>
  );
}
