// scripts/serve-web on a small build folder of its own: it refuses bad ports and a folder with nothing
// built, hands out only the files the build lists (never the build's other files, nor anything
// outside), picks the encoding the browser accepts, and answers a revalidation with a 304.
//
//   node serve.test.js
'use strict';

const assert = require('assert');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { spawnSync } = require('child_process');
const h = require('./harness');

const log = h.logger('serve test');
const serveWeb = path.join(h.root, 'scripts/serve-web');

// A build folder as scripts/build-web leaves it, small: a page and a wasm with their compressed
// copies, a picture that does not compress, and the build's own files that must stay private.
function fixture() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'numpaths-serve-test-'));
  const page = Buffer.from('<!doctype html><title>numpaths</title>' + 'x'.repeat(2000));
  const wasm = Buffer.alloc(4000, 7);
  const png = Buffer.from([0x89, 0x50, 0x4e, 0x47]);
  const files = {};
  const add = (name, data, type, compress) => {
    fs.writeFileSync(path.join(dir, name), data);
    const entry = { type, size: data.length, gzip: null, br: null, sha256: require('crypto').createHash('sha256').update(data).digest('hex') };
    if (compress) {
      const gz = zlib.gzipSync(data), br = zlib.brotliCompressSync(data);
      fs.writeFileSync(path.join(dir, name + '.gz'), gz);
      fs.writeFileSync(path.join(dir, name + '.br'), br);
      entry.gzip = gz.length;
      entry.br = br.length;
    }
    files[name] = entry;
  };
  add('index.html', page, 'text/html; charset=utf-8', true);
  add('numpaths.wasm', wasm, 'application/wasm', true);
  add('icon-192.png', png, 'image/png', false);
  fs.writeFileSync(path.join(dir, 'site.json'), JSON.stringify({ version: 'test', files }));
  fs.writeFileSync(path.join(dir, 'CMakeCache.txt'), 'CMAKE_SECRET=1\n');
  fs.writeFileSync(path.join(dir, 'build.ninja'), 'rule cc\n');
  fs.writeFileSync(path.join(os.tmpdir(), 'numpaths-outside.txt'), 'outside\n');
  return { dir, page, wasm, png };
}

// A request for a path exactly as written (no .. taken out on the way).
function get(port, rawPath, headers = {}, method = 'GET') {
  return new Promise((resolve, reject) => {
    const request = http.request({ hostname: '127.0.0.1', port, path: rawPath, method, headers }, (response) => {
      const chunks = [];
      response.on('data', (c) => chunks.push(c));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    });
    request.on('error', reject);
    request.end();
  });
}

function refused(args, env, code, says) {
  const r = spawnSync(serveWeb, args, { env: { ...process.env, ...env }, encoding: 'utf8', timeout: 20000 });
  assert.strictEqual(r.status, code, 'serve-web ' + args.join(' ') + ' exits ' + code + ': ' + r.stderr);
  assert.match(r.stderr, says, 'serve-web ' + args.join(' ') + ' says why');
}

h.run('serve test', async () => {
  const f = fixture();
  try {
    for (const port of ['99999', '0', '65536', 'abc', '-1', '80.5', ''])
      refused([port], { NUMPATHS_WEB_BUILD: f.dir }, 2, /is not a port number/);
    refused(['8000', '9000'], { NUMPATHS_WEB_BUILD: f.dir }, 2, /usage/);
    refused(['8000'], { NUMPATHS_WEB_BUILD: path.join(f.dir, 'nothing-here') }, 1, /nothing to serve/);

    const server = await h.serve(f.dir);
    try {
      refused([String(server.port)], { NUMPATHS_WEB_BUILD: f.dir }, 1, /cannot serve on port/);
      const at = (p, headers, method) => get(server.port, p, headers, method);

      // The encoding the browser accepts, best first; the bytes are what the build compressed.
      const cases = [
        { accept: 'gzip, deflate, br', encoding: 'br', body: zlib.brotliCompressSync(f.page) },
        { accept: 'gzip', encoding: 'gzip', body: null },
        { accept: 'br;q=0, gzip;q=0.5', encoding: 'gzip', body: null },
        { accept: '*', encoding: 'br', body: null },
        { accept: 'identity', encoding: undefined, body: f.page },
        { accept: undefined, encoding: undefined, body: f.page },
      ];
      for (const c of cases) {
        const r = await at('/', c.accept === undefined ? {} : { 'Accept-Encoding': c.accept });
        assert.strictEqual(r.status, 200, c.accept);
        assert.strictEqual(r.headers['content-encoding'], c.encoding, 'Accept-Encoding: ' + c.accept);
        assert.strictEqual(r.headers['content-type'], 'text/html; charset=utf-8');
        assert.strictEqual(r.headers['vary'], 'Accept-Encoding');
        assert.strictEqual(r.headers['cache-control'], 'no-cache');
        assert.strictEqual(Number(r.headers['content-length']), r.body.length);
        const plain = c.encoding === 'br' ? zlib.brotliDecompressSync(r.body) : c.encoding === 'gzip' ? zlib.gunzipSync(r.body) : r.body;
        assert(plain.equals(f.page), 'the page arrives whole with ' + c.accept);
        if (c.body) assert(r.body.equals(c.body), 'the prepared copy is sent');
      }

      const wasm = await at('/numpaths.wasm?v=2', { 'Accept-Encoding': 'br' });
      assert.strictEqual(wasm.headers['content-type'], 'application/wasm', 'a query does not change the file');
      const etag = wasm.headers['etag'];
      assert(etag, 'an ETag to revalidate with');
      const again = await at('/numpaths.wasm', { 'Accept-Encoding': 'br', 'If-None-Match': etag });
      assert.strictEqual(again.status, 304, 'an unchanged file is not sent again');
      assert.strictEqual(again.body.length, 0);
      const otherCoding = await at('/numpaths.wasm', { 'Accept-Encoding': 'gzip', 'If-None-Match': etag });
      assert.strictEqual(otherCoding.status, 200, 'the ETag names the encoding too');

      const png = await at('/icon-192.png', { 'Accept-Encoding': 'gzip, br' });
      assert.strictEqual(png.headers['content-encoding'], undefined, 'a picture goes as it is');
      assert.strictEqual(png.headers['vary'], undefined);
      assert(png.body.equals(f.png));
      const head = await at('/numpaths.wasm', {}, 'HEAD');
      assert.strictEqual(head.status, 200);
      assert.strictEqual(Number(head.headers['content-length']), f.wasm.length);
      assert.strictEqual(head.body.length, 0);

      for (const p of ['/CMakeCache.txt', '/build.ninja', '/site.json', '/index.html.gz', '/..%2fnumpaths-outside.txt',
                       '/../numpaths-outside.txt', '//etc/passwd', '/icons/', '/sw.js'])
        assert.strictEqual((await at(p)).status, 404, p + ' is not handed out');
      assert(server.lines.some((l) => /^GET \/ 200 br body=\d+ headers=\d+$/.test(l)), 'each answer is logged: ' + server.lines[0]);
    } finally {
      await server.stop();
    }
    log('passed: bad ports and empty folders refused, only listed files served, encodings and 304s right');
  } finally {
    fs.rmSync(f.dir, { recursive: true, force: true });
    fs.rmSync(path.join(os.tmpdir(), 'numpaths-outside.txt'), { force: true });
  }
});
