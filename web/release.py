#!/usr/bin/env python3
"""Makes a browser build folder ready to serve: its service worker stamped with the build's version
and the hash of each file, every file that compresses kept beside itself as .gz (and .br where the
brotli tool is installed), and site.json, the list of what the server hands out.

Usage: release.py BUILD [--page WEBDIR] [--icons ICONDIR]
  --page   copies the page (index.html, numpaths-page.js, manifest.webmanifest, sw.js) from WEBDIR first
  --icons  copies the home-screen icons from ICONDIR first
Without them the folder is stamped as it stands (a changed file gets a new version)."""
import argparse
import base64
import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys

PAGE = ['index.html', 'numpaths-page.js', 'manifest.webmanifest', 'sw.js']
ICONS = ['icon-192.png', 'icon-512.png', 'apple-touch-icon.png']
GAME = ['numpaths.js', 'numpaths.wasm', 'numpaths.data']
TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
    '.webmanifest': 'application/manifest+json',
    '.png': 'image/png',
}
COMPRESSED = {'.html', '.js', '.wasm', '.data', '.webmanifest'}


def fail(text):
    print('release: ' + text, file=sys.stderr)
    sys.exit(1)


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def write(path, data):
    with open(path, 'wb') as f:
        f.write(data)


def compress(build, name, brotli):
    """Writes NAME.gz and NAME.br beside NAME where they come out smaller; answers their sizes."""
    path = os.path.join(build, name)
    data = read(path)
    sizes = {'gzip': None, 'br': None}
    packed = gzip.compress(data, compresslevel=9, mtime=0)
    if len(packed) < len(data):
        write(path + '.gz', packed)
        sizes['gzip'] = len(packed)
    elif os.path.exists(path + '.gz'):
        os.remove(path + '.gz')
    if os.path.exists(path + '.br'):
        os.remove(path + '.br')
    if brotli:
        subprocess.run([brotli, '-q', '11', '-f', '-o', path + '.br', path], check=True)
        if os.path.getsize(path + '.br') < len(data):
            sizes['br'] = os.path.getsize(path + '.br')
        else:
            os.remove(path + '.br')
    return sizes


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('build')
    parser.add_argument('--page')
    parser.add_argument('--icons')
    args = parser.parse_args()
    build = args.build
    if args.page:
        for name in PAGE:
            shutil.copyfile(os.path.join(args.page, name), os.path.join(build, name))
    if args.icons:
        for name in ICONS:
            shutil.copyfile(os.path.join(args.icons, name), os.path.join(build, name))
    for name in PAGE + ICONS + GAME:
        if not os.path.isfile(os.path.join(build, name)):
            fail('%s has no %s: build it with scripts/build-web' % (build, name))

    # The worker caches everything but itself; its own text carries the version, so a changed file
    # anywhere makes a new worker, and the browser installs the new build beside the old.
    cached = [n for n in PAGE + ICONS + GAME if n != 'sw.js']
    digests = {n: hashlib.sha256(read(os.path.join(build, n))).digest() for n in cached}
    version = hashlib.sha256(''.join('%s %s\n' % (n, digests[n].hex()) for n in cached).encode()).hexdigest()[:16]
    files = [[n, 'sha256-' + base64.b64encode(digests[n]).decode()] for n in cached]
    worker = read(os.path.join(build, 'sw.js')).decode('utf-8')
    stamped = [line for line in worker.split('\n') if line.startswith('const BUILD = ')]
    if len(stamped) != 1:
        fail('sw.js must have exactly one line starting "const BUILD = " (found %d)' % len(stamped))
    worker = worker.replace(stamped[0], 'const BUILD = ' + json.dumps({'version': version, 'files': files},
                                                                       separators=(',', ':')) + ';')
    write(os.path.join(build, 'sw.js'), worker.encode('utf-8'))

    brotli = shutil.which('brotli')
    if not brotli:
        print('release: no brotli tool (scripts/setup installs it): gzip only', file=sys.stderr)
    site = {'version': version, 'files': {}}
    for name in PAGE + ICONS + GAME:
        path = os.path.join(build, name)
        ext = os.path.splitext(name)[1]
        entry = {'type': TYPES[ext], 'size': os.path.getsize(path), 'gzip': None, 'br': None,
                 'sha256': hashlib.sha256(read(path)).hexdigest()}
        if ext in COMPRESSED:
            entry.update(compress(build, name, brotli))
        site['files'][name] = entry
    write(os.path.join(build, 'site.json'), (json.dumps(site, indent=1) + '\n').encode())


if __name__ == '__main__':
    main()
