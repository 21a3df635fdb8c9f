#!/usr/bin/env python3
"""The core library keeps no mutable process-wide state.

Everything the core works on is passed to it (the document, the feedback, the
spreadsheet session); a front end may run it on a worker thread or twice at
once. This test lists the data objects of the core static library that live in
writable sections (.bss, .data, thread-local, common; not .data.rel.ro, which is
read-only once relocated) and fails on any that is not on the short list below.

Usage: core_globals_test.py LIBVARNOCORE.a
"""
import re
import subprocess
import sys

# Objects the toolchain puts into writable sections itself.
TOOLCHAIN = [
    r"^__odr_asan\.",  # AddressSanitizer's one-definition markers
    r"^\.L",           # local labels (sanitizer metadata, string tables)
    r"^DW\.ref\.",     # references to the exception personality and type infos
    r"^__(asan|ubsan|sancov|gcov|llvm)",
    r"^completed\.\d+$",
    r"^__dso_handle$",
    r"^__TMC_END__$",
]

# Objects that never change once they exist. Each needs a reason.
ALLOWED = [
    # Constant tables built at their first use (the compiler's guard variable
    # makes the building thread-safe; afterwards they are only read).
    (r"::UnicodeTable\(\)::table$", "code page table of the .xls writer"),
    (r"::Utf8Of\(\)::table$", "code page table of the .xlsx writer"),
    (r"::kNone$", "the checker's constant empty key list"),
    # libgsf keeps its type system process-wide by design; it is set up once.
    (r"::gsfReady$", "once-flag of libgsf's initialisation"),
    # Thread-local, set and cleared by one validation run on its own thread: the
    # validator's text callbacks get the validator's context, not the run's.
    (r"::checker::\(anonymous namespace\)::tStream$", "the running validation of this thread"),
    (r"::checker::\(anonymous namespace\)::tLayer$", "the validator callbacks of that run"),
    # Boost.Math (the sampling quantiles): const objects that fill its constant
    # tables before main, and the names of its functions for its error texts
    # (pointers to literals, never set again); <iostream> in its headers brings
    # the standard streams' initialisation object.
    (r"^boost::math::.*_initializer<.*>::initializer$", "Boost.Math's table initialisers"),
    (r"^boost::math::.*::function$", "Boost.Math's function names"),
    (r"^std::__ioinit$", "the standard streams' initialisation"),
]

WRITABLE = re.compile(r"^(\.bss|\.data|\.tbss|\.tdata|\*COM\*)")
READ_ONLY = re.compile(r"^\.data\.rel\.ro")
LINE = re.compile(r"^([0-9a-fA-F]+) (.{7}) (\S+)\t([0-9a-fA-F]+) (.*)$")


def allowed(name):
    base = name[len("guard variable for "):] if name.startswith("guard variable for ") else name
    if any(re.search(p, base) for p in TOOLCHAIN):
        return True
    return any(re.search(p, base) for p, _ in ALLOWED)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    out = subprocess.run(["objdump", "-t", "-C", sys.argv[1]], capture_output=True, text=True)
    if out.returncode != 0:
        print("objdump failed:", out.stderr)
        return 1
    symbols = 0
    found = set()
    for line in out.stdout.splitlines():
        m = LINE.match(line)
        if not m:
            continue
        symbols += 1
        flags, section, name = m.group(2), m.group(3), m.group(5)
        if name.startswith(".hidden "):
            name = name[len(".hidden "):]
        thread_local = section.startswith((".tbss", ".tdata"))  # objdump flags these without "O"
        if (flags[6] != "O" and not thread_local) or not WRITABLE.match(section) or READ_ONLY.match(section):
            continue
        if not allowed(name):
            found.add(f"{section}\t{name}")
    if symbols == 0:
        print("no symbols read from", sys.argv[1])
        return 1
    if found:
        print("Mutable process-wide data in the core library (pass it in instead, or make it constant):")
        for f in sorted(found):
            print("  " + f)
        return 1
    print(f"ok: {symbols} symbols, no mutable process-wide data")
    return 0


if __name__ == "__main__":
    sys.exit(main())
