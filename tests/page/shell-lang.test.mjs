// The language switch: relabelling in place, the run kept or the board dealt afresh, open
// dialogs refilled, the window title.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { withPage, closeBrowser } from './harness.mjs';

after(closeBrowser);

const CARD_PIXEL = 'Array.from(ctx.getImageData(60, 130, 1, 1).data).join()';

test('the button switches every label, stores the language and sets the window title', async () => {
  await withPage({ host: {} }, async ({ page, scope }) => {
    const labels = () => scope(`[document.documentElement.lang, document.title, scoreLabel.textContent,
      bestLabel.textContent, langBtn.textContent, resetBtn.textContent, mainBtn.textContent, stateEl.textContent,
      document.querySelector('.tab[data-game="snake"]').title, moreBtn.title,
      document.querySelector('[data-t="set.title"]').textContent, document.querySelector('option[value="dark"]').textContent,
      document.querySelector('.diffBtn[data-diff="hard"]').textContent, localStorage.getItem('nubrik_lang')]`);
    assert.deepEqual(await labels(), ['zh-CN', 'Nubrik', '分数', '最高', 'EN', '重开', '开始', '准备开始',
      '贪吃蛇', '全部游戏', '设置', '深色', '困难', 'zh']);
    await page.click('#langBtn');
    assert.deepEqual(await labels(), ['en', 'Nubrik', 'Score', 'Best', '中文', 'Restart', 'Start', 'Ready',
      'Snake', 'All games', 'Settings', 'Dark', 'Hard', 'en']);
    await page.click('#langBtn');
    assert.equal((await labels())[4], 'EN');
    const titles = await page.evaluate(() => window.__fakeHost.calls.filter((c) => c.cmd === 'set_window_title'));
    assert.equal(titles.length, 3);
  });
});

test('labels that are missing from the page are left out; the rest still switch', async () => {
  await withPage({}, async ({ page, scope }) => {
    await scope('scoreLabel.remove(); bestLabel.remove(); resetBtn.remove()');
    await page.click('#langBtn');
    assert.deepEqual(await scope('[langBtn.textContent, mainBtn.textContent, stateEl.textContent, LANG]'),
      ['中文', 'Start', 'Ready', 'en']);
  });
});

test('in ready or over the switch deals a fresh ready board', async () => {
  await withPage({ scopeOf: 'snake' }, async ({ page, scope }) => {
    await scope('S.snake[0].x = 2');
    await page.click('#langBtn');
    assert.deepEqual(await scope('[S.snake[0].x, msgEl.textContent, runState]'), [10, 'Press Start or arrow keys', 'ready']);
    await scope("startGame(); score = 30; gameOver('Hit the wall! Score 30')");
    await page.click('#langBtn');
    assert.deepEqual(await scope('[runState, msgEl.textContent, scoreEl.textContent, diffRow.style.display]'),
      ['ready', '点「开始」或按方向键', '0', 'flex']);
  });
});

test('while running or paused the run goes on, relabelled in place', async () => {
  await withPage({ scopeOf: 'snake', clock: 'paused' }, async ({ page, scope }) => {
    await page.keyboard.press('Space');
    await page.clock.runFor(300);
    const head = await scope('JSON.stringify(S.snake)');
    await page.click('#langBtn');
    assert.deepEqual(await scope('[runState, stateEl.textContent, mainBtn.textContent, msgEl.textContent, JSON.stringify(S.snake)]'),
      ['running', 'Playing', 'Pause', 'WASD/Arrows turn, Space pauses', head]);
    assert.match(await scope('keysHint.innerHTML'), /Space pause/);
    await page.keyboard.press('Space');
    await page.click('#langBtn');
    assert.deepEqual(await scope(`[runState, stateEl.textContent, mainBtn.textContent, msgEl.textContent,
      JSON.stringify(S.snake), ${CARD_PIXEL}]`),
    ['paused', '已暂停', '继续', '已暂停 · R 重开', head, '255,255,255,255']);
  });
});

test('an open settings or help dialog is refilled; the panic-key note goes back', async () => {
  await withPage({}, async ({ page, scope }) => {
    await page.click('#gearBtn');
    await page.selectOption('#setPanic', 'Alt+Q');
    assert.equal(await scope('setPanicNote.textContent'), '老板键已切换为 Alt+Q');
    await scope("applyLang('en')");
    assert.deepEqual(await scope('[setPanicNote.textContent, setPanic.value]'),
      ['Press to hide the whole window and auto-pause; press again to show. Tray icon is the fallback.', 'Alt+Q']);
    await scope("hideOverlay(); showOverlay('helpMask'); applyLang('zh')");
    assert.equal(await scope('helpTitle.textContent'), '贪吃蛇');
  });
});
