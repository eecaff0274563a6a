#!/usr/bin/env python3
"""Lays src/tradeclient/ and src/cache/ out in sub-rooms, one commit per family.

    restructure.py REPO [--families FILE] [--max-units 40] [--dry-run]
                        [--check-each CMD] [--no-final]

REPO is a clean git checkout whose rooms are still flat (or partly moved by an
earlier run: files already in their family's folder are left where they are).
The mapping is families.txt beside this script (see its head for the format).

Before it changes anything the script checks every file of the rooms: a file
that no family claims, a unit that the patterns of two families claim, a family
that would hold more than --max-units units, a destination that exists, or a test
header of tests/<room>/ named like a unit of src/<room>/ stops it, naming each
file. Then, family by family, in the order of the mapping:

  1. `git mv` the family's files to src/<room>/<family>/;
  2. rewrite every reference to them in the tracked files of the repository
     ("tradeclient/X.h", <cache/X.h>, src/cache/X.cpp, "src/cache/X\\\\.cpp" in a
     test's pattern, `cache/X.{h,cpp}` in the docs; never tests/<room>/X);
     a run of one room's includes that was sorted is sorted again;
  3. name the moved sources in src/<room>/CMakeLists.txt (its file lists sorted,
     so that each family's files stand together) and the family in
     QXA_ROOM_PARTS_<room> of cmake/Rooms.cmake;
  4. clang-format-14 the C/C++ files it changed if the format check fails on them;
  5. check that every include of the two rooms names a file, every file of the
     room's CMake list exists and cmake/CheckIncludes.cmake passes; then run
     --check-each CMD if given (a failure stops before the commit);
  6. `git commit` with the family's message.

Then (unless --no-final) a commit that puts the two rooms in QXA_ROOMS_IN_PARTS
(the include check then refuses a file or an include at their roots), and one
that writes the sub-rooms into CONTRIBUTING.md and README.md.
"""

import argparse
import fnmatch
import os
import re
import subprocess
import sys
import textwrap
from collections import OrderedDict

HERE = os.path.dirname(os.path.abspath(__file__))
ROOMS_FILE = "cmake/Rooms.cmake"
CXX_EXTS = (".h", ".hpp", ".cpp", ".cc", ".c", ".inc", ".ipp")


class Refusal(Exception):
    pass


# --------------------------------------------------------------------------- mapping

class Family:
    def __init__(self, room, name, line):
        self.room, self.name, self.line = room, name, line
        self.holds = ""
        self.commit = ""
        self.units = []
        self.patterns = []

    @property
    def key(self):
        return f"{self.room}/{self.name}"


def read_families(path):
    families = OrderedDict()
    current = None
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            if line.startswith("family "):
                key = line.split(None, 1)[1].strip()
                if not re.fullmatch(r"[a-z]+/[a-z][a-z0-9_]*", key):
                    raise Refusal(f"{path}:{number}: a family is <room>/<name> in lower case: {key!r}")
                if key in families:
                    raise Refusal(f"{path}:{number}: family {key} stands twice")
                room, name = key.split("/")
                current = families[key] = Family(room, name, number)
                continue
            if current is None:
                raise Refusal(f"{path}:{number}: a line before the first family: {line!r}")
            field, _, value = line.partition(":")
            value = value.strip()
            if field == "holds":
                current.holds = (current.holds + " " + value).strip()
            elif field == "commit":
                current.commit = value
            elif field == "units":
                current.units += value.split()
            elif field == "patterns":
                current.patterns += value.split()
            else:
                raise Refusal(f"{path}:{number}: unknown field {field!r}")
    owners = {}
    for fam in families.values():
        if not fam.commit:
            fam.commit = f"The {fam.room} room's {fam.name} move to {fam.room}/{fam.name}"
        for unit in fam.units:
            other = owners.setdefault((fam.room, unit), fam)
            if other is not fam:
                raise Refusal(f"{path}: unit {fam.room}/{unit} is named by both {other.key} and {fam.key}")
    return families


def rooms_of(families):
    rooms = OrderedDict()
    for fam in families.values():
        rooms.setdefault(fam.room, []).append(fam)
    return rooms


def unit_of(filename):
    """The unit a file belongs to: its name up to the first dot."""
    return filename.split(".", 1)[0]


def assign(room_families, unit):
    """(family, how) for a unit, how being 'named' or 'pattern <glob>'; raises on ambiguity."""
    for fam in room_families:
        if unit in fam.units:
            return fam, "named"
    hits = [(fam, p) for fam in room_families for p in fam.patterns if fnmatch.fnmatchcase(unit, p)]
    fams = OrderedDict((fam.key, fam) for fam, _ in hits)
    if len(fams) > 1:
        what = ", ".join(f"{fam.key} ({p})" for fam, p in hits)
        raise Refusal(f"matched by the patterns of several families: {what}")
    if hits:
        return hits[0][0], f"pattern {hits[0][1]}"
    return None, None


# --------------------------------------------------------------------------- git and files

def git(repo, *args, capture=True, check=True):
    result = subprocess.run(["git", "-C", repo, *args], capture_output=capture, text=True)
    if check and result.returncode != 0:
        raise Refusal(f"git {' '.join(args)} failed:\n{result.stdout}{result.stderr}")
    return result.stdout


def tracked_files(repo):
    return [f for f in git(repo, "ls-files", "-z").split("\0") if f]


def read_text(repo, path):
    full = os.path.join(repo, path)
    if not os.path.isfile(full) or os.path.islink(full) or os.path.getsize(full) > 4 * 1024 * 1024:
        return None
    with open(full, "rb") as f:
        data = f.read()
    if b"\0" in data:
        return None
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return None


def write_text(repo, path, text):
    with open(os.path.join(repo, path), "w", encoding="utf-8", newline="") as f:
        f.write(text)


def count_units(files):
    return len({unit_of(os.path.basename(f)) for f in files})


# --------------------------------------------------------------------------- the plan

class Plan:
    def __init__(self):
        self.moves = OrderedDict()  # family key -> [(old, new)]
        self.units = {}  # family key -> set of unit names after the run
        self.by_pattern = []  # (file, family key, pattern)


def make_plan(repo, families, max_units):
    files = tracked_files(repo)
    problems = []
    plan = Plan()
    rooms = rooms_of(families)
    for fam in families.values():
        plan.moves[fam.key] = []
        plan.units[fam.key] = set()
    for room, room_families in rooms.items():
        prefix = f"src/{room}/"
        names = {fam.name: fam for fam in room_families}
        room_files = [f for f in files if f.startswith(prefix)]
        if not room_files:
            problems.append(f"src/{room}/ holds no tracked file")
        for path in room_files:
            inside = path[len(prefix):]
            parts = inside.split("/")
            if parts == ["CMakeLists.txt"]:
                continue
            unit = unit_of(parts[-1])
            try:
                fam, how = assign(room_families, unit)
            except Refusal as e:
                problems.append(f"{path}: {e}")
                continue
            if fam is None:
                problems.append(f"{path}: no family of {room} claims unit {unit} (add it to a `units:` line)")
                continue
            if len(parts) == 1:
                target = f"{prefix}{fam.name}/{parts[0]}"
                if os.path.exists(os.path.join(repo, target)):
                    problems.append(f"{path}: {target} exists already")
                    continue
                plan.moves[fam.key].append((path, target))
                if how != "named":
                    plan.by_pattern.append((path, fam.key, how))
            elif len(parts) == 2 and parts[0] in names:
                if parts[0] != fam.name:
                    problems.append(f"{path}: it stands in {room}/{parts[0]}, the mapping puts it in {fam.key}")
                    continue
            else:
                problems.append(f"{path}: not in the root of {room} nor in one of its families")
                continue
            plan.units[fam.key].add(unit)
        # A test header named like a unit would make "room/X.h" mean two files.
        for path in files:
            if path.startswith(f"tests/{room}/") and path.count("/") == 2:
                unit = unit_of(os.path.basename(path))
                if path.endswith((".h", ".hpp")) and any(unit in plan.units[f.key] for f in room_families):
                    problems.append(f"{path}: a test header named like the unit {room}/{unit}: rename one of them")
    for key, units in plan.units.items():
        if len(units) > max_units:
            problems.append(f"family {key} would hold {len(units)} units, more than {max_units}: split it")
    if problems:
        raise Refusal("Nothing was changed:\n  " + "\n  ".join(problems))
    return plan


def report_room_sizes(repo, families):
    """The units of every folder under src/ once the run is done (warns above 60 elsewhere)."""
    files = tracked_files(repo)
    moved_rooms = set(rooms_of(families))
    folders = {}
    for f in files:
        if f.startswith("src/") and f.endswith(CXX_EXTS):
            folders.setdefault(os.path.dirname(f), []).append(f)
    for folder in sorted(folders):
        n = count_units(folders[folder])
        room = folder.split("/")[1]
        limit = 40 if room in moved_rooms else 60
        if n > limit:
            print(f"warning: {folder} holds {n} units (more than {limit})")


# --------------------------------------------------------------------------- rewriting

INCLUDE_LINE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def reference_regex(room, names):
    alternatives = "|".join(sorted((re.escape(n) for n in names), key=len, reverse=True))
    return re.compile(
        r"(?<![\w.\-/$}])(?P<prefix>(?:[\w.\-${}]+/)*)" + re.escape(room) + r"/(?P<name>" + alternatives + r")"
        r"(?P<ext>\\{0,2}\.(?:\{[a-z,]+\}|[a-z]+))(?![\w])")


def prefix_means_src(prefix):
    """Whether a path prefix before <room>/ points at src/: none, src/, .../src/ or ../ only."""
    return prefix == "" or prefix.endswith("src/") or re.fullmatch(r"(?:\.\./)+", prefix) is not None


def sorted_runs(lines):
    """(start, end) of each run of two or more quoted includes of one room that stand sorted.

    A rewrite keeps an include's room, so sorting these runs again keeps a sorted
    block sorted and leaves an order someone chose alone."""
    runs, start, room = [], None, None
    for i, line in enumerate(lines + [""]):
        m = INCLUDE_LINE.match(line)
        this = m.group(1).split("/", 1)[0] if m else None
        if m and start is not None and this == room:
            continue
        if start is not None and i - start > 1:
            paths = [INCLUDE_LINE.match(l).group(1) for l in lines[start:i]]
            if paths == sorted(paths):
                runs.append((start, i))
        start, room = (i, this) if m else (None, None)
    return runs


def rewrite_references(repo, room, family, names, exts_of):
    """Rewrites room/X to room/family/X for the units `names`; returns the changed files."""
    regex = reference_regex(room, names)
    changed = []

    def replace(m):
        name, ext = m.group("name"), m.group("ext")
        if not prefix_means_src(m.group("prefix")):
            return m.group(0)
        plain = ext.lstrip("\\")
        if plain.startswith(".{"):
            wanted = set(plain[2:-1].split(","))
        else:
            wanted = {plain[1:]}
        if not wanted <= exts_of[name]:
            return m.group(0)
        return f"{m.group('prefix')}{room}/{family}/{name}{ext}"

    for path in tracked_files(repo):
        text = read_text(repo, path)
        if text is None or room + "/" not in text:
            continue
        lines = text.split("\n")
        blocks = sorted_runs(lines) if path.endswith(CXX_EXTS) else []
        new_lines = [regex.sub(replace, line) for line in lines]
        if new_lines == lines:
            continue
        for start, end in blocks:
            block = new_lines[start:end]
            new_lines[start:end] = sorted(block, key=lambda l: INCLUDE_LINE.match(l).group(1))
        write_text(repo, path, "\n".join(new_lines))
        changed.append(path)
    return changed


def update_room_cmake(repo, room, family, moved_files):
    path = f"src/{room}/CMakeLists.txt"
    text = read_text(repo, path)
    if text is None:
        raise Refusal(f"{path} is missing")
    names = {os.path.basename(new) for _, new in moved_files}
    entry = re.compile(r"(?<![\w./\-])(" + "|".join(re.escape(n) for n in sorted(names)) + r")(?![\w.\-])")
    text = entry.sub(lambda m: f"{family}/{m.group(1)}", text) if names else text
    # Sort each run of one-file lines so that a family's files stand together.
    lines = text.split("\n")
    one_file = re.compile(r"^\s+[\w./\-]+\.(?:cpp|h|c|hpp)\s*$")
    out, run = [], []
    for line in lines + [None]:
        if line is not None and one_file.match(line):
            run.append(line)
            continue
        out += sorted(run, key=lambda l: l.strip())
        run = []
        if line is not None:
            out.append(line)
    write_text(repo, path, "\n".join(out))
    return path


def set_room_parts(repo, room, parts):
    text = read_text(repo, ROOMS_FILE)
    if text is None or "set(QXA_ROOMS_IN_PARTS" not in text:
        raise Refusal(f"{ROOMS_FILE} has no QXA_ROOMS_IN_PARTS: this checkout lacks the include check's "
                      "knowledge of sub-rooms (merge it first)")
    line = f"set(QXA_ROOM_PARTS_{room} {' '.join(parts)})"
    existing = re.compile(r"^set\(QXA_ROOM_PARTS_" + re.escape(room) + r"\b[^\n]*$", re.M)
    if existing.search(text):
        text = existing.sub(line, text)
    else:
        # After the sub-rooms of the rooms before it, in the order of the mapping.
        anchors = list(re.finditer(r"^set\(QXA_ROOM(?:S_IN)?_PARTS[^\n]*\)\n", text, re.M))
        at = anchors[-1].end()
        text = text[:at] + line + "\n" + text[at:]
    write_text(repo, ROOMS_FILE, text)


def set_rooms_in_parts(repo, rooms):
    text = read_text(repo, ROOMS_FILE)
    text = re.sub(r"^set\(QXA_ROOMS_IN_PARTS[^\n]*\)$", f"set(QXA_ROOMS_IN_PARTS {' '.join(rooms)})", text,
                  count=1, flags=re.M)
    write_text(repo, ROOMS_FILE, text)


def format_changed(repo, paths):
    cxx = [p for p in paths if p.endswith(CXX_EXTS) and os.path.exists(os.path.join(repo, p))]
    if not cxx:
        return []
    check = subprocess.run(["clang-format-14", "--dry-run", "--Werror", *cxx], cwd=repo, capture_output=True,
                           text=True)
    if check.returncode == 0:
        return []
    bad = sorted({line.split(":", 1)[0] for line in check.stderr.splitlines() if ": error:" in line})
    bad = [b[len(repo) + 1:] if b.startswith(repo + "/") else b for b in bad] or cxx
    subprocess.run(["clang-format-14", "-i", *bad], cwd=repo, check=True)
    return bad


def verify_tree(repo, rooms):
    """Every include of the moved rooms names a file that exists; every CMake list entry exists."""
    problems = []
    room_alt = "|".join(re.escape(r) for r in rooms)
    include = re.compile(r'^\s*#\s*include\s*["<]((?:' + room_alt + r')/[^">]+)[">]', re.M)
    for path in tracked_files(repo):
        if not path.endswith(CXX_EXTS):
            continue
        text = read_text(repo, path)
        if text is None:
            continue
        for m in include.finditer(text):
            header = m.group(1)
            if not any(os.path.isfile(os.path.join(repo, base, header)) for base in ("src", "tests")):
                problems.append(f"{path}: #include \"{header}\" names no file")
    check = subprocess.run(["cmake", f"-DSOURCE_DIR={repo}", "-P", os.path.join(repo, "cmake/CheckIncludes.cmake")],
                           capture_output=True, text=True)
    if check.returncode != 0:
        problems.append("the include check fails:\n" + check.stdout + check.stderr)
    for room in rooms:
        cmake = f"src/{room}/CMakeLists.txt"
        for m in re.finditer(r"^\s+([\w./\-]+\.(?:cpp|h|c|hpp))\s*$", read_text(repo, cmake) or "", re.M):
            if not os.path.isfile(os.path.join(repo, "src", room, m.group(1))):
                problems.append(f"{cmake}: {m.group(1)} names no file")
    return problems


# --------------------------------------------------------------------------- the docs

def subroom_section(families, rooms):
    lines = ["### Sub-rooms", "",
             "`tradeclient` and `cache`, the two largest rooms, keep their files in sub-rooms: one",
             "folder per family, so that no folder holds more than about 40 units. Each room is",
             "still one library with one `CMakeLists.txt` (its sources listed with their",
             "sub-room, `events/OrderEvents.cpp`). An include spells the sub-room",
             "(`tradeclient/events/OrderEvents.h`); `cmake/Rooms.cmake` names the sub-rooms",
             "(`QXA_ROOM_PARTS_<room>`) and `include_check` fails on a file outside them and on",
             "an include that leaves its sub-room out. Inside a room any sub-room may use",
             "another: the session (`CTSClient&`) and the stores (`CacheStores&`), which every",
             "family takes, hold members of most families. A new file goes into the sub-room",
             "of its family (a new sub-room is named in `cmake/Rooms.cmake` and here); a",
             "sub-room that outgrows about 40 units is split.", "",
             "Their tests stay flat: `tests/tradeclient/` and `tests/cache/` are one test binary",
             "each, and a unit's test is named after the unit",
             "(`tests/tradeclient/OrderEventsTest.cpp` for `tradeclient/events/OrderEvents`).", "",
             "| sub-room | holds |", "|---|---|"]
    for room, room_families in rooms.items():
        for fam in room_families:
            lines.append(f"| `{fam.room}/{fam.name}` | {fam.holds} |")
    return "\n".join(lines) + "\n"


def update_contributing(repo, families, rooms, notes):
    path = "CONTRIBUTING.md"
    text = read_text(repo, path)
    if text is None:
        notes.append(f"{path} is missing: no sub-room table written")
        return
    section = subroom_section(families, rooms)
    existing = re.compile(r"^### Sub-rooms\n.*?(?=^##)", re.M | re.S)
    if existing.search(text):
        text = existing.sub(lambda m: section + "\n", text, count=1)
    else:
        # After the room table and the paragraph of what stands beside the rooms:
        # before the first sub-heading of the Rooms section.
        m = re.search(r"^## Rooms\n.*?(?=^###? )", text, re.M | re.S)
        if not m:
            notes.append(f"{path}: no '## Rooms' section followed by a heading: sub-room table not written")
        else:
            text = text[:m.end()] + section + "\n" + text[m.end():]
    # The room table's rows name their sub-rooms.
    for room, room_families in rooms.items():
        row = re.compile(r"^(\| `" + re.escape(room) + r"` \| )([^|\n]*?)( \| [^|\n]* \|)$", re.M)
        parts = ", ".join(f"`{fam.name}`" for fam in room_families)
        m = row.search(text)
        if not m:
            notes.append(f"{path}: no row for `{room}` in the room table")
            continue
        holds = re.sub(r"; in sub-rooms .*$", "", m.group(2))
        text = text[:m.start()] + m.group(1) + f"{holds}; in sub-rooms {parts}" + m.group(3) + text[m.end():]
    # The recipes' words that name a folder rather than a file.
    located = {}
    for fam in families.values():
        for unit in fam.units:
            located[(fam.room, unit)] = fam.name
    events = located.get(("tradeclient", "SessionEvents"))
    requests = located.get(("tradeclient", "NewsRequests"))
    for old, new in [
        ("in the file of its family in `src/tradeclient/` and",
         f"in the file of its family in `src/tradeclient/{events}/` and" if events else None),
        ("1. `XRequests.h`:", f"1. `tradeclient/{requests}/XRequests.h`:" if requests else None),
    ]:
        if new and old in text:
            text = text.replace(old, new)
        elif new and new not in text:
            notes.append(f"{path}: did not find {old!r}")
    write_text(repo, path, text)


def update_readme(repo, rooms, notes):
    path = "README.md"
    text = read_text(repo, path)
    if text is None:
        return
    anchor = "(`output` and `tradeclient` are siblings)."
    examples = ", ".join(f"`{room}/{fams[0].name}/`" for room, fams in rooms.items())
    names = " and ".join(f"`{room}`" for room in rooms)
    sentence = "\n".join(textwrap.wrap(
        f"The two largest, {names}, keep their files in sub-folders by family ({examples}, …;"
        f" CONTRIBUTING.md says what each holds).", 84))
    written = re.compile(r"^The two largest, .*?CONTRIBUTING\.md\s+says\s+what\s+each\s+holds\)\.$", re.M | re.S)
    if written.search(text):
        text = written.sub(lambda m: sentence, text, count=1)
    elif anchor in text:
        text = text.replace(anchor, anchor + "\n" + sentence, 1)
    else:
        notes.append(f"{path}: did not find {anchor!r}: no words on the sub-rooms")
        return
    write_text(repo, path, text)


# --------------------------------------------------------------------------- main

def commit(repo, message):
    git(repo, "add", "-u")
    if not git(repo, "diff", "--cached", "--name-only").strip():
        return False
    git(repo, "commit", "-q", "-m", message)
    print(f"  {git(repo, 'log', '--oneline', '-1').strip()}")
    return True


def run_check(repo, command):
    if not command:
        return
    print(f"  check: {command}")
    if subprocess.run(command, shell=True, cwd=repo).returncode != 0:
        raise Refusal(f"the check failed; the tree is left as it stands, uncommitted: {command}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("repo")
    parser.add_argument("--families", default=os.path.join(HERE, "families.txt"))
    parser.add_argument("--max-units", type=int, default=40)
    parser.add_argument("--dry-run", action="store_true", help="check and print the plan, change nothing")
    parser.add_argument("--check-each", help="a shell command run in REPO before each commit")
    parser.add_argument("--no-final", action="store_true", help="leave out the include-check and docs commits")
    args = parser.parse_args()
    repo = os.path.abspath(args.repo)
    try:
        families = read_families(args.families)
        rooms = rooms_of(families)
        if git(repo, "rev-parse", "--show-toplevel").strip() != os.path.realpath(repo):
            raise Refusal(f"{repo} is not the top of a git checkout")
        status = git(repo, "status", "--porcelain")
        if status.strip():
            raise Refusal(f"the checkout is not clean; commit or remove first:\n{status}")
        plan = make_plan(repo, families, args.max_units)

        print("Families (units after the run, files to move):")
        for key, fam in families.items():
            print(f"  {key:26} {len(plan.units[key]):3} units, {len(plan.moves[key]):3} files to move")
        for path, key, how in plan.by_pattern:
            print(f"  note: {path} goes to {key} by {how} (no `units:` line names it)")
        if args.dry_run:
            return 0

        if not any(plan.moves.values()):
            print("Every file already stands in its family.")
        for key, fam in families.items():
            moves = plan.moves[key]
            if not moves:
                continue
            print(f"{key}: moving {len(moves)} files")
            os.makedirs(os.path.join(repo, "src", fam.room, fam.name), exist_ok=True)
            for old, new in moves:
                git(repo, "mv", old, new)
            exts_of = {}
            for _, new in moves:
                base = os.path.basename(new)
                exts_of.setdefault(unit_of(base), set()).add(base.split(".", 1)[1] if "." in base else "")
            changed = rewrite_references(repo, fam.room, fam.name, set(exts_of), exts_of)
            update_room_cmake(repo, fam.room, fam.name, moves)
            present = [f.name for f in rooms[fam.room]
                       if os.path.isdir(os.path.join(repo, "src", fam.room, f.name))]
            set_room_parts(repo, fam.room, present)
            formatted = format_changed(repo, changed + [new for _, new in moves])
            if formatted:
                print(f"  clang-format-14 -i: {' '.join(formatted)}")
            problems = verify_tree(repo, list(rooms))
            if problems:
                raise Refusal("the tree does not hold together; left uncommitted:\n  " + "\n  ".join(problems))
            run_check(repo, args.check_each)
            commit(repo, fam.commit)

        if not args.no_final:
            notes = []
            leftovers = [f for f in tracked_files(repo) for room in rooms
                         if f.startswith(f"src/{room}/") and f.count("/") == 2 and not f.endswith("CMakeLists.txt")]
            if leftovers:
                raise Refusal("files remain at the rooms' roots:\n  " + "\n  ".join(leftovers))
            set_rooms_in_parts(repo, list(rooms))
            problems = verify_tree(repo, list(rooms))
            if problems:
                raise Refusal("the include check refuses the rooms' layout; left uncommitted:\n  " +
                              "\n  ".join(problems))
            run_check(repo, args.check_each)
            commit(repo, "The include check holds " + " and ".join(rooms) +
                   " to their sub-rooms: no file and no include at their roots")
            update_contributing(repo, families, rooms, notes)
            update_readme(repo, rooms, notes)
            commit(repo, "CONTRIBUTING.md and README show the sub-rooms of " + " and ".join(rooms))
            for note in notes:
                print(f"warning: {note}")
        report_room_sizes(repo, families)
        return 0
    except Refusal as e:
        print(f"restructure: {e}", file=sys.stderr)
        return 2
    except Exception:
        import traceback
        traceback.print_exc()
        print("restructure: stopped; the commits made stand, the changes since the last one are not committed "
              "(`git reset --hard` drops them)", file=sys.stderr)
        return 3


if __name__ == "__main__":
    sys.exit(main())
