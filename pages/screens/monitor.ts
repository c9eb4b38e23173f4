// Shows this monitor's number, given as ?index=N; "?" when there is none. A module script runs
// once the document is parsed.
const index = new URLSearchParams(window.location.search).get('index');
document.getElementById('monitor-number')!.textContent = index ? index : '?';

export {};
