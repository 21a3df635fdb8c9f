"""varno's command line: --help per command, --version, `--opt value` and
`--opt=value` alike, and usage mistakes ending with 2."""
import filecmp
import os
import re

import clitest
from clitest import run

SAMPLES, VERSION = clitest.ARGS[1], clitest.ARGS[2]
DOC = os.path.join(SAMPLES, "minta_1011.xml")


def findings_without_times(path):
    """The findings file's lines without the run's start and end times (two runs may fall in different seconds)."""
    with open(path, "rb") as f:
        lines = f.read().splitlines(keepends=True)
    return [line for line in lines if "időpontja:".encode("cp1250") not in line]


class CommandLine(clitest.TempFolderTest):
    def test_help_per_command(self):
        own = {"info": ["--json"], "load": ["--json", "--dump-tables"], "export": ["--output", "--open", "--force"],
               "check": ["--output", "--checks"], "validate": ["--schema"],
               "analyze": ["--output", "--prior", "--account", "--round-multiple", "--work-hours"]}
        for command, options in own.items():
            for flag in ("--help", "-h"):
                with self.subTest(command=command, flag=flag):
                    code, out, err = run(command, flag)
                    self.assertEqual((code, err), (0, ""))
                    self.assertIn(f"varno {command}", out)
                    for option in options:
                        self.assertIn(option, out)
        code, out, _ = run("--help")
        self.assertEqual(code, 0)
        for command in own:
            self.assertIn(command, out)

    def test_help_is_hungarian(self):
        # Every command of the program's own list, with its usage line; no text of
        # the parser's or ours left in English (words Hungarian never uses).
        english = re.compile(r"\b(the|and|of|with|for|Print|Shows|Usage|OPTIONS|SUBCOMMAND|Positionals|Options|"
                             r"REQUIRED|default|Exit code)\b")
        code, out, _ = run("--help")
        self.assertEqual(code, 0)
        self.assertIn("Használat: varno [OPCIÓK] PARANCS", out)
        commands = re.findall(r"^  ([a-z]+) ", out, re.M)
        self.assertGreaterEqual(len(commands), 8, out)
        self.assertIsNone(english.search(out), out)
        for command in commands:
            with self.subTest(command=command):
                code, text, _ = run(command, "--help")
                self.assertEqual(code, 0)
                self.assertRegex(text, rf"\nHasználat: varno {command} ")
                found = english.search(text)
                self.assertIsNone(found, text[max(0, found.start() - 80):found.end() + 80] if found else "")

    def test_version(self):
        self.assertEqual(run("--version"), (0, f"varno {VERSION}\n", ""))

    def test_value_after_equals_sign_or_as_next_argument(self):
        # load: the same tables dumped
        self.assertEqual(run("load", DOC, "--dump-tables", self.path("a"))[0], 0)
        self.assertEqual(run("load", DOC, f"--dump-tables={self.path('b')}")[0], 0)
        cmp = filecmp.dircmp(self.path("a"), self.path("b"))
        self.assertTrue(cmp.common_files)
        self.assertEqual((cmp.left_only, cmp.right_only, cmp.diff_files), ([], [], []))
        # check: the same findings file
        self.assertEqual(run("check", DOC, "-o", self.path("f1.txt"), "--checks", "tags,pk")[0],
                         run("check", DOC, f"--output={self.path('f2.txt')}", "--checks=tags,pk")[0])
        self.assertEqual(*(findings_without_times(self.path(name)) for name in ("f1.txt", "f2.txt")))
        # export: --output=OUT writes the workbook
        self.assertEqual(run("export", DOC, f"--output={self.path('x.xlsx')}")[0], 0)
        with open(self.path("x.xlsx"), "rb") as f:
            self.assertEqual(f.read(2), b"PK")
        # analyze: the same results
        spaced = run("analyze", DOC, "-o", self.path("r1.xlsx"), "--json", "--largest", "3", "--work-hours",
                     "07:00-19:00", "--opening-prefix", "Nyit")
        equals = run("analyze", DOC, f"--output={self.path('r2.xlsx')}", "--json", "--largest=3",
                     "--work-hours=07:00-19:00", "--opening-prefix=Nyit")
        self.assertEqual((spaced[0], equals[0]), (0, 0))
        self.assertIn('"from": "07:00:00"', spaced[1])
        self.assertEqual(spaced[1].replace("r1.xlsx", "r2.xlsx"), equals[1])

    def test_usage_mistakes_end_with_2(self):
        # The parser's mistakes in Hungarian, the names kept, then the usage line.
        cases = [(["nincs"], "varno: ismeretlen parancs: 'nincs'\n"),
                 (["info"], "varno info: hiányzik: DOKUMENTUM\nhasználat: varno info DOKUMENTUM"),
                 (["info", DOC, "--bogus"], "varno info: nem várt argumentum: --bogus\nhasználat: varno info"),
                 (["info", DOC, "a", "b"], "varno info: nem várt argumentumok: a b\nhasználat: varno info"),
                 (["load", DOC, "--dump-tables="], "varno load: --dump-tables: hiányzik az értéke\nhasználat: varno load"),
                 (["export", DOC, "--output="], "varno export: --output: hiányzik az értéke\nhasználat: varno export"),
                 (["check", DOC, "--checks"], "varno check: --checks: hiányzik az értéke\nhasználat: varno check"),
                 (["validate", DOC, DOC], "használat: varno validate"),
                 (["analyze", DOC, "-o", self.path("r.xlsx"), "--largest=x"], "varno analyze: --largest: hibás érték (1 és 1000000 közötti egész szám)\nhasználat: varno analyze"),
                 (["analyze", DOC, "-o", self.path("r.xlsx"), "--opening-prefix=A", "--opening-journals=1"],
                  "használat: varno analyze")]
        for args, text in cases:
            with self.subTest(args=args):
                code, out, err = run(*args)
                self.assertEqual((code, out), (2, ""))
                self.assertIn(text, err)
        self.assertEqual(os.listdir(self.tmp), [])


if __name__ == "__main__":
    clitest.main(verbosity=2)
