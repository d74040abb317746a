// Helpers for the global-shortcut tests: the probe program, synthetic keys and the
// keyboard's lock and auto-repeat state on the test display.
import { spawn, execFile } from 'node:child_process';
import { createInterface } from 'node:readline';
import { promisify } from 'node:util';
import { fileURLToPath } from 'node:url';
import { existsSync } from 'node:fs';
import path from 'node:path';

const run = promisify(execFile);
const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const PROBE = process.env.SHORTCUT_PROBE || path.join(root, 'build/tests/unit/shortcut_probe');

const WAIT_MS = 5000;  // a guard against hangs, not a measure of speed

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// One running probe; every line it prints is kept in `lines`.
class Probe {
  constructor(child) {
    this.child = child;
    this.lines = [];
    this.waiters = new Set();
    this.exited = new Promise((resolve) => child.on('exit', (code, signal) => {
      this.exitStatus = { code, signal };
      for (const w of this.waiters) w.fail(new Error(`probe ended (${code ?? signal}) while waiting for ${w.what}`));
      resolve(this.exitStatus);
    }));
    createInterface({ input: child.stdout }).on('line', (line) => {
      this.lines.push(line);
      for (const w of this.waiters) w.check();
    });
  }

  // The first line at index `from` or later that `match` (a text or a RegExp) accepts.
  waitFor(match, from = 0) {
    const accepts = (line) => (match instanceof RegExp ? match.test(line) : line === match);
    return new Promise((resolve, reject) => {
      const w = {
        what: String(match),
        check: () => {
          const i = this.lines.findIndex((line, k) => k >= from && accepts(line));
          if (i >= 0) done(() => resolve(this.lines[i]));
        },
        fail: (error) => done(() => reject(error)),
      };
      const timer = setTimeout(() => w.fail(new Error(
        `no line ${w.what} from the probe; it printed:\n${this.lines.slice(from).join('\n')}`)), WAIT_MS);
      const done = (settle) => { clearTimeout(timer); this.waiters.delete(w); settle(); };
      if (this.exitStatus) { w.fail(new Error(`probe already ended while waiting for ${w.what}`)); return; }
      this.waiters.add(w);
      w.check();
    });
  }

  // Sends one command and gives the first answer line that `answer` accepts.
  async command(line, answer) {
    const from = this.lines.length;
    this.child.stdin.write(`${line}\n`);
    return this.waitFor(answer, from);
  }

  // The register answer for `name`: "registered NAME" or "register failed NAME: TEXT".
  register(name) {
    return this.command(`register ${name}`, new RegExp(`^(registered|register failed) ${escape(name)}\\b`));
  }

  // The pressed/released lines printed since `mark`, once every event caused so far has
  // been handled by the probe.
  async eventsSince(mark) {
    await this.command('sync', 'synced');
    return this.lines.slice(mark).filter((line) => /^(pressed|released) /.test(line));
  }

  async stop() {
    if (this.exitStatus) return;
    this.child.stdin.end('quit\n');
    const ended = await Promise.race([this.exited, sleep(WAIT_MS).then(() => null)]);
    if (!ended) {
      this.child.kill('SIGKILL');
      await this.exited;
    }
  }
}

const escape = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

// Starts a probe (stopped when the test `t` ends) and waits until it is ready.
export async function startProbe(t, args = []) {
  if (!existsSync(PROBE)) throw new Error(`${PROBE} is missing: build the project first`);
  const child = spawn(PROBE, args, { stdio: ['pipe', 'pipe', 'inherit'] });
  const probe = new Probe(child);
  t.after(() => probe.stop());
  await probe.waitFor('ready');
  return probe;
}

export async function xdotool(...args) {
  await run('xdotool', args);
}

// Presses and releases a combination in the xdotool spelling, for example "alt+t".
export const tap = (keys) => xdotool('key', keys);

async function xsetQuery() {
  return (await run('xset', ['q'])).stdout;
}

export async function lockState() {
  const text = await xsetQuery();
  const on = (name) => new RegExp(`${name}:\\s+on`).test(text);
  return { num: on('Num Lock'), caps: on('Caps Lock') };
}

// Sets NumLock and CapsLock; gives a function that puts back what was there before.
export async function setLocks(wanted) {
  const before = await lockState();
  const apply = async (target) => {
    const now = await lockState();
    if (now.num !== target.num) await tap('Num_Lock');
    if (now.caps !== target.caps) await tap('Caps_Lock');
    const after = await lockState();
    if (after.num !== target.num || after.caps !== target.caps) {
      throw new Error(`could not set the lock keys to ${JSON.stringify(target)}`);
    }
  };
  await apply({ num: !!wanted.num, caps: !!wanted.caps });
  return () => apply(before);
}

// Turns key auto-repeat on; gives its delay in milliseconds and a function that puts the
// previous setting back.
export async function autoRepeat() {
  const text = await xsetQuery();
  const wasOn = /auto repeat:\s+on/.test(text);
  if (!wasOn) await run('xset', ['r', 'on']);
  const delay = Number((await xsetQuery()).match(/auto repeat delay:\s+(\d+)/)?.[1]);
  if (!(delay > 0)) throw new Error('cannot read the auto-repeat delay from xset q');
  return { delay, restore: async () => { if (!wasOn) await run('xset', ['r', 'off']); } };
}
