// What the window tests of the games share: a real click on the canvas, screenshots of the
// board in both themes and languages, and the pause on the panic key.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { sh, until, sleep, ROOT } from './harness.mjs';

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
  const info = await sh('xwininfo', ['-id', await app.windowId()]);
  const v = (k) => Number(new RegExp(`${k}:\\s+(\\d+)`).exec(info)[1]);
  const crop = `${v('Width')}x${v('Height')}+${v('Absolute upper-left X')}+${v('Absolute upper-left Y')}`;
  for (const theme of ['light', 'dark']) {
    for (const lang of ['zh', 'en']) {
      await app.scope(`THEME = '${theme}'; applyTheme(); if (LANG !== '${lang}') applyLang('${lang}')`);
      await app.js('await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))); return 1');
      await sleep(300);
      const file = path.join(SHOTS, `${id}-${theme}-${lang}.png`);
      await until(`${file} to show the page`, async () => {
        await sh('/usr/bin/import', ['-window', 'root', '-crop', crop, '+repage', file]);
        return Number(await sh('/usr/bin/identify', ['-format', '%k', file])) > 50;
      });
    }
  }
}

export async function pauseOnPanicKey(app) {
  await sh('xdotool', ['key', 'alt+t']);
  await app.waitMapped(false);
  assert.deepEqual(await app.scope('[runState, running, paused]'), ['paused', true, true]);
  await sh('xdotool', ['key', 'alt+t']);
  await app.waitMapped(true);
  assert.equal(await app.scope('runState'), 'paused', 'showing again does not resume');
}
