"""Copies the asset folder for the web bundle, each JSON file minified.

  python3 pack_assets.py SOURCE DEST

The level and prefab files are written indented, for people; the page downloads them, so
the bundle carries them without the indentation. Everything else is copied as it is. DEST
is made afresh, so a file removed from SOURCE leaves the bundle too.
"""
import json
import os
import shutil
import sys


def main(source, dest):
    if os.path.isdir(dest):
        shutil.rmtree(dest)
    for root, _, files in os.walk(source):
        into = os.path.join(dest, os.path.relpath(root, source))
        os.makedirs(into, exist_ok=True)
        for name in files:
            src = os.path.join(root, name)
            if name.endswith(".json"):
                with open(src, encoding="utf-8") as f:
                    data = json.load(f)
                with open(os.path.join(into, name), "w", encoding="utf-8") as f:
                    json.dump(data, f, separators=(",", ":"), ensure_ascii=False)
            else:
                shutil.copyfile(src, os.path.join(into, name))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
