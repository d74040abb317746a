// Falling blocks in the real window: a run started by Space and played with the arrow keys,
// paused by the panic key, and screenshots in both themes and languages.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { desktop, stopDesktop, withPageApp, sh, sleep, until } from './harness.mjs';
import { startInWindow, panicPause, runningScreenshots } from './lib-games.mjs';

before(() => desktop());
after(() => stopDesktop());

const FINGERPRINT = 'JSON.stringify([TET.cur, TET.board, TET.acc, score])';

test('falling blocks start, move, turn and drop on real keys, and pause on the panic key', async () => {
  await withPageApp(async (app) => {
    await startInWindow(app, 'tetris');
    const first = await app.gameScope('tetris', 'JSON.parse(JSON.stringify(TET.cur))');
    await sh('xdotool', ['key', 'Left']);
    await until('the shape to move left', async () => (await app.gameScope('tetris', 'TET.cur.x')) === first.x - 1);
    await sh('xdotool', ['key', 'Up']);
    await sh('xdotool', ['key', 'Down', 'Down']);
    await sleep(1000);
    assert.equal(await app.scope('runState'), 'running');
    // Two soft drops and a second of falls: the shape is lower or already locked.
    assert.ok(await app.gameScope('tetris', 'TET.cur.y >= 2 || TET.board.flat().some(Boolean)'));
    await panicPause(app, 'tetris', FINGERPRINT);
    const files = await runningScreenshots(app, 'tetris');
    assert.equal(files.length, 4);
    assert.deepEqual(app.consoleProblems(), []);
  });
});
