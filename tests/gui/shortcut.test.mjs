// The global-shortcut component on a real X server: key grabs, press/release pairs,
// auto-repeat, lock keys and grabs held by other programs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startProbe, tap, xdotool, sleep, setLocks, autoRepeat } from './lib-shortcut.mjs';

const PANIC_KEYS = [
  { name: 'Alt+T', keys: 'alt+t' },
  { name: 'Alt+Q', keys: 'alt+q' },
  { name: 'Alt+M', keys: 'alt+m' },
  { name: 'Ctrl+Shift+X', keys: 'ctrl+shift+x' },
  { name: 'Alt+Shift+M', keys: 'alt+shift+m' },
];
const LOCKS = [
  { label: 'no lock key', num: false, caps: false },
  { label: 'NumLock', num: true, caps: false },
  { label: 'CapsLock', num: false, caps: true },
  { label: 'NumLock and CapsLock', num: true, caps: true },
];
const once = (name) => [`pressed ${name}`, `released ${name}`];

async function eventsOf(probe, action) {
  const mark = probe.lines.length;
  await action();
  return probe.eventsSince(mark);
}

test('each panic key gives one press and one release, whatever the lock keys', async (t) => {
  const probe = await startProbe(t, PANIC_KEYS.map((k) => k.name));
  for (const k of PANIC_KEYS) assert.ok(probe.lines.includes(`registered ${k.name}`), probe.lines.join('\n'));
  for (const locks of LOCKS) {
    const restore = await setLocks(locks);
    try {
      for (const k of PANIC_KEYS) {
        assert.deepEqual(await eventsOf(probe, () => tap(k.keys)), once(k.name), `${k.keys} with ${locks.label}`);
      }
    } finally {
      await restore();
    }
  }
});

// Under Xvfb held keys repeat; a repeat of the letter can also come after Alt is let go.
const HOLDS = [
  { label: 'held, then let go together', keys: 'alt+t', release: async () => xdotool('keyup', 'alt+t') },
  {
    label: 'held, Alt let go first while T keeps repeating',
    keys: 'alt+t',
    release: async (delay) => {
      await xdotool('keyup', 'alt');
      await sleep(delay + 300);
      await xdotool('keyup', 't');
    },
  },
  { label: 'Ctrl+Shift+X held', keys: 'ctrl+shift+x', name: 'Ctrl+Shift+X', release: async () => xdotool('keyup', 'ctrl+shift+x') },
];

for (const mode of [
  { label: 'detectable auto-repeat', args: [] },
  { label: 'repeats sent as release/press pairs', args: ['--no-detectable-repeat'] },
]) {
  test(`holding a shortcut down toggles once (${mode.label})`, async (t) => {
    const repeat = await autoRepeat();
    t.after(repeat.restore);
    const probe = await startProbe(t, [...mode.args, 'Alt+T', 'Ctrl+Shift+X']);
    for (const hold of HOLDS) {
      const name = hold.name ?? 'Alt+T';
      const events = await eventsOf(probe, async () => {
        await xdotool('keydown', hold.keys);
        await sleep(repeat.delay + 400);  // long enough for the key to repeat
        await hold.release(repeat.delay);
      });
      assert.deepEqual(events, once(name), hold.label);
      // Nothing of the hold is left over: the next tap is a fresh press.
      assert.deepEqual(await eventsOf(probe, () => tap(hold.keys)), once(name), `tap after: ${hold.label}`);
    }
  });
}

test('a key another program holds fails with a clear text and leaves that program working', async (t) => {
  const first = await startProbe(t, ['Alt+Q']);
  assert.ok(first.lines.includes('registered Alt+Q'));
  const second = await startProbe(t);

  assert.equal(await second.register('Alt+Q'), 'register failed Alt+Q: Alt+Q is already in use by another program');
  assert.equal(await second.register('Alt+M'), 'registered Alt+M', 'the component still registers other keys');

  const markSecond = second.lines.length;
  assert.deepEqual(await eventsOf(first, () => tap('alt+q')), once('Alt+Q'));
  assert.deepEqual(await second.eventsSince(markSecond), []);
  assert.deepEqual(await eventsOf(second, () => tap('alt+m')), once('Alt+M'));
});

test('a refused registration leaves no grab behind for the other lock combinations', async (t) => {
  const probe = await startProbe(t);
  // Another connection takes only the NumLock variant, so the component's first grabs
  // succeed before one is refused.
  assert.equal(await probe.command('foreign-grab Alt+T', /^foreign-grab/), 'foreign-grabbed Alt+T');
  assert.equal(await probe.register('Alt+T'), 'register failed Alt+T: Alt+T is already in use by another program');
  assert.equal(await probe.command('foreign-release', 'foreign-released'), 'foreign-released');

  // A grab left behind would be invisible to the probe itself but keep the key from
  // everyone else: another program must now get it in every lock combination.
  const other = await startProbe(t, ['Alt+T']);
  assert.ok(other.lines.includes('registered Alt+T'), other.lines.join('\n'));
  for (const locks of LOCKS) {
    const restore = await setLocks(locks);
    try {
      const mark = probe.lines.length;
      assert.deepEqual(await eventsOf(other, () => tap('alt+t')), once('Alt+T'), `alt+t with ${locks.label}`);
      assert.deepEqual(await probe.eventsSince(mark), [], `nothing for the refused probe with ${locks.label}`);
    } finally {
      await restore();
    }
  }
});

test('unregister-all then register moves the grab to the new key', async (t) => {
  const probe = await startProbe(t, ['Alt+T']);
  assert.equal(await probe.register('Alt+T'), 'registered Alt+T', 'registering an active key again succeeds');
  assert.deepEqual(await eventsOf(probe, () => tap('alt+t')), once('Alt+T'), 'a second registration adds no second event');

  assert.equal(await probe.command('unregister-all', /^unregister/), 'unregistered all');
  assert.equal(await probe.register('Alt+Q'), 'registered Alt+Q');
  assert.deepEqual(await eventsOf(probe, () => tap('alt+t')), [], 'the old key is let go');
  assert.deepEqual(await eventsOf(probe, () => tap('alt+q')), once('Alt+Q'));
  assert.deepEqual(await eventsOf(probe, () => tap('alt+w')), [], 'a key never registered gives nothing');

  // The server really released the old key: another program can take it now.
  const other = await startProbe(t, ['Alt+T']);
  assert.ok(other.lines.includes('registered Alt+T'), other.lines.join('\n'));
  assert.deepEqual(await eventsOf(other, () => tap('alt+t')), once('Alt+T'));
});

test('shortcuts that are not a modifier set and a letter are refused with a reason', async (t) => {
  const probe = await startProbe(t);
  for (const [name, reason] of [
    ['Alt+1', 'the key must be a letter from A to Z'],
    ['Alt+t', 'the key must be a letter from A to Z'],
  ]) {
    assert.equal(await probe.register(name), `register failed ${name}: cannot register ${name}: ${reason}`);
  }
  assert.deepEqual(await eventsOf(probe, () => tap('alt+1')), []);
});
