#!/usr/bin/env python3
"""tools/check-shape over small trees of sources made for each case: which
includes, sizes and folders it lets through and which it names."""

import contextlib
import importlib.machinery
import io
import pathlib
import tempfile
import types
import unittest

TOOL = pathlib.Path(__file__).resolve().parents[2] / "tools" / "check-shape"


def load_tool():
    # The tool is a script without a .py name: loaded by hand into a module
    # of its own.
    loader = importlib.machinery.SourceFileLoader("check_shape", str(TOOL))
    module = types.ModuleType("check_shape")
    module.__file__ = str(TOOL)
    loader.exec_module(module)
    return module


BUILT = ["common", "engine", "preview", "cli", "widgets", "shell", "tests"]


def function(name, body_lines):
    return f"void {name}() {{\n" + "    Step();\n" * body_lines + "}\n"


class CheckShape(unittest.TestCase):
    def setUp(self):
        self.tool = load_tool()
        self.tool.TEMPORARY = set()
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.root = pathlib.Path(folder.name)
        self.build(BUILT)

    def build(self, folders):
        lines = "".join(f"add_subdirectory({name})\n" for name in folders)
        (self.root / "CMakeLists.txt").write_text(lines, encoding="utf-8")

    def write(self, path, text):
        file = self.root / path
        file.parent.mkdir(parents=True, exist_ok=True)
        file.write_text(text, encoding="utf-8")

    def check(self):
        printed = io.StringIO()
        with contextlib.redirect_stdout(printed):
            code = self.tool.main([str(self.root)])
        return code, printed.getvalue().splitlines()

    def test_includes_go_down_the_layers_and_never_up_or_sideways(self):
        # source, included, what the breach says (None: allowed)
        rows = [
            ("engine/rules/Rules.cpp", "engine/io/LineReader.h", None),
            ("engine/rules/Rules.cpp", "common/Text.h", None),
            ("engine/DecimalRounding.cpp", "engine/simd/ShortRound.h", None),
            ("engine/CorrectionPass.cpp", "engine/sections/Sections.h", None),
            ("engine/OutputFileName.cpp", "engine/CorrectionPass.h", None),
            ("engine/joints/JointCheck.h", "engine/Shapes.h", None),
            ("engine/io/LineReader.h", "engine/rules/Reading.h", "not below engine/io"),
            ("engine/shapes/Reader.cpp", "engine/joints/JointCheck.h", "not below engine/shapes"),
            ("engine/ChangeReport.h", "engine/CorrectionPass.h", "not below engine"),
            ("engine/ChangeReport.h", "engine/io/LineReader.h", "not below engine"),
            ("engine/DecimalRounding.cpp", "engine/CorrectionPass.h", "not below engine (sources)"),
            ("engine/rules/Rules.cpp", "preview/Geometry.h", "not below engine/rules"),
            ("common/Text.cpp", "engine/FileHandle.h", "not below common"),
            ("words/Sentences.cpp", "engine/ChangeReport.h", None),
            ("words/Sentences.cpp", "preview/Svg.h", "not below words"),
            ("preview/Svg.cpp", "words/Sentences.h", None),
            ("preview/Svg.cpp", "cli/Printing.h", "not below preview"),
            ("cli/main.cpp", "preview/Svg.h", None),
            ("cli/main.cpp", "engine/CorrectionPass.h", None),
            ("cli/main.cpp", "engine/rules/Reading.h", "engine/rules/ is engine/'s own"),
            ("preview/Geometry.h", "engine/joints/JointCheck.h", "engine/joints/ is engine/'s own"),
            ("cli/main.cpp", "widgets/Application.h", "not below cli"),
            ("cli/main.cpp", "tests/support/TestSupport.h", "in no layer"),
            ("cli/main.cpp", "Local.h", "in no layer"),
            ("widgets/Application.h", "common/Exception.h", None),
            ("widgets/Application.h", "engine/ChangeReport.h", "not below widgets"),
            ("widgets/Form.h", "widgets/qt/QtNative.h", "not below widgets"),
            ("widgets/qt/Form.cpp", "widgets/Form.h", None),
            ("widgets/qt/Form.cpp", "widgets/win32/Win32Native.h", "not below widgets/qt"),
            ("shell/MainForm.h", "widgets/Form.h", None),
            ("shell/MainForm.h", "engine/CorrectionPass.h", None),
            ("shell/MainForm.h", "words/Sentences.h", None),
            ("shell/MainForm.h", "widgets/qt/QtNative.h", "widgets/qt/ is widgets/'s own"),
            ("shell/MainForm.h", "preview/Svg.h", None),
            ("shell/MainForm.h", "cli/Arguments.h", "not below shell"),
        ]
        for source, included, breach in rows:
            with self.subTest(source=source, included=included):
                self.setUp()
                self.build(BUILT + ["words"])
                self.write(source, f'#include "{included}"\n')
                code, printed = self.check()
                if breach is None:
                    self.assertEqual((code, printed), (0, []))
                else:
                    self.assertEqual(code, 1)
                    self.assertEqual(len(printed), 1, printed)
                    self.assertTrue(printed[0].startswith(f"{source}:1: includes {included}"),
                                    printed)
                    self.assertIn(breach, printed[0])

    def test_every_folder_of_the_product_has_a_place(self):
        self.build(BUILT + ["tools2"])
        self.write("engine/rules/Rules.cpp", "")
        self.write("engine/cache/Cache.cpp", "")
        self.write("tools2/Extra.cpp", "")
        self.write("tests/engine/Anything.cpp", '#include "engine/rules/Rules.h"\n')
        code, printed = self.check()
        self.assertEqual(code, 1)
        self.assertEqual(printed, [
            "engine/cache/Cache.cpp: engine/cache/ has no place in the layers",
            "tools2/Extra.cpp: tools2/ has no place in the layers",
        ])

    def test_sizes_of_files_and_functions(self):
        # path, text, what is printed
        rows = [
            ("cli/Fits.cpp", "\n" * 400, []),
            ("cli/Long.cpp", "\n" * 401, ["cli/Long.cpp: 401 lines"]),
            ("engine/FilePosix.cpp", "\n" * 450, []),
            ("engine/FilePosix.cpp", "\n" * 451, ["engine/FilePosix.cpp: 451 lines"]),
            ("widgets/Form.cpp", function("Fits", 60), []),
            ("widgets/Form.cpp", "\n" + function("TForm::Show", 61),
             ["widgets/Form.cpp:2: TForm::Show, a function of 61 lines"]),
            ("shell/main.cpp", "int Main(int count,\n         char** values) {\n"
             + "    Step();\n" * 61 + "}\n",
             ["shell/main.cpp:2: Main, a function of 61 lines"]),
        ]
        for path, text, printed in rows:
            with self.subTest(path=path, lines=text.count("\n")):
                self.setUp()
                self.write(path, text)
                self.assertEqual(self.check(), (1 if printed else 0, printed))

    def test_processor_tests_stay_in_the_scanning_stage(self):
        self.write("engine/simd/Index.cpp", "#if defined(__AVX2__)\n#endif\n")
        self.write("preview/Svg.cpp", "#ifdef __x86_64__\n#endif\n")
        code, printed = self.check()
        self.assertEqual((code, printed),
                         (1, ["preview/Svg.cpp:1: a processor test outside engine/simd/"]))

    def test_a_breach_left_standing_passes_until_it_is_gone(self):
        self.tool.TEMPORARY = {"preview/Geometry.cpp: 401 lines",
                               "preview/Geometry.cpp: Read, a function of 61 lines"}
        self.write("preview/Geometry.cpp", function("Read", 61) + "\n" * (401 - 63))
        code, printed = self.check()
        self.assertEqual(code, 0)
        self.assertEqual(sorted(printed), [
            "preview/Geometry.cpp: 401 lines (left standing for now)",
            "preview/Geometry.cpp:1: Read, a function of 61 lines (left standing for now)",
        ])

        self.write("preview/Geometry.cpp", function("Read", 60))
        code, printed = self.check()
        self.assertEqual(code, 1)
        self.assertEqual(printed, [
            "preview/Geometry.cpp: 401 lines: no longer a breach, remove it from TEMPORARY",
            "preview/Geometry.cpp: Read, a function of 61 lines: no longer a breach, "
            "remove it from TEMPORARY",
        ])


if __name__ == "__main__":
    unittest.main()
