#!/usr/bin/env python3
"""Finds the text keys that code, data tables and layout files use, and checks them against
the text sources (content/text/*.tsv) and assets/data/LocalText.tsv.

    python3 tools/text/collect_keys.py --missing        keys without an entry, and entries
                                                        with empty translations
    python3 tools/text/collect_keys.py --missing --tsv  the missing keys as source lines to fill
    python3 tools/text/collect_keys.py --list           every key in use and where
    python3 tools/text/collect_keys.py --unused         entries that nothing uses (ports aside)
    python3 tools/text/collect_keys.py --used           keys in use, one a line (for the tests)
    python3 tools/text/collect_keys.py --check          all checks; exit 1 on any finding

Where keys come from:
  code     string literals passed to GetLocalString / GetLocalStringIn or to the popup and
           toast helpers, and every literal that holds Hangul (the code's texts are Korean
           source texts), in the game's folders;
  tables   the name and description columns of the data tables (textlib.TABLE_KEYS);
  layouts  label texts and button titles of every .ccbi under assets.
Literals that are never shown (data values, log reasons) are listed in tools/text/not_text.txt.
A line feed in a key is shown as backslash-n. Exit status: 0 when nothing is missing.
"""

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import textlib  # noqa: E402


def show(key):
    return textlib.encode_cell(key)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    mode = parser.add_mutually_exclusive_group()
    mode.add_argument("--missing", action="store_true")
    mode.add_argument("--list", action="store_true")
    mode.add_argument("--unused", action="store_true")
    mode.add_argument("--used", action="store_true")
    mode.add_argument("--check", action="store_true")
    parser.add_argument("--tsv", action="store_true", help="with --missing: print source lines")
    parser.add_argument("--root", default=textlib.ROOT, help="checkout to scan (default: this one)")
    parser.add_argument("--sources", default=None, help="text sources (default ROOT/content/text)")
    args = parser.parse_args()
    sources = args.sources or os.path.join(args.root, "content", "text")
    output = os.path.join(args.root, "assets", "data", "LocalText.tsv")

    used, read_errors = textlib.used_keys(args.root)
    for e in read_errors:
        print("error: " + e, file=sys.stderr)

    if args.used:
        for key in sorted(used):
            print(show(key))
        return 1 if read_errors else 0
    if args.list:
        for key in sorted(used):
            print("%s\t%s" % (show(key), used[key]))
        return 1 if read_errors else 0

    entries, source_errors = textlib.read_sources(sources)
    known = textlib.lookup_keys(entries)
    missing = sorted(k for k in used if k not in known)

    if args.unused:
        used_set = set(used)
        for e in entries.values():
            if textlib.decode_cell(e.key) not in used_set and textlib.decode_cell(e.texts[0]) not in used_set:
                print("%s\t%s" % (e.key, e.where))
        return 0

    if args.missing and args.tsv:
        for key in missing:
            ko = show(key) if textlib.HANGUL.search(key) else ""
            print("\t".join([show(key), ko] + [""] * 8))
        return 1 if missing else 0

    findings = 0
    for e in source_errors + read_errors:
        print("error: " + e)
        findings += 1
    if missing:
        print("%d key(s) used but missing from content/text/*.tsv:" % len(missing))
        for key in missing:
            print("  %s\t(%s)" % (show(key), used[key]))
        findings += len(missing)
    empty = textlib.incomplete(entries)
    if empty:
        print("%d entr(ies) with empty translations:" % len(empty))
        for e in empty:
            langs = [textlib.LANGS[i] for i, t in enumerate(e.texts) if not t.strip()]
            print("  %s\t(%s: %s)" % (e.key, e.where, " ".join(langs)))
        findings += len(empty)
    if args.check:
        specs = textlib.check_specifiers(entries) + textlib.check_shadowing(entries)
        for s in specs:
            print("error: " + s)
        findings += len(specs)
        merged = textlib.render_table(entries)
        try:
            with open(output, encoding="utf-8", newline="") as f:
                current = f.read()
        except OSError:
            current = None
        if current != merged:
            print("assets/data/LocalText.tsv is out of date: run python3 tools/text/merge_text.py")
            findings += 1
    if not findings:
        print("%d keys in use, all translated (%d entries, room for %d)" %
              (len(used), len(entries), textlib.MAX_ENTRIES))
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
