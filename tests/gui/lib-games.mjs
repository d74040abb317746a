// What the window tests of the games share: a game started by Space, a real click on the
// canvas, screenshots in both themes and languages, and the pause on the panic key.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { sh, until, sleep, ROOT, screenshotWindow } from './harness.mjs';

const SHOTS = path.join(ROOT, 'build/screenshots');

// A real mouse click at a point of the canvas given in drawing units.
export async function clickCanvas(app, x, y) {
  const [cx, cy] = await app.scope(`(() => { const b = cv.getBoundingClientRect();
    return [Math.round(b.left + ${x} * b.width / 360), Math.round(b.top + ${y} * b.height / 360)]; })()`);
  await sh('xdotool', ['mousemove', '--window', await app.windowId(), String(cx), String(cy), 'click', '1']);
}

// Both themes and both languages of the board as it stands, taken from the screen. With hold,
// a frame loop is stopped first, so each picture shows the same moment.
export async function screenshots(app, id, { hold = false } = {}) {
  mkdirSync(SHOTS, { recursive: true });
  if (hold) await app.scope('cancelFrame()');
  for (const theme of ['light', 'dark']) {
    for (const lang of ['zh', 'en']) {
      await app.scope(`THEME = '${theme}'; applyTheme(); if (LANG !== '${lang}') applyLang('${lang}')`);
      await app.js('await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))); return 1');
      await sleep(300);
      await screenshotWindow(app, path.join(SHOTS, `${id}-${theme}-${lang}.png`));
    }
  }
}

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

// The panic key hides the window and pauses the run; when given, `fingerprint` (source in the
// game's scope) must not change while hidden, nor when the window comes back, which leaves
// the run paused.
export async function panicPause(app, id, fingerprint) {
  await sh('xdotool', ['key', 'alt+t']);
  await app.waitMapped(false);
  assert.deepEqual(await app.scope('[runState, running, paused, raf]'), ['paused', true, true, 0]);
  const before = fingerprint && await app.gameScope(id, fingerprint);
  await sleep(600);
  await sh('xdotool', ['key', 'alt+t']);
  await app.waitMapped(true);
  assert.equal(await app.scope('runState'), 'paused', 'showing again does not resume');
  if (fingerprint) assert.deepEqual(await app.gameScope(id, fingerprint), before);
}

// Resumes the run in each theme and language and takes the window from the screen as a user
// sees it, running: build/screenshots/game-<id>-<theme>-<lang>.png.
export async function runningScreenshots(app, id) {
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

// Takes the window from the screen (the desktop shows through as a user sees it) into
// `file`, once the screen shows the canvas pixel at drawing units `at` within 4 of the colour
// `want` ([r, g, b]): the screen can lag the page under a software renderer.
export async function shootBoard(app, file, at, want) {
  const b = await app.js('const b = cv.getBoundingClientRect(); return [b.left, b.top, b.width]');
  const p = `${Math.round(b[0] + at[0] * b[2] / 360)},${Math.round(b[1] + at[1] * b[2] / 360)}`;
  await screenshotWindow(app, file, async () => {
    const px = (await sh('/usr/bin/convert', [file, '-format', `%[pixel:p{${p}}]`, 'info:'])).match(/\d+/g).map(Number);
    return px.every((c, i) => Math.abs(c - want[i]) <= 4);
  });
}

// Switches the page to `game`, focuses the window, and for each language starts a run with a
// click on the board, lets `play(lang)` make a few moves and shoots the board in both themes
// into `dir`/<game>-<theme>-<lang>.png (`at`: a canvas point whose colour per theme, in
// `fills`, shows that board); each language ends back in a light ready board.
export async function shootGameBoards(app, { game, dir, play, at, fills }) {
  await app.scope(`switchGame(${JSON.stringify(game)})`);
  await focus(app);
  for (const lang of ['zh', 'en']) {
    await app.scope(`applyLang('${lang}')`);
    await startByClick(app);
    await play(lang);
    for (const theme of ['light', 'dark']) {
      await app.scope(`THEME = '${theme}'; applyTheme()`);
      await sleep(300);
      await shootBoard(app, path.join(dir, `${game}-${theme}-${lang}.png`), at, fills[theme]);
    }
    await app.scope(`THEME = 'light'; applyTheme(); refreshForGame()`);
  }
}

export async function startByClick(app) {
  await clickCanvas(app, 180, 200);
  await until('the run to start', async () => (await app.scope('runState')) === 'running');
}

// The panic key hides the window; after `ms` hidden it shows the window again. Answers the
// run state while hidden, and the run state and the message line once shown.
export async function hiddenFor(app, ms) {
  await sh('xdotool', ['key', 'alt+t']);
  await app.waitMapped(false);
  const hidden = await app.scope('[runState, paused]');
  await sleep(ms);
  await sh('xdotool', ['key', 'alt+t']);
  await app.waitMapped(true);
  return { hidden, shown: await app.scope('[runState, msgEl.textContent]') };
}
