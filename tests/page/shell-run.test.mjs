// Run states through the buttons, Space, R, blur and the host's hidden event; the pause card;
// the table of games, and a game without an entry.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { withPage, closeBrowser } from './harness.mjs';

after(closeBrowser);

// What the shell calls on every entry of the table of games.
const REQUIRED = ['ready', 'start', 'draw'];
const OPTIONAL_FUNCTIONS = ['restart', 'key', 'keyAll', 'keyUp', 'swipe', 'pause', 'release', 'lang', 'loop'];
const VIEW = `({ runState, running, paused, raf, label: stateEl.textContent, main: mainBtn.textContent,
  msg: msgEl.textContent, msgShown: msgEl.style.display, rowShown: diffRow.style.display })`;
// A point of the pause card, off the snake's grid lines.
const CARD_PIXEL = 'Array.from(ctx.getImageData(60, 130, 1, 1).data).join()';

test('the main button walks ready, running, paused, running, over and back to ready', async () => {
  await withPage({ clock: true }, async ({ page, scope }) => {
    assert.deepEqual(await scope(VIEW), { runState: 'ready', running: false, paused: false, raf: 0,
      label: '准备开始', main: '开始', msg: '第一次玩？按 Alt+T 一键隐藏/显示', msgShown: 'none', rowShown: 'flex' });
    await page.click('#mainBtn');
    const run = await scope(VIEW);
    assert.deepEqual([run.runState, run.running, run.paused, run.label, run.main, run.msg, run.msgShown, run.rowShown],
      ['running', true, false, '游戏中', '暂停', 'WASD/方向键 转向，空格暂停', 'block', 'none']);
    assert.notEqual(run.raf, 0);
    await page.click('#mainBtn');
    assert.deepEqual(await scope(VIEW), { runState: 'paused', running: true, paused: true, raf: 0,
      label: '已暂停', main: '继续', msg: '已暂停 · R 重开', msgShown: 'block', rowShown: 'none' });
    assert.equal(await scope(CARD_PIXEL), '255,255,255,255');
    await page.clock.runFor(60000);
    const before = await scope('performance.now()');
    await page.click('#mainBtn');
    const resumed = await scope(`[${VIEW}, lastT >= ${before}, ${CARD_PIXEL}]`);
    assert.deepEqual([resumed[0].runState, resumed[0].label, resumed[0].main, resumed[0].msg],
      ['running', '游戏中', '暂停', '继续游戏中']);
    assert.equal(resumed[1], true);
    assert.notEqual(resumed[2], '255,255,255,255');
    await scope("gameOver('the end')");
    assert.deepEqual(await scope(VIEW), { runState: 'over', running: false, paused: false, raf: 0,
      label: '结束', main: '再来一局', msg: 'the end', msgShown: 'block', rowShown: 'none' });
    await page.click('#mainBtn');
    assert.deepEqual(await scope('[runState, diffRow.style.display, msgEl.style.display, score]'),
      ['ready', 'flex', 'none', 0]);
  });
});

test('Space is taken by its code, in every state; R restarts from every state', async () => {
  await withPage({ scopeOf: 'snake', clock: 'paused' }, async ({ page, scope }) => {
    const key = (init) => page.evaluate((i) => document.dispatchEvent(
      new KeyboardEvent('keydown', { ...i, bubbles: true, cancelable: true })), init);
    assert.equal(await key({ key: ' ', code: 'KeyX' }), true);
    assert.equal(await scope('runState'), 'ready');
    assert.equal(await key({ key: 'Unidentified', code: 'Space', shiftKey: true }), false);
    assert.equal(await scope('runState'), 'running');
    await page.keyboard.press('Space');
    assert.equal(await scope('runState'), 'paused');
    // R while paused runs again on a new board, without the pause card.
    await scope('S.snake[0].x = 4');
    await page.keyboard.press('r');
    assert.deepEqual(await scope(`[runState, S.snake[0].x, ${CARD_PIXEL} !== '255,255,255,255']`),
      ['running', 10, true]);
    await scope("gameOver('x')");
    await page.keyboard.press('Space'); // Space in over starts at once
    assert.equal(await scope('runState'), 'running');
    await scope("gameOver('x'); refreshForGame()");
    await page.keyboard.press('Shift+R');
    assert.equal(await scope('runState'), 'running');
    // Ctrl+R restarts, its default (the reload) prevented.
    await scope("gameOver('x')");
    assert.equal(await key({ key: 'r', code: 'KeyR', ctrlKey: true }), false);
    assert.equal(await scope('runState'), 'running');
  });
});

test('the restart button restarts in every state, ready and over included', async () => {
  await withPage({ clock: 'paused' }, async ({ page, scope }) => {
    for (const setup of ['', 'startGame()', 'startGame(); pauseGame()', "startGame(); gameOver('x')"]) {
      await scope(`refreshForGame(); ${setup}`);
      await page.click('#resetBtn');
      assert.deepEqual(await scope('[runState, running, paused, mainBtn.textContent]'),
        ['running', true, false, '暂停'], setup);
    }
  });
});

test('game keys act only while a run goes on unpaused', async () => {
  await withPage({ scopeOf: 'snake', clock: 'paused' }, async ({ page, scope }) => {
    await page.keyboard.press('ArrowUp');
    assert.equal(await scope('S.next'), null);
    await page.keyboard.press('Space');
    await page.keyboard.press('Space');
    await page.keyboard.press('ArrowUp');
    assert.equal(await scope('S.next'), null);
    await page.keyboard.press('Space');
    await page.keyboard.press('ArrowUp');
    assert.deepEqual(await scope('S.next'), { x: 0, y: -1 });
  });
});

test('blur pauses a run and dims; focus undims and leaves it paused', async () => {
  await withPage({ storage: { nubrik_opacity: '0.8' }, clock: 'paused' }, async ({ page, scope }) => {
    const opacity = () => scope('document.body.style.opacity');
    assert.equal(await opacity(), '0.8');
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    assert.deepEqual([await opacity(), await scope('runState')], ['0.58', 'ready']);
    await page.evaluate(() => window.dispatchEvent(new Event('focus')));
    await page.keyboard.press('Space');
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    assert.deepEqual([await opacity(), await scope('runState')], ['0.58', 'paused']);
    await page.evaluate(() => window.dispatchEvent(new Event('focus')));
    assert.deepEqual([await opacity(), await scope('runState')], ['0.8', 'paused']);
  });
  await withPage({ storage: { nubrik_opacity: '0.55' } }, async ({ page, scope }) => {
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    assert.equal(await scope('document.body.style.opacity'), '0.4');
  });
});

test('the host hidden event pauses a running run and nothing else', async () => {
  await withPage({ host: {}, clock: 'paused' }, async ({ page, scope }) => {
    await page.evaluate(() => window.__fakeHost.emit('zuvo-hidden'));
    assert.equal(await scope('runState'), 'ready');
    await page.keyboard.press('Space');
    await page.evaluate(() => window.__fakeHost.emit('zuvo-hidden'));
    assert.equal(await scope('runState'), 'paused');
    await page.evaluate(() => window.__fakeHost.emit('zuvo-hidden'));
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    assert.deepEqual(await scope('[runState, msgEl.textContent]'), ['paused', '已暂停 · R 重开']);
  });
});

test('every game of the dock has a complete entry or is shown as not playable', async () => {
  await withPage({ host: {} }, async ({ scope }) => {
    const table = await scope(`GAME_IDS.map((id) => {
      const e = GAMES[id];
      if (!e) return [id, null];
      return [id, Object.keys(e).filter((k) => typeof e[k] !== 'function' && !['hintCommon', 'bump'].includes(k))
        .concat(${JSON.stringify(REQUIRED)}.filter((k) => typeof e[k] !== 'function'))];
    })`);
    assert.equal(table.length, 14);
    const unbuilt = [];
    for (const [id, faults] of table) {
      if (faults === null) unbuilt.push(id);
      else assert.deepEqual(faults, [], `${id}: members that are missing or no function`);
    }
    assert.deepEqual(await scope(`Object.keys(GAMES).filter((id) => !GAME_IDS.includes(id))`), [],
      'entries of games that are not in the dock');
    assert.deepEqual(await scope(`Object.keys(GAMES).flatMap((id) => Object.keys(GAMES[id]))
      .filter((k) => ![...${JSON.stringify(REQUIRED)}, ...${JSON.stringify(OPTIONAL_FUNCTIONS)}, 'hintCommon', 'bump'].includes(k))`),
    [], 'members the shell never calls');
    // Every game without an entry is tested below; with all games written, snake stands in.
    if (unbuilt.length === 0) unbuilt.push('snake');
    await checkNotPlayable(unbuilt);
  });
});

async function checkNotPlayable(ids) {
  await withPage({ host: {} }, async ({ page, scope }) => {
    await scope(`for (const id of ${JSON.stringify(ids)}) delete GAMES[id]`);
    for (const id of ids) {
      await page.click('#moreBtn');
      await page.click(`.gameItem[data-pick="${id}"] .giName`);
      const got = await scope(`({ game, runState, overlay: openOverlay, msg: msgEl.textContent,
        wantMsg: t('r.' + game), hint: keysHint.innerHTML, wantHint: hintHTML(game),
        pixel: Array.from(ctx.getImageData(180, 180, 1, 1).data).join(), stored: localStorage.getItem('nubrik_last_game') })`);
      assert.deepEqual([got.game, got.runState, got.overlay, got.msg, got.hint, got.pixel, got.stored],
        [id, 'ready', null, got.wantMsg, got.wantHint, '253,250,243,255', id]);
      assert.notEqual(got.msg, 'r.' + id);
      for (const press of ['Space', 'r', 'ArrowUp']) await page.keyboard.press(press);
      await page.click('#mainBtn');
      await page.click('#resetBtn');
      assert.deepEqual(await scope('[runState, running, stateEl.textContent]'), ['ready', false, '准备开始'], id);
      await page.click('#helpBtn');
      assert.equal(await scope('helpTitle.textContent'), await scope(`t('game.${id}')`));
      await page.keyboard.press('Escape');
      await page.click('#langBtn');
      await page.click('#langBtn');
    }
  });
}

test('the keys hint of flappy has its own common line', async () => {
  await withPage({}, async ({ scope }) => {
    assert.match(await scope("(switchGame('flappy'), keysHint.innerHTML)"), /R restart|R 重开/);
    assert.doesNotMatch(await scope('keysHint.innerHTML'), /空格暂停/);
  });
});

test('the score bump plays only for 2048 and only when the shown score changes', async () => {
  await withPage({}, async ({ scope }) => {
    assert.equal(await scope("score = 10; setHud(); scoreEl.classList.contains('bump')"), false);
    await scope("switchGame('g2048'); scoreEl.classList.remove('bump')");
    assert.equal(await scope("score = 0; setHud(); scoreEl.classList.contains('bump')"), false);
    assert.equal(await scope("score = 4; setHud(); scoreEl.classList.contains('bump')"), true);
  });
});

test('a draw error while the theme changes is swallowed; attribute and palette are set', async () => {
  await withPage({ scopeOf: 'snake', clock: 'paused' }, async ({ page, scope }) => {
    await scope("S.snake = null"); // drawSnake now throws
    await page.click('#gearBtn');
    await page.selectOption('#setTheme', 'dark');
    assert.deepEqual(await scope("[document.documentElement.dataset.theme, PAL.bg]"), ['dark', '#111827']);
  });
});

test('a draw error on resume is swallowed; the run goes on and its loop is asked for again', async () => {
  await withPage({ clock: true }, async ({ page, scope }) => {
    await page.click('#mainBtn');
    await page.click('#mainBtn');
    await scope("const real = redrawGame; redrawGame = () => { redrawGame = real; throw new Error('no board'); }");
    await page.click('#mainBtn');
    const after = await scope('[runState, paused, raf]');
    assert.deepEqual(after.slice(0, 2), ['running', false]);
    assert.notEqual(after[2], 0);
  });
});

test('pointer positions reach drawing units of the 360-unit buffer shown at 264 pixels', async () => {
  await withPage({}, async ({ page, scope }) => {
    const box = await page.locator('#cv').boundingBox();
    assert.equal(box.width, 264);
    const p = await scope(`canvasPoint({ clientX: ${box.x + 132}, clientY: ${box.y + 264} })`);
    assert.deepEqual(p, { x: 180, y: 360 });
  });
});
