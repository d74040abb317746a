// A burst of bridge calls from the page: commands that answer, commands the host refuses and
// messages that are no command, posted straight to the page's channel so that malformed
// ones get through. Each call knows the answer it must get. Shared by the window test and
// bench/bridge.
import { readFileSync } from 'node:fs';

// Starts the burst in the page; resolves once the host has seen every call posted (its
// answer to this script travels behind them). The page keeps its
// progress in window.__burst (done, wrong: the first mismatches, ms, and the wall-clock
// startedAt and endedAt of the burst). A deep message every `deepEvery` calls (0 for none).
export function startBurst(app, count, { deepEvery = 1000 } = {}) {
  return app.js(`
    const channel = window.webkit.messageHandlers.nubrik;
    const b = window.__burst = { count: ${count}, done: 0, wrong: [], ms: null, settled: null };
    const ok = (want) => (r) => r.ok === true && JSON.stringify(r.value) === JSON.stringify(want);
    const fails = (re) => (r) => r.ok === false && re.test(r.error);
    const deep = '{"cmd":"event.emit","args":{"event":"x","payload":' + '['.repeat(100000) + ']'.repeat(100000) + '}}';
    const kinds = [
      (i) => [JSON.stringify({ cmd: 'get_settings', args: {} }),
        ok({ always_on_top: false, panic_key: 'Alt+T', start_minimized: false })],
      (i) => [JSON.stringify({ cmd: 'set_window_title', args: { title: 'Nubrik' } }), ok(null)],
      (i) => [JSON.stringify({ cmd: 'set_panic_key', args: { key: 'Alt+' + i } }), fails(/^unsupported key$/)],
      (i) => [JSON.stringify({ cmd: 'set_panic_key', args: {} }), fails(/^invalid args \`key\` for command \`set_panic_key\`: missing required key key$/)],
      (i) => [JSON.stringify({ cmd: 'set_window_title', args: { title: i } }), fails(/^invalid args \`title\`.*got a number$/)],
      (i) => [JSON.stringify({ cmd: 'window.hide', args: {} }), fails(/^command window.hide not allowed for window main/)],
      (i) => [JSON.stringify({ cmd: 'no_such_' + i, args: {} }), fails(new RegExp('^command no_such_' + i + ' not found$'))],
      (i) => [JSON.stringify({ cmd: 'app.name', args: {} }), ok('Nubrik')],
      (i) => ['not json ' + i, fails(/^malformed bridge message$/)],
      (i) => [i, fails(/^malformed bridge message$/)],
      (i) => [JSON.stringify({ cmd: 'set_start_minimized', args: { enabled: false } }), ok(null)],
    ];
    const t0 = performance.now();
    const calls = [];
    for (let i = 0; i < b.count; i++) {
      const [message, check] = ${deepEvery} && i % ${deepEvery} === ${deepEvery} - 1
        ? [deep, fails(/^malformed bridge message$/)]
        : kinds[i % kinds.length](i);
      let answers = 0;
      calls.push(channel.postMessage(message).then((text) => {
        answers++;
        const r = JSON.parse(text);
        if ((!check(r) || answers !== 1) && b.wrong.length < 10) b.wrong.push({ i, message: String(message).slice(0, 80), answer: text.slice(0, 200) });
      }, (e) => { if (b.wrong.length < 10) b.wrong.push({ i, rejected: String(e) }); })
        .finally(() => { b.done++; }));
    }
    b.startedAt = Date.now() - (performance.now() - t0);
    b.settled = Promise.all(calls).then(() => { b.ms = performance.now() - t0; b.endedAt = Date.now(); });
    return true;`);
}

export async function burstResult(app) {
  return app.js('await window.__burst.settled; const { count, done, wrong, ms, startedAt, endedAt } = window.__burst; return { count, done, wrong, ms, startedAt, endedAt };');
}

// The host process's resident and anonymous memory in kB.
export function hostMemory(pid) {
  const text = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
  const kb = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(text)?.[1]);
  return { rss: kb('Rss'), pss: kb('Pss'), anonymous: kb('Anonymous') };
}
