// Helpers of the five-in-a-row and sudoku window tests: clicks on the canvas in drawing
// units, and screenshots of the window in each theme and language.
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { sh, until, ROOT } from './harness.mjs';

export const SHOTS = path.join(ROOT, 'build/screenshots');

// A real pointer click at (x, y) of the 360 × 360 drawing.
export async function clickCanvas(app, x, y) {
  const at = await app.scope(`(() => { const b = cv.getBoundingClientRect();
    return [Math.round(b.left + ${x} * b.width / 360), Math.round(b.top + ${y} * b.height / 360)]; })()`);
  const id = await app.windowId();
  await sh('xdotool', ['mousemove', '--window', id, String(at[0]), String(at[1])]);
  await sh('xdotool', ['click', '1']);
}

// Screenshots `<name>-<theme>-<lang>.png` taken from the screen; the run goes on through the
// language switch, so the board stays as it is.
export async function shootThemes(app, name) {
  mkdirSync(SHOTS, { recursive: true });
  const files = [];
  for (const theme of ['light', 'dark']) {
    for (const lang of ['zh', 'en']) {
      await app.scope(`THEME = '${theme}'; applyLang('${lang}'); 1`);
      await sh('xdotool', ['windowactivate', '--sync', await app.windowId()]);
      await until('the window to have the focus', () => app.scope('winFocused'));
      await new Promise((r) => setTimeout(r, 250));
      const info = await sh('xwininfo', ['-id', await app.windowId()]);
      const v = (k) => Number(new RegExp(`${k}:\\s+(\\d+)`).exec(info)[1]);
      const crop = `${v('Width')}x${v('Height')}+${v('Absolute upper-left X')}+${v('Absolute upper-left Y')}`;
      const file = path.join(SHOTS, `${name}-${theme}-${lang}.png`);
      await until(`${file} to show the page`, async () => {
        await sh('/usr/bin/import', ['-window', 'root', '-crop', crop, '+repage', file]);
        return Number(await sh('/usr/bin/identify', ['-format', '%k', file])) > 50;
      });
      files.push(file);
    }
  }
  return files;
}
