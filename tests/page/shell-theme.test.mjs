// Theme resolution, the system's colour scheme followed live in auto, the palettes.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { withPage, closeBrowser } from './harness.mjs';

after(closeBrowser);

const THEME_VIEW = `[document.documentElement.dataset.theme, PAL.bg,
  getComputedStyle(document.documentElement).getPropertyValue('--ink').trim(),
  Array.from(ctx.getImageData(5, 5, 1, 1).data).join()]`;
// The media-query change event comes a moment after the emulated scheme changes.
const schemeSettles = (page) => page.waitForTimeout(150);
const LIGHT = ['light', '#fdfaf3', '#1f2937', '253,250,243,255'];
const DARK = ['dark', '#111827', '#f1f5f9', '17,24,39,255'];

test('a forced theme wins over the system scheme and ignores its changes', async () => {
  for (const [stored, scheme, want] of [['light', 'dark', LIGHT], ['dark', 'light', DARK]]) {
    await withPage({ storage: { nubrik_theme: stored }, colorScheme: scheme }, async ({ page, scope }) => {
      assert.deepEqual(await scope(THEME_VIEW), want);
      await page.emulateMedia({ colorScheme: stored });
      await page.emulateMedia({ colorScheme: scheme });
      await schemeSettles(page);
      assert.deepEqual(await scope(THEME_VIEW), want);
    });
  }
});

test('auto, and any unknown stored theme, follow the system scheme live', async () => {
  for (const storage of [{}, { nubrik_theme: 'sepia' }]) {
    await withPage({ storage, colorScheme: 'dark' }, async ({ page, scope }) => {
      assert.deepEqual(await scope(THEME_VIEW), DARK);
      await page.emulateMedia({ colorScheme: 'light' });
      await page.waitForFunction(() => document.documentElement.dataset.theme === 'light', null, { timeout: 2000 });
      assert.deepEqual(await scope(THEME_VIEW), LIGHT);
    });
  }
});

test('a scheme change while paused repaints the board without the card; the run stays paused', async () => {
  await withPage({ clock: 'paused' }, async ({ page, scope }) => {
    await page.keyboard.press('Space');
    await page.keyboard.press('Space');
    assert.equal(await scope('Array.from(ctx.getImageData(60, 130, 1, 1).data).join()'), '255,255,255,255');
    await page.emulateMedia({ colorScheme: 'dark' });
    await page.waitForFunction(() => document.documentElement.dataset.theme === 'dark', null, { timeout: 2000 });
    assert.deepEqual(await scope(`[runState, msgEl.textContent, stateEl.textContent,
      Array.from(ctx.getImageData(60, 130, 1, 1).data).join()]`), ['paused', '已暂停 · R 重开', '已暂停', '17,24,39,255']);
    // The pause card in the dark theme.
    await scope('drawPauseOverlay()');
    assert.equal(await scope('Array.from(ctx.getImageData(60, 130, 1, 1).data).join()'), '15,23,42,255');
  });
});

test('the theme selector stores the choice and applies it at once', async () => {
  await withPage({ colorScheme: 'dark' }, async ({ page, scope }) => {
    await page.click('#gearBtn');
    assert.equal(await scope('setTheme.value'), 'auto');
    await page.selectOption('#setTheme', 'light');
    assert.deepEqual((await scope(THEME_VIEW)).slice(0, 3), LIGHT.slice(0, 3));
    await page.selectOption('#setTheme', 'auto');
    assert.deepEqual([await scope("localStorage.getItem('nubrik_theme')"), ...(await scope(THEME_VIEW)).slice(0, 3)],
      ['auto', ...DARK.slice(0, 3)]);
  });
});
