#!/usr/bin/env python3
"""Prints the code points of the icons the front end uses, for cutting the icon font.

An icon is used when its class name (fa-...) appears in a screen module or the page; its code
point comes from the style sheet's ".fa-name::before { content: "\\fXXX"; }" rule. An icon that is
used but has no rule is reported on standard error and makes the build fail, so a screen never
ships with a blank icon.
Usage: ui_icons.py UI_FOLDER  (prints "U+F00C,U+F013,...")
"""
import pathlib
import re
import sys

ui = pathlib.Path(sys.argv[1])
css = (ui / "src" / "tavora-mobile-first.css").read_text(encoding="utf-8")
rules = dict(re.findall(r'\.(fa-[a-z0-9-]+)::before\s*\{\s*content:\s*"\\([0-9a-fA-F]+)"', css))

used = set()
for path in list((ui / "src").rglob("*.js")) + [ui / "index.html"]:
    used.update(re.findall(r"\b(fa-[a-z0-9]+(?:-[a-z0-9]+)*)\b", path.read_text(encoding="utf-8")))
# Milestone icons come from the server's state snapshot.
used.update(["fa-shield-halved", "fa-users", "fa-calendar-check", "fa-scissors", "fa-hand-holding-dollar"])

missing = sorted(name for name in used if name not in rules)
if missing:
    print("icons without a code point in the style sheet: " + ", ".join(missing), file=sys.stderr)
    sys.exit(1)
print(",".join(sorted({"U+" + rules[name].upper() for name in used})))
