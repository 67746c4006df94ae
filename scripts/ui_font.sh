#!/bin/sh
# Puts the solid Font Awesome Free 6 font beside the page as fontawesome.ttf, cut to the glyphs
# the interface uses (pyftsubset from fonttools; ui_icons.py lists them).
# The npm package is installed once into a cache folder; later builds cut from the cache.
# Without network or npm the build goes on: the page then shows its text labels without icons.
# Usage: ui_font.sh CACHE_DIR DEST_FILE
set -eu
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
CACHE="$1"
DEST="$2"
VERSION="6.7.2"
FONT="$CACHE/node_modules/@fortawesome/fontawesome-free/webfonts/fa-solid-900.ttf"

if [ ! -f "$FONT" ] || ! grep -q "\"version\": \"$VERSION\"" \
     "$CACHE/node_modules/@fortawesome/fontawesome-free/package.json" 2>/dev/null; then
  if ! command -v npm >/dev/null 2>&1; then
    echo "ui_font: npm is not installed; the interface is built without its icon font" >&2
    exit 0
  fi
  mkdir -p "$CACHE"
  if ! npm install --prefix "$CACHE" --no-audit --no-fund --no-save --loglevel=error \
       "@fortawesome/fontawesome-free@$VERSION" >/dev/null; then
    echo "ui_font: could not install the icon font package; building without it" >&2
    exit 0
  fi
fi
mkdir -p "$(dirname "$DEST")"
UNICODES="$(python3 "$ROOT/scripts/ui_icons.py" "$ROOT/ui")"
pyftsubset "$FONT" --unicodes="$UNICODES" --output-file="$DEST" \
  --layout-features='' --no-hinting --name-IDs='' --notdef-outline --glyph-names=false
