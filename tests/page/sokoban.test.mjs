// Box pushing on the assembled page: the hand-made packs, steps and pushes, the scoring of
// solved levels, endless mode and its generator, checked against a solver of the test's own.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { withPage, closeBrowser } from './harness.mjs';

after(closeBrowser);

const OPTS = { scopeOf: 'sokoban', seed: 7, storage: { zuvo_first_tip: '1', nubrik_last_game: 'sokoban' } };

// Best-first search over pushes: a state is the boxes and the player's reachable region,
// named by its smallest cell; boxes never go onto cells from which no goal can be reached.
// Answers the number of pushes of the solution found (not always the shortest), or -1.
function solve(text) {
  const rows = text.length;
  const cols = text[0].length;
  const at = (r, c) => (text[r] && text[r][c]) || ' ';
  const n = rows * cols;
  const wall = new Uint8Array(n);
  const goals = [];
  let player = -1;
  const boxes = [];
  for (let r = 0; r < rows; r++) {
    for (let c = 0; c < cols; c++) {
      const ch = at(r, c);
      const i = r * cols + c;
      wall[i] = ch === '#' ? 1 : 0;  // every level's outer ring is wall
      if (ch === '.' || ch === '*' || ch === '+') goals.push(i);
      if (ch === '@' || ch === '+') player = i;
      if (ch === '$' || ch === '*') boxes.push(i);
    }
  }
  const steps = [-cols, cols, -1, 1];
  // Live cells: a box there can still be pushed onto some goal (found by pulling from goals).
  const live = new Uint8Array(n);
  const todo = goals.slice();
  for (const g of goals) live[g] = 1;
  while (todo.length) {
    const i = todo.pop();
    for (const d of steps) {
      const from = i + d;
      if (wall[from] || wall[from + d] || live[from]) continue;
      live[from] = 1;
      todo.push(from);
    }
  }
  const isGoal = new Uint8Array(n);
  for (const g of goals) isGoal[g] = 1;
  const region = (p, occupied) => {
    const seen = new Uint8Array(n);
    seen[p] = 1;
    const stack = [p];
    let min = p;
    while (stack.length) {
      const i = stack.pop();
      for (const d of steps) {
        const next = i + d;
        if (wall[next] || occupied[next] || seen[next]) continue;
        seen[next] = 1;
        stack.push(next);
        if (next < min) min = next;
      }
    }
    return { seen, min };
  };
  const dist = (bs) => bs.reduce((sum, b) => sum + Math.min(...goals.map((g) =>
    Math.abs(Math.floor(g / cols) - Math.floor(b / cols)) + Math.abs((g % cols) - (b % cols)))), 0);
  const key = (bs, min) => bs.slice().sort((a, b) => a - b).join(',') + '|' + min;
  const occupiedOf = (bs) => { const o = new Uint8Array(n); for (const b of bs) o[b] = 1; return o; };
  // A binary heap on [priority, order, state].
  const heap = [];
  let order = 0;
  const push = (item) => {
    heap.push(item);
    for (let i = heap.length - 1; i > 0;) {
      const up = (i - 1) >> 1;
      if (heap[up][0] < item[0] || (heap[up][0] === item[0] && heap[up][1] < item[1])) break;
      heap[i] = heap[up]; heap[up] = item; i = up;
    }
  };
  const pop = () => {
    const top = heap[0];
    const last = heap.pop();
    if (heap.length) {
      heap[0] = last;
      for (let i = 0; ;) {
        const l = 2 * i + 1, r = l + 1;
        let m = i;
        const less = (a, b) => heap[a][0] < heap[b][0] || (heap[a][0] === heap[b][0] && heap[a][1] < heap[b][1]);
        if (l < heap.length && less(l, m)) m = l;
        if (r < heap.length && less(r, m)) m = r;
        if (m === i) break;
        [heap[i], heap[m]] = [heap[m], heap[i]]; i = m;
      }
    }
    return top;
  };
  if (boxes.some((b) => !live[b])) return -1;
  const visited = new Set([key(boxes, region(player, occupiedOf(boxes)).min)]);
  push([dist(boxes), order++, { boxes, player, depth: 0 }]);
  while (heap.length) {
    const s = pop()[2];
    if (s.boxes.every((b) => isGoal[b])) return s.depth;
    const occupied = occupiedOf(s.boxes);
    const { seen } = region(s.player, occupied);
    for (let k = 0; k < s.boxes.length; k++) {
      const b = s.boxes[k];
      for (const d of steps) {
        const to = b + d;
        if (!seen[b - d] || wall[to] || occupied[to] || !live[to]) continue;
        const nb = s.boxes.slice();
        nb[k] = to;
        const id = key(nb, region(b, occupiedOf(nb)).min);
        if (visited.has(id)) continue;
        visited.add(id);
        push([dist(nb) + (s.depth + 1) * 0.25, order++, { boxes: nb, player: b, depth: s.depth + 1 }]);
      }
    }
  }
  return -1;
}

const count = (text, chars) => text.join('').split('').filter((ch) => chars.includes(ch)).length;

test('every hand-made level has its size and boxes, one player, and can be solved', async () => {
  const SIZES = {
    easy: [[7, 6, 1], [7, 5, 1], [8, 6, 2], [8, 6, 2], [8, 5, 2], [8, 6, 2]],
    normal: [[10, 8, 2], [10, 8, 2], [10, 8, 2], [9, 7, 2], [9, 7, 2], [9, 7, 2]],
    hard: [[10, 9, 4], [10, 8, 3], [10, 8, 2], [9, 7, 2], [10, 8, 3], [10, 8, 2]],
  };
  await withPage(OPTS, async ({ scope }) => {
    const packs = await scope('SK_PACKS');
    for (const [diff, sizes] of Object.entries(SIZES)) {
      assert.equal(packs[diff].length, 6);
      packs[diff].forEach((text, i) => {
        const name = `${diff} ${i + 1}`;
        assert.deepEqual([text[0].length, text.length, count(text, '$*')], sizes[i], name);
        assert.equal(count(text, '.*+'), sizes[i][2], `${name}: goals`);
        assert.equal(count(text, '@+'), 1, `${name}: player`);
        assert.ok(solve(text) > 0, `${name} can be solved`);
      });
    }
  });
});

// Loads one level text as the current hand-made level of a running run.
const load = (scope, text, extra = '') => scope(`SK.pack = ${JSON.stringify([text])}; SK.level = 0; skLoad(0); ${extra} skDraw()`);
const view = (scope) => scope('({ px: SK.px, py: SK.py, steps: SK.steps, boxes: SK.boxes.map((b) => [b.r, b.c]), score, msg: msgEl.textContent })');

test('steps and pushes; a blocked push or a wall counts no step', async () => {
  // Player at (row 2, col 3); boxes at (1,2), (1,3), (2,4), (3,1).
  const text = ['#######', '# $$  #', '#  @$ #', '#$   .#', '#######'];
  const BOXES = [[1, 2], [1, 3], [2, 4], [3, 1]];
  const cases = [
    // [key, player [col, row] after, steps after, boxes after]
    ['ArrowUp', [3, 2], 0, BOXES],                              // box with the wall beyond
    ['D', [4, 2], 1, [[1, 2], [1, 3], [2, 5], [3, 1]]],         // a push is a step
    ['ArrowRight', [4, 2], 1, [[1, 2], [1, 3], [2, 5], [3, 1]]], // now the wall is beyond
    ['a', [3, 2], 2, [[1, 2], [1, 3], [2, 5], [3, 1]]],
    ['a', [2, 2], 3, [[1, 2], [1, 3], [2, 5], [3, 1]]],
    ['a', [1, 2], 4, [[1, 2], [1, 3], [2, 5], [3, 1]]],
    ['s', [1, 2], 4, [[1, 2], [1, 3], [2, 5], [3, 1]]],         // box into the outer wall
    ['ArrowLeft', [1, 2], 4, [[1, 2], [1, 3], [2, 5], [3, 1]]], // the wall itself
  ];
  await withPage(OPTS, async ({ page, scope }) => {
    await page.keyboard.press('Space');
    await load(scope, text);
    for (const [key, [px, py], steps, boxes] of cases) {
      await page.keyboard.press(key);
      const v = await view(scope);
      assert.deepEqual([v.px, v.py, v.steps, v.boxes], [px, py, steps, boxes], key);
    }
    // Two boxes in a row: the first cannot be pushed into the second.
    await load(scope, ['#######', '# $$@ #', '#     #', '#.. . #', '#######']);
    await page.keyboard.press('ArrowLeft');
    const v = await view(scope);
    assert.deepEqual([v.px, v.steps, v.boxes], [4, 0, [[1, 2], [1, 3]]]);
  });
});

test('solved levels: 100 points, 200 for the last of the pack, then endless levels of 100', async () => {
  // One push to the right solves it.
  const oneMove = ['######', '#@$. #', '######'];
  await withPage(OPTS, async ({ page, scope }) => {
    await page.keyboard.press('Space');
    assert.equal(await scope('SK.pack.length'), 6);
    await scope(`SK.pack[0] = ${JSON.stringify(oneMove)}; skLoad(0)`);
    await page.keyboard.press('ArrowRight');
    let v = await scope('({ level: SK.level, score, best: best(), msg: msgEl.textContent, endless: SK.endless })');
    assert.deepEqual(v, { level: 1, score: 100, best: 100, msg: '第 1 关完成！', endless: false });
    // The last hand-made level.
    await scope(`SK.level = 5; SK.pack[5] = ${JSON.stringify(oneMove)}; skLoad(5)`);
    await page.keyboard.press('ArrowRight');
    v = await scope('({ level: SK.level, eCount: SK.eCount, score, best: best(), msg: msgEl.textContent, endless: SK.endless, n: SK.pack.length })');
    assert.deepEqual(v, { level: 0, eCount: 1, score: 300, best: 300, msg: '手工关卡全部完成！进入随机无尽模式', endless: true, n: 1 });
    assert.match(await scope("t('soko.endlesshud', { n: SK.eCount, s: SK.steps })"), /^无尽第 1 关/);
    // Endless levels are scored as endless levels, again and again.
    for (const n of [1, 2, 3]) {
      await scope(`SK.pack[0] = ${JSON.stringify(oneMove)}; skLoad(0)`);
      await page.keyboard.press('ArrowRight');
      v = await scope('({ eCount: SK.eCount, score, msg: msgEl.textContent, endless: SK.endless })');
      assert.deepEqual(v, { eCount: n + 1, score: 300 + 100 * n, msg: `第 ${n} 关完成！`, endless: true });
    }
    assert.equal(await scope('runState'), 'running');
    assert.equal(await scope("localStorage.getItem('zuvo_best_sokoban_normal')"), '600');
  });
});

test('R reloads the current level, hand-made or endless, and keeps score and pack', async () => {
  await withPage(OPTS, async ({ page, scope }) => {
    // R in ready starts on the level shown.
    const shown = await scope('JSON.stringify(SK.pack[0])');
    await page.keyboard.press('r');
    assert.deepEqual(await scope('[runState, JSON.stringify(SK.pack[0]), msgEl.textContent]'), ['running', shown, '重开第 1 关']);
    await scope('score = 250; SK.level = 2; skLoad(2)');
    const pack = await scope('JSON.stringify(SK.pack)');
    await scope('SK.px = 1; SK.py = 1; SK.steps = 9');
    await page.keyboard.press('R');
    assert.deepEqual(await scope('[JSON.stringify(SK.pack), SK.steps, score, msgEl.textContent]'), [pack, 0, 250, '重开第 3 关']);
    // Endless level 4.
    await scope("SK.endless = true; SK.eCount = 4; SK.pack = [skGenLevel(4)]; SK.level = 0; skLoad(0)");
    const text = await scope('JSON.stringify(SK.pack[0])');
    const start = await scope('JSON.stringify([SK.px, SK.py, SK.boxes])');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('r');
    assert.deepEqual(await scope('[JSON.stringify(SK.pack[0]), JSON.stringify([SK.px, SK.py, SK.boxes]), SK.steps, msgEl.textContent]'),
      [text, start, 0, '重开第 4 关']);
    // Space only pauses; the level stays.
    await page.keyboard.press('Space');
    await page.keyboard.press('ArrowUp');
    assert.deepEqual(await scope('[runState, JSON.stringify([SK.px, SK.py, SK.boxes])]'), ['paused', start]);
  });
});

test('the run starts on a fresh shuffle; the ready board is a level of the pack', async () => {
  await withPage(OPTS, async ({ page, scope }) => {
    const ready = await scope('JSON.stringify(SK.pack)');
    const packs = await scope('JSON.stringify(SK_PACKS.normal.slice().sort())');
    assert.equal(JSON.stringify(JSON.parse(ready).slice().sort()), packs);
    let differs = false;
    for (let i = 0; i < 5 && !differs; i++) {
      await scope('refreshForGame()');
      const before = await scope('JSON.stringify(SK.pack)');
      await page.keyboard.press('Space');
      differs = before !== (await scope('JSON.stringify(SK.pack)'));
      await page.keyboard.press('Space');
    }
    assert.ok(differs, 'starting reshuffles the pack');
  });
});

test('generated levels: box and wall counts by difficulty and number, never solved, always solvable', async () => {
  const WANT = {
    easy: (k) => [8, 7, 2, 0],
    normal: (k) => [9, 8, k <= 4 ? 2 : 3, k % 2 ? 2 : 1],
    hard: (k) => [10, 9, k <= 3 ? 3 : 4, k % 2 ? 3 : 2],
  };
  await withPage(OPTS, async ({ scope }) => {
    let total = 0;
    for (const diff of ['easy', 'normal', 'hard']) {
      const perK = 14;
      const levels = await scope(`(() => {
        setDiff('sokoban', '${diff}');
        const out = [];
        for (let k = 1; k <= ${perK}; k++) for (let i = 0; i < 12; i++) out.push([k, skGenLevel(k)]);
        return out;
      })()`);
      for (const [k, text] of levels) {
        total++;
        const name = `${diff} level ${k}: ${text.join('/')}`;
        const [cols, rows, boxes, walls] = WANT[diff](k);
        assert.deepEqual([text[0].length, text.length], [cols, rows], name);
        if (text.join('') === (await fallback(scope))) continue;
        assert.equal(count(text, '$*'), boxes, name);
        assert.equal(count(text, '.*+'), boxes, name);
        assert.equal(count(text, '@+'), 1, name);
        const innerWalls = count(text, '#') - 2 * (cols + rows - 2);
        assert.equal(innerWalls, walls, name);
        assert.ok(count(text, '$') > 0, `${name}: starts unsolved`);
        assert.ok(solve(text) > 0, `${name}: solvable`);
      }
    }
    assert.ok(total >= 500);
  });
});

let fallbackText = null;
async function fallback(scope) {
  fallbackText ??= (await scope('SK_FALLBACK')).join('');
  return fallbackText;
}

test('the generator ends under a constant random source, with the fixed level', async () => {
  await withPage(OPTS, async ({ scope }) => {
    for (const value of [0, 0.999999]) {
      const got = await scope(`(() => {
        const real = Math.random;
        Math.random = () => ${value};
        try { return ['easy', 'normal', 'hard'].map((d) => { setDiff('sokoban', d); return skGenLevel(5); }); }
        finally { Math.random = real; }
      })()`);
      for (const text of got) {
        assert.ok(text.join('') === (await fallback(scope)) || solve(text) > 0, text.join('/'));
      }
    }
  });
});

test('hard endless levels stay at four boxes however far the run goes', async () => {
  await withPage(OPTS, async ({ scope }) => {
    const counts = await scope(`(() => { setDiff('sokoban', 'hard');
      return [7, 10, 13, 30].map((k) => skGenLevel(k).join('').split('').filter((c) => c === '$' || c === '*').length); })()`);
    assert.deepEqual(counts, [4, 4, 4, 4]);
  });
});

test('the header names the level and the steps, in both languages; paused redraws keep the card', async () => {
  await withPage(OPTS, async ({ page, scope }) => {
    await page.keyboard.press('Space');
    await scope("SK.steps = 3");
    // Header text as drawn: capture fillText calls of one draw.
    const drawn = () => scope(`(() => { const texts = []; const real = ctx.fillText;
      ctx.fillText = function (s, x, y) { texts.push([s, x, y]); return real.apply(this, arguments); };
      try { redrawGame(); } finally { ctx.fillText = real; } return texts; })()`);
    assert.deepEqual((await drawn())[0], ['第 1 / 6 关 · 步数 3', 180, 28]);
    await page.click('#langBtn');
    assert.deepEqual((await drawn())[0], ['Level 1 / 6 · Moves 3', 180, 28]);
    await page.keyboard.press('Space');
    const texts = (await drawn()).map((x) => x[0]);
    assert.deepEqual(texts.slice(0, 2), ['Level 1 / 6 · Moves 3', 'Paused']);
    assert.equal(await scope('msgEl.textContent'), await scope("t('msg.paused')"));
  });
});
