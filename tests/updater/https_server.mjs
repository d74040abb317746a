// Test server for the updater, on 127.0.0.1 only: HTTPS with the test CA's certificate,
// HTTPS with a certificate for another name, HTTPS with an untrusted certificate, and
// plain HTTP, all with the same routes. Prints its ports as one JSON line and ends when
// its standard input closes.
//
//   node https_server.mjs CERT_DIR ROOT_DIR
//
// Routes:
//   /file/NAME[?status=N]   ROOT_DIR/NAME with status N (default 200)
//   /status/N               status N with a short body ("" for 204 and 304)
//   /redirect/N/REST        302 to /redirect/N-1/REST; /redirect/0/REST is /REST
//   /location?to=URL        302 to URL
//   /stall-head             never answers
//   /stall-body/NAME        the head and half of NAME's bytes, then nothing
//   /cut-body/NAME          the head and half of NAME's bytes, then the connection closes
//   /log                    the requests since the last /log: [{path, headers}]
import fs from 'node:fs';
import http from 'node:http';
import https from 'node:https';
import path from 'node:path';

const [certDir, rootDir] = process.argv.slice(2);
const log = [];
const sockets = new Set();

function fileBytes(name) {
  return fs.readFileSync(path.join(rootDir, path.basename(name)));
}

function handle(req, res) {
  const url = new URL(req.url, 'https://127.0.0.1');
  let route = decodeURIComponent(url.pathname);
  if (route === '/log') {
    res.writeHead(200, { 'content-type': 'application/json' });
    res.end(JSON.stringify(log.splice(0)));
    return;
  }
  log.push({ path: req.url, headers: req.headers });
  const redirect = /^\/redirect\/(\d+)(\/.*)$/.exec(route);
  if (redirect) {
    const n = Number(redirect[1]);
    if (n > 0) {
      res.writeHead(302, { location: `/redirect/${n - 1}${redirect[2]}` });
      res.end('moved');
      return;
    }
    route = redirect[2];
  }
  try {
    if (route.startsWith('/file/')) {
      const body = fileBytes(route.slice(6));
      res.writeHead(Number(url.searchParams.get('status') || 200), {
        'content-length': body.length,
      });
      res.end(body);
    } else if (route.startsWith('/status/')) {
      const code = Number(route.slice(8));
      const body = code === 204 || code === 304 ? '' : `status ${code}`;
      res.writeHead(code, { 'content-length': Buffer.byteLength(body) });
      res.end(body);
    } else if (route === '/location') {
      res.writeHead(302, { location: url.searchParams.get('to') });
      res.end('moved');
    } else if (route === '/stall-head') {
      // no answer at all
    } else if (route.startsWith('/stall-body/') || route.startsWith('/cut-body/')) {
      const cut = route.startsWith('/cut-body/');
      const body = fileBytes(route.slice(cut ? 10 : 12));
      res.writeHead(200, { 'content-length': body.length });
      res.write(body.subarray(0, body.length >> 1), () => {
        if (cut) setTimeout(() => req.socket.destroy(), 50);
      });
    } else {
      res.writeHead(404, { 'content-length': 9 });
      res.end('not found');
    }
  } catch (e) {
    res.writeHead(500);
    res.end(String(e));
  }
}

function tls(name) {
  return {
    key: fs.readFileSync(path.join(certDir, `${name}.key`)),
    cert: fs.readFileSync(path.join(certDir, `${name}.pem`)),
  };
}

const servers = {
  https: https.createServer(tls('server'), handle),
  wrongName: https.createServer(tls('wrong-name'), handle),
  untrusted: https.createServer(tls('untrusted'), handle),
  http: http.createServer(handle),
};
const ports = {};
for (const [name, server] of Object.entries(servers)) {
  server.on('connection', (s) => {
    sockets.add(s);
    s.on('close', () => sockets.delete(s));
  });
  server.on('secureConnection', (s) => {
    sockets.add(s);
    s.on('close', () => sockets.delete(s));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  ports[name] = server.address().port;
}
process.stdout.write(`${JSON.stringify(ports)}\n`);

process.stdin.on('end', () => {
  for (const s of sockets) s.destroy();
  process.exit(0);
});
process.stdin.resume();
