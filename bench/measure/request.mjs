// Cost of the pages' request policy per request, from the vexal-bench-request program (Google
// Benchmark over a display's mix of addresses): nanoseconds per decision, per build kind.
import { execFileSync } from 'node:child_process';

export function measureRequest(binary) {
  const text = execFileSync(binary, ['--benchmark_format=json', '--benchmark_repetitions=5'], { encoding: 'utf8' });
  const results = JSON.parse(text).benchmarks.filter((b) => b.aggregate_name === 'median');
  return results.map((b) => ({ name: b.run_name, nsPerRequest: 1e9 / b.items_per_second }));
}
