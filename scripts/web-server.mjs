// A small static file server for the web build, as a real host would serve
// it (build/web/site/HOSTING.md): the best precompressed copy the browser
// accepts (X.br, X.gz beside X) with Content-Encoding and Vary; files with a
// content hash in their name cached for good, everything else revalidated
// (ETag, 304); HEAD, single byte ranges (206, 416) and 404 for what is not
// there. It prints its address as the first line of output once it listens.
//   node scripts/web-server.mjs --root DIR [--host ADDR] [--port N]
// Loopback (127.0.0.1) unless --host says otherwise; --port 0 takes a free
// port. Stops on SIGINT or SIGTERM.
import { createHash } from 'node:crypto';
import { createReadStream } from 'node:fs';
import { readFile, stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import { extname, join, normalize, resolve, sep } from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.ttf': 'font/ttf',
  '.md': 'text/markdown; charset=utf-8',
  '.txt': 'text/plain; charset=utf-8',
  '.data': 'application/octet-stream',
};
// Precompressed copies, best first.
const encodings = [
  { name: 'br', suffix: '.br' },
  { name: 'gzip', suffix: '.gz' },
];
// tilepath.0123456789.wasm: the name changes whenever the content does.
const HASHED = /\.[0-9a-f]{10}\.[^./]+$/;
const FOREVER = 'public, max-age=31536000, immutable';
const REVALIDATE = 'no-cache';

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

// Whether an Accept-Encoding header takes an encoding (RFC 9110, 12.5.3):
// named with q > 0, or left out while "*" has q > 0. Names and "q" are
// case-insensitive, and space may stand around the ";" before a weight
// ("br ;q=0"); a weight that is not a number takes nothing.
function accepted(header) {
  const weights = new Map();
  for (const part of String(header ?? '').split(',')) {
    const [token, ...params] = part.toLowerCase().split(';').map((p) => p.trim());
    if (!token) continue;
    const q = params.find((p) => p.startsWith('q='));
    weights.set(token, q === undefined ? 1 : Number(q.slice(2)));
  }
  return (name) => (weights.has(name) ? weights.get(name) > 0 : weights.get('*') > 0);
}

// A file's ETag: a hash of its bytes (a rebuild within the same second, of
// the same size, still gets a new one), worked out once per change.
const tags = new Map();
async function entityTag(path, info) {
  const key = `${info.ino}:${info.size}:${info.mtimeMs}`;
  const known = tags.get(path);
  if (known?.key === key) return known.tag;
  const tag = `"${createHash('sha256').update(await readFile(path)).digest('base64url').slice(0, 22)}"`;
  tags.set(path, { key, tag });
  return tag;
}

async function fileInfo(path) {
  try {
    const info = await stat(path);
    return info.isFile() ? info : null;
  } catch {
    return null;
  }
}

// A single range of `size` bytes: {start, end} (inclusive), null when the
// header asks for something else (served whole), or 'unsatisfiable'.
function parseRange(header, size) {
  const m = /^bytes=(\d*)-(\d*)$/.exec(String(header).trim());
  if (!m || (m[1] === '' && m[2] === '')) return null;
  let start;
  let end;
  if (m[1] === '') {
    const suffix = Number(m[2]);
    if (suffix === 0) return 'unsatisfiable';
    start = Math.max(0, size - suffix);
    end = size - 1;
  } else {
    start = Number(m[1]);
    end = m[2] === '' ? size - 1 : Math.min(Number(m[2]), size - 1);
    if (m[2] !== '' && Number(m[2]) < start) return null;
  }
  if (start >= size) return 'unsatisfiable';
  return { start, end };
}

const server = createServer(async (request, response) => {
  const send = (status, text, headers = {}) => {
    response.writeHead(status, {
      'Content-Type': 'text/plain; charset=utf-8',
      'Cache-Control': 'no-store',
      'X-Content-Type-Options': 'nosniff',
      ...headers,
    });
    response.end(request.method === 'HEAD' ? undefined : `${text}\n`);
  };
  if (request.method !== 'GET' && request.method !== 'HEAD') return send(405, 'method not allowed', { Allow: 'GET, HEAD' });
  let path;
  try {
    path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
  } catch {
    return send(400, 'bad request');
  }
  if (path.includes('\0')) return send(400, 'bad request');
  if (path.endsWith('/')) path += 'index.html';
  const file = normalize(join(root, path));
  if (file !== root && !file.startsWith(root + sep)) return send(404, 'not found');
  const info = await fileInfo(file);
  if (!info) return send(404, 'not found');

  // The copy to send: the best encoding the browser takes that exists.
  const takes = accepted(request.headers['accept-encoding']);
  let body = { path: file, info, encoding: null };
  let variants = false;
  for (const { name, suffix } of encodings) {
    const copy = await fileInfo(file + suffix);
    if (!copy) continue;
    variants = true;
    if (!body.encoding && takes(name)) body = { path: file + suffix, info: copy, encoding: name };
  }

  let etag;
  try {
    etag = await entityTag(body.path, body.info);
  } catch {
    return send(404, 'not found');
  }
  const headers = {
    'Content-Type': types[extname(file)] ?? 'application/octet-stream',
    'Cache-Control': HASHED.test(file) ? FOREVER : REVALIDATE,
    ETag: etag,
    'Last-Modified': new Date(info.mtimeMs).toUTCString(),
    'Accept-Ranges': 'bytes',
    'X-Content-Type-Options': 'nosniff',
  };
  if (variants) headers.Vary = 'Accept-Encoding';
  if (body.encoding) headers['Content-Encoding'] = body.encoding;

  const noneMatch = request.headers['if-none-match'];
  if (noneMatch && noneMatch.split(',').some((tag) => tag.trim() === etag || tag.trim() === '*')) {
    response.writeHead(304, headers);
    return response.end();
  }

  const size = body.info.size;
  let range = null;
  const ifRange = request.headers['if-range'];
  if (request.headers.range && (!ifRange || ifRange === etag)) range = parseRange(request.headers.range, size);
  if (range === 'unsatisfiable') {
    return send(416, 'range not satisfiable', { 'Content-Range': `bytes */${size}`, 'Accept-Ranges': 'bytes' });
  }
  if (range) {
    headers['Content-Range'] = `bytes ${range.start}-${range.end}/${size}`;
    headers['Content-Length'] = range.end - range.start + 1;
    response.writeHead(206, headers);
  } else {
    headers['Content-Length'] = size;
    response.writeHead(200, headers);
  }
  if (request.method === 'HEAD') return response.end();
  createReadStream(body.path, range ? { start: range.start, end: range.end } : {})
    .on('error', () => response.destroy())
    .pipe(response);
});

server.on('clientError', (error, socket) => {
  if (socket.writable) socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n');
  else socket.destroy();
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
