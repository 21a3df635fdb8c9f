"""varno on hostile input: values that are not UTF-8, paths that are not regular
files, lines far longer than the format needs, entity expansion and huge text
nodes under `validate`. Every case must end at once with a Hungarian message and
the documented exit code, with bounded memory.

    hostile_input_test.py VARNO SAMPLES_DIR
"""
import csv
import json
import os
import resource

import clitest
from clitest import VARNO
from load_test import CONTROLS_1011, header, section, sections_1011  # noqa: E402  (the same small documents)

SAMPLES = clitest.ARGS[1]
SCHEMA = os.path.join(os.path.dirname(VARNO), "1010_Sema.xsd")
NOT_REGULAR = "A megadott útvonal nem közönséges fájlt jelöl (hanem eszközt vagy csővezetéket), ezért nem olvasható be: "
FOLDER = "A megadott útvonal egy mappát jelöl, nem fájlt: "
MB = 1 << 20


def too_long(line, path):
    return f"A fájl {line}. sora hosszabb 1048576 bájtnál, a fájl nem olvasható be: {path}"


def peak_child_megabytes():
    return resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024


class HostileInput(clitest.TempFolderTest):
    def varno(self, *args):
        # A sanitizer build keeps freed memory aside (256 MB by default), which
        # would count as the program's; a small quarantine keeps the peak honest.
        env = dict(os.environ, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":quarantine_size_mb=16")
        return clitest.run(*args, timeout=120, env=env)

    def document(self, name, lines):
        with open(self.path(name), "wb") as f:
            f.write(("\r\n".join(lines) + "\r\n").encode("utf-8"))
        return self.path(name)

    def with_hole(self, name, prefix, gap, suffix=b""):
        """prefix, then `gap` zero bytes left as a hole in the file, then suffix."""
        with open(self.path(name), "wb") as f:
            f.write(prefix)
            f.seek(len(prefix) + gap)
            f.write(suffix)
            f.truncate(len(prefix) + gap + len(suffix))
        return self.path(name)

    def test_values_that_are_not_utf8_become_empty(self):
        # An overlong "/" (C0 AF) and an encoded surrogate (ED A0 80) inside text
        # values: the header value, the table value and the JSON all get "".
        lines = header("1.0.1.1", "UTF-8", CONTROLS_1011) + sections_1011() + ["</Adatok>"]
        data = ("\r\n".join(lines) + "\r\n").encode("utf-8")
        data = data.replace(b"<Penznem>HUF<", b"<Penznem>H\xed\xa0\x80UF<")
        data = data.replace(b"<Telepules>Szeged<", b"<Telepules>Sze\xc0\xafged<")
        data = data.replace("<Nev>Vevők<".encode(), b"<Nev>Vev\xed\xa0\x80k<")
        doc = self.path("rossz_utf8.xml")
        with open(doc, "wb") as f:
            f.write(data)
        out_dir = self.path("tablak")
        for command in (["info", doc, "--json"], ["load", doc, "--json", "--dump-tables", out_dir]):
            with self.subTest(command[0]):
                code, out, err = self.varno(*command)
                self.assertEqual(code, 0, err)
                result = json.loads(out)
                self.assertEqual(result["Cegadatok"]["Penznem"], "")
                self.assertEqual(result["Cegadatok"]["Telepules"], "")
                self.assertEqual(result["Cegadatok"]["Orszag"], "Magyarország")
                self.assertNotIn("?", out)
        with open(os.path.join(out_dir, "tblSzamlaszam.csv"), encoding="utf-8", newline="") as f:
            self.assertEqual(list(csv.reader(f))[1:], [["311", "311", "", "", ""],
                                                       ["384", "384", 'Bank, "fő" számla', "", ""]])

    def test_paths_that_are_not_regular_files_are_refused_at_once(self):
        fifo = self.path("cso.xml")
        os.mkfifo(fifo)
        out = self.path("ki.xlsx")
        for path, message in [(fifo, NOT_REGULAR + fifo), ("/dev/zero", NOT_REGULAR + "/dev/zero"),
                              (self.tmp, FOLDER + self.tmp)]:
            for command in (["info", path], ["load", path], ["export", path, "-o", out]):
                if command[0] == "export" and path == self.tmp:
                    continue  # a folder names the documents in it (below)
                with self.subTest(command=command[0], path=path):
                    code, _, err = self.varno(*command)
                    self.assertEqual(code, 2)
                    self.assertEqual(err, f"Hiba: {message}\n")
            with self.subTest(command="validate", path=path):
                code, out_text, _ = self.varno("validate", path, "--schema", SCHEMA)
                self.assertEqual(code, 2)
                self.assertIn(f"leírás: {message}\n", out_text)
        # A folder is the documents in it: one output file cannot hold them.
        code, _, err = self.varno("export", self.tmp, "-o", out)
        self.assertEqual(code, 2)
        self.assertIn("--output: egy dokumentum kimenete; több dokumentumhoz: --output-dir", err)
        self.assertFalse(os.path.exists(out))

    def test_data_file_names_outside_the_documents_folder_are_never_read(self):
        # Every file named exists and holds a loadable table with tag-shaped lines;
        # none of it may reach any output, and no workbook is written.
        secret = section("FkNaplok", "Naplo", [["Kod=1", "Nev=TITOK"]])
        self.document("secret.txt", secret)
        os.makedirs(self.path("doc/sub"))
        self.document("doc/sub/x.xml", secret)
        controls = ["Idoszakok=0", "Szamlaszamok=0", "Partnerek=0", "Rogzitok=0", "AfaKulcsok=0", "FkNaplok=1",
                    "FkBizonylatok=0", "FkTetelek=0"]
        out = self.path("ki.xlsx")
        for nev in ["../secret.txt", self.path("secret.txt"), "sub/x.xml", "sub\\x.xml"]:
            doc = self.document("doc/m.xml", header("2.0.0.0", "UTF-8", controls, [(nev, [0, 0, 0, 0, 0, 1, 0, 0])])
                                + ["</Adatok>"])
            with self.subTest(nev=nev):
                code, text, err = self.varno("info", doc)
                self.assertEqual(code, 0, err)
                self.assertIn(f"  {nev} (hibás adatfájlnév)\n", text)
                for command in (["load", doc], ["load", doc, "--json"], ["export", doc, "-o", out]):
                    code, text, err = self.varno(*command)
                    self.assertEqual(code, 2, command)
                    self.assertIn("Hibás adatfájlnév a dokumentumban", text + err)
                    self.assertIn(nev, text + err)
                    self.assertNotIn("TITOK", text + err)
                    self.assertNotIn("<Naplo>", text + err)
                self.assertFalse(os.path.exists(out))

    def test_overlong_lines_end_the_reading_with_bounded_memory(self):
        # A 200 MB value on line 6 of a real document and 2 GB of zeros without a
        # line break: holes in the file, so the test writes almost nothing.
        lines = header("1.0.1.1", "UTF-8", CONTROLS_1011) + sections_1011() + ["</Adatok>"]
        data = ("\r\n".join(lines) + "\r\n").encode("utf-8")
        cut = data.index(b"<Nev>") + len(b"<Nev>")
        value = self.with_hole("ertek.xml", data[:cut], 200 * MB, data[cut:])
        zeros = self.with_hole("nullak.xml", b"", 2048 * MB)
        out = self.path("ki.xlsx")
        for path, line in [(value, 6), (zeros, 1)]:
            for command in (["info", path, "--json"], ["load", path, "--json"]):
                with self.subTest(command=command[0], path=path):
                    code, out_text, _ = self.varno(*command)
                    self.assertEqual(code, 2)
                    result = json.loads(out_text)
                    self.assertEqual(result["messages"], [{"kind": "error", "text": too_long(line, path)}])
            with self.subTest(command="export", path=path):
                code, _, err = self.varno("export", path, "-o", out)
                self.assertEqual(code, 2)
                self.assertEqual(err, f"Hiba: {too_long(line, path)}\n")
                self.assertFalse(os.path.exists(out))
            with self.subTest(command="check", path=path):
                code, out_text, err = self.varno("check", path)
                self.assertEqual(code, 2)
                self.assertEqual(out_text, "")
                self.assertEqual(err, f"Hiba: {too_long(line, path)}\n0 hiba\n")
        self.assertLess(peak_child_megabytes(), 256)

    def test_validate_bounds_text_nodes_and_entities(self):
        with open(os.path.join(SAMPLES, "minta_1011.xml"), "rb") as f:
            sample = f.read()
        declaration, body = sample.split(b"\n", 1)

        def with_dtd(name, dtd, old, new):
            doc = self.path(name)
            with open(doc, "wb") as f:
                f.write(declaration + b"\n" + dtd + b"\n" + body.replace(old, new, 1))
            return doc

        # One element value of 200 MB: refused at the library's limit on a text node.
        big = self.path("szoveg.xml")
        cut = sample.index(b"<Nev>") + len(b"<Nev>")
        with open(big, "wb") as f:
            f.write(sample[:cut])
            for _ in range(200):
                f.write(b"x" * MB)
            f.write(sample[cut:])
        huge_text = "Túl hosszú szöveg egy elemben (több mint 10000000 bájt)."
        expanded = "A dokumentum entitásai a fájl méretének több mint 10-szeresére bővülnének; " \
                   "a dokumentum nem ellenőrizhető."
        e100k = b'<!ENTITY e "' + b"y" * 100000 + b'">'
        nested = b"".join(b'<!ENTITY e%d "%s">' % (i, b"&e%d;" % (i - 1) * 10) for i in range(1, 6))
        cases = [
            ("200 MB element value", big, "leírás: " + huge_text),
            ("a 100 KB entity used 20,000 times",
             with_dtd("sok.xml", b"<!DOCTYPE Adatok [" + e100k + b"]>", b"<Nev>", b"<Nev>" + b"&e;" * 20000),
             "leírás: " + expanded),
            ("nested entities of blanks between the elements",
             with_dtd("egymasba.xml", b'<!DOCTYPE Adatok [<!ENTITY e0 "' + b" " * 20 + b'">' + nested + b"]>",
                      b"</Nev>", b"</Nev>" + b"&e4;" * 20),
             "Hibaszám: 89\n"),  # the library's own check may come first
            ("an external entity", with_dtd("kulso.xml", b'<!DOCTYPE Adatok [<!ENTITY k SYSTEM "/etc/hostname">]>',
                                            b"<Nev>", b"<Nev>&k;"),
             "leírás: Külső entitást (k) nem olvas be a program; a dokumentum nem ellenőrizhető."),
            ("2 GB of zeros", self.with_hole("nullak.xml", b"", 2048 * MB), "leírás: A dokumentum üres."),
            # Invalid at the first nested element; the parser never builds the depth.
            ("100,000 nested elements",
             with_dtd("melyseg.xml", b"", b"<Nev>", b"<Nev>" + b"<a>" * 100000 + b"</a>" * 100000),
             "a(z) <Nev> elem nem tartalmazhat elemeket, csak értéket."),
        ]
        for name, doc, expected in cases:
            with self.subTest(name):
                code, out, _ = self.varno("validate", doc, "--schema", SCHEMA)
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)
        self.assertLess(peak_child_megabytes(), 256)


if __name__ == "__main__":
    clitest.main(verbosity=2)
