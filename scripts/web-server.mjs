// A small static file server for the web build: serves one folder, never
// caches (a rebuilt game is seen on the next reload), and prints its address
// as the first line of output once it listens.
//   node scripts/web-server.mjs --root DIR [--host ADDR] [--port N]
// --port 0 takes a free port. Stops on SIGINT or SIGTERM.
import { createReadStream } from 'node:fs';
import { stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import { extname, join, normalize, resolve, sep } from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.png': 'image/png',
  '.data': 'application/octet-stream',
};

function fail(message) {
  process.stderr.write(`tilepath: ${message}\n`);
  process.exit(2);
}

const options = { host: '127.0.0.1', port: 8080, root: null };
const args = process.argv.slice(2);
for (let i = 0; i < args.length; i += 2) {
  const [name, value] = [args[i], args[i + 1]];
  if (!['--host', '--port', '--root'].includes(name)) fail(`unknown option ${name}`);
  if (value === undefined || value === '') fail(`${name} needs a value`);
  options[name.slice(2)] = value;
}
if (!options.root) fail('--root is missing');
const port = Number(options.port);
if (!/^\d+$/.test(String(options.port)) || port > 65535) fail(`--port wants a number from 0 to 65535, not "${options.port}"`);
const root = resolve(options.root);

const server = createServer(async (request, response) => {
  const send = (status, text) => {
    response.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', 'Cache-Control': 'no-store' });
    response.end(request.method === 'HEAD' ? undefined : `${text}\n`);
  };
  if (request.method !== 'GET' && request.method !== 'HEAD') return send(405, 'method not allowed');
  let path;
  try {
    path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
  } catch {
    return send(400, 'bad request');
  }
  if (path.endsWith('/')) path += 'index.html';
  const file = normalize(join(root, path));
  if (file !== root && !file.startsWith(root + sep)) return send(404, 'not found');
  let info;
  try {
    info = await stat(file);
  } catch {
    return send(404, 'not found');
  }
  if (!info.isFile()) return send(404, 'not found');
  response.writeHead(200, {
    'Content-Type': types[extname(file)] ?? 'application/octet-stream',
    'Content-Length': info.size,
    'Cache-Control': 'no-store',
  });
  if (request.method === 'HEAD') return response.end();
  createReadStream(file)
    .on('error', () => response.destroy())
    .pipe(response);
});

server.on('error', (error) => {
  if (error.code === 'EADDRINUSE') fail(`port ${port} on ${options.host} is in use; choose another with --port N`);
  if (error.code === 'EADDRNOTAVAIL') fail(`${options.host} is not an address of this machine`);
  fail(`cannot serve on ${options.host}:${port}: ${error.message}`);
});
server.listen(port, options.host, () => {
  const address = server.address();
  const host = address.family === 'IPv6' ? `[${address.address}]` : address.address;
  process.stdout.write(`http://${host}:${address.port}/\n`);
});
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.on(signal, () => {
    server.close();
    server.closeAllConnections();
    process.exit(0);
  });
}
