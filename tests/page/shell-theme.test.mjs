// Theme resolution, the system's colour scheme followed live in auto, the palettes.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { withPage, closeBrowser } from './harness.mjs';

after(closeBrowser);

const THEME_VIEW = `[document.documentElement.dataset.theme, PAL.bg,
  getComputedStyle(document.documentElement).getPropertyValue('--ink').trim(),
  Array.from(ctx.getImageData(5, 5, 1, 1).data).join()]`;
// Counts the system scheme's change events from here on; the page's own listener, added
// at start-up, hears each of them first.
const countSchemeChanges = (page) => page.evaluate(() => {
  window.__schemeChanges = 0;
  matchMedia('(prefers-color-scheme: dark)').addEventListener('change', () => { window.__schemeChanges++; });
});
const schemeChanged = (page, times) =>
  page.waitForFunction((n) => window.__schemeChanges >= n, times, { timeout: 2000 });
const LIGHT = ['light', '#fdfaf3', '#1f2937', '253,250,243,255'];
const DARK = ['dark', '#111827', '#f1f5f9', '17,24,39,255'];

test('a forced theme wins over the system scheme and ignores its changes', async () => {
  for (const [stored, scheme, want] of [['light', 'dark', LIGHT], ['dark', 'light', DARK]]) {
    await withPage({ storage: { nubrik_theme: stored }, colorScheme: scheme }, async ({ page, scope }) => {
      assert.deepEqual(await scope(THEME_VIEW), want);
      await countSchemeChanges(page);
      await page.emulateMedia({ colorScheme: stored });
      await schemeChanged(page, 1);
      assert.deepEqual(await scope(THEME_VIEW), want);
      await page.emulateMedia({ colorScheme: scheme });
      await schemeChanged(page, 2);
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

test('a scheme change while paused repaints the board and then the card; the run stays paused', async () => {
  await withPage({ clock: 'paused' }, async ({ page, scope }) => {
    await page.keyboard.press('Space');
    await page.keyboard.press('Space');
    assert.equal(await scope('Array.from(ctx.getImageData(60, 130, 1, 1).data).join()'), '255,255,255,255');
    await page.emulateMedia({ colorScheme: 'dark' });
    await page.waitForFunction(() => document.documentElement.dataset.theme === 'dark', null, { timeout: 2000 });
    assert.deepEqual(await scope(`[runState, msgEl.textContent, stateEl.textContent,
      Array.from(ctx.getImageData(60, 130, 1, 1).data).join()]`), ['paused', '已暂停 · R 重开', '已暂停', '15,23,42,255']);
    // One veil, not two: the theme change leaves the canvas as one paused redraw does.
    assert.equal(await scope('Array.from(ctx.getImageData(5, 5, 1, 1).data).join()'),
      await scope(`(redrawGame(), Array.from(ctx.getImageData(5, 5, 1, 1).data).join())`));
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

// The fifteen colour variables: [name, light, dark, kind]; the accent four are the same in
// every theme.
const COLOUR_VARS = [
  ['--card-bg', 'rgba(255,255,255,.66)', 'rgba(17,24,39,.66)', 'color'],
  ['--card-border', 'rgba(255,255,255,.82)', 'rgba(255,255,255,.10)', 'color'],
  ['--ink', '#1f2937', '#f1f5f9', 'color'],
  ['--muted', '#6b7280', '#94a3b8', 'color'],
  ['--dock-bg', 'rgba(255,255,255,.55)', 'rgba(15,23,42,.55)', 'color'],
  ['--tab-bg', 'transparent', 'transparent', 'color'],
  ['--tab-hover', 'rgba(0,0,0,.05)', 'rgba(255,255,255,.08)', 'color'],
  ['--active-a', '#fb923c', '#fb923c', 'color'],
  ['--active-b', '#f97316', '#f97316', 'color'],
  ['--active-text', '#fff', '#fff', 'color'],
  ['--btn-secondary', 'rgba(243,244,246,.9)', 'rgba(51,65,85,.8)', 'color'],
  ['--shadow', '0 10px 28px rgba(15,23,42,.14)', '0 10px 30px rgba(0,0,0,.42)', 'shadow'],
  ['--modal-bg', '#ffffff', '#111827', 'color'],
  ['--modal-border', 'rgba(15,23,42,.10)', 'rgba(255,255,255,.12)', 'color'],
  ['--btn-shadow', '0 4px 12px rgba(249,115,22,.32)', '0 4px 12px rgba(249,115,22,.32)', 'shadow'],
];

// Each variable as the browser resolves it on an element, beside the expected value resolved
// the same way, so the spelling in the style sheet does not matter.
function resolveColours([vars, column]) {
  const probe = document.createElement('div');
  document.body.appendChild(probe);
  const root = getComputedStyle(document.documentElement);
  const out = vars.map(([name, light, dark, kind]) => {
    const prop = kind === 'shadow' ? 'boxShadow' : 'backgroundColor';
    probe.style[prop] = `var(${name})`;
    const got = getComputedStyle(probe)[prop];
    probe.style[prop] = column === 'light' ? light : dark;
    const want = getComputedStyle(probe)[prop];
    return { name, set: root.getPropertyValue(name).trim() !== '', got, want };
  });
  probe.remove();
  return out;
}

test('all fifteen colour variables take their values for the system scheme and the forced themes', async () => {
  const conditions = [
    { colorScheme: 'light', theme: 'auto', column: 'light' },
    { colorScheme: 'dark', theme: 'auto', column: 'dark' },
    { colorScheme: 'light', theme: 'dark', column: 'dark' },
    { colorScheme: 'dark', theme: 'light', column: 'light' },
    // Before the script sets the attribute, the system scheme's own block decides.
    { colorScheme: 'dark', theme: 'auto', column: 'dark', unset: true },
  ];
  for (const { colorScheme, theme, column, unset } of conditions) {
    await withPage({ storage: { nubrik_theme: theme }, colorScheme }, async ({ page }) => {
      if (unset) await page.evaluate(() => document.documentElement.removeAttribute('data-theme'));
      const label = `${colorScheme} scheme, theme ${theme}${unset ? ', no attribute' : ''}`;
      for (const { name, set, got, want } of await page.evaluate(resolveColours, [COLOUR_VARS, column])) {
        assert.ok(set, `${name} is set (${label})`);
        assert.equal(got, want, `${name} (${label})`);
      }
    });
  }
});
