// The hosts the deploy and network cases need, beside serve.mjs's plain one:
// an ordinary static host that names each file's date (Last-Modified),
// answers If-Modified-Since with 304 and sends no Cache-Control, as
// `python3 -m http.server` and many hosts do; whose site can be replaced by
// another build at the same address (a deploy); and which can stall:
// take every request and never answer it.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

import { TYPES } from '../../packaging/web/serve.mjs';

const DAY_MS = 24 * 3600 * 1000;

export class Host {
  // `root`: the site; `age`: how many days ago its files were written.
  constructor(root, age) {
    this.deploy(root, age);
    this.stalled = false;
    this.held = new Set();  // the sockets of requests never answered
    this.requests = [];     // every path asked for, in order
  }

  deploy(root, age) {
    this.root = path.resolve(root);
    // Whole seconds, as the header has them.
    this.modified = new Date(Math.floor((Date.now() - age * DAY_MS) / 1000) * 1000);
  }

  answer(request, response) {
    const name = decodeURIComponent(new URL(request.url, 'http://host').pathname);
    this.requests.push(name);
    if (this.stalled) {
      this.held.add(request.socket);
      return;
    }
    const file = path.join(this.root, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(this.root + path.sep) || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    const since = Date.parse(request.headers['if-modified-since'] || '');
    if (since >= this.modified.getTime()) {
      response.writeHead(304).end();
      return;
    }
    const data = fs.readFileSync(file);
    response.writeHead(200, {
      'content-type': TYPES[path.extname(file)] || 'application/octet-stream',
      'content-length': data.length,
      'last-modified': this.modified.toUTCString(),
    });
    response.end(data);
  }

  // Resolves to the server, listening on 127.0.0.1 at any free port.
  listen() {
    const server = http.createServer((request, response) => this.answer(request, response));
    const close = server.close.bind(server);
    server.close = () => {
      for (const socket of this.held) socket.destroy();
      server.closeAllConnections();
      return close();
    };
    return new Promise((resolve, reject) => {
      server.once('error', reject);
      server.listen(0, '127.0.0.1', () => resolve(server));
    });
  }
}
