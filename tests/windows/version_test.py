#!/usr/bin/env python3
"""Each .exe carries the version Explorer's properties show, in English and in
Russian, with the version numbers of the build: read from the program's own
resources, as Windows reads them. Standard library only.

    version_test.py VERSION PROGRAM.exe..."""

import os
import pathlib
import struct
import sys

RT_VERSION = 16
LANGUAGES = {"040904B0": "English", "041904B0": "Russian"}
# What each program says it is, in each language.
DESCRIPTIONS = {
    "tarvilo.exe": {
        "040904B0": "Tarvilo: rounds DXF drawing coordinates",
        "041904B0": "Tarvilo: округление координат чертежей DXF",
    },
    "tarvilo-cli.exe": {
        "040904B0": "Tarvilo command-line tool: rounds DXF drawing coordinates",
        "041904B0": "Tarvilo для командной строки: округление координат чертежей DXF",
    },
}
# The licence each language names, beside LICENSE.txt in the zip.
LICENCE_COMMENTS = {
    "040904B0": "MIT License: see LICENSE.txt",
    "041904B0": "Лицензия MIT: см. LICENSE.txt",
}
LICENSE = pathlib.Path(__file__).resolve().parents[2] / "LICENSE"


def licence_holder():
    """The copyright line of the sources' LICENSE, which the resources must
    repeat word for word."""
    lines = [line for line in LICENSE.read_text(encoding="utf-8").splitlines()
             if line.startswith("Copyright ")]
    if len(lines) != 1 or not LICENSE.read_text(encoding="utf-8").startswith("MIT License"):
        raise AssertionError("LICENSE: no MIT licence with one copyright line")
    return lines[0]


class Pe:
    """The parts of a PE file that lead to its resources."""

    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("not a PE file")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE header")
        sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        directories = optional + (112 if magic == 0x20B else 96)
        self.resources, _ = struct.unpack_from("<II", data, directories + 2 * 8)
        self.sections = []
        for index in range(sections):
            start = optional + optional_size + 40 * index
            size, address, raw_size, raw = struct.unpack_from("<IIII", data, start + 8)
            self.sections.append((address, max(size, raw_size), raw))

    def offset(self, rva):
        for address, size, raw in self.sections:
            if address <= rva < address + size:
                return raw + rva - address
        raise ValueError("address %#x is in no section" % rva)

    def resource(self, kind):
        """Each (language, bytes) of the resources of that type."""
        if not self.resources:
            return []
        base = self.offset(self.resources)
        found = []

        def entries(directory):
            named, numbered = struct.unpack_from("<HH", self.data, base + directory + 12)
            for index in range(named + numbered):
                name, target = struct.unpack_from("<II", self.data,
                                                  base + directory + 16 + 8 * index)
                yield name, target

        for name, target in entries(0):
            if name != kind or not target & 0x80000000:
                continue
            for _, names in entries(target & 0x7FFFFFFF):
                for language, leaf in entries(names & 0x7FFFFFFF):
                    rva, size = struct.unpack_from("<II", self.data, base + leaf)
                    start = self.offset(rva)
                    found.append((language, self.data[start:start + size]))
        return found


def node(data, start=0):
    """One node of a version resource: (key, value, children)."""
    length, value_length, kind = struct.unpack_from("<HHH", data, start)
    end = start + length
    position = start + 6
    key_end = position
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[position:key_end].decode("utf-16-le")
    position = (key_end + 2 + 3) & ~3
    size = value_length * 2 if kind == 1 else value_length
    value = data[position:position + size]
    position = (position + size + 3) & ~3
    children = []
    while position < end:
        child = node(data, position)
        children.append(child)
        position = (position + struct.unpack_from("<H", data, position)[0] + 3) & ~3
    return key, value, children


def version_info(program):
    with open(program, "rb") as image:
        resources = Pe(image.read()).resource(RT_VERSION)
    if len(resources) != 1:
        raise AssertionError("%d version resources" % len(resources))
    key, value, children = node(resources[0][1])
    if key != "VS_VERSION_INFO":
        raise AssertionError("the version resource's key is %r" % key)
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", value)
    if signature != 0xFEEF04BD:
        raise AssertionError("no fixed file information")

    def numbers(ms, ls):
        return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)

    tables, translations = {}, []
    for name, _, blocks in children:
        if name == "StringFileInfo":
            for language, _, strings in blocks:
                tables[language] = {k: v.decode("utf-16-le").rstrip("\0")
                                    for k, v, _ in strings}
        elif name == "VarFileInfo":
            for _, pairs, _ in blocks:
                translations += [struct.unpack_from("<HH", pairs, i)
                                 for i in range(0, len(pairs), 4)]
    return numbers(file_ms, file_ls), numbers(product_ms, product_ls), tables, translations


def problems(program, version):
    name = os.path.basename(program).lower()
    wanted = tuple(int(part) for part in version.split(".")) + (0,)
    file_version, product_version, tables, translations = version_info(program)
    found = []
    if file_version != wanted or product_version != wanted:
        found.append("version numbers %s and %s, not %s" % (file_version, product_version,
                                                            wanted))
    if sorted(translations) != [(0x0409, 1200), (0x0419, 1200)]:
        found.append("translations %s" % translations)
    for language, words in LANGUAGES.items():
        table = tables.get(language)
        if table is None:
            found.append("no %s strings (%s)" % (words, language))
            continue
        expected = {
            "FileDescription": DESCRIPTIONS[name][language],
            "FileVersion": version,
            "InternalName": name[:-len(".exe")],
            "OriginalFilename": name,
            "ProductName": "Tarvilo",
            "ProductVersion": version,
            "LegalCopyright": licence_holder(),
            "Comments": LICENCE_COMMENTS[language],
        }
        for key, value in expected.items():
            if table.get(key) != value:
                found.append("%s %s is %r, not %r" % (words, key, table.get(key), value))
    return found


def main():
    version, programs = sys.argv[1], sys.argv[2:]
    failed = False
    for program in programs:
        try:
            found = problems(program, version)
        except (AssertionError, ValueError, struct.error) as unreadable:
            found = [str(unreadable)]
        print("%s: %s" % (program, "; ".join(found) or "version %s, English and Russian" % version))
        failed = failed or bool(found)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
