import { MonitorCarousel } from './MonitorCarousel';
import { ScreenManagerFooter } from './ScreenManagerFooter';

/** The console page at "/vexal": the monitor carousel over the footer bar. */
export default function ScreenManagerPage() {
  return (
    <div class="flex h-full w-full flex-col">
      <div class="min-h-0 flex-1">
        <MonitorCarousel />
      </div>
      <ScreenManagerFooter />
    </div>
  );
}
