#!/bin/sh
# Builds the front end into DEST (the ui/ folder beside the program): the ES modules of ui/src
# bundled by esbuild into tavora-shell.js, the style sheet minified, the page and icon copied, and
# the icon font cut to the glyphs the screens use (ui_font.sh).
# Usage: ui_build.sh FONT_CACHE_DIR DEST_DIR
set -eu
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
CACHE="$1"
DEST="$2"
if ! command -v esbuild >/dev/null 2>&1; then
  echo "ui_build: esbuild is not installed (run scripts/setup.sh)" >&2
  exit 1
fi
mkdir -p "$DEST"
# Debian's JavaScript libraries (qrcode-generator) live in /usr/share/nodejs.
NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}" \
  esbuild "$ROOT/ui/src/main.js" --bundle --format=iife --target=es2020 --minify --charset=utf8 \
  --log-level=warning --outfile="$DEST/tavora-shell.js"
esbuild "$ROOT/ui/src/tavora-mobile-first.css" --minify --charset=utf8 --log-level=warning \
  --outfile="$DEST/tavora-mobile-first.css"
cp "$ROOT/ui/index.html" "$ROOT/ui/app-icon.png" "$DEST/"
"$ROOT/scripts/ui_font.sh" "$CACHE" "$DEST/fontawesome.ttf"
