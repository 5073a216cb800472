#!/usr/bin/env python3
"""What the packages carry beside the programs, checked where they land.

    package_test.py icons          MakeIcon.py draws the icons in the sources
    package_test.py install BUILD  what `cmake --install BUILD` puts in place
    package_test.py deb FILE.deb   the same inside the .deb, and its control
    package_test.py zip FILE.zip   the guide and the licence beside the programs

A desktop finds the program's icon by the menu entry's Icon= name in the
hicolor theme, at the size it draws; the user guide and the licence must be
the ones in the sources, not an older copy. Standard library, dpkg-deb and
cmake only. Exits 1 naming every problem found."""

import email.parser
import os
import pathlib
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
import zipfile

SOURCE = pathlib.Path(__file__).resolve().parents[2]
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
ICON_NAME = "tarvilo"
# Without it Qt's file dialog stays English on a Russian desktop.
REQUIRED_DEPENDS = ("qt6-translations-l10n", "libqt6widgets6")


def png_size(data):
    """Width, height and colour type of a PNG's header."""
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise ValueError("not a PNG")
    width, height, _, colour = struct.unpack(">IIBB", data[16:26])
    return width, height, colour


def licence_words(text):
    """The permission text's words, wrapping, indents and the copyright
    format's "." lines set aside."""
    return re.sub(r"\s+", " ", re.sub(r"(?m)^ ?\.$", "", text)).strip()


def source_licence():
    text = (SOURCE / "LICENSE").read_text(encoding="utf-8")
    holder = [line for line in text.splitlines() if line.startswith("Copyright ")]
    body = text.split("Permission is hereby granted", 1)
    if not text.startswith("MIT License") or len(holder) != 1 or len(body) != 2:
        raise AssertionError("LICENSE: no MIT licence with one copyright line")
    return holder[0], licence_words("Permission is hereby granted" + body[1])


def guide_problems(installed, newline):
    """The installed README.txt against packaging/README.txt, its version
    filled in and its line ends those of its system."""
    source = (SOURCE / "packaging" / "README.txt").read_text(encoding="utf-8")
    try:
        text = installed.read_bytes().decode("utf-8")
    except (OSError, UnicodeDecodeError) as error:
        return [f"README.txt: {error}"]
    version = re.match("\ufeffTarvilo (\\S+) ", text)
    if version is None:
        return ["README.txt: its first line names no version"]
    expected = source.replace("@VERSION@", version.group(1)).replace("\n", newline)
    return [] if text == expected else ["README.txt differs from packaging/README.txt"]


def copyright_problems(path):
    """Debian's copyright: the sources are Expat, and its Expat text is the
    licence's own."""
    _, permission = source_licence()
    paragraphs = [email.parser.HeaderParser().parsestr(block)
                  for block in path.read_text(encoding="utf-8").split("\n\n")]
    found = []
    own = [p for p in paragraphs if p["Files"] == "*"]
    if len(own) != 1 or own[0]["License"] != "Expat":
        found.append("copyright: the sources (Files: *) are not License: Expat")
    texts = [p["License"] for p in paragraphs if "Files" not in p and p["License"]]
    expat = [t for t in texts if t.split("\n", 1)[0].strip() == "Expat"]
    if len(expat) != 1 or licence_words(expat[0].split("\n", 1)[1]) != permission:
        found.append("copyright: its License: Expat text is not that of LICENSE")
    return found


def icon_problems(hicolor):
    found = []
    for size in ICON_SIZES:
        icon = hicolor / f"{size}x{size}" / "apps" / f"{ICON_NAME}.png"
        try:
            width, height, colour = png_size(icon.read_bytes())
        except (OSError, ValueError) as error:
            found.append(f"{icon.relative_to(hicolor)}: {error}")
            continue
        if (width, height, colour) != (size, size, 6):
            found.append(f"{icon.name} at {size}: {width}x{height}, colour type {colour}")
    scalable = hicolor / "scalable" / "apps" / f"{ICON_NAME}.svg"
    try:
        root = ElementTree.parse(scalable).getroot()
        if root.tag != "{http://www.w3.org/2000/svg}svg" or "viewBox" not in root.attrib:
            found.append("scalable icon: no SVG with a viewBox")
    except (OSError, ElementTree.ParseError) as error:
        found.append(f"scalable icon: {error}")
    return found


def tree_problems(usr):
    """An installed tree under its /usr."""
    found = icon_problems(usr / "share" / "icons" / "hicolor")
    entry = usr / "share" / "applications" / "tarvilo.desktop"
    if not entry.is_file() or f"Icon={ICON_NAME}" not in entry.read_text().splitlines():
        found.append(f"tarvilo.desktop: no Icon={ICON_NAME}")
    doc = usr / "share" / "doc" / "tarvilo"
    found += guide_problems(doc / "README.txt", "\n")
    found += copyright_problems(doc / "copyright")
    return found


def check_icons():
    """MakeIcon.py drawn again gives the files the sources hold."""
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([sys.executable, str(SOURCE / "shell" / "MakeIcon.py"), folder],
                       check=True)
        drawn = pathlib.Path(folder)
        found = icon_problems(drawn / "icons" / "hicolor")
        for path in sorted(p for p in drawn.rglob("*") if p.is_file()):
            kept = SOURCE / "shell" / path.relative_to(drawn)
            if not kept.is_file() or kept.read_bytes() != path.read_bytes():
                found.append(f"shell/{path.relative_to(drawn)}: not as MakeIcon.py draws it")
        return found


def check_install(build):
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run(["cmake", "--install", build, "--prefix", f"{folder}/usr"], check=True,
                       stdout=subprocess.DEVNULL)
        return tree_problems(pathlib.Path(folder) / "usr")


def check_deb(deb):
    control = subprocess.run(["dpkg-deb", "--field", deb, "Depends", "Recommends"],
                             check=True, capture_output=True, text=True).stdout
    fields = email.parser.HeaderParser().parsestr(control)
    depends = {re.split(r"[\s(]", d.strip(), 1)[0] for d in (fields["Depends"] or "").split(",")}
    found = [f"Depends: no {name}" for name in REQUIRED_DEPENDS if name not in depends]
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run(["dpkg-deb", "--extract", deb, folder], check=True)
        usr = pathlib.Path(folder) / "usr"
        found += tree_problems(usr)
        # Debian's own copy is the copyright file: a second licence file
        # would be one lintian warns of.
        found += [f"{p.relative_to(usr)}: a licence file beside copyright"
                  for p in usr.rglob("LICENSE*")]
    return found


def check_zip(archive):
    holder, permission = source_licence()
    found = []
    with zipfile.ZipFile(archive) as zip_file:
        names = zip_file.namelist()
        tops = {name.split("/", 1)[0] for name in names}
        if len(tops) != 1:
            return [f"zip: {len(tops)} top folders"]
        top = tops.pop()
        for name in ("README.txt", "LICENSE.txt", "tarvilo.exe", "tarvilo-cli.exe"):
            if f"{top}/{name}" not in names:
                found.append(f"zip: no {name} beside the programs")
        if found:
            return found
        licence = zip_file.read(f"{top}/LICENSE.txt").decode("utf-8")
        with tempfile.TemporaryDirectory() as folder:
            guide = pathlib.Path(folder) / "README.txt"
            guide.write_bytes(zip_file.read(f"{top}/README.txt"))
            found += guide_problems(guide, "\r\n")
    # Notepad before Windows 10 shows LF-only text as one line.
    if "\n" in licence.replace("\r\n", ""):
        found.append("LICENSE.txt: not CR LF")
    if holder not in licence or licence_words(licence.split(holder, 1)[1]) != permission:
        found.append("LICENSE.txt: not the sources' LICENSE")
    return found


def main(arguments):
    checks = {"icons": (check_icons, 0), "install": (check_install, 1), "deb": (check_deb, 1),
              "zip": (check_zip, 1)}
    if not arguments or arguments[0] not in checks or len(arguments) != 1 + checks[arguments[0]][1]:
        print(__doc__, file=sys.stderr)
        return 2
    check, _ = checks[arguments[0]]
    found = check(*arguments[1:])
    for problem in found:
        print(f"{arguments[-1]}: {problem}")
    if not found:
        print(f"{os.path.basename(arguments[-1])}: {arguments[0]} as expected")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
