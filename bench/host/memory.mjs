// Memory of the application after start (PSS of the host and of the web view's web and
// network processes), with the web view's hardware acceleration off (the default, NEVER)
// and on (NUBRIK_HW_ACCEL=1, ALWAYS), and how fast the page's canvas redraws in each; beside
// it the bare web-view window's, for reference. With COMPOSITOR=1 (a compositing manager
// running) the window takes an RGBA visual and ALWAYS by default, so the modes are that
// default and forced NEVER (NUBRIK_HW_ACCEL=0).
//   [COMPOSITOR=1] node bench/host/memory.mjs [RUNS [APP [BARE]]]
//   (in an X session with a window manager, and a compositor with COMPOSITOR=1)
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { APP, ROOT, makeHome, startApp, sh, sleep, until } from '../../tests/gui/harness.mjs';

const RUNS = Number(process.argv[2] || 3);
const BINARY = process.argv[3] || APP;
const BARE = process.argv[4] || path.join(ROOT, 'build/bench-host/bare_webview');
const SETTLE_MS = 5000;  // after the page has loaded and the window is mapped
const FRAMES = 300;
const ROLES = ['host', 'web', 'network', 'total'];

const COMPOSITOR = process.env.COMPOSITOR === '1';
// depth: the window's, which tells whether the application took the RGBA visual. The bare
// window is always opaque; it gets the same acceleration policy as the application.
const MODES = COMPOSITOR ? [
  { name: 'compositor, default (ALWAYS)', env: {}, bareEnv: { NUBRIK_HW_ACCEL: '1' }, depth: 32 },
  { name: 'compositor, forced NEVER', env: { NUBRIK_HW_ACCEL: '0' }, bareEnv: {}, depth: 32 },
] : [
  { name: 'accel off (NEVER)', env: {}, bareEnv: {}, depth: 24 },
  { name: 'accel on (ALWAYS)', env: { NUBRIK_HW_ACCEL: '1' }, bareEnv: { NUBRIK_HW_ACCEL: '1' }, depth: 24 },
];
const NAME_WIDTH = 40;

// PSS, USS (the pages only this process maps) and private dirty pages (what the process
// itself wrote: heap, buffers, JIT code; the one figure that other programs mapping the same
// libraries cannot change), in kB.
function rollup(pid) {
  const text = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
  const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(text)?.[1] ?? NaN);
  return { pss: field('Pss'), uss: field('Private_Clean') + field('Private_Dirty'), dirty: field('Private_Dirty') };
}

function procs() {
  const found = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      const exe = readFileSync(`/proc/${entry}/cmdline`, 'utf8').split('\0')[0];
      found.push({ pid: Number(entry), ppid, name: exe.split('/').pop() });
    } catch {
      // ended meanwhile
    }
  }
  return found;
}

// The host and the processes it started (the web view's helpers), by role.
function measure(pid) {
  const all = procs();
  const ours = [{ pid, role: 'host' }, ...all.filter((p) => p.ppid === pid).map((p) =>
    ({ pid: p.pid, role: p.name.replace(/^WebKit/, '').replace(/Process$/, '').toLowerCase() }))];
  const out = { pss: {}, uss: {}, dirty: {} };
  for (const { pid: p, role } of ours) {
    const r = rollup(p);
    for (const kind of ['pss', 'uss', 'dirty']) {
      out[kind][role] = (out[kind][role] || 0) + r[kind];
      out[kind].total = (out[kind].total || 0) + r[kind];
    }
  }
  // Other web views on the machine share library pages with ours and so lower its PSS.
  out.others = all.filter((p) => p.name.startsWith('WebKit') && !ours.some((o) => o.pid === p.pid)).length;
  return out;
}

// A full redraw of the page's own canvas, a game frame's worth of work: background, an 18 x 18
// grid of filled cells, sixty arcs and a line of text, every frame.
const CANVAS = `
  const cv = document.getElementById('cv');
  const ctx = cv.getContext('2d');
  const W = cv.width, H = cv.height;
  function draw(i) {
    ctx.fillStyle = i % 2 ? '#101820' : '#182028';
    ctx.fillRect(0, 0, W, H);
    const s = W / 18;
    for (let y = 0; y < 18; y++)
      for (let x = 0; x < 18; x++) {
        ctx.fillStyle = 'hsl(' + ((x * 20 + y * 7 + i * 3) % 360) + ',60%,50%)';
        ctx.fillRect(x * s + 1, y * s + 1, s - 2, s - 2);
      }
    for (let k = 0; k < 60; k++) {
      ctx.beginPath();
      ctx.arc((k * 37 + i * 5) % W, (k * 53 + i * 3) % H, 6, 0, Math.PI * 2);
      ctx.fillStyle = 'rgba(255,255,255,0.6)';
      ctx.fill();
    }
    ctx.fillStyle = '#fff';
    ctx.font = '16px sans-serif';
    ctx.fillText('frame ' + i, 10, 20);
  }
  const intervals = [];
  let work = 0;
  const t0 = performance.now();
  await new Promise((resolve) => {
    let n = 0, last = null;
    function step(t) {
      const a = performance.now();
      draw(n);
      work += performance.now() - a;
      if (last !== null) intervals.push(t - last);
      last = t;
      if (++n < ${FRAMES}) requestAnimationFrame(step); else resolve();
    }
    requestAnimationFrame(step);
  });
  const total = performance.now() - t0;
  // The same redraws back to back, each read back by one pixel so that it is really drawn.
  const t1 = performance.now();
  for (let i = 0; i < ${FRAMES}; i++) { draw(i); ctx.getImageData(0, 0, 1, 1); }
  const drawn = performance.now() - t1;
  intervals.sort((a, b) => a - b);
  const pick = (p) => intervals[Math.round(p / 100 * (intervals.length - 1))];
  return { size: W + 'x' + H, total, p50: pick(50), p95: pick(95),
           over20: intervals.filter((v) => v > 20).length, script: work / ${FRAMES}, drawn: drawn / ${FRAMES} };`;

// The bare window, started as the harness starts the application; it reports its page's
// timing once loaded.
async function bareMeasure(env) {
  const home = makeHome();
  const child = spawn(BARE, [], {
    env: {
      ...process.env, HOME: home.home, XDG_CONFIG_HOME: path.join(home.home, 'config'),
      XDG_DATA_HOME: path.join(home.home, 'data'), XDG_CACHE_HOME: path.join(home.home, 'cache'),
      NO_AT_BRIDGE: '1', ...env,
    },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const exited = new Promise((r) => child.once('exit', r));
  let loaded = false;
  createInterface({ input: child.stdout }).on('line', (line) => { loaded ||= line.startsWith('@@timing '); });
  try {
    await until('the bare window to load', () => loaded || child.exitCode !== null);
    if (child.exitCode !== null) throw new Error(`the bare window ended: ${child.exitCode}`);
    await sleep(SETTLE_MS);
    return measure(child.pid);
  } finally {
    child.kill('SIGTERM');
    await exited;
    home.remove();
  }
}

async function appMeasure(env, depth) {
  const home = makeHome();
  const app = await startApp(home, { binary: BINARY, env });
  try {
    // A figure under the wrong visual would be put down to the wrong setting.
    const seen = /Depth: (\d+)/.exec(await sh('xwininfo', ['-id', await app.windowId()]))?.[1];
    if (Number(seen) !== depth)
      throw new Error(`the window's depth is ${seen}, not ${depth}: ${COMPOSITOR ? 'no' : 'a'} compositor running?`);
    await sleep(SETTLE_MS);
    const memory = measure(app.child.pid);
    return { memory, canvas: await app.js(CANVAS) };
  } finally {
    await app.stop();
    home.remove();
  }
}

const median = (v) => {
  const s = [...v].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
// Per field, the median over the runs.
const medians = (rows) => Object.fromEntries(Object.keys(rows[0]).map((k) =>
  [k, typeof rows[0][k] === 'number' ? median(rows.map((r) => r[k] ?? 0)) : rows[0][k]]));
const mb = (kb) => (kb / 1024).toFixed(1);

const results = [];
for (const mode of MODES) {
  const app = [], bare = [];
  for (let run = 0; run < RUNS; run++) {
    bare.push(await bareMeasure(mode.bareEnv));
    await sleep(500);  // the helpers end after the host
    app.push(await appMeasure(mode.env, mode.depth));
    await sleep(500);
  }
  const memory = (rows, kind) => medians(rows.map((r) => r[kind]));
  results.push({
    mode: mode.name,
    pss: memory(app.map((a) => a.memory), 'pss'),
    uss: memory(app.map((a) => a.memory), 'uss'),
    bare_pss: memory(bare, 'pss'),
    bare_uss: memory(bare, 'uss'),
    dirty: memory(app.map((a) => a.memory), 'dirty'),
    bare_dirty: memory(bare, 'dirty'),
    canvas: medians(app.map((a) => a.canvas)),
    other_webkit_processes: Math.max(...app.map((a) => a.memory.others), ...bare.map((b) => b.others)),
  });
}

for (const kind of ['pss', 'uss', 'dirty']) {
  console.log(`${kind === 'dirty' ? 'Private dirty' : kind.toUpperCase()} after start, MB (median of ${RUNS} runs, ${SETTLE_MS / 1000} s after load)`);
  console.log(['', ...ROLES].map((k, i) => (i ? k.padStart(8) : k.padEnd(NAME_WIDTH))).join(''));
  for (const r of results)
    for (const [who, values] of [['nubrik', r[kind]], ['bare', r[`bare_${kind}`]]])
      console.log([`${who}, ${r.mode}`.padEnd(NAME_WIDTH), ...ROLES.map((k) => mb(values[k] || 0).padStart(8))].join(''));
  console.log('');
}
const others = Math.max(...results.map((r) => r.other_webkit_processes));
if (others > 0)
  console.log(`warning: ${others} other WebKit processes ran meanwhile; they share library pages, so PSS reads low\n`);

console.log(`Canvas: ${FRAMES} full redraws of the page's canvas (${results[0].canvas.size}), ms (median of ${RUNS} runs)`);
const COLS = [['total', 'total'], ['frame p50', 'p50'], ['frame p95', 'p95'], ['frames >20ms', 'over20'],
  ['script/frame', 'script'], ['drawn/frame', 'drawn']];
console.log(['', ...COLS.map(([h]) => h)].map((h, i) => (i ? h.padStart(13) : h.padEnd(NAME_WIDTH))).join(''));
for (const r of results)
  console.log([r.mode.padEnd(NAME_WIDTH), ...COLS.map(([, k]) => r.canvas[k].toFixed(k === 'over20' ? 0 : 2).padStart(13))].join(''));
for (const r of results) console.log(JSON.stringify({ bench: 'memory', compositor: COMPOSITOR, ...r }));
