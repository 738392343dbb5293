// A plain static file server for the site on 127.0.0.1: what any static host
// does, with the types browsers insist on (application/wasm for streaming
// compilation) and no special headers. Used by scripts/web.sh, the browser
// tests and the benchmarks.
//   node serve.mjs SITE_DIR [PORT]   prints the address, serves until stopped
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
};

// Serves `root` on 127.0.0.1:`port` (0: any free port). Resolves to the
// server once it listens; `onRequest(path)` hears of every request. `types`
// overrides the type of some extensions, as a host that knows fewer would.
export function serve(root, port = 0, onRequest = null, types = {}) {
  const base = path.resolve(root);
  const typeOf = (file) => types[path.extname(file)] || TYPES[path.extname(file)] || 'application/octet-stream';
  const server = http.createServer((request, response) => {
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://host').pathname);
    } catch {
      response.writeHead(400).end();
      return;
    }
    if (onRequest) onRequest(name);
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(base, name);
    if (!file.startsWith(base + path.sep) || (request.method !== 'GET' && request.method !== 'HEAD')) {
      response.writeHead(404).end();
      return;
    }
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404, { 'content-type': 'text/plain' }).end('not found\n');
        return;
      }
      response.writeHead(200, {
        'content-type': typeOf(file),
        'content-length': data.length,
        'cache-control': 'no-cache',
      });
      response.end(request.method === 'HEAD' ? undefined : data);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

export function address(server) {
  return `http://127.0.0.1:${server.address().port}/`;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [root, wanted] = process.argv.slice(2);
  if (!root) {
    console.error('usage: node serve.mjs SITE_DIR [PORT]');
    process.exit(2);
  }
  let server;
  try {
    server = await serve(root, Number(wanted ?? 8000));
  } catch (error) {
    if (error.code !== 'EADDRINUSE' || wanted !== undefined) throw error;
    server = await serve(root, 0);  // the usual port is taken: any free one
  }
  console.log(`UPSWING is served at ${address(server)} (Ctrl+C stops it)`);
}
