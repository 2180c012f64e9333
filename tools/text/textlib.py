"""Shared parts of the text tools: the source format, the game's table, and the key finder."""

import glob
import json
import os
import re

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SOURCES = os.path.join(ROOT, "content", "text")
OUTPUT = os.path.join(ROOT, "assets", "data", "LocalText.tsv")
ASSETS = os.path.join(ROOT, "assets")
LOCAL_TEXT_HEADER = os.path.join(ROOT, "foundation", "local_text.h")
NOT_TEXT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "not_text.txt")
BUILT_KEYS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "built_keys.txt")

LANGS = ["ko", "en", "es", "pt", "fr", "de", "zh", "ja", "ru"]
HEADER = ["key"] + LANGS

# Folders whose code may show texts.
CODE_DIRS = ["app", "screens", "fleet", "staff", "world", "economy", "online", "foundation",
             "editor"]
CODE_EXT = (".cpp", ".cc", ".h", ".hpp")
# Calls whose first string argument is looked up as a text key.
LOOKUP_CALLS = ("GetLocalString", "GetLocalStringIn")
# Popup and toast helpers that look up every text they are given.
TEXT_CALLS = ("OpenPopup", "OpenPopupCost", "OpenPopupLimitSec", "OpenPopupSubtitle",
              "OpenSharePopup", "OpenToast")

# Table columns that hold text keys: (table, header lines, [column or (pattern, id column)]).
TABLE_KEYS = [
    ("db_ship", 1, [2, 30]),               # name, description
    ("db_goods", 1, [1]),                  # name
    ("db_items", 1, [1, 3]),               # name, type (the gift card's caption)
    ("db_news", 1, [("newsTitle%d", 0), ("newsBody%d", 0)]),
    ("db_humor", 1, [5]),                  # text
    ("db_skill", 2, [1, 2, 3, ("스킬%d", 0)]),  # work, category, name, description
    ("db_costume", 1, [1]),                # name
    ("db_port", 1, [2, 43]),               # name, description
]


def max_entries():
    """Entries the game's text table holds: its line cap minus the header line."""
    try:
        with open(LOCAL_TEXT_HEADER, encoding="utf-8") as f:
            m = re.search(r"kLocalTextMaxLines\s*=\s*(\d+)", f.read())
            if m:
                return int(m.group(1)) - 1
    except OSError:
        pass
    return 2023


MAX_ENTRIES = max_entries()


# --- text sources and the merged table -----------------------------------------------------------
def decode_cell(cell):
    """The text the game sees: backslash-n is a line feed (the table reader's rule)."""
    return cell.replace("\\n", "\n")


def encode_cell(text):
    return text.replace("\r", "").replace("\n", "\\n")


class Entry:
    def __init__(self, key, texts, where):
        self.key = key
        self.texts = texts  # nine cells, as written (backslash-n escapes kept)
        self.where = where


def read_tsv(path):
    """Lines of a text source or table as lists of cells (carriage returns dropped)."""
    with open(path, encoding="utf-8", newline="") as f:
        data = f.read()
    if data.startswith("\ufeff"):
        data = data[1:]
    return [line.replace("\r", "").split("\t") for line in data.split("\n")]


def read_sources(folder):
    """Entries of every source in the folder, in file-name order; returns (dict, errors)."""
    entries = {}
    errors = []
    paths = sorted(glob.glob(os.path.join(folder, "*.tsv")))
    if not paths:
        errors.append("no text sources in %s" % folder)
    for path in paths:
        name = os.path.basename(path)
        lines = read_tsv(path)
        if lines[0] != HEADER:
            errors.append("%s:1: header must be %s" % (name, " ".join(HEADER)))
            continue
        for n, cells in enumerate(lines[1:], start=2):
            if cells == [""] or cells[0].startswith("#"):
                continue
            where = "%s:%d" % (name, n)
            if len(cells) != len(HEADER):
                errors.append("%s: %d fields instead of %d" % (where, len(cells), len(HEADER)))
                continue
            key, texts = cells[0], cells[1:]
            if not key or key[0] == " ":
                errors.append("%s: a key must not be empty or start with a space" % where)
                continue
            old = entries.get(key)
            if old is None:
                entries[key] = Entry(key, texts, where)
            elif old.texts != texts:
                diff = [LANGS[i] for i in range(len(LANGS)) if old.texts[i] != texts[i]]
                errors.append("%s: key %r already given other texts at %s (%s)" %
                              (where, key, old.where, ", ".join(diff)))
    return entries, errors


def render_table(entries):
    lines = ["\t".join(HEADER)]
    for e in entries.values():
        lines.append("\t".join([e.key] + e.texts))
    # No line feed after the last line: the reader would count one more, empty entry.
    return "\n".join(lines)


def incomplete(entries):
    return [e for e in entries.values() if any(not t.strip() for t in e.texts)]


SPEC = re.compile(r"%(?:%|[-+ #0]*(?:\d+|\*)?(?:\.(?:\d+|\*))?(?:hh|h|ll|l|L|z|j|t)?[diouxXeEfFgGaAcspn])")


def specifiers(text):
    return [s for s in SPEC.findall(text) if s != "%%"]


def check_specifiers(entries):
    errors = []
    for e in entries.values():
        ko = specifiers(e.texts[0])
        for lang, text in zip(LANGS[1:], e.texts[1:]):
            if text and specifiers(text) != ko:
                errors.append("%s: %s text of %r has %s, Korean has %s" %
                              (e.where, lang, e.key, " ".join(specifiers(text)) or "none",
                               " ".join(ko) or "none"))
    return errors


def check_shadowing(entries):
    """The game's lookup takes the first entry whose key or Korean text matches; an earlier
    entry whose Korean text is a later entry's key hides that entry."""
    errors = []
    first = {}
    for e in entries.values():
        for text in (decode_cell(e.key), decode_cell(e.texts[0])):
            first.setdefault(text, e)
    for e in entries.values():
        hit = first[decode_cell(e.key)]
        if hit is not e and hit.texts != e.texts:
            errors.append("%s: key %r is hidden by %s, whose Korean text is the same; give one "
                          "of them another Korean text" % (e.where, e.key, hit.where))
    return errors


def lookup_keys(entries):
    """What the game's lookup matches: every key and every Korean text (decoded)."""
    found = set()
    for e in entries.values():
        found.add(decode_cell(e.key))
        found.add(decode_cell(e.texts[0]))
    return found


# --- finding the keys in use -----------------------------------------------------------------------
HANGUL = re.compile("[\u1100-\u11ff\u3130-\u318f\uac00-\ud7a3]")
ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "\\": "\\", "'": "'", '"': '"', "?": "?",
           "0": "\0", "a": "\a", "b": "\b", "f": "\f", "v": "\v"}


def cpp_tokens(src):
    """Identifiers, single punctuation and string literals of C++ source, without comments.

    Yields (kind, value, line) with kind "id", "str" or "p"; adjacent literals are joined."""
    i, n, line = 0, len(src), 1
    out = []
    last_str_end = -1
    while i < n:
        c = src[i]
        if c == "\n":
            line += 1
            i += 1
        elif c.isspace():
            i += 1
        elif src.startswith("//", i):
            j = src.find("\n", i)
            i = n if j < 0 else j
        elif src.startswith("/*", i):
            j = src.find("*/", i + 2)
            j = n if j < 0 else j + 2
            line += src.count("\n", i, j)
            i = j
        elif c == "R" and src.startswith('R"', i) and (i == 0 or not (src[i - 1].isalnum() or src[i - 1] == "_")):
            open_paren = src.find("(", i + 2)
            delim = src[i + 2:open_paren]
            end = src.find(")" + delim + '"', open_paren)
            end = n if end < 0 else end
            text = src[open_paren + 1:end]
            out.append(("str", text, line))
            line += src.count("\n", i, end)
            i = end + len(delim) + 2
        elif c == '"':
            j = i + 1
            buf = []
            while j < n and src[j] != '"':
                if src[j] == "\\" and j + 1 < n:
                    e = src[j + 1]
                    if e == "x":
                        m = re.match(r"[0-9a-fA-F]+", src[j + 2:])
                        hexd = m.group(0) if m else "0"
                        buf.append(chr(int(hexd, 16)))
                        j += 2 + (len(m.group(0)) if m else 0)
                        continue
                    buf.append(ESCAPES.get(e, e))
                    j += 2
                    continue
                if src[j] == "\n":
                    break
                buf.append(src[j])
                j += 1
            text = "".join(buf)
            # Adjacent literals ("a" "b") form one literal.
            if out and out[-1][0] == "str" and last_str_end >= 0 and not src[last_str_end:i].strip():
                _, prev, pline = out.pop()
                out.append(("str", prev + text, pline))
            else:
                out.append(("str", text, line))
            last_str_end = j + 1
            i = j + 1
        elif c == "'":
            j = i + 1
            while j < n and src[j] != "'" and src[j] != "\n":
                j += 2 if src[j] == "\\" else 1
            i = j + 1
        elif c.isalpha() or c == "_":
            j = i
            while j < n and (src[j].isalnum() or src[j] == "_"):
                j += 1
            word = src[i:j]
            # String prefixes: u8"..", L"..", u"..", U"..".
            if j < n and src[j] == '"' and word in ("u8", "L", "u", "U"):
                i = j
                continue
            if j < n and src[j] == '"' and word in ("u8R", "LR", "uR", "UR"):
                i = j - 1
                continue
            out.append(("id", word, line))
            i = j
        else:
            out.append(("p", c, line))
            i += 1
    return out


def has_words(text):
    stripped = SPEC.sub("", text)
    return any(ch.isalpha() for ch in stripped)


def read_not_text():
    """Literals and files that are never shown (tools/text/not_text.txt)."""
    keys, files = set(), []
    try:
        with open(NOT_TEXT, encoding="utf-8") as f:
            for raw in f:
                line = raw.rstrip("\n")
                if not line.strip() or line.lstrip().startswith("#"):
                    continue
                if line.startswith("file:"):
                    files.append(line[5:].strip())
                else:
                    keys.add(line.replace("\\n", "\n"))
    except OSError:
        pass
    return keys, files


def _ignored_file(rel, files):
    import fnmatch
    return any(fnmatch.fnmatch(rel, pattern) for pattern in files)


def code_keys(root=ROOT, ignore_files=()):
    """Keys used by code: literal arguments of the lookups and of the popup and toast helpers,
    and every literal with Hangul (the code's texts are Korean source texts that reach the
    lookup through helpers)."""
    found = {}
    for d in CODE_DIRS:
        base = os.path.join(root, d)
        for dirpath, _, names in os.walk(base):
            for name in sorted(names):
                if not name.endswith(CODE_EXT):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root)
                if _ignored_file(rel, ignore_files):
                    continue
                with open(path, encoding="utf-8", errors="replace") as f:
                    tokens = cpp_tokens(f.read())
                looked_up = set()
                for k, tok in enumerate(tokens):
                    # Every literal of a lookup's first argument ("a" or cond ? "a" : "b").
                    # ... and every literal argument of the popup and toast helpers.
                    if tok[0] == "id" and tok[1] in LOOKUP_CALLS + TEXT_CALLS and k + 1 < len(tokens) \
                            and tokens[k + 1][:2] == ("p", "("):
                        first_only = tok[1] in LOOKUP_CALLS
                        depth = 0
                        for m in range(k + 1, len(tokens)):
                            kind, value = tokens[m][:2]
                            if kind == "p" and value in "([{":
                                depth += 1
                            elif kind == "p" and value in ")]}":
                                depth -= 1
                                if depth == 0:
                                    break
                            elif kind == "p" and value == "," and depth == 1 and first_only:
                                break
                            elif kind == "str" and (first_only or depth == 1):
                                looked_up.add(m)
                for k, tok in enumerate(tokens):
                    if tok[0] != "str":
                        continue
                    text = tok[1]
                    if (k in looked_up and text and text[0] != " ") or HANGUL.search(text):
                        found.setdefault(text, "%s:%d" % (rel, tok[2]))
    return found


def table_keys(root=ROOT):
    found = {}
    for table, header_rows, columns in TABLE_KEYS:
        path = os.path.join(root, "assets", "data", table + ".tsv")
        if not os.path.exists(path):
            continue
        rows = read_tsv(path)
        for n, cells in enumerate(rows[header_rows:], start=header_rows + 1):
            if not cells or not cells[0].strip():
                continue
            for col in columns:
                if isinstance(col, tuple):
                    pattern, id_col = col
                    try:
                        key = pattern % int(cells[id_col])
                    except (ValueError, IndexError):
                        continue
                else:
                    key = decode_cell(cells[col]) if col < len(cells) else ""
                if key and key[0] != " " and has_words(key):
                    found.setdefault(key, "assets/data/%s.tsv:%d" % (table, n))
    return found


def strip_json_comments(text):
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if c == '"':
            j = i + 1
            while j < n and text[j] != '"':
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        elif text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            out.append("\n" * text.count("\n", i, n if j < 0 else j))
            i = n if j < 0 else j + 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def layout_keys(root=ROOT, ignore_files=()):
    """Label texts and button titles (every state) of the layout files."""
    found, errors = {}, []
    for path in sorted(glob.glob(os.path.join(root, "assets", "**", "*.ccbi"), recursive=True)):
        rel = os.path.relpath(path, root)
        if _ignored_file(rel, ignore_files):
            continue
        try:
            with open(path, encoding="utf-8") as f:
                doc = json.loads(strip_json_comments(f.read()))
        except (OSError, ValueError) as e:
            errors.append("%s: not readable as a layout (%s)" % (rel, e))
            continue
        stack = [doc]
        while stack:
            node = stack.pop()
            if isinstance(node, dict):
                for field in ("text", "title", "placeholder"):
                    value = node.get(field)
                    if isinstance(value, str) and value and value[0] != " " and has_words(value):
                        found.setdefault(value, rel)
                stack.extend(node.values())
            elif isinstance(node, list):
                stack.extend(node)
    return found, errors


def used_keys(root=ROOT):
    """Every key in use: {key: first place of use}, plus errors met while reading. The
    never-shown list applies to code and layouts; a table's text column is always text."""
    not_text, ignore_files = read_not_text()
    layouts, errors = layout_keys(root, ignore_files)
    used = {}
    for part in (code_keys(root, ignore_files), layouts):
        for k, v in part.items():
            if k not in not_text:
                used.setdefault(k, v)
    for k, v in table_keys(root).items():
        used.setdefault(k, v)
    for k in read_lines(BUILT_KEYS):
        used.setdefault(k, "tools/text/built_keys.txt")
    return used, errors


def read_lines(path):
    """Non-comment lines of a list file, backslash-n read as a line feed."""
    out = []
    try:
        with open(path, encoding="utf-8") as f:
            for raw in f:
                line = raw.rstrip("\n")
                if line.strip() and not line.lstrip().startswith("#"):
                    out.append(line.replace("\\n", "\n"))
    except OSError:
        pass
    return out
