// Character merge on the assembled page: merging parts in any order, equal parts, the "need"
// text, English words and their prefixes, hints and their expiry, a cleared puzzle, R and the
// language switch inside its step, the header's shortening, the grid, and what the game's
// timers and frames do while paused. Time passes only through page.clock.runFor.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { withPage, closeBrowser } from './harness.mjs';

after(closeBrowser);

const OPTS = { scopeOf: 'hg', seed: 5, clock: 'paused', storage: { zuvo_first_tip: '1', nubrik_last_game: 'hg' } };
const CARD_PIXEL = 'Array.from(ctx.getImageData(60, 130, 1, 1).data).join()';
const CARD_WHITE = '255,255,255,255';

async function withHg(fn, opts = {}) {
  await withPage({ ...OPTS, ...opts }, async (p) => {
    assert.equal(await p.scope('game'), 'hg');
    await fn(p);
  });
}

// A click at canvas units (x, y) through the game's listener, at a fractional client position.
const tap = (scope, x, y) => scope(`(() => { const b = cv.getBoundingClientRect();
  hgClick({ clientX: b.left + ${x} * b.width / 360, clientY: b.top + ${y} * b.height / 360 }); })()`);
const tapTile = (scope, i) => scope(`(() => { const at = hgTilePos(${i}); const s = HG.grid.size; const b = cv.getBoundingClientRect();
  hgClick({ clientX: b.left + (at.x + s / 2) * b.width / 360, clientY: b.top + (at.y + s / 2) * b.height / 360 }); })()`);
// Grid positions of free tiles holding `chars`, each tile once; `own` picks the tiles dealt
// for that target character.
const tilesOf = (scope, chars, own) => scope(`(() => { const taken = [];
  const pool = ${own ? `HG.targets.find((x) => x.ch === ${JSON.stringify(own)}).tiles` : 'HG.tiles'};
  for (const ch of ${JSON.stringify([...chars])}) taken.push(pool.find((x) => x.ch === ch && !x.used && !taken.includes(x.idx)).idx);
  return taken; })()`);
const view = (scope) => scope(`({ sel: HG.sel.slice(), done: HG.targets.filter((x) => x.done).map((x) => x.ch),
  used: HG.tiles.filter((x) => x.used).map((x) => x.idx), lock: HG.lock, level: HG.level, score, msg: msgEl.textContent,
  runState, state: stateEl.textContent, hints: HG.hintIds.slice(), mode: HG.mode })`);

const NO_DECOYS = { n: 9, decoys: 0, hints: 2, allow3: true };
// Starts a run on entry `title` of HG_ZH with exactly the targets `chars`, without decoys.
const runZh = (scope, title, chars, cfg = NO_DECOYS) => scope(`(() => { startGame();
  const pz = HG_ZH.find((e) => e[0] === ${JSON.stringify(title)});
  const fixed = ${JSON.stringify([...chars])}.map((c) => { const t = pz[2].find((x) => x[0] === c); return { ch: c, parts: t.slice(1) }; });
  hgBuildZh(pz, ${JSON.stringify(cfg)}, fixed); hgDraw(); })()`);
const runEn = (scope, sentence, words, cfg = { n: 6, decoys: 0, hints: 2 }) => scope(`(() => { startGame(); HG.mode = 'en';
  hgBuildEn(HG_EN.find((e) => e[0] === ${JSON.stringify(sentence)}), ${JSON.stringify(cfg)}, ${JSON.stringify(words)}); hgDraw(); })()`);

// Records every text drawn on the canvas from now on, as [text, x, y, colour].
const spyTexts = (scope) => scope(`window.__texts = []; if (!ctx.__spied) { const fill = ctx.fillText.bind(ctx);
  ctx.fillText = (s, x, y) => { window.__texts.push([String(s), x, y, ctx.fillStyle]); fill(s, x, y); }; ctx.__spied = true; }`);
const drawn = (scope) => scope('window.__texts.splice(0)');

test('a click in the ready state starts the run and does nothing else, even on the hint button or a tile', async () => {
  await withHg(async ({ scope }) => {
    await tap(scope, 314, 13);
    let v = await view(scope);
    assert.deepEqual([v.runState, v.hints, v.sel, v.msg], ['running', [], [], '点字块组成橙色目标 · 点已选可取消']);
    await scope('refreshForGame()');
    await tapTile(scope, 0);
    v = await view(scope);
    assert.deepEqual([v.runState, v.sel], ['running', []]);
  });
});

test('two parts in either order make their target; a part may come from another target\'s tile, and the target\'s own tiles fade', async () => {
  await withHg(async ({ page, scope }) => {
    for (const order of ['日月', '月日']) {
      await runZh(scope, '静夜思', ['明', '望']);
      // 月 from the tiles dealt for 望.
      const pick = [];
      for (const ch of order) pick.push(...(await tilesOf(scope, ch, ch === '月' ? '望' : '明')));
      for (const i of pick) await tapTile(scope, i);
      const v = await view(scope);
      assert.deepEqual([v.done, v.score, v.msg, v.sel, v.lock], [['明'], 100, '合出「明」！', [], true], order);
      const own = await scope(`HG.targets.find((x) => x.ch === '明').tiles.map((x) => x.idx)`);
      assert.deepEqual(v.used.sort(), own.sort(), 'the faded tiles are 明\'s own');
      await page.clock.runFor(320);
      assert.equal((await view(scope)).lock, false);
      // 望 can still be made: the 月 tile actually selected stays usable.
      for (const i of await tilesOf(scope, '王月亡')) await tapTile(scope, i);
      assert.deepEqual((await view(scope)).done, ['明', '望']);
      assert.equal(await scope(`localStorage.getItem('zuvo_best_hg_normal')`), '200');
      await scope('refreshForGame()');
    }
  });
});

test('a target of two equal parts needs two different tiles: a second click on the same tile deselects it', async () => {
  await withHg(async ({ scope }) => {
    await runZh(scope, '春晓', ['多', '知']);
    const [a, b] = await tilesOf(scope, '夕夕');
    await tapTile(scope, a);
    await tapTile(scope, a);
    let v = await view(scope);
    assert.deepEqual([v.sel, v.done], [[], []]);
    await tapTile(scope, a);
    await tapTile(scope, b);
    v = await view(scope);
    assert.deepEqual([v.done, v.score], [['多'], 100]);
  });
});

test('two parts of an unsolved three-part target show the "need" text and wait; a third that completes nothing shakes; a wrong pair shakes at once', async () => {
  await withHg(async ({ page, scope }) => {
    await runZh(scope, '静夜思', ['明', '望', '地']);
    const [wang, yue] = await tilesOf(scope, '亡月', '望');
    const [ri] = await tilesOf(scope, '日');
    await tapTile(scope, wang);
    let v = await view(scope);
    assert.deepEqual([v.sel, v.lock], [[wang], false], 'a single tile is never judged');
    await tapTile(scope, yue);
    v = await view(scope);
    assert.deepEqual([v.sel, v.msg, v.lock], [[wang, yue], '还差一个部件', false]);
    await tapTile(scope, ri);
    v = await view(scope);
    assert.deepEqual([v.sel, v.msg, v.lock, v.done], [[wang, yue, ri], '拼不成本关的字', true, []]);
    await page.clock.runFor(479);
    assert.equal((await view(scope)).sel.length, 3);
    await page.clock.runFor(1);
    v = await view(scope);
    assert.deepEqual([v.sel, v.lock, v.msg], [[], false, '拼不成本关的字']);
    // Two parts of no target: at once.
    const [tu, wang2] = await tilesOf(scope, '土王');
    await tapTile(scope, tu);
    await tapTile(scope, wang2);
    assert.deepEqual([(await view(scope)).lock, (await view(scope)).msg], [true, '拼不成本关的字']);
    assert.equal(await scope('score'), 0, 'no penalty');
  });
});

test('English: a shorter word is solved the moment it is spelt, the longer one then from its first letter; prefixes show the letters so far; tiles are never used up', async () => {
  await withHg(async ({ page, scope }) => {
    await scope(`applyLang('en')`);
    await runEn(scope, 'A star can start a cart.', ['STAR', 'START', 'CART']);
    assert.deepEqual(await scope('HG.tiles.map((x) => x.ch).sort().join("")'), 'ACRSTT');
    assert.equal(await scope('HG.maxSel'), 5);
    const spell = async (word) => { for (const i of await tilesOf(scope, word)) await tapTile(scope, i); };
    await spell('STA');
    assert.equal((await view(scope)).msg, 'Word: STA');
    await spell('R');
    let v = await view(scope);
    assert.deepEqual([v.done, v.msg, v.sel], [['STAR'], 'Made “STAR”!', []]);
    await page.clock.runFor(320);
    await spell('START');
    v = await view(scope);
    assert.deepEqual([v.done, v.used, v.score], [['STAR', 'START'], [], 200]);
    await page.clock.runFor(320);
    // A first letter that begins no unsolved word shakes at once; so does a solved word.
    await spell('T');
    assert.deepEqual([(await view(scope)).lock, (await view(scope)).msg], [true, 'Not a target here']);
    await page.clock.runFor(480);
    await spell('STA');
    assert.equal((await view(scope)).lock, true, 'STA begins no unsolved word any more');
  });
});

test('English deals: the shortest words on easy, ties alphabetically; the longest on hard with one decoy letter in none of them', async () => {
  await withHg(async ({ scope }) => {
    const deal = (diff, sentence) => scope(`(() => { setDiff('hg', '${diff}'); HG.mode = 'en';
      hgBuildEn(HG_EN.find((e) => e[0] === ${JSON.stringify(sentence)}), hgCfg(), null);
      return { words: HG.targets.map((x) => x.ch), tiles: HG.tiles.map((x) => x.ch), hints: HG.hintMax }; })()`);
    let d = await deal('easy', 'The cat sat on the mat and ate.');
    assert.deepEqual([d.words, d.hints], [['AND', 'ATE', 'CAT'], 2]);
    d = await deal('normal', 'Good food cooks and cools.');
    assert.deepEqual(d.words, ['FOOD', 'GOOD', 'COOKS', 'COOLS']);
    for (let i = 0; i < 5; i++) {
      d = await deal('hard', 'The cat sat on the mat and ate.');
      assert.deepEqual([d.words.slice().sort(), d.hints], [['AND', 'ATE', 'CAT', 'MAT', 'SAT', 'THE'], 1]);
      const letters = new Set(d.words.join(''));
      const decoys = d.tiles.filter((ch) => !letters.has(ch));
      assert.equal(decoys.length, 1, d.tiles.join(''));
    }
  });
});

test('the hint lights one target\'s tiles for 7000 ms; a tile added ends it early; spent hints turn the button grey and change nothing', async () => {
  await withHg(async ({ page, scope }) => {
    await runZh(scope, '春晓', ['眠', '闻'], { n: 2, decoys: 0, hints: 1, allow3: false });
    await spyTexts(scope);
    await scope('hgDraw()');
    assert.ok((await drawn(scope)).some(([s, , , c]) => s === '提示 1' && c === '#ea580c'));
    await tap(scope, 314, 13);
    let v = await view(scope);
    assert.equal(v.msg, '提示：高亮了一组部件');
    const own = await scope(`HG.targets.filter((x) => x.tiles.some((t) => HG.hintIds.includes(t.idx))).map((x) => x.tiles.map((t) => t.idx))`);
    assert.equal(own.length, 1);
    assert.deepEqual(v.hints.sort(), own[0].sort());
    assert.ok((await drawn(scope)).some(([s, , , c]) => s === '提示 0' && c === '#94a3b8'), 'the spent button is grey');
    await page.clock.runFor(6999);
    assert.equal((await view(scope)).hints.length, 2);
    await page.clock.runFor(1);
    assert.deepEqual((await view(scope)).hints, []);

    // Spent: the same message line text, nothing else changes.
    await scope(`setMsg('before')`);
    await tap(scope, 352, 29);  // the button's hit area reaches 4 beyond and 6 below it
    assert.deepEqual([(await view(scope)).msg, (await view(scope)).hints], ['提示用完了', []]);

    await scope('HG.hintUsed = 0');
    await tap(scope, 300, 10);
    assert.equal((await view(scope)).hints.length, 2);
    await tapTile(scope, (await tilesOf(scope, '目'))[0]);
    assert.deepEqual((await view(scope)).hints, [], 'a tile added ends the highlight');
    // The tray empties the selection (and a highlight); an empty tray leaves a highlight alone.
    await tap(scope, 30, 297);
    assert.deepEqual((await view(scope)).sel, []);
  });
});

test('the header is shortened with a trailing "…" when level and title are wider than 206 units', async () => {
  await withHg(async ({ scope }) => {
    const header = async (title, mode = 'zh') => {
      await spyTexts(scope);
      await scope(`HG.mode = '${mode}'; HG.puzzleTitle = ${JSON.stringify(title)}; hgDraw()`);
      const text = (await drawn(scope)).find(([, x, y]) => x === 10 && y === 18)[0];
      const width = await scope(`ctx.font = 'bold 14.5px "Microsoft YaHei", "PingFang SC", sans-serif'; ctx.measureText(${JSON.stringify(text)}).width`);
      return { text, width };
    };
    assert.equal((await header('静夜思')).text, '第 1 关 · 静夜思');
    await scope(`applyLang('en')`);
    assert.equal((await header('', 'en')).text, 'Lv.1 · Word Hunt');
    await scope(`applyLang('zh')`);
    for (const title of ['秋夜将晓出篱门迎凉有感', '六月二十七日望湖楼醉书']) {
      const full = `第 1 关 · ${title}`;
      const { text, width } = await header(title);
      assert.match(text, /^第 1 关 · .+…$/);
      assert.equal(text.split('…').length, 2, 'one ellipsis');
      assert.ok(full.startsWith(text.slice(0, -1)), text);
      assert.ok(width <= 206, `${text}: ${width}`);
      // One character more would not fit: each pass cuts one character only.
      const longer = full.slice(0, text.length) + '…';
      const wider = await scope(`ctx.measureText(${JSON.stringify(longer)}).width`);
      assert.ok(wider > 206, `${longer}: ${wider}`);
    }
  });
});

test('a cleared puzzle brings the next one after 680 ms with the level raised and the hints restored; R inside that step scores the same targets again', async () => {
  await withHg(async ({ page, scope }) => {
    await runZh(scope, '池上', ['娃', '莲']);
    const solveAll = async () => {
      for (const [ch, parts] of [['娃', '女圭'], ['莲', '艹连']]) {
        for (const i of await tilesOf(scope, parts, ch)) await tapTile(scope, i);
        await page.clock.runFor(320);
      }
    };
    await solveAll();
    await page.clock.runFor(359);
    assert.equal((await view(scope)).level, 1);
    await page.clock.runFor(1);
    let v = await view(scope);
    assert.deepEqual([v.level, v.msg, v.score, v.done, v.lock], [2, '第 1 关完成！进入下一关', 200, [], false]);
    assert.equal(await scope('HG.hintUsed'), 0);

    // R inside the step: the same puzzle, all unsolved; the points stay and the level does not rise.
    await runZh(scope, '池上', ['娃', '莲']);
    await scope('HG.level = 2; score = 200; setHud()');
    await solveAll();
    await page.keyboard.press('r');
    await page.clock.runFor(1000);
    v = await view(scope);
    assert.deepEqual([v.level, v.score, v.done, v.runState], [2, 400, [], 'running']);
    assert.deepEqual(await scope('HG.targets.map((x) => x.ch)'), ['娃', '莲']);
    await solveAll();
    assert.equal(await scope('score'), 600, 'the same targets scored again');
  });
});

test('the language switch deals a new puzzle in the new language at the same level, running and paused; inside the level step it drops the level\'s rise', async () => {
  await withHg(async ({ page, scope }) => {
    await runZh(scope, '池上', ['娃', '莲']);
    await scope('HG.level = 3; score = 300; setHud()');
    await page.click('#langBtn');
    let v = await view(scope);
    assert.deepEqual([v.mode, v.level, v.score, v.runState, v.msg], ['en', 3, 300, 'running', 'Tap tiles to build the orange target']);
    assert.equal(await scope('HG_EN.includes(HG.cur)'), true);

    await page.keyboard.press('Space');
    const before = await scope('HG.cur');
    await page.click('#langBtn');
    v = await view(scope);
    assert.deepEqual([v.mode, v.level, v.runState, v.state, v.msg], ['zh', 3, 'paused', '已暂停', '已暂停 · R 重开']);
    assert.equal(await scope('HG_ZH.includes(HG.cur)'), true);
    assert.notDeepEqual(await scope('HG.cur'), before);
    assert.equal(await scope(CARD_PIXEL), CARD_WHITE, 'the new puzzle lies under the pause card');
    await page.keyboard.press('Space');

    // A switch inside the level step.
    await runZh(scope, '池上', ['娃', '莲']);
    await scope('HG.level = 1');
    for (const [ch, parts] of [['娃', '女圭'], ['莲', '艹连']]) {
      for (const i of await tilesOf(scope, parts, ch)) await tapTile(scope, i);
      await page.clock.runFor(ch === '娃' ? 320 : 100);
    }
    await page.click('#langBtn');
    await page.clock.runFor(1000);
    v = await view(scope);
    assert.deepEqual([v.mode, v.level, v.msg], ['en', 1, 'Tap tiles to build the orange target']);
  });
});

test('a step, a hint\'s end or an animation frame that lands while paused keeps the pause card and the paused texts', async () => {
  await withHg(async ({ page, scope }) => {
    const paused = async (what) => {
      assert.equal(await scope(CARD_PIXEL), CARD_WHITE, what);
      const v = await view(scope);
      assert.deepEqual([v.msg, v.state, v.runState], ['已暂停 · R 重开', '已暂停', 'paused'], what);
    };
    // The last target: its frames, then the cleared-puzzle step, under the card.
    await runZh(scope, '池上', ['娃']);
    for (const i of await tilesOf(scope, '女圭', '娃')) await tapTile(scope, i);
    await page.keyboard.press('Space');
    await page.clock.runFor(100);
    await paused('a frame of the float');
    await page.clock.runFor(600);
    await paused('the cleared-puzzle step');
    assert.equal((await view(scope)).level, 2, 'the step did its work');
    await page.keyboard.press('Space');

    // A wrong pair's step, and a hint's end.
    await runZh(scope, '静夜思', ['明', '地']);
    await tap(scope, 314, 13);
    for (const i of await tilesOf(scope, '日土')) await tapTile(scope, i);
    await page.keyboard.press('Space');
    await page.clock.runFor(500);
    await paused('the step after a wrong pair');
    assert.deepEqual((await view(scope)).sel, []);
    await scope('HG.hintIds = [0]');
    await page.clock.runFor(7000);
    await paused('the hint\'s end');
    assert.deepEqual((await view(scope)).hints, []);
  });
});

test('each language\'s puzzles come in one shuffled cycle that repeats in the same order', async () => {
  await withHg(async ({ scope }) => {
    for (const [lang, list] of [['zh', 'HG_ZH'], ['en', 'HG_EN']]) {
      await scope(`applyLang('${lang}')`);
      const n = await scope(`${list}.length`);
      const seen = await scope(`Array.from({ length: ${2 * n} }, () => { hgNew(false); return ${list}.indexOf(HG.cur); })`);
      assert.deepEqual(seen.slice(0, n).slice().sort((a, b) => a - b), [...Array(n).keys()], lang);
      assert.deepEqual(seen.slice(n), seen.slice(0, n), lang);
    }
  });
});

test('the grid follows the tile count', async () => {
  const GRIDS = [
    // [tiles, cols, rows, gap, size, left, top]
    [5, 4, 2, 8, 58, 52, 139], [8, 4, 2, 8, 58, 52, 139], [9, 5, 2, 6, 58, 23, 140], [10, 5, 2, 6, 58, 23, 140],
    [11, 5, 3, 6, 58, 23, 108], [15, 5, 3, 6, 58, 23, 108], [16, 5, 4, 5, 42, 65, 109], [20, 5, 4, 5, 42, 65, 109],
    [21, 5, 5, 5, 33, 87, 108], [25, 5, 5, 5, 33, 87, 108],
  ];
  await withHg(async ({ scope }) => {
    for (const [n, ...want] of GRIDS) {
      const g = await scope(`HG.tiles = Array.from({ length: ${n} }, (_, i) => ({ ch: 'A', used: false, idx: i })); hgLayout();
        [HG.grid.cols, HG.grid.rows, HG.grid.gap, HG.grid.size, HG.grid.bx, HG.grid.by]`);
      assert.deepEqual(g, want, `${n} tiles`);
    }
  });
});
