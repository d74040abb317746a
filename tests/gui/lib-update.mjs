// The update host for the window test. The test build takes its update endpoints from the
// build, so instead of pointing it elsewhere the test gives it namespaces of its own, which
// any user may make: a user namespace (root there, nowhere else) owning a network and a
// mount namespace with the loopback up, a hosts file that sends the endpoints' hosts to
// 127.0.0.1, and there an HTTPS server on 127.0.0.1:443 whose certificate comes from a test
// CA made for this run, which also stands in for the system's certificates. The application
// runs in the same network and mount namespaces as the user it is (so D-Bus still knows it),
// with SSL_CERT_FILE naming that CA, and reaches the server as it would reach the real hosts.
//
// Run as `node lib-update.mjs serve CERT_DIR WWW_DIR`, this file is that server: it serves
// WWW_DIR's files by path (read at each request), prints one `@@request {...}` line per
// request and ends when its standard input closes.
import { spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import https from 'node:https';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

const SELF = fileURLToPath(import.meta.url);
const ROOT = path.resolve(path.dirname(SELF), '../..');
const MAKE_CERTS = path.join(ROOT, 'tests/updater/make_certs.sh');

export const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

// The endpoints the build compiled in, as the updater asks for them.
export function updateEndpoints() {
  const cache = fs.readFileSync(path.join(ROOT, 'build/CMakeCache.txt'), 'utf8');
  const value = (name) => {
    const m = new RegExp(`^${name}:STRING=(.*)$`, 'm').exec(cache);
    if (!m) throw new Error(`${name} is not in build/CMakeCache.txt`);
    return m[1];
  };
  return [new URL(`${value('NUBRIK_UPDATE_PRIMARY')}/latest.json`), new URL(value('NUBRIK_UPDATE_SECONDARY'))];
}

// Loopback up, the hosts file and the test CA in place, then the given program, in the new
// namespaces. The address from the documentation range gives the namespace an IPv4 address
// that is not 127.0.0.1: GLib's resolver asks for IPv4 and IPv6 apart, with AI_ADDRCONFIG,
// which finds no IPv4 address at all on a machine that has only the loopback one.
const SYSTEM_CERTS = '/etc/ssl/certs/ca-certificates.crt';
const NS_SETUP = `set -e; ip link set lo up; ip addr add 192.0.2.1/32 dev lo; mount --bind "$1" /etc/hosts
  if [ -f ${SYSTEM_CERTS} ]; then mount --bind "$2" ${SYSTEM_CERTS}; fi; shift 2; exec "$@"`;

const quote = (text) => `'${text.replaceAll("'", "'\\''")}'`;

export async function startUpdateHost() {
  const dir = fs.mkdtempSync(path.join(tmpdir(), 'nubrik-update-'));
  const certs = path.join(dir, 'certs');
  const www = path.join(dir, 'www');
  fs.mkdirSync(certs);
  fs.mkdirSync(www);
  const endpoints = updateEndpoints();
  for (const e of endpoints) {
    if (e.protocol !== 'https:' || (e.port && e.port !== '443')) throw new Error(`the test serves port 443 only: ${e}`);
  }
  const hosts = [...new Set(endpoints.map((e) => e.hostname))];
  const hostsFile = path.join(dir, 'hosts');
  fs.writeFileSync(hostsFile, `127.0.0.1 localhost\n${hosts.map((h) => `127.0.0.1 ${h}\n`).join('')}`);

  const server = {};
  const requests = [];
  try {
    await new Promise((resolve, reject) => {
      const c = spawn('/bin/sh', [MAKE_CERTS, certs, hosts.map((h) => `DNS:${h}`).join(',')], { stdio: ['ignore', 'ignore', 'pipe'] });
      let err = '';
      c.stderr.on('data', (d) => { err += d; });
      c.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`make_certs.sh failed: ${err}`))));
    });
    server.child = spawn('unshare', ['--user', '--map-root-user', '--net', '--mount', '--', '/bin/sh', '-c', NS_SETUP, 'sh',
      hostsFile, path.join(certs, 'ca.pem'), process.execPath, SELF, 'serve', certs, www], { stdio: ['pipe', 'pipe', 'pipe'] });
    let stderr = '';
    server.child.stderr.on('data', (d) => { stderr += d; });
    server.exited = new Promise((r) => server.child.on('exit', r));
    await new Promise((resolve, reject) => {
      createInterface({ input: server.child.stdout }).on('line', (line) => {
        if (line === '@@listening') resolve();
        else if (line.startsWith('@@request ')) requests.push(JSON.parse(line.slice(10)));
      });
      server.child.on('error', reject);
      server.exited.then(() => reject(new Error(
        `the update host did not start (the test needs user namespaces for unshare --user --net --mount): ${stderr}`)));
    });
  } catch (e) {
    server.child?.stdin.end();
    await server.exited;
    fs.rmSync(dir, { recursive: true, force: true });
    throw e;
  }
  const netns = fs.readlinkSync(`/proc/${server.child.pid}/ns/net`);

  return {
    dir,
    ca: path.join(certs, 'ca.pem'),
    manifestUrl: endpoints[0],
    // Every request so far: {host, path, userAgent, cacheControl}.
    requests,

    // A file on the primary host; gives its https address.
    publish(urlPath, bytes) {
      const file = path.join(www, urlPath);
      fs.mkdirSync(path.dirname(file), { recursive: true });
      fs.writeFileSync(file, bytes);
      return new URL(urlPath, endpoints[0]).href;
    },
    publishManifest(manifest) {
      this.publish(endpoints[0].pathname, JSON.stringify(manifest));
    },

    // An executable file that runs `program` inside the namespaces, in the same process (so
    // its pid is the program's): for the harness, which starts a binary without arguments.
    // The program's own user namespace maps its user back to the test's.
    launcher(program) {
      const file = path.join(dir, `run-${path.basename(program)}-${Math.random().toString(36).slice(2)}`);
      const [uid, gid] = [process.getuid(), process.getgid()];
      fs.writeFileSync(file, `#!/bin/sh\nexec nsenter --preserve-credentials --target ${server.child.pid} --user --net --mount -- \\
  unshare --user --map-user=${uid} --map-group=${gid} -- ${quote(program)}\n`, { mode: 0o755 });
      return file;
    },

    // The processes in the namespace besides the server: the applications and the swap
    // scripts this test started, however detached they are.
    processes() {
      const pids = [];
      for (const name of fs.readdirSync('/proc')) {
        if (!/^\d+$/.test(name) || Number(name) === server.child.pid) continue;
        try {
          if (fs.readlinkSync(`/proc/${name}/ns/net`) === netns) pids.push(Number(name));
        } catch {
          // ended meanwhile
        }
      }
      return pids;
    },

    async stop() {
      await stopProcesses(this.processes());
      server.child.stdin.end();
      await server.exited;
      fs.rmSync(dir, { recursive: true, force: true });
    },
  };
}

// The executable a process runs, or null once it has ended (or is only a zombie).
export function exeOf(pid) {
  try {
    if (/^\d+ \(.*\) Z/s.test(fs.readFileSync(`/proc/${pid}/stat`, 'utf8'))) return null;
    return fs.readlinkSync(`/proc/${pid}/exe`);
  } catch {
    return null;
  }
}

// SIGTERM, and SIGKILL for what is still there after a while.
export async function stopProcesses(pids) {
  const alive = () => pids.filter((pid) => fs.existsSync(`/proc/${pid}`) && exeOf(pid) !== null);
  for (const pid of alive()) {
    try { process.kill(pid, 'SIGTERM'); } catch { /* ended meanwhile */ }
  }
  for (let i = 0; i < 100 && alive().length; i++) await new Promise((r) => setTimeout(r, 50));
  for (const pid of alive()) {
    try { process.kill(pid, 'SIGKILL'); } catch { /* ended meanwhile */ }
  }
}

function serve(certDir, wwwDir) {
  const server = https.createServer({
    key: fs.readFileSync(path.join(certDir, 'server.key')),
    cert: fs.readFileSync(path.join(certDir, 'server.pem')),
  }, (req, res) => {
    const url = new URL(req.url, 'https://localhost');
    const file = path.join(wwwDir, path.normalize(decodeURIComponent(url.pathname)));
    process.stdout.write(`@@request ${JSON.stringify({
      host: req.headers.host, path: url.pathname,
      userAgent: req.headers['user-agent'], cacheControl: req.headers['cache-control'],
    })}\n`);
    let body;
    try {
      if (!file.startsWith(wwwDir + path.sep)) throw new Error('outside');
      body = fs.readFileSync(file);
    } catch {
      res.writeHead(404, { 'content-length': 9 });
      res.end('not found');
      return;
    }
    res.writeHead(200, { 'content-length': body.length });
    res.end(body);
  });
  server.listen(443, '127.0.0.1', () => process.stdout.write('@@listening\n'));
  process.stdin.on('end', () => process.exit(0));
  process.stdin.resume();
}

if (process.argv[1] === SELF && process.argv[2] === 'serve') serve(process.argv[3], process.argv[4]);
