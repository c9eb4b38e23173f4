// What the display's reports to the console must hold whatever the server and the network do:
// each one well formed and carrying only the display's state, none more than REPORT_EVERY_MS
// after the one before, a last good answer that the server really gave, and a display whose
// requests the server refused saying so until it answers again.
import { readDisplayStateReport, type DisplayStateReport } from '@shared/displayState';
import { REPORT_EVERY_MS } from '../report/stateReport';

export interface ReportWorld {
  /** Simulated true ms since the page started; the page's own clock (`Date.now()`) may jump. */
  now(): number;
  log(line: string): void;
  /** Text that must never leave the page in a report (the token). */
  secret: string;
}

export class ReportChecker {
  readonly violations: string[] = [];
  private last: { at: number; report: DisplayStateReport } | null = null;
  /** The page's clock at every 2xx answer of the server: a last good answer is one of them. */
  private readonly serverGood = new Set<number>();
  /** True time of the first refusal with no 2xx answer since. */
  private refusedSince: number | null = null;

  constructor(private readonly world: ReportWorld) {}

  private fail(what: string): void {
    const line = `${(this.world.now() / 1000).toFixed(3)} VIOLATION report: ${what}`;
    this.violations.push(line);
    this.world.log(line);
  }

  /** The server model answered a request (status), or refused its connection (null). */
  answered(status: number | null): void {
    if (status !== null && status >= 200 && status < 300) {
      this.serverGood.add(Date.now());
      this.refusedSince = null;
    } else if (status === null && this.refusedSince === null) this.refusedSince = this.world.now();
  }

  report(report: DisplayStateReport): void {
    const at = this.world.now();
    const text = JSON.stringify(report);
    this.world.log(`report ${text}`);
    if (text.includes(this.world.secret)) this.fail('carries the token');
    if (JSON.stringify(readDisplayStateReport(JSON.parse(text))) !== text) this.fail(`not read back as sent: ${text}`);
    if (report.lastGoodAt !== null && !this.serverGood.has(report.lastGoodAt))
      this.fail(`last good answer at ${report.lastGoodAt}, when the server gave none`);
    // A refusal reaches the page within a few ms; a report made after it says so.
    if (this.refusedSince !== null && at - this.refusedSince > 100 && !report.failing)
      this.fail(`says all is well ${at - this.refusedSince} ms after a refused request`);
    this.last = { at, report };
  }

  step(): void {
    const quiet = this.last ? this.world.now() - this.last.at : 0;
    if (quiet > REPORT_EVERY_MS) this.fail(`silent for ${quiet} ms`);
  }

  finish(): void {
    if (!this.last) this.fail('never reported');
  }
}
