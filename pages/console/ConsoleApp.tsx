import { Suspense } from 'solid-js';
import type { RouteSectionProps } from '@solidjs/router';
import { TitleBar } from './TitleBar';

/** The console frame: title bar over the content area where the routed page shows. */
export function ConsoleApp(props: RouteSectionProps) {
  return (
    <div class="flex h-screen flex-col gap-1 rounded-lg">
      <TitleBar />
      <main class="flex-1 rounded-b-lg bg-[#0B1421]">
        {/* No loading indicator: the content stays empty (or on the previous page) until a lazy page is ready. */}
        <Suspense>{props.children}</Suspense>
      </main>
    </div>
  );
}
