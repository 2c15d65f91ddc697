#!/usr/bin/env python3
"""Copies an assets folder for the page: JSON without indentation, everything else as it is, and
without solutions/ (the tests' input scripts). Usage: pack-assets.py SOURCE DESTINATION"""
import json
import os
import shutil
import sys

source, destination = sys.argv[1], sys.argv[2]
shutil.rmtree(destination, ignore_errors=True)
for folder, subfolders, files in os.walk(source):
    subfolders[:] = [s for s in subfolders if not (folder == source and s == 'solutions')]
    out = os.path.join(destination, os.path.relpath(folder, source))
    os.makedirs(out, exist_ok=True)
    for name in files:
        src, dst = os.path.join(folder, name), os.path.join(out, name)
        if name.endswith('.json'):
            with open(src, encoding='utf-8') as f:
                text = f.read()
            try:
                # Key order is kept: the game reads fields in file order.
                text = json.dumps(json.loads(text), separators=(',', ':'), ensure_ascii=False)
            except ValueError:
                pass  # shipped as it is, so that the game names the file and the fault
            with open(dst, 'w', encoding='utf-8') as f:
                f.write(text)
        else:
            shutil.copyfile(src, dst)
