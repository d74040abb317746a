// The bridge under load in the real window: every call of a burst is answered once and as
// it must be, the panic key still works meanwhile, and the host does not grow.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { desktop, stopDesktop, withApp, sh, sleep } from './harness.mjs';
import { startBurst, burstResult, hostMemory } from './bridge-burst-lib.mjs';

before(() => desktop());
after(() => stopDesktop());

const CALLS = 10000;

test('10,000 calls in one burst are each answered once, as their call asks, while the panic key hides and shows', async () => {
  await withApp(undefined, async (app, home) => {
    // The page's answer to the start comes only after its calls, so the keys go first.
    const posting = startBurst(app, CALLS);
    await sleep(100);
    await sh('xdotool', ['key', 'alt+t']);
    await app.waitMapped(false);
    await sh('xdotool', ['key', 'alt+t']);
    await app.waitMapped(true);
    const shownAt = Date.now();
    await posting;
    const r = await burstResult(app);
    assert.deepEqual(r.wrong, []);
    assert.equal(r.done, CALLS);
    assert.ok(shownAt < r.endedAt, `hidden and shown again ${shownAt - r.startedAt} ms into a burst of ${r.endedAt - r.startedAt} ms`);
    assert.equal(home.readSettings(), '{\n  "start_minimized": false\n}');
    assert.doesNotMatch(app.stderr, /CRITICAL|WARNING \*\*/);
    assert.equal(app.child.exitCode, null);
  });
});

test('the host does not grow with the calls it answers', async () => {
  await withApp(undefined, async (app) => {
    // The first bursts fill the allocator's and WebKit's caches.
    for (let i = 0; i < 3; i++) { await startBurst(app, CALLS); await burstResult(app); }
    const before = hostMemory(app.child.pid);
    for (let i = 0; i < 3; i++) { await startBurst(app, CALLS); assert.deepEqual((await burstResult(app)).wrong, []); }
    const after = hostMemory(app.child.pid);
    const grown = (after.anonymous - before.anonymous) / 1024;
    assert.ok(grown < 5, `the host's anonymous memory grew by ${grown.toFixed(1)} MB over ${3 * CALLS} calls`);
  });
});
