"""varno with folder names that Windows-1250 cannot hold: every command reaches
the files by the path's own bytes and does what it does in a plain folder; only
the shown texts (messages, the findings, the validation verdict) give the path
in Windows-1250, with "?" for each letter the code page lacks.

    path_bytes_test.py VARNO SAMPLES_DIR
"""
import json
import os
import re
import shutil
import subprocess

import clitest

SAMPLES = clitest.ARGS[1]
WORKBOOK_DUMP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "export", "workbook_dump.py")

# The reference folder first; the last name Windows-1250 holds whole.
PLAIN = "plain"
FOLDERS = ["Документы", "資料", "Árvíztűrő tükörfúrógép"]
DOCUMENTS = ["minta_2000.xml", "minta_2000_adat1.xml", "minta_2000_adat2.xml", "minta_1011.xml"]

SCHEMA = """<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:element name="Adatok"><xs:complexType><xs:sequence>
    <xs:element name="Kod" type="xs:int"/>
  </xs:sequence></xs:complexType></xs:element>
</xs:schema>
"""
INVALID = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Adatok>\n  <Kod>egy</Kod>\n</Adatok>\n"


def shown(path):
    """The path as the programs show it: Windows-1250, "?" for a missing letter."""
    return path.encode("cp1250", errors="replace").decode("cp1250")


varno = clitest.run


def workbook_cells(path):
    return subprocess.run(["/usr/bin/python3", WORKBOOK_DUMP, path], capture_output=True, text=True,
                          check=True).stdout


class PathBytes(clitest.TempFolderTest):
    def setUp(self):
        super().setUp()
        self.dirs = {}
        for name in [PLAIN] + FOLDERS:
            folder = os.path.join(self.tmp, name)
            os.mkdir(folder)
            for doc in DOCUMENTS:
                shutil.copy(os.path.join(SAMPLES, doc), folder)
            self.dirs[name] = folder

    def each_folder(self):
        for name in FOLDERS:
            with self.subTest(folder=name):
                yield self.dirs[name]

    def test_info_and_load(self):
        def load(folder):
            code, out, err = varno("load", os.path.join(folder, "minta_2000.xml"), "--json",
                                   "--dump-tables", os.path.join(folder, "táblák"))
            tables = {}
            for name in sorted(os.listdir(os.path.join(folder, "táblák"))):
                with open(os.path.join(folder, "táblák", name), "rb") as f:
                    tables[name] = f.read()
            return code, json.loads(out)["load"], tables, err

        ref_code, ref_load, ref_tables, _ = load(self.dirs[PLAIN])
        self.assertEqual((ref_code, ref_load["ok"]), (0, True))
        for folder in self.each_folder():
            doc = os.path.join(folder, "minta_2000.xml")
            code, out, err = varno("info", doc)
            self.assertEqual(code, 0, err)
            data_files = [os.path.join(folder, n) for n in ("minta_2000_adat1.xml", "minta_2000_adat2.xml")]
            self.assertIn("Fájl: %s\n" % doc, out)
            self.assertIn("Adatfájlok\n" + "".join("  %s\n" % p for p in data_files), out)

            code, out, err = varno("info", doc, "--json")
            self.assertEqual(code, 0, err)
            self.assertEqual([i["Path"] for i in json.loads(out)["Fajlok"]["Items"]], data_files)

            self.assertEqual(load(folder)[:3], (ref_code, ref_load, ref_tables))

            # A folder given as the document: refused, named in Windows-1250.
            code, _, err = varno("info", folder)
            self.assertEqual(code, 2)
            self.assertIn("A megadott útvonal egy mappát jelöl, nem fájlt: " + shown(folder), err)

    def test_export_both_forms(self):
        for ext in ("xlsx", "xls"):
            ref = os.path.join(self.dirs[PLAIN], "ki." + ext)
            code, _, err = varno("export", os.path.join(self.dirs[PLAIN], "minta_2000.xml"), "-o", ref)
            self.assertEqual(code, 0, err)
            for folder in self.each_folder():
                out = os.path.join(folder, "főkönyv." + ext)
                code, _, err = varno("export", os.path.join(folder, "minta_2000.xml"), "-o", out)
                self.assertEqual(code, 0, err)
                self.assertEqual(workbook_cells(out), workbook_cells(ref))
                self.assertEqual([n for n in os.listdir(folder) if n.startswith(".")], [])  # no temporary file left

    def test_check_names_the_file_in_windows_1250(self):
        def findings(folder):
            doc = os.path.join(folder, "minta_2000.xml")
            target = os.path.join(folder, "eredmény.txt")
            code, out, err = varno("check", doc, "-o", target)
            with open(target, "rb") as f:
                text = f.read().decode("cp1250")
            # The start time differs from run to run; the path is the subject here.
            masked = re.sub(r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d", "TIME", text)
            return code, masked.replace("Ellenőrzött fájl: " + shown(doc) + "\r\n", "Ellenőrzött fájl: DOC\r\n"), \
                err.splitlines()[-1]

        reference = findings(self.dirs[PLAIN])
        self.assertIn("Ellenőrzött fájl: DOC\r\n", reference[1])
        for folder in self.each_folder():
            self.assertEqual(findings(folder), reference)
            _, out, _ = varno("check", os.path.join(folder, "minta_2000.xml"), "--checks", "structure")
            self.assertIn("Info - Ellenőrzött fájl: " + shown(os.path.join(folder, "minta_2000.xml")) + "\n", out)

    def test_validate(self):
        for folder in self.each_folder():
            doc = os.path.join(folder, "minta_1011.xml")
            self.assertEqual(varno("validate", doc)[:2], (0, "A dokumentum megfelel a sémának.\n"))
            schema = os.path.join(folder, "séma.xsd")
            invalid = os.path.join(folder, "hibás.xml")
            with open(schema, "w", encoding="utf-8") as f:
                f.write(SCHEMA)
            with open(invalid, "w", encoding="utf-8") as f:
                f.write(INVALID)
            code, out, _ = varno("validate", invalid, "--schema", schema)
            self.assertEqual(code, 1)
            self.assertIn("\nsor: 3\n", out)
            self.assertTrue(out.endswith("\nURL: " + shown(invalid) + "\n"), out)

            missing = os.path.join(folder, "nincs.xml")
            code, out, _ = varno("validate", missing, "--schema", schema)
            self.assertEqual(code, 2)
            self.assertIn("leírás: A fájl nem nyitható meg: %s (a fájl nem létezik)\n" % shown(missing), out)


if __name__ == "__main__":
    clitest.main(verbosity=2)
