// Page start-up: the order of host calls, the globals the page adds, the host settings
// arriving later, the first-run tip, and a start with storage that throws.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { withPage, closeBrowser } from './harness.mjs';

after(closeBrowser);

const UPDATE = { version: '1.9.0', notes: 'fixes', url: 'https://example.test/n', sha256: 'ab' };

test('with a bridge, start-up asks settings, then the update, then listens, then sets the title', async () => {
  await withPage({ host: { get_settings: null, check_update: null } }, async ({ page, scope }) => {
    const calls = await page.evaluate(() => window.__fakeHost.calls);
    assert.deepEqual(calls, [
      { cmd: 'get_settings', args: undefined },
      { cmd: 'check_update', args: undefined },
      { cmd: 'event.listen', args: { event: 'zuvo-hidden' } },
      { cmd: 'set_window_title', args: { title: 'Nubrik' } },
    ]);
    assert.equal(await page.evaluate(() => window.__zuvoReady), true);
    assert.equal(await page.evaluate(() => typeof window.__zuvoHide), 'function');
    assert.deepEqual(await scope('[runState, game, document.title]'), ['ready', 'snake', 'Nubrik']);
  });
});

test('without a bridge the page starts alone and defines no hide function', async () => {
  await withPage({}, async ({ page, scope }) => {
    assert.equal(await page.evaluate(() => window.__zuvoReady), true);
    assert.equal(await page.evaluate(() => 'zuvoHide' in window || '__zuvoHide' in window), false);
    assert.deepEqual(await scope('[runState, PANIC_KEY, SETTINGS.alwaysOnTop, openOverlay]'),
      ['ready', 'Alt+T', false, null]);
    assert.equal(await scope("document.getElementById('updateMask').classList.contains('show')"), false);
  });
});

test('the shipped page adds only __zuvoReady and, with a bridge, __zuvoHide to window', async () => {
  for (const [host, want] of [[undefined, ['__zuvoReady']], [{}, ['__zuvoHide', '__zuvoReady']]]) {
    const { page, context } = await import('./harness.mjs').then((h) => h.openPage({ host, hook: false }));
    try {
      // A fresh page of the same origin shows what the browser and the fake bridge define.
      const names = await page.evaluate(() => Object.getOwnPropertyNames(window));
      const blank = await context.newPage();
      await blank.goto('about:blank');
      const base = new Set(await blank.evaluate(() => Object.getOwnPropertyNames(window)));
      const added = names.filter((n) => !base.has(n) && n !== '__NUBRIK__' && n !== '__fakeHost').sort();
      assert.deepEqual(added, want);
    } finally {
      await context.close();
    }
  }
});

test('host settings arriving after start-up replace the key and fill the dialog', async () => {
  await withPage({ host: { get_settings: { pending: true } } }, async ({ page, scope }) => {
    assert.equal(await scope('runState'), 'ready');
    await page.evaluate(() => window.__fakeHost.settle(0, true,
      { panic_key: 'Ctrl+Shift+X', always_on_top: true, start_minimized: false }));
    await page.click('#gearBtn');
    assert.deepEqual(await scope(`[PANIC_KEY, setPanic.value, setTop.checked, setMin.checked,
      keysHint.querySelector('b').textContent]`),
    ['Ctrl+Shift+X', 'Ctrl+Shift+X', true, false, 'Ctrl+Shift+X 隐藏/显示']);
  });
});

test('a stored panic key outside the five shows literally and selects no option', async () => {
  const key = '<img src=x onerror="window.__pwned=1">';
  await withPage({ host: { get_settings: { panic_key: key } } }, async ({ page, scope }) => {
    await page.click('#gearBtn');
    assert.equal(await scope('setPanic.selectedIndex'), -1);
    assert.equal(await scope("keysHint.querySelector('b').textContent"), key + ' 隐藏/显示');
    assert.equal(await scope('keysHint.querySelectorAll("img").length'), 0);
    assert.equal(await page.evaluate(() => window.__pwned), undefined);
  });
});

test('settings that fail, throw or come back empty leave the defaults', async () => {
  for (const answer of [{ reject: 'no settings' }, { throws: 'bridge broke' }, null, 'odd']) {
    await withPage({ host: { get_settings: answer, check_update: answer } }, async ({ page, scope }) => {
      await page.click('#gearBtn');
      assert.deepEqual(await scope('[PANIC_KEY, setPanic.value, setTop.checked, setMin.checked]'),
        ['Alt+T', 'Alt+T', false, false], JSON.stringify(answer));
      assert.equal(await scope("updateMask.classList.contains('show')"), false);
    });
  }
});

test('the update offer and the settings may answer in either order', async () => {
  await withPage({ host: { get_settings: { pending: true }, check_update: { pending: true } } },
    async ({ page, scope }) => {
      await page.evaluate(() => window.__fakeHost.settle(1, true, {
        version: '1.9.0', notes: '', url: 'u', sha256: 's' }));
      await page.evaluate(() => window.__fakeHost.settle(0, true, { panic_key: 'Alt+M' }));
      assert.deepEqual(await scope("[updateMask.classList.contains('show'), PANIC_KEY]"), [true, 'Alt+M']);
    });
});

test('the first start writes the tip once; after 4 s the ready tip unless a run goes on', async () => {
  await withPage({ clock: true }, async ({ page, scope }) => {
    assert.equal(await scope("localStorage.getItem('zuvo_first_tip')"), '1');
    assert.equal(await scope('msgEl.textContent'), '第一次玩？按 Alt+T 一键隐藏/显示');
    await page.clock.runFor(4000);
    assert.equal(await scope('msgEl.textContent'), '点「开始」开玩，帮助在下方');
    await page.reload();
    assert.equal(await scope('msgEl.textContent'), '点「开始」或按方向键');
    await page.clock.runFor(5000);
    assert.equal(await scope('msgEl.textContent'), '点「开始」或按方向键');
  });
  // A run in progress (paused counts) keeps its own message.
  await withPage({ clock: true }, async ({ page, scope }) => {
    await page.keyboard.press('Space');
    await page.clock.runFor(500);
    await page.keyboard.press('Space');
    await page.clock.runFor(3500);
    assert.equal(await scope('runState'), 'paused');
    assert.equal(await scope('msgEl.textContent'), '已暂停 · R 重开');
  });
  // A run that has ended within the 4 s gets the ready tip in place of its result.
  await withPage({ clock: true }, async ({ page, scope }) => {
    await scope("startGame(); gameOver('done')");
    await page.clock.runFor(4000);
    assert.equal(await scope('msgEl.textContent'), '点「开始」开玩，帮助在下方');
  });
});

test('storage that throws: defaults everywhere, no tip, and the page still plays', async () => {
  await withPage({ storageBroken: true, clock: 'paused', locale: 'en-US' }, async ({ page, scope }) => {
    assert.deepEqual(await scope(`[game, THEME, OPACITY, LANG, MOUSE_HIDE, MOUSE_DELAY,
      JSON.stringify(DIFF), PINS.join()]`),
    ['snake', 'auto', 1, 'zh', false, 600, '{}', 'snake,g2048,mine,brick,gomoku,hg']);
    assert.equal(await scope('msgEl.textContent'), '点「开始」或按方向键');
    await page.clock.runFor(5000);
    assert.equal(await scope('msgEl.textContent'), '点「开始」或按方向键');
    await page.keyboard.press('Space');
    assert.equal(await scope('runState'), 'running');
    await scope("gameOver('x')");
    assert.equal(await scope('best()'), 0);
    await page.click('#langBtn');
    assert.equal(await scope('LANG'), 'en');
  });
});

test('a hidden-event listener that throws or rejects is ignored; start-up still finishes', async () => {
  // A bridge that answers every command with null and fails to listen in the given way.
  function failingListen(how) {
    window.__listenTries = [];
    window.__NUBRIK__ = Object.freeze({
      invoke: () => Promise.resolve(null),
      event: Object.freeze({
        listen(name) {
          window.__listenTries.push(name);
          if (how === 'throws') throw new Error('listen broke');
          return Promise.reject(new Error('listen refused'));
        },
      }),
    });
  }
  for (const how of ['throws', 'rejects']) {
    await withPage({ initScripts: [`(${failingListen})(${JSON.stringify(how)})`] }, async ({ page, scope }) => {
      assert.deepEqual(await page.evaluate(() => [window.__zuvoReady, window.__listenTries, typeof window.__zuvoHide]),
        [true, ['zuvo-hidden'], 'function'], how);
      await page.keyboard.press('Space');
      assert.equal(await scope('runState'), 'running', how);
    });
  }
});
