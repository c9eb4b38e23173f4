// Runs scenarios one after the other on a rig and prints the table: fault, expected, observed.
import { noTokenLeak } from './checks.mjs';

export async function runScenarios(rig, scenarios, rows = []) {
  for (const s of scenarios) {
    const t = Date.now();
    let observed;
    let ok = true;
    try {
      observed = await s.run(rig);
      noTokenLeak(rig);
    } catch (e) {
      ok = false;
      observed = String(e.message ?? e).split('\n')[0];
    }
    rows.push({ fault: s.name, expected: s.expected, observed, ok, seconds: Math.round((Date.now() - t) / 1000) });
    console.log(`${ok ? 'ok  ' : 'FAIL'} ${s.name}: ${observed}`);
  }
  return rows;
}

export function printTable(rows) {
  const lines = ['| fault | expected | observed | result |', '|---|---|---|---|'];
  for (const r of rows)
    lines.push(`| ${r.fault} | ${r.expected} | ${r.observed} (${r.seconds} s) | ${r.ok ? 'ok' : 'FAIL'} |`);
  console.log(`\n${lines.join('\n')}\n`);
  return lines.join('\n');
}
