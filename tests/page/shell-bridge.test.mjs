// The page's side of the host commands: hostInvoke, the settings dialog and its panic-key
// change, the page preferences, and the update dialog's install.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { withPage, closeBrowser } from './harness.mjs';

after(closeBrowser);

const calls = (page, cmd) => page.evaluate((c) => window.__fakeHost.calls.filter((x) => x.cmd === c), cmd);
const settle = (page, i, ok, value) => page.evaluate(([a, b, c]) => window.__fakeHost.settle(a, b, c), [i, ok, value]);
const panicView = `[setPanic.value, PANIC_KEY, setPanicNote.textContent, keysHint.querySelector('b').textContent]`;

test('hostInvoke: nothing without a bridge; a call that throws is a rejection, not success', async () => {
  await withPage({}, async ({ scope }) => {
    assert.equal(await scope("hostInvoke('get_settings') === undefined"), true);
  });
  await withPage({ host: { get_settings: { throws: 'boom' }, hide_window: { reject: 'no' } } }, async ({ scope }) => {
    assert.equal(await scope("hostInvoke('get_settings').then(() => 'ok', (e) => 'failed: ' + errorText(e))"), 'failed: boom');
    assert.equal(await scope("hostInvoke('hide_window').then(() => 'ok', (e) => 'failed: ' + e)"), 'failed: no');
    assert.equal(await scope("hostInvoke('set_window_title', { title: 'Nubrik' }).then((v) => v)"), null);
  });
});

test('a panic-key change that the host takes: the key, the note, the hints follow', async () => {
  await withPage({ host: {}, locale: 'en-US' }, async ({ page, scope }) => {
    await page.click('#gearBtn');
    await page.selectOption('#setPanic', 'Ctrl+Shift+X');
    assert.deepEqual(await calls(page, 'set_panic_key'), [{ cmd: 'set_panic_key', args: { key: 'Ctrl+Shift+X' } }]);
    assert.deepEqual(await scope(panicView),
      ['Ctrl+Shift+X', 'Ctrl+Shift+X', 'Panic key changed to Ctrl+Shift+X', 'Ctrl+Shift+X Hide/Show']);
    // Ticking mouse-leave hiding puts the note back.
    await page.check('#setMouseHide');
    assert.equal(await scope('setPanicNote.textContent'), await scope("t('set.panicNote')"));
  });
});

test('a refused or throwing panic-key change puts the selector back and shows the error as text', async () => {
  const error = 'register failed: <b>taken</b>';
  for (const answer of [{ reject: error }, { throws: error }]) {
    await withPage({ host: { set_panic_key: answer }, locale: 'en-US' }, async ({ page, scope }) => {
      await page.click('#gearBtn');
      await page.selectOption('#setPanic', 'Alt+M');
      assert.deepEqual(await scope(panicView), ['Alt+T', 'Alt+T', 'Failed (maybe in use):  ' + error, 'Alt+T Hide/Show']);
      assert.equal(await scope('setPanicNote.children.length'), 0);
    });
  }
});

test('without a bridge a panic-key change is taken at once', async () => {
  await withPage({}, async ({ page, scope }) => {
    await page.click('#gearBtn');
    await page.selectOption('#setPanic', 'Alt+Q');
    assert.deepEqual(await scope(panicView), ['Alt+Q', 'Alt+Q', '老板键已切换为 Alt+Q', 'Alt+Q 隐藏/显示']);
  });
});

test('overlapping panic-key changes: the selector ends on the key in force', async () => {
  // While a change is pending the selector shows it; when the later one fails after the
  // earlier one went through, the selector shows the earlier key, which the host now holds.
  await withPage({ host: { set_panic_key: { pending: true } } }, async ({ page, scope }) => {
    await page.click('#gearBtn');
    await page.selectOption('#setPanic', 'Alt+Q');
    await page.selectOption('#setPanic', 'Alt+M');
    assert.deepEqual(await scope('[setPanic.value, PANIC_KEY]'), ['Alt+M', 'Alt+T']);
    // Refilling the dialog while a change is pending keeps showing that change.
    await scope("applyLang('zh')");
    assert.equal(await scope('setPanic.value'), 'Alt+M');
    await settle(page, 0, true, null);
    assert.deepEqual(await scope('[setPanic.value, PANIC_KEY]'), ['Alt+M', 'Alt+Q']);
    await settle(page, 1, false, 'register failed: busy');
    assert.deepEqual(await scope(panicView), ['Alt+Q', 'Alt+Q', '切换失败（可能被占用）： register failed: busy', 'Alt+Q 隐藏/显示']);
  });
  // Replies in the other order: the earlier one failing last leaves the later key.
  await withPage({ host: { set_panic_key: { pending: true } } }, async ({ page, scope }) => {
    await page.click('#gearBtn');
    await page.selectOption('#setPanic', 'Alt+Q');
    await page.selectOption('#setPanic', 'Alt+M');
    await settle(page, 1, true, null);
    await settle(page, 0, false, 'register failed: busy');
    assert.deepEqual(await scope('[setPanic.value, PANIC_KEY]'), ['Alt+M', 'Alt+M']);
  });
});

test('the two host flags are sent and never put back, also when the host fails', async () => {
  await withPage({ host: { set_always_on_top: { reject: 'x' }, set_start_minimized: { throws: 'y' } } },
    async ({ page, scope }) => {
      await page.click('#gearBtn');
      await page.check('#setTop');
      await page.check('#setMin');
      await page.uncheck('#setMin');
      assert.deepEqual((await calls(page, 'set_always_on_top')).map((c) => c.args), [{ enabled: true }]);
      assert.deepEqual((await calls(page, 'set_start_minimized')).map((c) => c.args), [{ enabled: true }, { enabled: false }]);
      assert.deepEqual(await scope('[setTop.checked, SETTINGS.alwaysOnTop, setMin.checked, SETTINGS.startMinimized]'),
        [true, true, false, false]);
    });
});

test('the page preferences in the settings dialog', async () => {
  await withPage({ storage: { nubrik_mouse_delay: '750' }, locale: 'en-US' }, async ({ page, scope }) => {
    await page.click('#gearBtn');
    const delay = () => scope(`[setMouseDelay.disabled, setMouseDelay.style.opacity, setMouseDelay.selectedIndex,
      Array.from(setMouseDelay.options).map((o) => o.textContent).join('|')]`);
    assert.deepEqual(await delay(), [true, '0.5', -1, '0.3 s|0.6 s|1.0 s|1.5 s|2.0 s']);
    await page.check('#setMouseHide');
    assert.deepEqual((await delay()).slice(0, 2), [false, '1']);
    assert.equal(await scope("localStorage.getItem('nubrik_mouse_hide')"), '1');
    await page.selectOption('#setMouseDelay', '300');
    assert.deepEqual(await scope("[MOUSE_DELAY, localStorage.getItem('nubrik_mouse_delay')]"), [300, '300']);
    await scope("applyLang('zh')"); // the dialog covers the language button
    assert.equal((await delay())[3], '0.3 秒|0.6 秒|1.0 秒|1.5 秒|2.0 秒');
    // The opacity range acts while it moves.
    await page.locator('#setOpacity').fill('55');
    assert.deepEqual(await scope("[OPACITY, setOpacityVal.textContent, document.body.style.opacity, localStorage.getItem('nubrik_opacity')]"),
      [0.55, '55%', '0.55', '0.55']);
    await page.selectOption('#setTheme', 'light');
    assert.deepEqual(await scope("[THEME, document.documentElement.dataset.theme, localStorage.getItem('nubrik_theme')]"),
      ['light', 'light', 'light']);
  });
});

test('the update dialog shows the offer as text and installs with the offered url and checksum', async () => {
  const update = { version: 'v2.0.0<script>', notes: 'line one\n<img src=x onerror="window.__pwned=1">',
    url: 'https://dl.test/nubrik', sha256: 'abc123' };
  await withPage({ host: { check_update: update, install_update: { pending: true } }, locale: 'en-US', clock: 'paused' },
    async ({ page, scope }) => {
      const view = () => scope(`({ shown: updateMask.classList.contains('show'), title: upTitle.textContent,
        ver: upVer.textContent, notes: upNotes.textContent, tags: updateMask.querySelectorAll('img,script').length,
        status: upStatus.textContent, statusShown: upStatus.style.display,
        go: upGo.textContent, goOff: upGo.disabled, laterOff: upLater.disabled, later: upLater.textContent })`);
      const first = await view();
      assert.deepEqual(first, { shown: true, title: 'New version available', ver: 'vv2.0.0<script>',
        notes: update.notes, tags: 0, status: '', statusShown: 'none', go: 'Update now', goOff: false,
        laterOff: false, later: 'Later' });
      // It does not pause a run under it.
      await page.keyboard.press('Space');
      await page.click('#upGo');
      assert.deepEqual(await calls(page, 'install_update'),
        [{ cmd: 'install_update', args: { url: 'https://dl.test/nubrik', sha256: 'abc123' } }]);
      const busy = await view();
      assert.deepEqual([busy.go, busy.goOff, busy.laterOff, busy.status, busy.statusShown],
        ['Installing…', true, true, 'Downloading and installing…', 'block']);
      assert.equal(await scope('runState'), 'running');
      await settle(page, 0, true, null);
      assert.equal((await view()).status, 'Updated, restarting…');
      assert.equal(await page.evaluate(() => window.__pwned), undefined);
    });
});

test('a failed install shows the error as text and gives the buttons back; Later closes', async () => {
  await withPage({ host: { check_update: { version: '2.0.0', notes: '', url: 'https://dl.test/n' },
    install_update: { reject: 'checksum mismatch <i>!</i>' } } }, async ({ page, scope }) => {
    assert.equal(await scope('upNotes.textContent'), '稳定性与体验优化');
    await page.click('#upGo');
    assert.deepEqual((await calls(page, 'install_update'))[0].args, { url: 'https://dl.test/n', sha256: '' });
    assert.deepEqual(await scope('[upStatus.textContent, upStatus.children.length, upGo.disabled, upLater.disabled, upGo.textContent]'),
      ['更新失败，请稍后重试 checksum mismatch <i>!</i>', 0, false, false, '立即更新']);
    await page.click('#upGo');
    assert.equal((await calls(page, 'install_update')).length, 2);
    await page.click('#upLater');
    assert.equal(await scope("updateMask.classList.contains('show')"), false);
  });
  // A call that throws while being made is a failure too.
  await withPage({ host: { check_update: { version: '2', url: 'u', sha256: 's' }, install_update: { throws: 'gone' } } },
    async ({ page, scope }) => {
      await page.click('#upGo');
      assert.deepEqual(await scope('[upStatus.textContent, upGo.disabled]'), ['更新失败，请稍后重试 gone', false]);
    });
});

test('no offer, an offer that is no object, or a failed check leave the dialog closed', async () => {
  for (const answer of [null, { reject: 'offline' }, 'v2', 7]) {
    await withPage({ host: { check_update: answer } }, async ({ scope }) => {
      assert.equal(await scope("updateMask.classList.contains('show')"), false, JSON.stringify(answer));
    });
  }
});
