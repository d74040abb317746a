// Helpers for the page tests of the frame-loop games: a page on the game under a stopped
// controlled clock, a run started by Space, key events, scripted random draws, and a count of
// the frames requested by run state.
import assert from 'node:assert/strict';
import { withPage } from './harness.mjs';

// Runs fn on a page opened on game `id`; time passes only through page.clock.runFor.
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

// From now on records the run state at every frame request; answers a function that gives
// the states recorded so far.
export async function countFrames(p) {
  await p.scope(`window.__frames = [];
    const realRaf = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (cb) => { window.__frames.push(runState); return realRaf(cb); };`);
  return () => p.page.evaluate(() => window.__frames.slice());
}
