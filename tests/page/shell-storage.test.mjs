// The stored preferences and how each is read back, corrupt values included, and the best
// scores per game and difficulty.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { withPage, closeBrowser } from './harness.mjs';

after(closeBrowser);

const DEFAULT_DOCK = 'snake,g2048,mine,brick,gomoku,hg';

// Each case: what is stored, and what the page makes of it (read in the page's scope).
const READS = [
  { storage: {}, want: { game: 'snake', THEME: 'auto', OPACITY: 1, MOUSE_HIDE: false, MOUSE_DELAY: 600,
    diff: '{}', pins: DEFAULT_DOCK } },
  { storage: { nubrik_last_game: 'tetris', nubrik_theme: 'dark', nubrik_opacity: '0.3',
    nubrik_mouse_hide: '1', nubrik_mouse_delay: '100', nubrik_diff: '{"snake":"hard","mine":"easy"}',
    nubrik_pins: '["hg","snake"]' },
  want: { game: 'tetris', THEME: 'dark', OPACITY: 0.55, MOUSE_HIDE: true, MOUSE_DELAY: 200,
    diff: '{"snake":"hard","mine":"easy"}', pins: 'hg,snake' } },
  { storage: { nubrik_last_game: 'Tetris', nubrik_theme: 'sepia', nubrik_opacity: '2',
    nubrik_mouse_hide: 'yes', nubrik_mouse_delay: '5000', nubrik_diff: '[1,2]',
    nubrik_pins: '["hg","hg","snake","nope","hg","snake"]' },
  want: { game: 'snake', THEME: 'sepia', OPACITY: 1, MOUSE_HIDE: false, MOUSE_DELAY: 3000,
    diff: '{}', pins: 'hg,snake' } },
  { storage: { nubrik_last_game: 'chess', nubrik_opacity: '0', nubrik_mouse_delay: '0',
    nubrik_diff: 'null', nubrik_pins: '{"a":1}' },
  want: { game: 'snake', OPACITY: 1, MOUSE_DELAY: 600, diff: '{}', pins: DEFAULT_DOCK } },
  { storage: { nubrik_opacity: 'abc', nubrik_mouse_delay: 'x12', nubrik_diff: '{bad',
    nubrik_pins: '[bad' },
  want: { OPACITY: 1, MOUSE_DELAY: 600, diff: '{}', pins: DEFAULT_DOCK } },
  { storage: { nubrik_opacity: '0.8', nubrik_mouse_delay: '750ms', nubrik_diff: '"hard"',
    nubrik_pins: '["nope", 3, null]' },
  want: { OPACITY: 0.8, MOUSE_DELAY: 750, diff: '{}', pins: DEFAULT_DOCK } },
  { storage: { nubrik_diff: '7' }, want: { diff: '{}' } },
  // Only a leading run of digits counts: a sign or a blank first means no number.
  { storage: { nubrik_mouse_delay: '-100' }, want: { MOUSE_DELAY: 600 } },
  { storage: { nubrik_mouse_delay: ' 750' }, want: { MOUSE_DELAY: 600 } },
  { storage: { nubrik_mouse_delay: '+900' }, want: { MOUSE_DELAY: 600 } },
  { storage: { nubrik_mouse_delay: '0900.7' }, want: { MOUSE_DELAY: 900 } },
];

test('stored preferences are read by their rules, corrupt ones giving the defaults', async () => {
  for (const { storage, want } of READS) {
    await withPage({ storage }, async ({ scope }) => {
      const got = await scope(`({ game, THEME, OPACITY, MOUSE_HIDE, MOUSE_DELAY,
        diff: JSON.stringify(DIFF), pins: PINS.join() })`);
      for (const [k, v] of Object.entries(want)) assert.equal(got[k], v, `${k} from ${JSON.stringify(storage)}`);
    });
  }
});

test('the dock shows the stored pins in game order; the restored game is current', async () => {
  await withPage({ storage: { nubrik_pins: '["hg","snake","hg"]', nubrik_last_game: 'tetris' } },
    async ({ scope }) => {
      const shown = await scope(`GAME_DEFS.filter((d) => d.tab.style.display !== 'none').map((d) => d.id).join()`);
      assert.equal(shown, 'snake,hg');
      assert.deepEqual(await scope(`[moreBtn.classList.contains('active'),
        GAME_DEFS.filter((d) => d.tab.style.display !== 'none' && d.tab.classList.contains('active')).length,
        document.querySelector('.gameItem.active').dataset.pick]`), [true, 0, 'tetris']);
    });
});

test('a difficulty that is not easy or hard counts as normal', async () => {
  await withPage({ storage: { nubrik_diff: '{"snake":"HARD","mine":3,"brick":"easy"}' } }, async ({ scope }) => {
    assert.deepEqual(await scope("['snake','mine','brick','tetris'].map((g) => getDiff(g))"),
      ['normal', 'normal', 'easy', 'normal']);
    assert.equal(await scope("document.querySelector('.diffBtn.on').dataset.diff"), 'normal');
  });
});

test('best scores: per game and difficulty, only a higher score replaces, corrupt counts as 0', async () => {
  await withPage({ storage: {
    zuvo_best_snake_normal: '40', zuvo_best_snake_hard: 'abc', zuvo_best_snake_easy: 'Infinity',
  } }, async ({ page, scope }) => {
    assert.equal(await scope('bestEl.textContent'), '40');
    // Equal does not replace, higher does.
    await scope("startGame(); score = 40; gameOver('x')");
    assert.equal(await scope("localStorage.getItem('zuvo_best_snake_normal')"), '40');
    await scope("startGame(); score = 50; gameOver('x')");
    assert.equal(await scope("localStorage.getItem('zuvo_best_snake_normal')"), '50');
    assert.equal(await scope('bestEl.textContent'), '50');
    // A corrupt stored best shows 0 and does not block saving.
    await page.click('#mainBtn'); // over -> ready
    await page.click('.diffBtn[data-diff="hard"]');
    assert.equal(await scope('[bestKey(), bestEl.textContent].join()'), 'zuvo_best_snake_hard,0');
    await scope("startGame(); score = 10; gameOver('x')");
    assert.equal(await scope("localStorage.getItem('zuvo_best_snake_hard')"), '10');
    await page.click('#mainBtn'); // over -> ready
    await page.click('.diffBtn[data-diff="easy"]');
    assert.equal(await scope('bestEl.textContent'), '0');
    await scope("startGame(); score = 20; gameOver('x')");
    assert.equal(await scope("localStorage.getItem('zuvo_best_snake_easy')"), '20');
  });
});

test('a difficulty click stores the choice and rebuilds the ready board, also for the marked one', async () => {
  await withPage({ scopeOf: 'snake', storage: { zuvo_best_snake_hard: '90' } }, async ({ page, scope }) => {
    await scope('S.snake[0].x = 3; msgEl.textContent = "stale"');
    await page.click('.diffBtn[data-diff="normal"]');
    assert.deepEqual(await scope('[S.snake[0].x, msgEl.textContent]'), [10, '点「开始」或按方向键']);
    await page.click('.diffBtn[data-diff="hard"]');
    assert.deepEqual(await scope(`[localStorage.getItem('nubrik_diff'), bestEl.textContent,
      document.querySelector('.diffBtn.on').dataset.diff]`), ['{"snake":"hard"}', '90', 'hard']);
    // A click on the row in the gap between two buttons changes nothing.
    await scope("DIFF.snake = 'easy'; S.snake[0].x = 3");
    const a = await page.locator('.diffBtn[data-diff="easy"]').boundingBox();
    const b = await page.locator('.diffBtn[data-diff="normal"]').boundingBox();
    const x = (a.x + a.width + b.x) / 2;
    const y = a.y + a.height / 2;
    assert.ok(b.x - (a.x + a.width) >= 2, 'the buttons leave a gap');
    assert.equal(await page.evaluate(([px, py]) => document.elementFromPoint(px, py).id, [x, y]), 'diffRow');
    await page.mouse.click(x, y);
    assert.deepEqual(await scope(`[localStorage.getItem('nubrik_diff'), DIFF.snake, S.snake[0].x,
      document.querySelector('.diffBtn.on').dataset.diff]`), ['{"snake":"hard"}', 'easy', 3, 'hard']);
  });
});

test('preferences changed in the page survive a reload', async () => {
  await withPage({}, async ({ page, scope }) => {
    await page.click('#tabs .tab[data-game="mine"]');
    await page.click('#gearBtn');
    await page.check('#setMouseHide');
    await page.selectOption('#setMouseDelay', '1500');
    await page.selectOption('#setTheme', 'dark');
    await page.locator('#setOpacity').fill('70');
    await page.click('.modalClose[data-close="settingsMask"]');
    await page.click('#moreBtn');
    await page.click('.pin[data-pin="tetris"]');
    await page.reload();
    assert.deepEqual(await scope('[game, MOUSE_HIDE, MOUSE_DELAY, THEME, OPACITY, PINS.join()]'),
      ['mine', true, 1500, 'dark', 0.7, DEFAULT_DOCK + ',tetris']);
  });
});
