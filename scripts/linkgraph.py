#!/usr/bin/env python3
"""The program's link graph, read from a configured build, against its include graph, read
from the sources.

    linkgraph.py BUILD                 prints the graph as the README shows it
    linkgraph.py BUILD --check         fails (exit 1) on any link with no include behind
                                       it, any include of a library other than Qt's not
                                       linked by its includer, a link PUBLIC that no header needs
                                       (or PRIVATE that a header needs), and a README
                                       graph that is not the build's
    linkgraph.py BUILD --readme FILE   writes the graph into FILE between its markers

The build writes its links to BUILD/link-graph.txt when configured (one line per direct
link: target, scope, library)."""

import os
import re
import sys

ROOT = os.path.realpath(os.path.join(os.path.dirname(__file__), ".."))
BEGIN = "<!-- link graph: made by scripts/linkgraph.py BUILD --readme README.md -->"
END = "<!-- end of link graph -->"

# Headers of the libraries that are not Qt's, and the link that provides each.
EXTERNAL = [
    (re.compile(r"sqlite3\.h$"), "PkgConfig::SQLITE3"),
    (re.compile(r"sodium\.h$"), "PkgConfig::SODIUM"),
    (re.compile(r"xlsxwriter\.h$"), "PkgConfig::XLSXWRITER"),
    (re.compile(r"mdbtools\.h$"), "PkgConfig::MDB"),
    (re.compile(r"phonenumbers/geocoding/"), "geocoding"),
    (re.compile(r"phonenumbers/"), "phonenumber"),
    (re.compile(r"unicode/(calendar|coll|datefmt|decimfmt|msgfmt|numfmt|plurrule|regex|smpdtfmt|timezone|translit|"
                r"ucal|ucol|udat|unum|usearch)\.h$"), "icui18n"),
    (re.compile(r"unicode/"), "icuuc"),
    (re.compile(r"^thread$"), "Threads::Threads"),
    (re.compile(r"^cups/"), "Cups::Cups"),
]
# How the README names a link.
SHOWN = {
    "PkgConfig::SQLITE3": "SQLite",
    "PkgConfig::SODIUM": "libsodium",
    "PkgConfig::XLSXWRITER": "libxlsxwriter",
    "PkgConfig::MDB": "libmdb",
    "geocoding": "libgeocoding",
    "phonenumber": "libphonenumber",
    "icuuc": "ICU",
    "icui18n": "ICU i18n",
    "Threads::Threads": "threads",
    "Cups::Cups": "CUPS",
}


def program_targets():
    """Each target of the program and the files it is built from."""
    targets = {}
    for kind, suffix in (("src", ""), ("ui", "_ui")):
        for folder in sorted(os.listdir(os.path.join(ROOT, kind))):
            path = os.path.join(ROOT, kind, folder)
            if not os.path.isdir(path):
                continue
            name = "tav_chrome" if (kind, folder) == ("ui", "chrome") else f"tav_{folder}{suffix}"
            targets[name] = [os.path.join(path, f) for f in sorted(os.listdir(path)) if f.endswith((".h", ".cpp"))]
    app = os.path.join(ROOT, "app")
    targets["tav_app"] = [os.path.join(app, "AppWiring.h"), os.path.join(app, "AppWiring.cpp")]
    targets["tavdesk"] = [os.path.join(app, "main.cpp")]
    targets["tavdesk-play"] = [os.path.join(app, "PlaybackHelper.cpp")]
    targets["mkmobildb"] = [os.path.join(ROOT, "tools", "mkmobildb.cpp")]
    bench = os.path.join(ROOT, "bench")
    if os.path.isdir(bench):
        targets["tavbench"] = [os.path.join(bench, f) for f in sorted(os.listdir(bench)) if f.endswith((".h", ".cpp"))]
    return targets


qt_headers = ""  # Qt's include folder, as the build found it
_qt_modules = []


def qt_module(header):
    """The Qt module whose include folder holds `header` ("QWidget", "QtWidgets/QWidget"), or None."""
    global _qt_modules
    if not _qt_modules and os.path.isdir(qt_headers):
        _qt_modules = sorted(d for d in os.listdir(qt_headers) if d.startswith("Qt"))
    modules = _qt_modules
    if "/" in header:
        module = header.split("/")[0]
        return "Qt6::" + module[2:] if module in modules else None
    if not header.startswith("Q"):
        return None
    for module in modules:
        if os.path.exists(os.path.join(qt_headers, module, header)):
            return "Qt6::" + module[2:]
    return None


INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def needs(path, targets):
    """The links that the includes of one file name."""
    out = set()
    text = open(path, encoding="utf-8").read()
    for quote, header in INCLUDE.findall(text):
        if quote == '"':
            m = re.match(r"(ui/)?([a-z]+)/", header)
            if m:
                name = "tav_chrome" if m.group(0) == "ui/chrome/" else f"tav_{m.group(2)}{'_ui' if m.group(1) else ''}"
                if name in targets:
                    out.add(name)
            elif header == "AppWiring.h":
                out.add("tav_app")
            continue
        module = qt_module(header)
        if module:
            out.add(module)
            continue
        for pattern, link in EXTERNAL:
            if pattern.search(header):
                out.add(link)
                break
    return out


def read_links(build):
    """target -> {library: scope} as the configured build has it."""
    global qt_headers
    links = {}
    with open(os.path.join(build, "link-graph.txt"), encoding="utf-8") as f:
        for line in f:
            if not line.strip():
                continue
            target, scope, library = line.rstrip("\n").split("\t")
            if target == "#":
                qt_headers = library
                continue
            # A library found by path is named by its file: /usr/lib/.../libicuuc.so -> icuuc.
            if "/" in library:
                library = re.sub(r"^lib|\.so.*$|\.a$", "", os.path.basename(library))
            links.setdefault(target, {})[library] = scope
    return links


def shown(name):
    if name.startswith("tav_"):
        return name[4:]
    if name.startswith("Qt6::"):
        return "Qt " + name[5:]
    return SHOWN.get(name, name)


def groups(targets):
    """The targets under their headings: rules, windows, the program's executables."""
    rules = ["core", "customers", "callerid", "orders", "refdata", "followups", "settings", "login", "mainwindow",
             "reports", "sms"]
    rule_libraries = [f"tav_{f}" for f in rules if f"tav_{f}" in targets]
    windows = [n for n in ["tav_chrome"] + [f"tav_{f}_ui" for f in rules] if n in targets]
    rest = ["tav_app"] + sorted(n for n in targets if not n.startswith("tav_"))
    return [("rules (src/)", rule_libraries), ("windows (ui/)", windows),
            ("program (app/, tools/, bench/)", [n for n in rest if n in targets])]


def order(targets):
    return [n for _, names in groups(targets) for n in names]


def wrap(items, width):
    lines, line = [], ""
    for item in items:
        piece = item if not line else ", " + item
        if line and len(line) + len(piece) + 1 > width:
            lines.append(line + ",")
            line = item
        else:
            line += piece
    return lines + [line] if line else lines or [""]


def graph(links, targets):
    """The README's table: each target and what it links, public and private."""
    rows = [("", "links (public)", "links (private)")]
    for heading, names in groups(targets):
        rows.append((heading, "", ""))
        for name in names:
            own = links.get(name, {})
            listed = sorted(own, key=lambda d: (not d.startswith("tav_"), shown(d).lower()))
            left = wrap([shown(d) for d in listed if own[d] == "PUBLIC"], 34)
            right = wrap([shown(d) for d in listed if own[d] == "PRIVATE"], 36)
            for i in range(max(len(left), len(right))):
                rows.append(("  " + shown(name) if i == 0 else "", left[i] if i < len(left) else "",
                             right[i] if i < len(right) else ""))
    return "\n".join(f"{a:<16}{b:<37}{c}".rstrip() for a, b, c in rows)


def check(links, targets):
    problems = []
    for name, files in targets.items():
        wanted, in_headers = set(), set()
        for path in files:
            found = needs(path, targets)
            wanted |= found
            if path.endswith(".h"):
                in_headers |= found
        wanted.discard(name)
        own = links.get(name, {})
        executable = not name.startswith("tav_")
        for library, scope in sorted(own.items()):
            if library not in wanted:
                problems.append(f"{name} links {library}, which none of its files includes")
            elif executable:
                continue
            elif scope == "PUBLIC" and library not in in_headers:
                problems.append(f"{name} links {library} PUBLIC, but none of its headers includes it: PRIVATE")
            elif scope == "PRIVATE" and library in in_headers:
                problems.append(f"{name} links {library} PRIVATE, but its headers include it: PUBLIC")
        for library in sorted(wanted):
            # A program library or one of the others (SQLite, libsodium, ...) is linked by
            # its includer itself; a Qt module may come with the library that publishes it.
            if not library.startswith("Qt6::") and library not in own:
                problems.append(f"{name} includes {library} without linking it")
    return problems


def readme_block(text):
    start, end = text.find(BEGIN), text.find(END)
    if start < 0 or end < start:
        return None
    body = text[start + len(BEGIN):end]
    m = re.search(r"```\n(.*?)\n```", body, re.S)
    return (start + len(BEGIN), end, m.group(1) if m else None)


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    build = argv[1]
    targets = program_targets()
    links = read_links(build)
    made = graph(links, targets)
    if "--readme" in argv:
        path = argv[argv.index("--readme") + 1]
        text = open(path, encoding="utf-8").read()
        block = readme_block(text)
        if block is None:
            print(f"{path}: no markers {BEGIN!r} ... {END!r}")
            return 1
        start, end, _ = block
        open(path, "w", encoding="utf-8").write(text[:start] + "\n```\n" + made + "\n```\n" + text[end:])
        return 0
    if "--check" in argv:
        problems = check(links, targets)
        block = readme_block(open(os.path.join(ROOT, "README.md"), encoding="utf-8").read())
        if block is None or block[2] != made:
            problems.append("README.md's link graph is not the build's: scripts/linkgraph.py BUILD --readme README.md")
        for p in problems:
            print(p)
        print(f"link graph: {len(targets)} targets, {len(problems)} problems")
        return 1 if problems else 0
    print(made)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
