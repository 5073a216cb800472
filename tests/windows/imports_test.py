#!/usr/bin/env python3
"""Each .exe stands alone on a Windows PC: it imports Windows' own DLLs only,
never the compiler's runtime (libstdc++, libgcc, winpthread).

    imports_test.py OBJDUMP PROGRAM.exe..."""

import subprocess
import sys

WINDOWS_OWN = {"kernel32.dll", "user32.dll", "gdi32.dll", "comdlg32.dll", "comctl32.dll",
               "shell32.dll", "advapi32.dll", "ole32.dll", "uxtheme.dll", "msvcrt.dll",
               "psapi.dll", "ucrtbase.dll"}


def imports(objdump, program):
    listing = subprocess.run([objdump, "-p", program], check=True, stdout=subprocess.PIPE,
                             text=True).stdout
    return [line.split(":", 1)[1].strip() for line in listing.splitlines()
            if line.strip().startswith("DLL Name:")]


def main():
    objdump, programs = sys.argv[1], sys.argv[2:]
    failed = False
    for program in programs:
        names = imports(objdump, program)
        foreign = [n for n in names if n.lower() not in WINDOWS_OWN
                   and not n.lower().startswith("api-ms-win-crt-")]
        print("%s: %s" % (program, ", ".join(names)))
        if not names or foreign:
            print("  not Windows' own: %s" % (", ".join(foreign) or "(no imports read)"))
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
