// Five in a row: the computer's reply time over 300 seeded positions per difficulty, the
// game's reply against the plain one in the same run (hard on 13 × 13, normal on 11 × 11,
// easy on 9 × 9), with a check that both choose alike. Sudoku: puzzle making per size over
// 1,000 seeds, the game's against the plain one. Median, p95/p99 and worst, in headless
// Chromium at a cross-origin isolated origin (fine performance.now()).
// node bench/page/gomoku-sudoku.mjs [positions] [puzzles]
import { readFileSync } from 'node:fs';
import { openIsolated, closeBrowser, stats } from './lib.mjs';
import { SEEDED } from '../../tests/page/gomoku-sudoku-seeded.mjs';

const POSITIONS = Number(process.argv[2] || 300);
const PUZZLES = Number(process.argv[3] || 1000);
const dir = new URL('../../tests/page/', import.meta.url);
const GOMOKU = readFileSync(new URL('gomoku-oracle.js', dir), 'utf8');
const SUDOKU = readFileSync(new URL('sudoku-oracle.js', dir), 'utf8');

const ms = (v) => v.toFixed(3) + ' ms';

const p = await openIsolated();
try {
  for (const [diff, size] of [['hard', 13], ['normal', 11], ['easy', 9]]) {
    // The first reply of the page is timed too: no warm-up.
    const r = await p.gameScope('gomoku', `(() => {
      const O = ${GOMOKU};
      const seeded = ${SEEDED};
      const real = Math.random;
      const fast = [], plain = [];
      let differ = 0;
      try {
        for (const [k, b] of O.positions(${size}, ${POSITIONS}, 4242).entries()) {
          seeded(k);
          let t0 = performance.now();
          const a = gmChoose(b, '${diff}');
          fast.push(performance.now() - t0);
          seeded(k);
          t0 = performance.now();
          const o = O.choose(b, '${diff}');
          plain.push(performance.now() - t0);
          if (JSON.stringify(a) !== JSON.stringify(o)) differ++;
        }
      } finally { Math.random = real; }
      return { fast, plain, differ, isolated: crossOriginIsolated };
    })()`);
    const f = stats(r.fast);
    const o = stats(r.plain);
    console.log(`gomoku ${diff} ${size}x${size}, ${f.n} positions (isolated ${r.isolated}), choices differing: ${r.differ}`);
    console.log(`  fast:  median ${ms(f.median)}, p95 ${ms(f.p95)}, worst ${ms(f.max)}`);
    console.log(`  plain: median ${ms(o.median)}, p95 ${ms(o.p95)}, worst ${ms(o.max)}`);
    if (diff === 'hard') console.log(`  target p95 <= 10 ms and worst <= 30 ms: ${f.p95 <= 10 && f.max <= 30 ? 'met' : 'MISSED'}`);
    else console.log(`  target p95 < 1 ms: ${f.p95 < 1 ? 'met' : 'MISSED'}`);
    if (r.differ) process.exitCode = 1;
  }
  for (const diff of ['easy', 'normal', 'hard']) {
    const r = await p.gameScope('sudoku', `(() => {
      const O = ${SUDOKU};
      const seeded = ${SEEDED};
      const real = Math.random;
      const fast = [], plain = [];
      let differ = 0;
      setDiff('sudoku', '${diff}');
      const { n, boxR, boxC, blanks } = suCfg();
      try {
        for (let k = 0; k < ${PUZZLES}; k++) {
          seeded(k);
          let t0 = performance.now();
          suGen();
          fast.push(performance.now() - t0);
          const mine = JSON.stringify({ board: SU.board, given: SU.given });
          seeded(k);
          t0 = performance.now();
          const o = O.gen(n, boxR, boxC, blanks);
          plain.push(performance.now() - t0);
          if (JSON.stringify(o) !== mine) differ++;
        }
      } finally { Math.random = real; }
      return { fast, plain, differ, n };
    })()`);
    const f = stats(r.fast);
    const o = stats(r.plain);
    console.log(`sudoku ${r.n}x${r.n}, ${f.n} puzzles, puzzles differing: ${r.differ}`);
    console.log(`  fast:  median ${ms(f.median)}, p99 ${ms(f.p99)}, worst ${ms(f.max)}`);
    console.log(`  plain: median ${ms(o.median)}, p99 ${ms(o.p99)}, worst ${ms(o.max)}`);
    if (r.n === 9) console.log(`  target p99 <= 5 ms: ${f.p99 <= 5 ? 'met' : 'MISSED'}`);
    if (r.differ) process.exitCode = 1;
  }
} finally {
  await p.context.close();
  await closeBrowser();
}
