#!/usr/bin/env python3
"""Merges the text sources content/text/*.tsv into assets/data/LocalText.tsv.

    python3 tools/text/merge_text.py           write assets/data/LocalText.tsv
    python3 tools/text/merge_text.py --check   exit 1 when the committed table is out of date

Every source is tab-separated UTF-8 with the header line
    key  ko  en  es  pt  fr  de  zh  ja  ru
and one entry per line. A line feed inside a text is written as backslash-n, as the game's
table reader expects. Lines that are empty or start with "#" are skipped.

The same key may appear in several sources only with the same texts; a key given two different
texts, a wrong number of fields, a format specifier that differs from the Korean text, a key
hidden by an earlier entry with that Korean text, or more entries than the game's text table
holds is an error, and nothing is written.

Standard library only.
"""

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import textlib  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare instead of writing")
    parser.add_argument("--sources", default=textlib.SOURCES, help="folder of the .tsv sources")
    parser.add_argument("--out", default=textlib.OUTPUT, help="table to write")
    args = parser.parse_args()

    entries, errors = textlib.read_sources(args.sources)
    errors += textlib.check_specifiers(entries)
    errors += textlib.check_shadowing(entries)
    if len(entries) > textlib.MAX_ENTRIES:
        errors.append(
            "%d entries, but the game's text table holds at most %d (kLocalTextMaxLines - 1 in "
            "foundation/local_text.h); raise the limit there" % (len(entries), textlib.MAX_ENTRIES))
    for e in errors:
        print("error: " + e, file=sys.stderr)
    if errors:
        print("%d error(s); %s not written" % (len(errors), os.path.relpath(args.out)),
              file=sys.stderr)
        return 1

    text = textlib.render_table(entries)
    empty = textlib.incomplete(entries)
    if args.check:
        try:
            with open(args.out, encoding="utf-8", newline="") as f:
                current = f.read()
        except OSError:
            current = None
        if current != text:
            print("out of date: %s (run python3 tools/text/merge_text.py)" %
                  os.path.relpath(args.out), file=sys.stderr)
            return 1
        return 0

    os.makedirs(os.path.dirname(args.out), exist_ok=True)
    with open(args.out, "w", encoding="utf-8", newline="") as f:
        f.write(text)
    print("%s: %d entries (room for %d)" % (os.path.relpath(args.out), len(entries),
                                           textlib.MAX_ENTRIES))
    if empty:
        print("warning: %d entries lack some translations (python3 tools/text/collect_keys.py "
              "--missing lists them)" % len(empty), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
