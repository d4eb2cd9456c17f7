#!/usr/bin/env python3
"""Mutation testing of the game's rules: plants one small fault at a time in
src/world and src/game, rebuilds the headless unit tests incrementally in a
build folder of its own and lists the faults no test notices (survivors).

Works on a copy of the tree, so the sources being edited stay untouched."""

import argparse
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FOLDERS = ["src/world", "src/game"]
# Tests of the tools (the sound generator and its measures) and of the kit's
# own parts do not reach the game's rules; with the quarter-hour soak they take
# most of the run's time. The golden runs go first: they kill most mutants in
# a few seconds.
FIRST_FILTER = "*Golden*"
REST_FILTER = "-*Golden*:SoundSet*:LeadScores*:SoundCheck*:FloatText*:*LongPlay*:FontAtlas*:DataFolder*:RecordingFormat*"

# ---- mutation operators ------------------------------------------------------

COMPARISONS = [("<=", "<"), (">=", ">"), ("==", "!="), ("!=", "=="), ("<", "<="), (">", ">="), ("<", ">=")]
COMPARISON_RE = re.compile(r"(?<![<>=!&|+\-*/])(<=|>=|==|!=|<|>)(?![<>=])")
NUMBER_RE = re.compile(r"(?<![\w.])(\d+\.\d*f?|\d+f|\d+)(?![\w.])")
DRAW_RE = re.compile(r"\b(random|wholeRandom|percentRoll|kit::random)\s*\(")
SKIP_LINE_RE = re.compile(r"^\s*(#|//|namespace\b|using\b|template\b|static_assert\b)")


def code_part(line):
    """The line without its comment and string literals (blanked, same length)."""
    out, i, n = [], 0, len(line)
    while i < n:
        if line.startswith("//", i):
            out.append(" " * (n - i))
            break
        c = line[i]
        if c in "\"'":
            j = i + 1
            while j < n and line[j] != c:
                j += 2 if line[j] == "\\" else 1
            out.append(c + " " * (min(j, n - 1) - i - 1) + (c if j < n else ""))
            i = j + 1
            continue
        out.append(c)
        i += 1
    return "".join(out)[:n]


def looks_like_template(code, pos, op):
    # std::vector<Body>, static_cast<float>(...), #include <...>
    if op == "<":
        return re.search(r"(cast|vector|array|optional|map|set|function|limits|min|max|clamp)\s*$", code[:pos]) is not None
    if op == ">":
        return re.search(r"(cast|vector|array|optional|map|set|function|limits|min|max|clamp)\s*<[^<>()]*$", code[:pos]) is not None or code[pos - 1:pos] == "-"
    return False


def number_mutant(text):
    is_float = "." in text or text.endswith("f")
    body = text.rstrip("f")
    value = float(body) if is_float else int(body)
    if is_float:
        new = value + 1.0 if abs(value) >= 2 else (value * 2 if value != 0 else 1.0)
        new_text = repr(float(new)) + ("f" if text.endswith("f") else "")
    else:
        new_text = str(value + 1)
    return new_text


def statement_droppable(code):
    s = code.strip()
    if not s.endswith(";") or s.count(";") != 1:
        return False
    if re.match(r"^(return|break|continue|case|default|const |constexpr|static|struct|class|enum|using|typedef|auto |float |double |int|uint|size_t|bool |Body |Vec3 |Color |std::|\}|\{)", s):
        return False
    if re.match(r"^[A-Za-z_][\w:<>,\s\*&]*\s+[A-Za-z_]\w*\s*(=|\(|\{|;)", s) and "=" not in s.split("(")[0][:-1].replace("==", ""):
        return False  # a declaration
    return True


def mutants_of(path):
    """Every mutant of one file: (id, line index, description, new line or swap)."""
    with open(os.path.join(ROOT, path)) as f:
        lines = f.read().split("\n")
    found = []
    in_block_comment = False
    for i, line in enumerate(lines):
        if in_block_comment:
            if "*/" in line:
                in_block_comment = False
            continue
        if line.strip().startswith("/*"):
            in_block_comment = "*/" not in line
            continue
        if SKIP_LINE_RE.match(line):
            continue
        code = code_part(line)
        # comparisons flipped or moved by one
        for m in COMPARISON_RE.finditer(code):
            op = m.group(1)
            if looks_like_template(code, m.start(), op):
                continue
            for old, new in COMPARISONS:
                if op == old:
                    mutated = line[: m.start()] + new + line[m.end():]
                    found.append((f"{path}:{i + 1}:{m.start() + 1}:cmp:{old}->{new}", i, mutated))
        # constants changed
        for m in NUMBER_RE.finditer(code):
            text = m.group(1)
            if re.search(r"\[\s*$", code[: m.start()]):
                continue  # an index
            mutated = line[: m.start()] + number_mutant(text) + line[m.end():]
            found.append((f"{path}:{i + 1}:{m.start() + 1}:const:{text}->{number_mutant(text)}", i, mutated))
        # statements dropped
        if statement_droppable(code) and not line.strip().startswith("}"):
            indent = line[: len(line) - len(line.lstrip())]
            found.append((f"{path}:{i + 1}:1:drop", i, indent + "(void)0;  // dropped"))
        # adjacent random draws swapped
        if i + 1 < len(lines) and DRAW_RE.search(code) and DRAW_RE.search(code_part(lines[i + 1])):
            a, b = lines[i].strip(), lines[i + 1].strip()
            if a.endswith(";") and b.endswith(";") and a != b:
                found.append((f"{path}:{i + 1}:1:swap", i, ("swap", i + 1)))
    return lines, found


def apply(lines, index, mutated):
    out = list(lines)
    if isinstance(mutated, tuple):
        j = mutated[1]
        out[index], out[j] = lines[j], lines[index]
    else:
        out[index] = mutated
    return "\n".join(out)


# ---- the run ---------------------------------------------------------------------

RUNNING = []  # the child under way, so that a stop can end it with its own children


def sh(cmd, cwd, timeout=None, log=None):
    child = subprocess.Popen(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             start_new_session=True)
    RUNNING.append(child)
    try:
        out, _ = child.communicate(timeout=timeout)
        if log is not None:
            log.write(out.decode(errors="replace")[-4000:])
        return child.returncode
    except subprocess.TimeoutExpired:
        os.killpg(child.pid, signal.SIGKILL)
        child.communicate()
        return "timeout"
    finally:
        RUNNING.remove(child)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--build", default=os.path.join(ROOT, "build-mutate"), help="its own build folder")
    p.add_argument("--sample", type=int, default=0, help="run N mutants, chosen by --seed (default all)")
    p.add_argument("--seed", type=int, default=1, help="seed of the sample and its order")
    p.add_argument("--budget", type=float, default=0, help="stop starting mutants after this many minutes")
    p.add_argument("--only", help="run only the mutant ids listed in this file (one a line)")
    p.add_argument("--list", action="store_true", help="list the mutants and stop")
    p.add_argument("--files", nargs="*", help="limit to these source files")
    p.add_argument("--timeout", type=int, default=600, help="seconds a test run may take")
    args = p.parse_args()

    files = args.files or sorted(
        os.path.join(folder, name) for folder in FOLDERS for name in os.listdir(os.path.join(ROOT, folder))
        if name.endswith(".cpp"))
    catalogue = []
    sources = {}
    for path in files:
        lines, found = mutants_of(path)
        sources[path] = lines
        catalogue += [(path, *m) for m in found]

    if args.only:
        with open(args.only) as f:
            wanted = [line.split()[0] for line in f if line.strip() and not line.startswith("#")]
        by_id = {m[1]: m for m in catalogue}
        missing = [w for w in wanted if w not in by_id]
        if missing:
            sys.exit("mutate: unknown mutants (the sources changed?): " + " ".join(missing[:5]))
        chosen = [by_id[w] for w in wanted]
    else:
        chosen = list(catalogue)
        random.Random(args.seed).shuffle(chosen)
        if args.sample:
            chosen = chosen[: args.sample]
    if args.list:
        for m in chosen:
            print(m[1])
        print(f"{len(chosen)} of {len(catalogue)} mutants", file=sys.stderr)
        return 0

    equivalent = {}
    eq_path = os.path.join(ROOT, "tools/mutate/equivalent.txt")
    if os.path.exists(eq_path):
        with open(eq_path) as f:
            for line in f:
                if line.strip() and not line.startswith("#"):
                    mid, _, reason = line.strip().partition(" ")
                    equivalent[mid] = reason.strip()

    # A copy of the tree: the real one may be edited while this runs.
    tree = os.path.join(args.build, "tree")
    os.makedirs(tree, exist_ok=True)
    # By content, not times: a file changed since the last run gets a new time
    # and is rebuilt, even when the copy is older than the objects made before.
    if sh(["rsync", "-rl", "--checksum", "--delete", "--exclude=/build*", "--exclude=.git",
           "--exclude=node_modules", ROOT + "/", tree + "/"], ROOT) != 0:
        sys.exit("mutate: could not copy the tree")
    binary = os.path.join(args.build, "bin", "unit_tests")
    log_path = os.path.join(args.build, "mutate.log")
    log = open(log_path, "a")
    if sh(["cmake", "-S", tree, "-B", args.build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
           "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1", "-DORRERY_BENCH=OFF"], ROOT, log=log) != 0:
        sys.exit(f"mutate: configure failed, see {log_path}")

    def build():
        return sh(["ninja", "-C", args.build, "-j2", "unit_tests"], ROOT, log=log)

    def tests():
        for test_filter in (FIRST_FILTER, REST_FILTER):
            status = sh([binary, "--gtest_brief=1", "--gtest_fail_fast", f"--gtest_filter={test_filter}"],
                        os.path.join(args.build, "bin"), timeout=args.timeout, log=log)
            if status != 0:
                return status
        return 0

    print(f"mutate: {len(chosen)} of {len(catalogue)} mutants; building the unmutated tests", flush=True)
    if build() != 0 or tests() != 0:
        sys.exit(f"mutate: the unmutated tree does not build or pass, see {log_path}")

    current = {}

    def restore(*_):
        for path, text in current.items():
            with open(os.path.join(tree, path), "w") as f:
                f.write(text)
        current.clear()

    def stop(*_):
        # Ends the build or test under way with its children, puts the file
        # back and leaves without counting the mutant.
        for child in list(RUNNING):
            try:
                os.killpg(child.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        restore()
        print("mutate: stopped", flush=True)
        os._exit(1)

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    start = time.time()
    results = []
    report_path = os.path.join(args.build, "mutants.txt")
    with open(report_path, "w") as report:
        for n, (path, mid, index, mutated) in enumerate(chosen):
            if args.budget and time.time() - start > args.budget * 60:
                print(f"mutate: time budget spent after {n} mutants", flush=True)
                break
            original = "\n".join(sources[path])
            current[path] = original
            try:
                with open(os.path.join(tree, path), "w") as f:
                    f.write(apply(sources[path], index, mutated))
                log.write(f"\n==== {mid}\n")
                t0 = time.time()
                if build() != 0:
                    outcome = "unbuilt"
                else:
                    status = tests()
                    outcome = "survived" if status == 0 else ("killed" if status != "timeout" else "timeout")
            finally:
                restore()
            if outcome == "survived" and mid in equivalent:
                outcome = "equivalent"
            results.append((mid, outcome))
            line = sources[path][index].strip()
            report.write(f"{mid} {outcome}  | {line}\n")
            report.flush()
            print(f"[{n + 1}/{len(chosen)}] {outcome:10} {mid}  ({time.time() - t0:.0f} s)", flush=True)
        build()  # leave the build of the unmutated tree

    counts = {k: sum(1 for _, o in results if o == k) for k in ("killed", "timeout", "survived", "equivalent", "unbuilt")}
    judged = counts["killed"] + counts["timeout"] + counts["survived"]
    print(f"\nmutate: {len(results)} mutants run: {counts['killed']} killed, {counts['timeout']} timed out, "
          f"{counts['survived']} survived, {counts['equivalent']} equivalent, {counts['unbuilt']} did not build")
    if judged:
        print(f"mutate: {100.0 * counts['survived'] / judged:.1f} % of the non-equivalent mutants survive")
    survivors = [mid for mid, o in results if o == "survived"]
    with open(os.path.join(args.build, "survivors.txt"), "w") as f:
        f.writelines(mid + "\n" for mid in survivors)
    with open(os.path.join(args.build, "ran.txt"), "w") as f:
        f.writelines(mid + "\n" for mid, _ in results)
    for mid in survivors:
        print("survivor:", mid)
    print(f"mutate: the list is in {report_path}; the ids run in ran.txt, the survivors in survivors.txt")
    return 0


if __name__ == "__main__":
    sys.exit(main())
