"""varno check, export and analyze over several documents and folders: the
documents a folder gives (its *.xml, the data files of its 2.0.0.0 documents
left to their main document), the outputs named after their documents in
--output-dir, the summary, the worst exit code, a failing document among good
ones, the usage rules of -o and --output-dir, the progress lines on a terminal,
and the same export through GNU parallel on the local host.

    batch_test.py VARNO SAMPLES_DIR
"""
import csv
import io
import json
import os
import shutil
import subprocess

import clitest
from clitest import VARNO, run

SAMPLES = clitest.ARGS[1]
PARALLEL = "/usr/bin/parallel"


def summary(path):
    """The summary's lines as dicts by heading (UTF-8 with a byte-order mark, ";")."""
    with open(path, "rb") as f:
        raw = f.read()
    assert raw.startswith(b"\xef\xbb\xbf") and raw.endswith(b"\r\n"), raw[:20]
    rows = list(csv.reader(io.StringIO(raw.decode("utf-8-sig"), newline=""), delimiter=";"))
    return [dict(zip(rows[0], r)) for r in rows[1:]]


class Batch(clitest.TempFolderTest):
    def folder(self):
        """A folder of documents as a client sends them: two 1.0.x documents, a 2.0.0.0
        document with its two data files, one that is not a document, one whose
        name ends in .XML, and a subfolder that is not looked into."""
        folder = self.path("be")
        os.makedirs(os.path.join(folder, "al"))
        for name in ("minta_1000.xml", "minta_1011.xml", "minta_2000.xml", "minta_2000_adat1.xml",
                     "minta_2000_adat2.xml"):
            shutil.copy(os.path.join(SAMPLES, name), folder)
        shutil.copy(os.path.join(SAMPLES, "minta_1010.xml"), os.path.join(folder, "NAGY.XML"))
        shutil.copy(os.path.join(SAMPLES, "minta_1010.xml"), os.path.join(folder, "al", "belso.xml"))
        with open(os.path.join(folder, "hibas.xml"), "w") as f:
            f.write("<?xml version=\"1.0\"?>\n<Valami/>\n")
        with open(os.path.join(folder, "jegyzet.txt"), "w") as f:
            f.write("nem dokumentum\n")
        return folder

    def test_folder_export_with_summary(self):
        folder = self.folder()
        out = self.path("ki")
        code, stdout, err = run("export", folder, "--output-dir", out, "-j", "2", "--summary", self.path("s.csv"),
                                "--format", "sqlite")
        self.assertEqual(code, 2, err)  # the worst: the file that is no document
        self.assertEqual(stdout, "")
        for data in ("minta_2000_adat1.xml", "minta_2000_adat2.xml"):
            self.assertIn(f"{os.path.join(folder, data)} adatfájl, a fődokumentumával együtt kerül sorra", err)
        # Each run's lines begin with its document.
        self.assertIn(os.path.join(folder, "minta_1011.xml") + ": Információ: Az exportálás befejeződött.", err)
        self.assertIn(os.path.join(folder, "hibas.xml") + ": Hiba:", err)
        self.assertEqual(sorted(os.listdir(out)), ["NAGY.sqlite", "minta_1000.sqlite", "minta_1011.sqlite",
                                                   "minta_2000.sqlite"])
        lines = summary(self.path("s.csv"))
        self.assertEqual([os.path.basename(r["Dokumentum"]) for r in lines],
                         ["NAGY.XML", "hibas.xml", "minta_1000.xml", "minta_1011.xml", "minta_2000.xml"])
        by_name = {os.path.basename(r["Dokumentum"]): r for r in lines}
        self.assertEqual(list(lines[0]), ["Dokumentum", "Séma verzió", "Cégnév", "Adószám", "Eredmény", "Tételek",
                                          "Kimenet", "Másodperc"])
        good = by_name["minta_2000.xml"]
        self.assertEqual((good["Séma verzió"], good["Cégnév"], good["Adószám"], good["Eredmény"], good["Tételek"],
                          good["Kimenet"]),
                         ("2.0.0.0", "Fecske Vendéglátó Zrt.", "35571038-5-20", "rendben", "48",
                          os.path.join(out, "minta_2000.sqlite")))
        self.assertGreaterEqual(float(good["Másodperc"]), 0)
        bad = by_name["hibas.xml"]
        self.assertEqual((bad["Séma verzió"], bad["Eredmény"], bad["Tételek"], bad["Kimenet"]),
                         ("", "sikertelen", "", ""))
        self.assertEqual(by_name["NAGY.XML"]["Séma verzió"], "1.0.1.0")

        # Again: every output is there, so without --force each document fails
        # and nothing is written over; the summary that is there is kept too.
        before = {n: os.path.getmtime(os.path.join(out, n)) for n in os.listdir(out)}
        code, _, err = run("export", folder, "--output-dir", out, "-j", "2", "--format", "sqlite")
        self.assertEqual(code, 2)
        self.assertEqual(err.count("már létezik; a --force felülírja"), 4)
        self.assertEqual({n: os.path.getmtime(os.path.join(out, n)) for n in os.listdir(out)}, before)
        code, _, err = run("export", folder, "--output-dir", out, "--summary", self.path("s.csv"))
        self.assertEqual(code, 2)
        self.assertIn("s.csv már létezik; a --force felülírja", err)

    def test_check_and_analyze_over_several_documents(self):
        a, b = os.path.join(SAMPLES, "minta_1000.xml"), os.path.join(SAMPLES, "minta_1011.xml")
        # Without an output folder the event lists come one after another, each under its document.
        code, out, err = run("check", a, b, "-j", "2", "--summary", self.path("c.csv"))
        self.assertEqual(code, 1, err)  # the worst: minta_1000 has a finding
        for doc in (a, b):
            block = out[out.index(f"==> {doc} <==\n"):]
            self.assertIn(f"Info - Ellenőrzött fájl: {doc}", block.split("==> ")[1])
        self.assertEqual([(r["Eredmény"], r["Hibák"]) for r in summary(self.path("c.csv"))],
                         [("hibás", "1"), ("rendben", "0")])
        code, out, _ = run("check", a, b, "--output-dir", self.path("esemenyek"), "-j", "1")
        self.assertEqual((code, out), (1, ""))
        with open(self.path("esemenyek", "minta_1011.txt"), "rb") as f:
            self.assertIn(b"\r\n", f.read())
        self.assertEqual(sorted(os.listdir(self.path("esemenyek"))), ["minta_1000.txt", "minta_1011.txt"])

        # --json alone: the figures of each document in one array, no report written.
        code, out, err = run("analyze", a, b, "--json", "-j", "2", "--largest", "3")
        self.assertEqual(code, 0, err)
        results = json.loads(out)
        self.assertEqual([(r["file"], r["ok"], r["report"]) for r in results], [(a, True, None), (b, True, None)])
        self.assertEqual(results[1]["tests"]["largest"]["count"], 3)
        code, out, err = run("analyze", a, b, "--output-dir", self.path("jelentesek"), "-j", "2")
        self.assertEqual(code, 0, err)
        self.assertIn(f"==> {a} <==\nFőkönyvi kivonat:", out)
        for name in ("minta_1000.xlsx", "minta_1011.xlsx"):
            self.assertEqual(clitest.workbook_cells(self.path("jelentesek", name))[0][0], "Összesítő")

    def test_usage_rules(self):
        a, b = os.path.join(SAMPLES, "minta_1000.xml"), os.path.join(SAMPLES, "minta_1011.xml")
        os.makedirs(self.path("x"))
        os.makedirs(self.path("y"))
        shutil.copy(a, self.path("x", "ceg.xml"))
        shutil.copy(b, self.path("y", "ceg.xml"))
        cases = [
            (["export", a, b, "-o", self.path("k.xlsx")], "--output: egy dokumentum kimenete; több dokumentumhoz: --output-dir"),
            (["export", a, b], "varno export: hiányzik: --output-dir"),
            (["analyze", a, b], "varno analyze: hiányzik: --output-dir"),
            (["export", a, "--output-dir", self.path("k"), "--open"], "együtt nem adható meg"),
            (["check", a, b, "-j", "0"], "varno check: --jobs: hibás érték"),
            # Two documents would write one file: refused before anything is written.
            (["export", self.path("x"), self.path("y"), "--output-dir", self.path("k")],
             f"{self.path('x', 'ceg.xml')} és {self.path('y', 'ceg.xml')} kimenete ugyanaz a fájl lenne"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                code, out, err = run(*args)
                self.assertEqual((code, out), (2, ""))
                self.assertIn(message, err)
        self.assertFalse(os.path.exists(self.path("k")))
        self.assertFalse(os.path.exists(self.path("k.xlsx")))
        # The same document named twice, or by two names, runs once.
        os.symlink(a, self.path("masik_nev.xml"))
        code, out, _ = run("check", a, self.path("masik_nev.xml"), a, "-j", "1")
        self.assertEqual(out.count("==> "), 1)

    def test_single_document_conventions(self):
        doc = os.path.join(SAMPLES, "minta_1011.xml")
        # check -o keeps an existing file unless --force is given.
        findings = self.path("esemenyek.txt")
        with open(findings, "w") as f:
            f.write("régi")
        code, _, err = run("check", doc, "-o", findings)
        self.assertEqual(code, 2)
        self.assertIn("esemenyek.txt már létezik; a --force felülírja", err)
        with open(findings) as f:
            self.assertEqual(f.read(), "régi")
        self.assertEqual(run("check", doc, "-o", findings, "--force")[0], 0)
        with open(findings, "rb") as f:
            self.assertIn("Ellenőrzött fájl".encode("cp1250"), f.read())
        # analyze --json without -o: the figures, and no report anywhere.
        code, out, err = run("analyze", doc, "--json")
        self.assertEqual(code, 0, err)
        result = json.loads(out)
        self.assertEqual((result["ok"], result["report"]), (True, None))
        self.assertIn("trial_balance", result)
        self.assertEqual(os.listdir(self.tmp), ["esemenyek.txt"])

    def test_progress_lines_on_a_terminal(self):
        a, b = os.path.join(SAMPLES, "minta_1000.xml"), os.path.join(SAMPLES, "minta_2000.xml")
        code, seen = clitest.on_terminal(["export", a, b, "--output-dir", self.path("ki"), "-j", "1"],
                                         stdout_too=False)
        text = seen.decode("utf-8")
        self.assertEqual(code, 0, text)
        self.assertIn(f"[1/2] {a}: rendben, Tételek: 40 (", text)
        self.assertIn(f"[2/2] {b}: rendben, Tételek: 48 (", text)
        # Not on a pipe.
        code, _, err = run("export", a, b, "--output-dir", self.path("ki2"), "-j", "1")
        self.assertEqual(code, 0)
        self.assertNotIn("[1/2]", err)

    def test_gnu_parallel_on_the_local_host(self):
        # The README's form, with the local host for the ssh hosts: each document
        # exported by its own varno, its workbook and its summary line returned.
        for name in ("minta_1000.xml", "minta_1011.xml", "minta_2000.xml", "minta_2000_adat1.xml",
                     "minta_2000_adat2.xml"):
            shutil.copy(os.path.join(SAMPLES, name), self.tmp)
        docs = ["minta_1000.xml", "minta_1011.xml", "minta_2000.xml"]
        p = subprocess.run([PARALLEL, "--will-cite", "-S", ":", "--transferfile", "{}", "--return", "{.}.xlsx",
                            "--return", "{.}.csv", os.path.abspath(VARNO), "export", "{}", "-o", "{.}.xlsx", "--summary", "{.}.csv",
                            ":::", *docs], cwd=self.tmp, capture_output=True, timeout=600)
        self.assertEqual(p.returncode, 0, p.stderr.decode("utf-8", "replace"))
        for doc in docs:
            stem = doc[:-4]
            sheets, cells = clitest.workbook_cells(os.path.join(self.tmp, stem + ".xlsx"))
            self.assertEqual(sheets, ["Adatlap", "Fk_tételek_1"])
            (line,) = summary(os.path.join(self.tmp, stem + ".csv"))
            self.assertEqual((line["Dokumentum"], line["Eredmény"], line["Kimenet"]), (doc, "rendben", stem + ".xlsx"))
            self.assertEqual(int(line["Tételek"]), max(r for (s, r, _) in cells if s == 1))


if __name__ == "__main__":
    clitest.main()
