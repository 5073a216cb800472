#!/usr/bin/env python3
"""The zip's README.txt against the program it describes.

Workshop users have nothing but this file: it must name every status the
engine can show and every option tarvilo-cli takes, in the Russian part
(which comes first) and again in the English one, and read in Notepad
without lines running off a narrow window. The statuses and options are
read from the sources, so a new one fails here until it is described.
"""
import re
import unittest
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[2]
README = SOURCE / "packaging" / "README.txt"
LONGEST_LINE = 79
ENGLISH_HEADING = "IN ENGLISH"


def utf8_escapes(body):
    """A literal's body with each \\u escape written as the \\x escapes of
    its character's UTF-8 bytes, as the other bytes of the text are read."""

    def bytes_of(match):
        if match.group(1) is None:
            return match.group(0)  # an escaped backslash
        return "".join(f"\\x{b:02x}" for b in chr(int(match.group(1), 16)).encode("utf-8"))

    return re.sub(r"\\\\|\\u([0-9A-Fa-f]{4})", bytes_of, body)


def string_literals(code):
    """The C++ string literals of `code`, in order, escapes resolved."""
    return [
        bytes(utf8_escapes(body), "utf-8")
        .decode("unicode_escape")
        .encode("latin-1")
        .decode("utf-8")
        for body in re.findall(r'"((?:[^"\\\n]|\\.)*)"', code)
    ]


def operand_texts(expression):
    """The operands of a `+` chain: a literal as its text, anything else
    (a number put in) as N."""
    for match in re.finditer(r'"((?:[^"\\\n]|\\.)*)"|[^+"]+', expression):
        if match.group(1) is not None:
            yield from string_literals(match.group(0))
        elif match.group(0).strip():
            yield "N"


def engine_statuses():
    """Every status text: the table of outcomes, and each text that the
    StatusText(outcome, report) overload builds, its numbers written N."""
    outcome_h = (SOURCE / "engine" / "Outcome.h").read_text(encoding="utf-8")
    enum = re.search(r"enum class FixOutcome\s*\{(.*?)\};", outcome_h, re.S)
    body = re.sub(r"//[^\n]*", "", enum.group(1))
    names = [name.split("=")[0].strip() for name in body.split(",") if name.strip()]
    table = dict(re.findall(r'\{FixOutcome::(\w+),\s*"[^"]*",\s*"([^"]*)"', outcome_h))
    if not names or set(table) != set(names):
        raise AssertionError(
            "engine/Outcome.h: the table of outcomes no longer reads as "
            f"{{FixOutcome::X, \"Name\", \"Status\", ...}}: {sorted(names)} vs {sorted(table)}"
        )
    statuses = set(table.values())

    built = []
    for path in sorted((SOURCE / "engine").rglob("*.cpp")):
        code = path.read_text(encoding="utf-8")
        definition = re.search(
            r"std::string StatusText\(FixOutcome \w+, const FixReport& \w+\)\s*\{(.*?)\n\}",
            code,
            re.S,
        )
        if definition is None:
            continue
        for expression in re.findall(r"return\s+([^;]*\+[^;]*);", definition.group(1)):
            built.append("".join(operand_texts(expression)))
    if not built:
        raise AssertionError("engine/: no StatusText(outcome, report) that builds a text")
    return statuses | set(built)


def cli_options():
    """The options of tarvilo-cli's usage text (the one that starts
    "Usage: tarvilo-cli"), wherever in cli/ or the catalogue of sentences
    (words/) it is written."""
    literal = r'"(?:[^"\\\n]|\\.)*"'
    texts = []
    sources = sorted((SOURCE / "cli").glob("*.cpp")) + sorted((SOURCE / "words").glob("*.cpp"))
    for path in sources:
        code = path.read_text(encoding="utf-8")
        # Adjacent literals are one text to the compiler.
        for run in re.finditer(rf"{literal}(?:\s*{literal})*", code):
            text = "".join(string_literals(run.group(0)))
            if text.startswith("Usage: tarvilo-cli") and "\nOptions:\n" in text:
                texts.append(text)
    if len(texts) != 1:
        raise AssertionError(f"cli/, words/: {len(texts)} usage texts found, not one")
    block = texts[0].split("\nOptions:\n", 1)[1].split("\n\n", 1)[0]
    options = set()
    for line in block.splitlines():
        # The option column ends where two blanks begin the description.
        column = line.strip().split("  ", 1)[0]
        if column.startswith("-"):
            options.update(re.findall(r"(?<![\w-])--?[a-z][a-z0-9-]*", column))
    if not options:
        raise AssertionError("cli/, words/: no options in the usage text")
    return options


def mentions(text, option):
    return re.search(r"(?<![\w-])" + re.escape(option) + r"(?![\w-])", text) is not None


def letters(text, low, high):
    return sum(low <= c.lower() <= high for c in text)


class ReadmeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.text = README.read_text(encoding="utf-8-sig")
        headings = [i for i, line in enumerate(cls.text.split("\n")) if line == ENGLISH_HEADING]
        if len(headings) != 1:
            raise AssertionError(
                f"README.txt: no single line '{ENGLISH_HEADING}' starts its English part"
            )
        lines = cls.text.split("\n")
        cls.parts = {
            "Russian": "\n".join(lines[: headings[0]]),
            "English": "\n".join(lines[headings[0] :]),
        }

    def test_russian_part_comes_first(self):
        russian, english = self.parts["Russian"], self.parts["English"]
        # Status texts are quoted in Russian in both parts; the prose decides.
        self.assertGreater(letters(russian, "а", "я"), 2 * letters(russian, "a", "z"))
        self.assertGreater(letters(english, "a", "z"), 2 * letters(english, "а", "я"))

    def test_every_status_text_in_both_parts(self):
        statuses = engine_statuses()
        for part, text in self.parts.items():
            for status in sorted(statuses):
                with self.subTest(part=part, status=status):
                    self.assertIn(status, text)

    def test_every_option_in_both_parts(self):
        for part, text in self.parts.items():
            for option in sorted(cli_options()):
                with self.subTest(part=part, option=option):
                    self.assertTrue(mentions(text, option), f"{option} is not described")

    def test_lines_fit_a_narrow_notepad(self):
        for number, line in enumerate(self.text.split("\n"), 1):
            with self.subTest(line=number):
                self.assertLessEqual(len(line), LONGEST_LINE, line)


if __name__ == "__main__":
    unittest.main()
