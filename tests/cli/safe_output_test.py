"""varno's outputs in a folder others can reach, and on a terminal.

A file is written whole or not at all, never over one that appeared meanwhile
without --force, never over the command's own documents, never through a link to
nothing; any legal target name works; what a killed run left is removed by a later
one. Document values and paths reach a terminal with their control characters
escaped; files, pipes and --json get them exactly, and a path stays on its line.

    safe_output_test.py VARNO SAMPLES_DIR
"""
import os
import subprocess
import time

import clitest
from clitest import VARNO, on_terminal

SAMPLES = clitest.ARGS[1]
SCHEMA = os.path.join(os.path.dirname(VARNO), "1010_Sema.xsd")
EXISTS = "már létezik"
INPUT = "a feldolgozott dokumentumok egyike, nem írható felül"
DANGLING = "a név egy nem létező fájlra mutató szimbolikus hivatkozás: "
STALE = "Egy korábbi, be nem fejezett mentés átmeneti mappája törölve: "


class SafeOutput(clitest.TempFolderTest):
    def sample(self, name="minta_1011.xml", edit=None, as_name=None):
        """A copy of a sample in the test's folder, its bytes edited by `edit`."""
        with open(os.path.join(SAMPLES, name), "rb") as f:
            data = f.read()
        if edit:
            data = edit(data)
        path = self.path(as_name or name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def listing(self, folder=None):
        return sorted(os.listdir(folder or self.tmp))

    def test_two_writers_without_force_one_wins(self):
        doc = self.sample()
        for name in ("both.xlsx", "both.xls"):
            with self.subTest(name):
                target = self.path(name)
                procs = [subprocess.Popen([VARNO, "export", doc, "-o", target], stdout=subprocess.DEVNULL,
                                          stderr=subprocess.PIPE) for _ in range(2)]
                results = [(p.communicate(timeout=300)[1].decode(), p.returncode)[::-1] for p in procs]
                codes = sorted(code for code, _ in results)
                self.assertEqual(codes, [0, 2], results)
                loser = next(err for code, err in results if code == 2)
                self.assertIn(EXISTS, loser)
                with open(target, "rb") as f:
                    self.assertIn(f.read(4), (b"PK\x03\x04", b"\xd0\xcf\x11\xe0"))
        self.assertEqual(self.listing(), ["both.xls", "both.xlsx", "minta_1011.xml"])

    def test_the_command_documents_are_never_the_output(self):
        doc = self.sample()
        data_files = [self.sample(n) for n in ("minta_2000.xml", "minta_2000_adat1.xml", "minta_2000_adat2.xml")]
        os.symlink(doc, self.path("link.xlsx"))
        before = {}
        for p in [doc] + data_files:
            with open(p, "rb") as f:
                before[p] = f.read()
        cases = [
            ["export", doc, "-o", doc, "--force"],
            ["export", doc, "-o", self.path("link.xlsx"), "--force"],
            ["export", data_files[0], "-o", data_files[2], "--force"],  # a data file of the document
            ["analyze", doc, "-o", self.path("link.xlsx"), "--force"],
            ["sample", doc, "-o", self.path("link.xlsx"), "--force", "--materiality", "100000"],
            ["check", doc, "-o", doc, "--force"],
        ]
        for args in cases:
            with self.subTest(args=args[0] + " " + os.path.basename(args[3])):
                code, out, err = clitest.run(*args)
                self.assertEqual(code, 2, err)
                self.assertIn(INPUT, err)
        for path, data in before.items():
            with open(path, "rb") as f:
                self.assertEqual(f.read(), data, path)
        self.assertTrue(os.path.islink(self.path("link.xlsx")))

    def test_a_link_to_nothing_is_refused(self):
        doc = self.sample()
        link = self.path("out.xlsx")
        os.symlink(self.path("gone.xlsx"), link)
        for args in (["export", doc, "-o", link], ["export", doc, "-o", link, "--force"],
                     ["analyze", doc, "-o", link, "--force"],
                     ["sample", doc, "-o", link, "--materiality", "100000"], ["check", doc, "-o", link]):
            with self.subTest(args=" ".join(args[:1] + args[4:])):
                code, _, err = clitest.run(*args)
                self.assertEqual(code, 2, err)
                self.assertIn(link + " (" + DANGLING + self.path("gone.xlsx") + ")", err)
        self.assertEqual(os.readlink(link), self.path("gone.xlsx"))
        self.assertEqual(self.listing(), ["minta_1011.xml", "out.xlsx"])

    def test_longest_target_names(self):
        doc = self.sample()
        for command, ext, *more in (("export", ".xlsx"), ("export", ".xls"), ("analyze", ".xlsx"), ("check", ".txt"),
                                    ("sample", ".xlsx", "--materiality", "100000")):
            with self.subTest(command + ext):
                target = self.path("h" * (255 - len(ext)) + ext)
                code, _, err = clitest.run(command, doc, "-o", target, *more)
                self.assertIn(code, (0, 1), err)
                self.assertTrue(os.path.isfile(target))
                os.remove(target)
        self.assertEqual(self.listing(), ["minta_1011.xml"])

    def test_what_a_killed_run_left_is_removed(self):
        doc = self.sample()
        out = self.path("out")
        os.mkdir(out)
        for name, age_hours in ((".varno-write-Killed01", 30), (".varno-write-Running1", 2)):
            os.mkdir(os.path.join(out, name))
            with open(os.path.join(out, name, "new"), "wb") as f:
                f.write(b"PK\x03\x04 half a workbook")
            when = time.time() - age_hours * 3600
            os.utime(os.path.join(out, name), (when, when))
        code, _, err = clitest.run("export", doc, "-o", os.path.join(out, "ki.xlsx"))
        self.assertEqual(code, 0, err)
        self.assertIn(STALE + os.path.join(out, ".varno-write-Killed01") + "\n", err)
        self.assertEqual(self.listing(out), [".varno-write-Running1", "ki.xlsx"])

    def test_a_path_stays_on_its_line(self):
        doc = self.sample(as_name="sor\ntörés.xml")
        code, _, err = clitest.run("check", doc, "-o", self.path("lista.txt"))
        self.assertIn(code, (0, 1), err)
        with open(self.path("lista.txt"), "rb") as f:
            lines = f.read().decode("cp1250").split("\r\n")
        self.assertNotIn("\n", "".join(lines))
        self.assertEqual(lines[1], "Info - Ellenőrzött fájl: " + self.path("sor\\x0atörés.xml"))
        bad = self.sample(edit=lambda d: d.replace(b"<Verzio>1.0.1.1</Verzio>", b"<Verzio>1.0.1.1</Verzio><X/>"),
                          as_name="hib\nás.xml")
        code, out, err = clitest.run("validate", bad, "--schema", SCHEMA)
        self.assertEqual(code, 1, err)
        self.assertIn("\nURL: " + self.path("hib\\x0aás.xml") + "\n", out)

    def test_a_path_longer_than_the_system_takes_is_not_called_missing(self):
        long = self.path(*(["k" * 250] * 20), "doc.xml")
        for command in ("info", "load", "check", "export", "analyze"):
            with self.subTest(command):
                code, _, err = clitest.run(command, long, "-o", self.path("x.xlsx")) if command in (
                    "export", "analyze") else clitest.run(command, long)
                self.assertEqual(code, 2, err)
                self.assertIn("A fájl nem nyitható meg olvasásra: " + long + " (túl hosszú útvonal)", err)
                self.assertNotIn("nem található", err)

    def test_control_characters_of_a_document_on_a_terminal(self):
        evil = b"\x1b]0;pwned\x07\x1b[2J"
        shown = b"\\x1b]0;pwned\\x07\\x1b[2J"
        doc = self.sample(edit=lambda d: d.replace(b"Zrt.</Nev>", b"Zrt." + evil + b"</Nev>")
                          .replace(b"<KezdoDatum>2023-01-01<", b"<KezdoDatum>2023-01-01" + evil + b"<"))
        code, seen = on_terminal(["info", doc])
        self.assertEqual(code, 0, seen)
        self.assertIn(b"Zrt." + shown, seen)
        self.assertNotIn(b"\x07", seen)
        self.assertNotIn(b"\x1b]", seen)
        # Not a terminal: the exact value.
        code, out, _ = clitest.run("info", doc)
        self.assertIn("Zrt." + evil.decode(), out)
        code, seen = on_terminal(["info", doc, "--json"])
        self.assertIn(b"Zrt.\\u001b]0;pwned\\u0007", seen)

        # The checker quotes the line whose date is wrong.
        code, seen = on_terminal(["check", doc, "--checks", "format"])
        self.assertEqual(code, 1, seen)
        self.assertIn(b"2023-01-01" + shown, seen)
        self.assertNotIn(b"\x07", seen)
        self.assertNotIn(b"\x1b]", seen)

        # The refusal of a prior year's document quotes its tax number.
        prior = self.sample(edit=lambda d: d.replace(b"<Adoszam>35571038-5-20<",
                                                     b"<Adoszam>99999999" + evil + b"-5-20<"), as_name="elozo.xml")
        code, seen = on_terminal(["analyze", doc, "-o", self.path("r.xlsx"), "--prior", prior])
        self.assertEqual(code, 2, seen)
        self.assertIn("más cég adatait".encode(), seen)
        self.assertIn(b"99999999" + shown, seen)
        self.assertNotIn(b"\x07", seen)
        self.assertNotIn(b"\x1b]", seen)


if __name__ == "__main__":
    clitest.main()
