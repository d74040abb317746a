// What the page tests of the games share: the page opened on one game under a stopped clock,
// a run started by Space, key events, scripted random draws, pointer positions in drawing
// units, a record of frame requests, and the texts a draw call writes on the canvas.
import assert from 'node:assert/strict';
import { withPage } from './harness.mjs';

// Opens the page on game `id` with a seeded random source and a controlled clock that moves
// only through page.clock.runFor; fn gets the harness's page record, scoped to the game.
export async function withGame(id, seed, fn, opts = {}) {
  const storage = { zuvo_first_tip: '1', nubrik_last_game: id };
  await withPage({ clock: true, seed, storage, scopeOf: id, ...opts }, async (p) => {
    await p.page.clock.pauseAt(new Date('2027-01-01T08:01:00Z'));
    assert.equal(await p.scope('game'), id);
    await fn(p);
  });
}

// A run on the given difficulty, started by Space; with hold the loop is stopped so that the
// test drives the frames itself.
export async function startRun(p, id, diff = 'normal', { hold = true } = {}) {
  await p.scope(`setDiff('${id}', '${diff}'); refreshForGame()`);
  await p.page.keyboard.press('Space');
  assert.equal(await p.scope('runState'), 'running');
  if (hold) await p.scope('cancelFrame()');
}

// Dispatches a key event (type keydown or keyup, init for KeyboardEvent) on the document;
// answers whether its default was prevented.
export const keyEvent = (p, type, init) => p.scope(`(() => {
  const e = new KeyboardEvent('${type}', Object.assign({ bubbles: true, cancelable: true }, ${JSON.stringify(init)}));
  document.dispatchEvent(e);
  return e.defaultPrevented;
})()`);

// Source that runs `body` with Math.random answering the given draws in turn (then 0.5).
export const withDraws = (draws, body) => `(() => {
  const real = Math.random;
  const queue = ${JSON.stringify(draws)};
  Math.random = () => (queue.length ? queue.shift() : 0.5);
  try { return (() => { ${body} })(); } finally { Math.random = real; }
})()`;

// The client position of a point of the canvas given in drawing units.
export async function canvasAt(p, x, y) {
  const box = await p.page.locator('#cv').boundingBox();
  return [box.x + x * box.width / 360, box.y + y * box.height / 360];
}

export const near = (a, b, what, tol = 1e-9) => assert.ok(Math.abs(a - b) < tol, `${what}: ${a} is not ${b}`);

// From now on every frame request is recorded with the run state it was made in; states()
// gives them, count() how many there were, allRunning() whether all came while running.
export async function countFrames(p) {
  await p.scope(`window.__frames = [];
    const realRaf = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (cb) => { window.__frames.push(runState); return realRaf(cb); };`);
  return {
    states: () => p.page.evaluate(() => window.__frames.slice()),
    count: () => p.page.evaluate(() => window.__frames.length),
    allRunning: () => p.page.evaluate(() => window.__frames.every((s) => s === 'running')),
  };
}

// Source for the page's scope: runs `call` and gives the texts it wrote on the canvas, each
// with its place, font, colour and alignment, or the texts alone when `textsOnly`.
export function drawnTexts(call, textsOnly = false) {
  return `(() => {
    const texts = [];
    const real = ctx.fillText;
    ctx.fillText = function (s, x, y) {
      texts.push(${textsOnly ? 's' : '[s, x, y, ctx.font, ctx.fillStyle, ctx.textAlign]'});
      return real.apply(this, arguments);
    };
    try { ${call}; } finally { ctx.fillText = real; }
    return texts;
  })()`;
}

// Source for the page's scope: the colour of a canvas pixel as #rrggbb.
export const pixelSource = `((x, y) => '#' + Array.from(ctx.getImageData(x, y, 1, 1).data.slice(0, 3))
  .map((v) => v.toString(16).padStart(2, '0')).join(''))`;
