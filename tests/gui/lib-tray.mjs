// Helpers for the tray window tests: processes that are stopped afterwards, line-wise
// output, gdbus and xdotool calls, and a reader for the GVariant text that gdbus prints.
import { execFile, spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const TRAY_PROBE = process.env.TRAY_PROBE ?? path.join(ROOT, 'build/tests/unit/tray_probe');

export function requireSession() {
  for (const name of ['DISPLAY', 'DBUS_SESSION_BUS_ADDRESS']) {
    if (!process.env[name]) {
      throw new Error(`${name} is not set: run under xvfb-run -a ... dbus-run-session -- node --test`);
    }
  }
}

// --- processes -------------------------------------------------------------------

const running = new Set();

// Starts a program; its standard output is kept as lines. `next(pattern)` waits for the
// next line after the ones already taken and checks it.
export function start(command, args = [], { env = {} } = {}) {
  const child = spawn(command, args, {
    env: { ...process.env, NO_AT_BRIDGE: '1', ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const proc = { child, lines: [], taken: 0, stderr: '', waiters: [] };
  let partial = '';
  child.stdout.setEncoding('utf8');
  child.stdout.on('data', (chunk) => {
    partial += chunk;
    const parts = partial.split('\n');
    partial = parts.pop();
    proc.lines.push(...parts);
    for (const wake of proc.waiters.splice(0)) wake();
  });
  child.stderr.setEncoding('utf8');
  child.stderr.on('data', (chunk) => { proc.stderr += chunk; });
  proc.exited = new Promise((resolve) => {
    child.on('error', (error) => { proc.error = error; resolve({ code: null, signal: null }); });
    child.on('exit', (code, signal) => {
      running.delete(proc);
      for (const wake of proc.waiters.splice(0)) wake();
      resolve({ code, signal });
    });
  });
  proc.done = false;
  proc.exited.then(() => { proc.done = true; });
  running.add(proc);
  return proc;
}

function describeProc(proc) {
  const failed = proc.error ? ` (${proc.error.message})` : '';
  return `${proc.child.spawnfile}${failed}: lines ${JSON.stringify(proc.lines)}, stderr ${JSON.stringify(proc.stderr)}`;
}

// The next line not yet taken, which must equal `expected`.
export async function nextLine(proc, expected, ms = 5000) {
  const deadline = Date.now() + ms;
  while (proc.lines.length <= proc.taken) {
    if (proc.done) throw new Error(`ended before "${expected}"; ${describeProc(proc)}`);
    const left = deadline - Date.now();
    if (left <= 0) throw new Error(`no line "${expected}" within ${ms} ms; ${describeProc(proc)}`);
    await Promise.race([new Promise((wake) => proc.waiters.push(wake)), sleep(left)]);
  }
  const line = proc.lines[proc.taken++];
  if (line !== expected) {
    throw new Error(`expected line "${expected}", got "${line}"; ${describeProc(proc)}`);
  }
}

// Lines that came but were not taken.
export function untaken(proc) {
  return proc.lines.slice(proc.taken);
}

export async function stop(proc) {
  if (!proc.done) {
    proc.child.kill('SIGTERM');
    const ended = await Promise.race([proc.exited, sleep(3000).then(() => null)]);
    if (!ended) proc.child.kill('SIGKILL');
  }
  return proc.exited;
}

export async function stopAll() {
  await Promise.all([...running].map(stop));
}

// --- polling and commands ----------------------------------------------------------

export async function waitFor(what, probe, ms = 5000) {
  const deadline = Date.now() + ms;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

export function run(command, args, { encoding = 'utf8' } = {}) {
  return new Promise((resolve, reject) => {
    // A UTF-8 locale, or gdbus prints the menu's Chinese texts as question marks.
    execFile(command, args, { timeout: 10000, encoding, maxBuffer: 1 << 26, env: { ...process.env, LC_ALL: 'C.UTF-8' } }, (error, stdout, stderr) => {
      if (error) reject(new Error(`${command} ${args.join(' ')}: ${stderr || error.message}`));
      else resolve(stdout);
    });
  });
}

export async function gdbusCall(dest, objectPath, method, ...args) {
  const out = await run('gdbus', ['call', '--session', '--dest', dest, '--object-path', objectPath,
    '--method', method, '--', ...args.map(String)]);
  return parseGVariant(out.trim());
}

export async function nameOwner(name) {
  const [owned] = await gdbusCall('org.freedesktop.DBus', '/org/freedesktop/DBus',
    'org.freedesktop.DBus.NameHasOwner', name);
  if (!owned) return null;
  const [owner] = await gdbusCall('org.freedesktop.DBus', '/org/freedesktop/DBus',
    'org.freedesktop.DBus.GetNameOwner', name);
  return owner;
}

export async function pidOfName(name) {
  const [pid] = await gdbusCall('org.freedesktop.DBus', '/org/freedesktop/DBus',
    'org.freedesktop.DBus.GetConnectionUnixProcessID', name);
  return pid;
}

export function xdotool(...args) {
  return run('xdotool', args.map(String));
}

// Ids of the viewable windows that match, for example '--name', '^Title$'.
export async function visibleWindows(...match) {
  try {
    const out = await xdotool('search', '--onlyvisible', ...match);
    return out.split('\n').filter(Boolean);
  } catch {
    return [];  // xdotool fails when nothing matches
  }
}

// The window's _NET_WM_WINDOW_TYPE, for example '_NET_WM_WINDOW_TYPE_POPUP_MENU'.
export async function windowType(window) {
  const out = await run('xprop', ['-id', String(window), '_NET_WM_WINDOW_TYPE']).catch(() => '');
  return /= (\w+)/.exec(out)?.[1] ?? null;
}

export async function geometry(window) {
  const out = await xdotool('getwindowgeometry', '--shell', window);
  const get = (key) => Number(new RegExp(`^${key}=(-?\\d+)$`, 'm').exec(out)[1]);
  return { x: get('X'), y: get('Y'), width: get('WIDTH'), height: get('HEIGHT') };
}

// The screen's pixels in a rectangle, 4 bytes each (red, green, blue, alpha), by rows.
// Debian's ImageMagick by its full path: /usr/local/bin holds stand-ins on some machines.
export async function screenshot({ x, y, width, height }) {
  const pixels = await run('/usr/bin/import', ['-window', 'root', '-crop',
    `${width}x${height}+${x}+${y}`, '-depth', '8', 'rgba:-'], { encoding: 'buffer' });
  const at = (px, py) => [...pixels.subarray((py * width + px) * 4, (py * width + px) * 4 + 3)];
  return { width, height, at };
}

// --- GVariant text, as gdbus prints it ----------------------------------------------
// Tuples and arrays become arrays, dictionaries objects, variants their value; type
// annotations and type words (uint32, byte, objectpath ...) are skipped.

const TYPE_WORDS = new Set(['byte', 'int16', 'uint16', 'int32', 'uint32', 'int64', 'uint64',
  'handle', 'double', 'objectpath', 'signature']);

export function parseGVariant(text) {
  let i = 0;
  const fail = () => { throw new Error(`cannot read GVariant text at ${i}: ${text.slice(i, i + 30)}`); };
  const space = () => { while (i < text.length && /\s/.test(text[i])) i++; };
  const expect = (c) => { space(); if (text[i] !== c) fail(); i++; };

  function string() {
    const quote = text[i++];
    let out = '';
    while (text[i] !== quote) {
      if (i >= text.length) fail();
      if (text[i] === '\\') {
        const e = text[i + 1];
        if (e === 'u' || e === 'U') {
          const n = e === 'u' ? 4 : 8;
          out += String.fromCodePoint(parseInt(text.slice(i + 2, i + 2 + n), 16));
          i += 2 + n;
          continue;
        }
        out += { n: '\n', t: '\t', r: '\r', a: '\x07', b: '\b', f: '\f', v: '\v' }[e] ?? e;
        i += 2;
        continue;
      }
      out += text[i++];
    }
    i++;
    return out;
  }

  function list(close) {
    const items = [];
    space();
    if (text[i] === close) { i++; return items; }
    for (;;) {
      items.push(value());
      space();
      if (text[i] === ',') { i++; space(); if (text[i] === close) { i++; return items; } continue; }
      expect(close);
      return items;
    }
  }

  function dict() {
    const out = {};
    space();
    if (text[i] === '}') { i++; return out; }
    for (;;) {
      const key = value();
      expect(':');
      out[String(key)] = value();
      space();
      if (text[i] === ',') { i++; continue; }
      expect('}');
      return out;
    }
  }

  function value() {
    space();
    const c = text[i];
    if (c === '(') { i++; return list(')'); }
    if (c === '[') { i++; return list(']'); }
    if (c === '{') { i++; return dict(); }
    if (c === '<') { i++; const v = value(); expect('>'); return v; }
    if (c === "'" || c === '"') return string();
    if (c === '@') { while (i < text.length && !/\s/.test(text[i])) i++; return value(); }
    if (c === 'b' && (text[i + 1] === "'" || text[i + 1] === '"')) {
      i++;
      return [...Buffer.from(string(), 'utf8')];
    }
    const word = /^[a-z][a-z0-9]*/.exec(text.slice(i))?.[0];
    if (word === 'true' || word === 'false') { i += word.length; return word === 'true'; }
    if (word && TYPE_WORDS.has(word)) { i += word.length; return value(); }
    const number = /^[-+]?(0x[0-9a-fA-F]+|\d+(\.\d+)?([eE][-+]?\d+)?)/.exec(text.slice(i))?.[0];
    if (number) {
      i += number.length;
      return number.startsWith('-') ? -Number(number.slice(1)) : Number(number);
    }
    return fail();
  }

  const result = value();
  space();
  if (i !== text.length) fail();
  return result;
}
