// The hosts the deploy and network cases need, beside serve.mjs's plain one:
// an ordinary static host that names each file's date (Last-Modified),
// answers If-Modified-Since with 304 and sends no Cache-Control, as
// `python3 -m http.server` and many hosts do; whose site can be replaced by
// another build at the same address (a deploy); and which can stall:
// take every request and never answer it. For the benchmarks it can also be
// a slow link (each answer held back by a round trip, the bytes of all of
// them trickled out together at one rate) and can answer as serve.mjs does
// (Cache-Control: no-cache, no date to revalidate against).
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

import { TYPES } from '../../packaging/web/serve.mjs';

const DAY_MS = 24 * 3600 * 1000;

export class Host {
  // `root`: the site; `age`: how many days ago its files were written;
  // `link`: {latency (ms), rate (bytes a second)} of a slow link; `plain`:
  // answer as serve.mjs does.
  constructor(root, age, { link = null, plain = false } = {}) {
    this.deploy(root, age);
    this.stalled = false;
    this.held = new Set();  // the sockets of requests never answered
    this.requests = [];     // every path asked for, in order
    this.link = link;
    this.plain = plain;
    this.sent = 0;          // bytes of answers' bodies sent
    this.sending = [];      // [response, bytes left] waiting for the link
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
    if (this.link) {
      setTimeout(() => this.reply(name, request, response), this.link.latency);
      return;
    }
    this.reply(name, request, response);
  }

  reply(name, request, response) {
    const file = path.join(this.root, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(this.root + path.sep) || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    const since = Date.parse(request.headers['if-modified-since'] || '');
    if (!this.plain && since >= this.modified.getTime()) {
      response.writeHead(304).end();
      return;
    }
    const data = fs.readFileSync(file);
    response.writeHead(200, {
      'content-type': TYPES[path.extname(file)] || 'application/octet-stream',
      'content-length': data.length,
      ...(this.plain ? { 'cache-control': 'no-cache' } : { 'last-modified': this.modified.toUTCString() }),
    });
    if (!this.link) {
      this.sent += data.length;
      response.end(data);
      return;
    }
    this.sending.push([response, data]);
    if (this.sending.length === 1) this.trickle();
  }

  // The slow link's bytes, 10 ms' worth at a time, shared out among the
  // answers under way.
  trickle() {
    let budget = Math.ceil(this.link.rate / 100);
    while (budget > 0 && this.sending.length) {
      const share = Math.max(1, Math.floor(budget / this.sending.length));
      for (const item of [...this.sending]) {
        const [response, data] = item;
        const part = data.subarray(0, Math.min(share, budget));
        item[1] = data.subarray(part.length);
        budget -= part.length;
        this.sent += part.length;
        if (item[1].length) {
          response.write(part);
        } else {
          response.end(part);
          this.sending.splice(this.sending.indexOf(item), 1);
        }
        if (budget <= 0) break;
      }
    }
    if (this.sending.length) setTimeout(() => this.trickle(), 10);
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
