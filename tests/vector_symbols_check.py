#!/usr/bin/env python3
"""No code for wider vector instructions where the linker may pick it for plain code.

The kernels name their instructions function by function. A whole file compiled for
AVX2 would also make its copies of the inline library functions it uses (weak symbols)
for AVX2, and the linker keeps one copy of each for the whole program: a plain caller
on a processor without AVX2 could end in an illegal instruction. This fails when any
of the build's sources is compiled for wider instructions as a whole, or when any weak
function of the given archives holds AVX instructions (VEX-encoded, or ymm/zmm registers).

usage: vector_symbols_check.py NM OBJDUMP COMPILE_COMMANDS ARCHIVE...
"""

import json
import re
import subprocess
import sys

WHOLE_FILE_FLAGS = re.compile(r"(^|\s)(-mavx\S*|-march=\S+|-mtune=native)")
FUNCTION = re.compile(r"^[0-9a-f]+ <(.+)>:$")
INSTRUCTION = re.compile(r"^\s+[0-9a-f]+:\s+(\S+)(.*)$")
MEMBER = re.compile(r"^(\S+):\s+file format ")
NM_LINE = re.compile(r"^(.*?):([^:]+):([0-9a-fA-F]*) (\S) (.+)$")


def uses_avx(mnemonic, operands):
    if "%ymm" in operands or "%zmm" in operands:
        return True
    return mnemonic.startswith("v") and mnemonic not in ("verr", "verw")


def main(argv):
    nm, objdump, compile_commands, archives = argv[1], argv[2], argv[3], argv[4:]
    failures = []

    with open(compile_commands, encoding="utf-8") as f:
        for entry in json.load(f):
            command = entry.get("command") or " ".join(entry.get("arguments", []))
            match = WHOLE_FILE_FLAGS.search(command)
            if match:
                failures.append(f"{entry['file']}: compiled as a whole with {match.group(2)}")

    weak = set()
    for archive in archives:
        listing = subprocess.run([nm, "-A", "--defined-only", archive], check=True, capture_output=True, text=True)
        for line in listing.stdout.splitlines():
            match = NM_LINE.match(line)
            if match and match.group(4) in "WV":
                weak.add(match.group(5))

    avx_functions = 0
    for archive in archives:
        listing = subprocess.run([objdump, "-d", "--no-show-raw-insn", archive], check=True, capture_output=True,
                                 text=True)
        member = "?"
        function = None
        for line in listing.stdout.splitlines():
            if match := MEMBER.match(line):
                member = match.group(1)
                continue
            if match := FUNCTION.match(line):
                function = match.group(1)
                reported = False
                counted = False
                continue
            match = INSTRUCTION.match(line)
            if not match or function is None or not uses_avx(match.group(1), match.group(2)):
                continue
            if not counted:
                avx_functions += 1
                counted = True
            if function in weak and not reported:
                failures.append(f"{archive}({member}): weak {function} holds AVX code: {line.strip()}")
                reported = True

    for failure in failures:
        print(failure)
    print(f"{len(weak)} weak symbols, {avx_functions} functions with AVX code, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
