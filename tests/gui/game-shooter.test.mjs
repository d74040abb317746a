// The shooter in the real window: a run started by Space, the ship moved by a held key, the
// panic key pressed while a key is still held (its release never reaches the page), and
// screenshots in both themes and languages.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { desktop, stopDesktop, withPageApp, sh, sleep, until } from './harness.mjs';
import { startInWindow, panicPause, runningScreenshots, focus } from './lib-games.mjs';

before(() => desktop());
after(() => stopDesktop());

const FINGERPRINT = 'JSON.stringify([SH.px, SH.enemies, SH.bullets, SH.fireAcc, SH.spawnAcc, SH.lives, score])';

test('the shooter starts, fires, moves on a held key, and pauses on the panic key without drifting after', async () => {
  await withPageApp(async (app) => {
    await startInWindow(app, 'shooter');
    await sh('xdotool', ['keydown', 'Left']);
    await sleep(400);
    assert.equal(await app.gameScope('shooter', 'SH.keys.left'), true);
    await sh('xdotool', ['keyup', 'Left']);
    await until('the release', async () => (await app.gameScope('shooter', 'SH.keys.left')) === false);
    const px = await app.gameScope('shooter', 'SH.px');
    assert.ok(px < 180 - 0.28 * 200, `the ship moved left: ${px}`);
    await sleep(600);
    assert.equal(await app.scope('runState'), 'running');
    assert.ok(await app.gameScope('shooter', 'SH.bullets.length > 0'), 'the ship fires by itself');

    // Right held while the panic key hides the window; the release goes nowhere.
    await sh('xdotool', ['keydown', 'Right']);
    await until('the press', () => app.gameScope('shooter', 'SH.keys.right'));
    await panicPause(app, 'shooter', FINGERPRINT);
    await sh('xdotool', ['keyup', 'Right']);
    assert.equal(await app.gameScope('shooter', 'SH.keys.right'), false);
    await focus(app);
    const at = await app.gameScope('shooter', 'SH.px');
    await sh('xdotool', ['key', 'space']);
    await until('the run to go on', async () => (await app.scope('runState')) === 'running');
    await sleep(300);
    assert.equal(await app.gameScope('shooter', 'SH.px'), at, 'no drift after the resume');

    const files = await runningScreenshots(app, 'shooter');
    assert.equal(files.length, 4);
    assert.deepEqual(app.consoleProblems(), []);
  });
});
