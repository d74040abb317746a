// The dock and its pins, the all-games dialog, and the one mechanism of the three dialogs.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { withPage, closeBrowser } from './harness.mjs';

after(closeBrowser);

const shownTabs = `GAME_DEFS.filter((d) => d.tab.style.display !== 'none').map((d) => d.id).join()`;
const stars = `Array.from(document.querySelectorAll('.pin')).filter((p) => p.classList.contains('on') && p.textContent === '★').map((p) => p.dataset.pin).join()`;

test('the dock and the grid show every game in order, with names and pins', async () => {
  await withPage({ locale: 'en-US' }, async ({ scope }) => {
    const got = await scope(`({
      tabs: Array.from(document.querySelectorAll('#tabs .tab[data-game]')).map((b) => b.dataset.game + ':' + b.title),
      items: Array.from(document.querySelectorAll('.gameItem')).map((i) => i.dataset.pick + ':' + i.querySelector('.giName').textContent),
      icons: document.querySelectorAll('.gameItem .giIcon svg').length,
      more: moreBtn.title, shown: ${shownTabs}, stars: ${stars},
      bound: document.querySelectorAll('[data-t]:not(.tab)').length })`);
    const names = await scope('GAME_IDS.map((g) => g + ":" + t("game." + g))');
    assert.deepEqual(got.tabs, names);
    assert.deepEqual(got.items, names);
    assert.equal(got.icons, 14);
    assert.equal(got.more, 'All games');
    assert.equal(got.bound, 30); // texts bound to the dictionary outside the dock
    assert.equal(got.shown, 'snake,g2048,mine,brick,gomoku,hg');
    assert.equal(got.stars, 'snake,g2048,mine,brick,gomoku,hg');
  });
});

test('pins: at most seven, the oldest drops; no unpin at three; storage follows', async () => {
  await withPage({ storage: { nubrik_pins: '["hg","snake","mine"]' } }, async ({ page, scope }) => {
    await page.click('#moreBtn');
    await page.click('.pin[data-pin="snake"]');
    assert.equal(await scope('PINS.join()'), 'hg,snake,mine');
    assert.equal(await scope("localStorage.getItem('nubrik_pins')"), '["hg","snake","mine"]');
    for (const id of ['tetris', 'word', 'sudoku', 'flappy']) await page.click(`.pin[data-pin="${id}"]`);
    assert.equal(await scope('PINS.join()'), 'hg,snake,mine,tetris,word,sudoku,flappy');
    await page.click('.pin[data-pin="memory"]');
    assert.deepEqual(await scope(`[PINS.join(), ${shownTabs}, ${stars}, openOverlay, game]`), [
      'snake,mine,tetris,word,sudoku,flappy,memory', 'snake,mine,tetris,memory,flappy,sudoku,word',
      'snake,mine,tetris,memory,flappy,sudoku,word', 'allGamesMask', 'snake']);
    assert.equal(await scope("localStorage.getItem('nubrik_pins')"),
      '["snake","mine","tetris","word","sudoku","flappy","memory"]');
    // Unpinning the current game leaves it current; the more button is marked.
    await page.click('.pin[data-pin="snake"]');
    assert.deepEqual(await scope("[game, moreBtn.classList.contains('active'), document.querySelector('.gameItem.active').dataset.pick]"),
      ['snake', true, 'snake']);
    await scope("togglePin('chess')");
    assert.equal(await scope('PINS.length'), 6);
  });
});

test('a dock tab or a picked game switches, stores the game and abandons the run unsaved', async () => {
  await withPage({ clock: 'paused' }, async ({ page, scope }) => {
    await page.keyboard.press('Space');
    await scope('score = 990');
    await page.click('#tabs .tab[data-game="mine"]');
    assert.deepEqual(await scope(`[game, runState, localStorage.getItem('nubrik_last_game'),
      localStorage.getItem('zuvo_best_snake_normal'), document.querySelector('#tabs .tab.active').dataset.game]`),
    ['mine', 'ready', 'mine', null, 'mine']);
    await page.click('#moreBtn');
    await page.click('.gameItem[data-pick="snake"] .giIcon');
    assert.deepEqual(await scope('[game, openOverlay, runState]'), ['snake', null, 'ready']);
    // The current game again: a fresh ready board.
    await page.keyboard.press('Space');
    await page.click('#tabs .tab[data-game="snake"]');
    assert.equal(await scope('runState'), 'ready');
    await scope("switchGame('chess')");
    assert.equal(await scope('game'), 'snake');
  });
});

test('opening a dialog pauses a run; at most one is open; no way of closing resumes', async () => {
  await withPage({ clock: 'paused' }, async ({ page, scope }) => {
    await page.keyboard.press('Space');
    await page.click('#gearBtn');
    assert.deepEqual(await scope('[runState, openOverlay, msgEl.textContent]'), ['paused', 'settingsMask', '已暂停 · R 重开']);
    await scope("showOverlay('helpMask')");
    assert.deepEqual(await scope("[openOverlay, Array.from(document.querySelectorAll('.modalMask.show')).map((m) => m.id).join()]"),
      ['helpMask', 'helpMask']);
    // A click inside the card keeps it open; one on the backdrop closes it.
    await page.click('#helpBody');
    assert.equal(await scope('openOverlay'), 'helpMask');
    await page.mouse.click(3, 3);
    assert.deepEqual(await scope('[openOverlay, runState]'), [null, 'paused']);
    await page.click('#moreBtn');
    await page.click('.modalClose[data-close="allGamesMask"]');
    assert.deepEqual(await scope('[openOverlay, runState]'), [null, 'paused']);
    // In ready, paused or over a dialog changes nothing of the game.
    await scope("gameOver('x')");
    await page.click('#helpBtn');
    assert.deepEqual(await scope('[runState, msgEl.textContent]'), ['over', 'x']);
  });
});

test('the help dialog shows the current game name and its rules line by line', async () => {
  await withPage({ locale: 'en-US' }, async ({ page, scope }) => {
    await page.click('#helpBtn');
    assert.deepEqual(await scope(`[helpTitle.textContent, helpBody.innerHTML, document.querySelector('.helpFoot').textContent]`), [
      'Snake',
      'Arrow keys / WASD to turn; eat to score and speed up.<br>Hard spawns a rock every 50 points; hitting a wall, yourself or a rock ends the run.',
      'Space pause/resume · R restart level · Esc hide window']);
  });
});
