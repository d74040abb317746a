// What the window tests of the games share: a game started in the real window by Space, played
// through real keys, paused by the panic key, and screenshots of the running game in both
// themes and languages under build/screenshots/.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { sh, until, sleep, ROOT, screenshotWindow } from './harness.mjs';

export const SHOTS = path.join(ROOT, 'build/screenshots');

export async function focus(app) {
  await sh('xdotool', ['windowactivate', '--sync', await app.windowId()]);
  await until('the window to have the focus', () => app.scope('winFocused'));
}

// Switches the booted page to game `id` and starts a run with the Space key.
export async function startInWindow(app, id) {
  await app.scope(`switchGame('${id}')`);
  assert.equal(await app.scope('game'), id);
  await focus(app);
  await sh('xdotool', ['key', 'space']);
  await until(`${id} to run`, async () => (await app.scope('runState')) === 'running');
}

// The panic key hides the window and pauses the run; `fingerprint` (source in the game's scope)
// must not change while hidden, nor when the window comes back, which leaves the run paused.
export async function panicPause(app, id, fingerprint) {
  await sh('xdotool', ['key', 'alt+t']);
  await app.waitMapped(false);
  assert.deepEqual(await app.scope('[runState, running, paused]'), ['paused', true, true]);
  const before = await app.gameScope(id, fingerprint);
  await sleep(600);
  await sh('xdotool', ['key', 'alt+t']);
  await app.waitMapped(true);
  assert.equal(await app.scope('runState'), 'paused');
  assert.deepEqual(await app.gameScope(id, fingerprint), before);
}

// Resumes the run in each theme and language and takes the window from the screen as a user
// sees it: build/screenshots/game-<id>-<theme>-<lang>.png.
export async function screenshots(app, id) {
  mkdirSync(SHOTS, { recursive: true });
  const files = [];
  for (const theme of ['light', 'dark']) {
    for (const lang of ['zh', 'en']) {
      await focus(app);
      await app.scope(`THEME = '${theme}'; applyTheme(); applyLang('${lang}')`);
      if ((await app.scope('runState')) === 'paused') await sh('xdotool', ['key', 'space']);
      await until(`${id} to run`, async () => (await app.scope('runState')) === 'running');
      await sleep(400);
      const file = path.join(SHOTS, `game-${id}-${theme}-${lang}.png`);
      await screenshotWindow(app, file);
      files.push(file);
    }
  }
  return files;
}
