// Hiding the window when the mouse leaves it, on a controlled clock.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { withPage, closeBrowser } from './harness.mjs';

after(closeBrowser);

// As WebKitGTK sends them when the pointer leaves or enters the window: to the root element
// only, without bubbling (the document itself gets neither).
const leave = (page) => page.evaluate(() => document.documentElement.dispatchEvent(new MouseEvent('mouseleave')));
const enter = (page) => page.evaluate(() => document.documentElement.dispatchEvent(new MouseEvent('mouseenter')));
const hides = (page) => page.evaluate(() => window.__fakeHost.calls.filter((c) => c.cmd === 'hide_window').length);
const HIDE_ON = { nubrik_mouse_hide: '1' };

test('the pointer leaving the real window arms the hide; after the delay it pauses, then hides', async () => {
  await withPage({ host: {}, storage: HIDE_ON, clock: 'paused' }, async ({ page, scope, context }) => {
    await page.keyboard.press('Space');
    await page.mouse.move(150, 200);
    const cdp = await context.newCDPSession(page);
    await cdp.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: -20, y: -20 });
    await page.clock.runFor(599);
    assert.deepEqual([await hides(page), await scope('runState')], [0, 'running']);
    await page.clock.runFor(1);
    assert.deepEqual([await hides(page), await scope('runState')], [1, 'paused']);
  });
});

test('entering again, or turning hiding off, before the delay cancels the hide', async () => {
  await withPage({ host: {}, storage: { ...HIDE_ON, nubrik_mouse_delay: '1000' }, clock: 'paused' }, async ({ page, scope }) => {
    await leave(page);
    await page.clock.runFor(900);
    await enter(page);
    await page.clock.runFor(2000);
    assert.equal(await hides(page), 0);
    // A second leave starts the delay again.
    await leave(page);
    await page.clock.runFor(500);
    await leave(page);
    await page.clock.runFor(999);
    assert.equal(await hides(page), 0);
    await page.clock.runFor(1);
    assert.equal(await hides(page), 1);
    // Turned off while pending: nothing.
    await leave(page);
    await page.click('#gearBtn');
    await page.uncheck('#setMouseHide');
    await page.clock.runFor(3000);
    assert.equal(await hides(page), 1);
    assert.deepEqual(await scope("[MOUSE_HIDE, localStorage.getItem('nubrik_mouse_hide')]"), [false, '0']);
  });
});

test('the delay in force when the pointer leaves counts; open dialogs do not stop the hide', async () => {
  await withPage({ host: {}, storage: HIDE_ON, clock: 'paused' }, async ({ page }) => {
    await page.click('#gearBtn');
    await leave(page);
    await page.selectOption('#setMouseDelay', '2000');
    await page.clock.runFor(600);
    assert.equal(await hides(page), 1);
    await leave(page);
    await page.clock.runFor(1999);
    assert.equal(await hides(page), 1);
    await page.clock.runFor(1);
    assert.equal(await hides(page), 2);
  });
});

test('with hiding off a leave does nothing; without a bridge the hide only pauses', async () => {
  await withPage({ host: {}, clock: 'paused' }, async ({ page, scope }) => {
    await page.keyboard.press('Space');
    await leave(page);
    await page.clock.runFor(5000);
    assert.deepEqual([await hides(page), await scope('mouseHideTimer')], [0, 0]);
  });
  await withPage({ storage: HIDE_ON, clock: 'paused' }, async ({ page, scope }) => {
    await page.keyboard.press('Space');
    await page.clock.runFor(100);
    await leave(page);
    await page.clock.runFor(600);
    assert.equal(await scope('runState'), 'paused');
  });
});
