// Key routing order: Alt+T first, then an open dialog, Escape, R, Space, the game's keys; touches.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { withPage, closeBrowser } from './harness.mjs';

after(closeBrowser);

// Sends one key down to the document; answers whether the page left its default alone.
function keyDown(page, init) {
  return page.evaluate((i) => document.dispatchEvent(
    new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...i })), init);
}
const hides = (page) => page.evaluate(() => window.__fakeHost.calls.filter((c) => c.cmd === 'hide_window').length);

test('Alt+T hides the window whatever the panic key, also with a dialog open', async () => {
  await withPage({ host: { get_settings: { panic_key: 'Alt+Q' } } }, async ({ page, scope }) => {
    assert.equal(await scope('PANIC_KEY'), 'Alt+Q');
    assert.equal(await keyDown(page, { key: 't', code: 'KeyT', altKey: true }), false);
    assert.equal(await keyDown(page, { key: 'T', code: 'KeyT', altKey: true, shiftKey: true }), false);
    assert.equal(await hides(page), 2);
    await page.click('#helpBtn');
    await page.keyboard.press('Alt+t');
    assert.deepEqual([await hides(page), await scope('openOverlay')], [3, 'helpMask']);
    // T without Alt is no key of the shell.
    assert.equal(await keyDown(page, { key: 't', code: 'KeyT' }), true);
  });
});

test('with a dialog open, Escape closes it instead of hiding and every other key is ignored', async () => {
  await withPage({ scopeOf: 'snake', host: {}, clock: 'paused' }, async ({ page, scope }) => {
    await page.keyboard.press('Space');
    for (const id of ['#gearBtn', '#helpBtn', '#moreBtn']) {
      await page.click(id);
      assert.equal(await scope('runState'), 'paused');
      for (const init of [{ key: 'r', code: 'KeyR' }, { key: ' ', code: 'Space' }, { key: 'ArrowUp', code: 'ArrowUp' }]) {
        assert.equal(await keyDown(page, init), true, init.key);
      }
      assert.deepEqual(await scope('[runState, S.next]'), ['paused', null]);
      assert.equal(await keyDown(page, { key: 'Escape', code: 'Escape' }), false);
      assert.deepEqual([await scope('openOverlay'), await hides(page), await scope('runState')], [null, 0, 'paused']);
    }
  });
});

test('Escape without a dialog hides; the run pauses on the hidden event, not on the key', async () => {
  await withPage({ host: {}, clock: 'paused' }, async ({ page, scope }) => {
    await page.keyboard.press('Space');
    assert.equal(await keyDown(page, { key: 'Escape', code: 'Escape' }), false);
    assert.deepEqual([await hides(page), await scope('runState')], [1, 'running']);
    await page.evaluate(() => window.__fakeHost.emit('zuvo-hidden'));
    assert.equal(await scope('runState'), 'paused');
  });
});

test('without a bridge Alt+T and Escape still keep their default action away, hiding nothing', async () => {
  await withPage({}, async ({ page, scope }) => {
    assert.equal(await keyDown(page, { key: 't', altKey: true }), false);
    assert.equal(await keyDown(page, { key: 'Escape' }), false);
    assert.equal(await scope('runState'), 'ready');
  });
});

test('the update dialog does not block keys: Space, R and the game keys act, Escape hides', async () => {
  const update = { version: '2.0.0', notes: 'n', url: 'https://x.test/a', sha256: 'ff' };
  await withPage({ scopeOf: 'snake', host: { check_update: update }, clock: 'paused' }, async ({ page, scope }) => {
    assert.equal(await scope("updateMask.classList.contains('show')"), true);
    await page.keyboard.press('Space');
    assert.equal(await scope('runState'), 'running');
    await page.keyboard.press('ArrowUp');
    assert.deepEqual(await scope('S.next'), { x: 0, y: -1 });
    await page.keyboard.press('r');
    assert.deepEqual(await scope('[runState, S.next]'), ['running', null]);
    await page.keyboard.press('Escape');
    assert.deepEqual([await hides(page), await scope("updateMask.classList.contains('show')")], [1, true]);
    // Its backdrop does not close it.
    await page.mouse.click(3, 3);
    assert.equal(await scope("updateMask.classList.contains('show')"), true);
  });
});

test('held keys repeat: each repeat of Space toggles, each repeat of R restarts', async () => {
  await withPage({ scopeOf: 'snake', clock: 'paused' }, async ({ page, scope }) => {
    const states = [];
    for (let i = 0; i < 3; i++) {
      await keyDown(page, { key: ' ', code: 'Space', repeat: i > 0 });
      states.push(await scope('runState'));
    }
    assert.deepEqual(states, ['running', 'paused', 'running']);
    await scope('S.snake[0].x = 2');
    await keyDown(page, { key: 'r', code: 'KeyR', repeat: true });
    assert.equal(await scope('S.snake[0].x'), 10);
  });
});

test('a touch on the board records its point; its end does nothing outside 2048', async () => {
  await withPage({ scopeOf: 'snake', clock: 'paused' }, async ({ page, context, scope }) => {
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 1 });
    const box = await page.locator('#cv').boundingBox();
    const at = { x: Math.round(box.x + 40), y: Math.round(box.y + 50) };
    const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
    await scope('S.snake[0].x = 3');
    await touch('touchStart', [at]);
    assert.deepEqual(await scope('touchStart'), at);
    // A swipe far enough for 2048 leaves snake's board, run state and the point alone
    // (upwards: a sideways swipe can make the browser go back in its history).
    await touch('touchMove', [{ x: at.x, y: at.y - 45 }]);
    await touch('touchEnd', []);
    assert.deepEqual(await scope('[touchStart, runState, S.snake[0].x, S.next]'), [at, 'ready', 3, null]);
    // In 2048 the end of a touch consumes the point.
    await scope("switchGame('g2048')");
    await touch('touchStart', [at]);
    await touch('touchEnd', []);
    assert.equal(await scope('touchStart'), null);
  });
});
