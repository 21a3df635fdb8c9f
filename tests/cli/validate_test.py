"""varno validate: the verdict text and exit codes (0 valid, 1 invalid, 2 unusable input),
the schema chosen by the document's version, a 2.0.0.0 main document followed by its data files."""
import os
import shutil

import clitest
from clitest import VARNO

SAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "samples")
SCHEMAS = ["1000_Sema.xsd", "1010_Sema.xsd", "2000_Sema.xsd", "2000_Adat_Sema.xsd", "Varno_Tipusok.xsd"]
OK = "A dokumentum megfelel a sémának."

SCHEMA = """<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:element name="Adatok">
    <xs:complexType>
      <xs:sequence>
        <xs:element name="Nev" type="xs:string"/>
        <xs:element name="Kod" type="xs:int"/>
      </xs:sequence>
    </xs:complexType>
  </xs:element>
</xs:schema>
"""
VALID = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Adatok>\n  <Nev>Kovács</Nev>\n  <Kod>1</Kod>\n</Adatok>\n"
INVALID = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Adatok>\n  <Nev>Kovács</Nev>\n  <Kod>egy</Kod>\n</Adatok>\n"
LABELS = ["Hibaszám: ", "fájlpozíció: ", "sor: ", "karakter: ", "leírás: ", "forrás szöveg: ", "URL: "]


class Validate(clitest.TempFolderTest):
    def write(self, name, text):
        path = os.path.join(self.tmp, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def run_varno(self, *args, program=VARNO):
        return clitest.run("validate", *args, timeout=60, program=program)

    def test_valid_and_invalid(self):
        schema = self.write("s.xsd", SCHEMA)
        code, out, err = self.run_varno(self.write("jó.xml", VALID), "--schema", schema)
        self.assertEqual((code, out), (0, "A dokumentum megfelel a sémának.\n"), err)

        doc = self.write("rossz.xml", INVALID)
        code, out, _ = self.run_varno(doc, "--schema=" + schema)
        self.assertEqual(code, 1)
        lines = out.rstrip("\n").split("\n")
        self.assertEqual([l[:len(p)] for l, p in zip(lines, LABELS)], LABELS)
        self.assertEqual(len(lines), 7)
        self.assertEqual(lines[2], "sor: 4")
        self.assertEqual(lines[3], "karakter: 3")
        self.assertEqual(lines[1], "fájlpozíció: %d" % (VALID.encode().index(b"  <Kod>") + 3))
        self.assertIn("'egy'", lines[4])
        self.assertEqual(lines[5], "forrás szöveg:   <Kod>egy</Kod>")
        self.assertEqual(lines[6], "URL: " + doc)

    def test_unusable_input(self):
        schema = self.write("s.xsd", SCHEMA)
        doc = self.write("d.xml", VALID)
        broken = self.write("broken.xsd", "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>")
        for args in ([os.path.join(self.tmp, "nincs.xml"), "--schema", schema],
                     [doc, "--schema", os.path.join(self.tmp, "nincs.xsd")],
                     [doc, "--schema", broken],
                     [],
                     [doc, "--bogus"]):
            code, _, _ = self.run_varno(*args)
            self.assertEqual(code, 2, args)

    def test_default_schema_is_the_one_next_to_the_program(self):
        bindir = os.path.join(self.tmp, "bin")
        os.mkdir(bindir)
        program = os.path.join(bindir, "varno")
        shutil.copy(VARNO, program)
        doc = self.write("d.xml", VALID)
        code, _, _ = self.run_varno(doc, program=program)
        self.assertEqual(code, 2)  # no schema shipped there yet
        with open(os.path.join(bindir, "1010_Sema.xsd"), "w", encoding="utf-8") as f:
            f.write(SCHEMA)
        code, out, err = self.run_varno(doc, program=program)
        self.assertEqual((code, out), (0, "A dokumentum megfelel a sémának.\n"), err)


    def copy_samples(self, *names):
        for name in names:
            shutil.copy(os.path.join(SAMPLES, name), self.tmp)
        return [os.path.join(self.tmp, n) for n in names]

    def test_schema_of_the_documents_version(self):
        for name in ("minta_1000.xml", "minta_1010.xml", "minta_1011_win1250.xml", "minta_2000_adat1.xml"):
            code, out, err = self.run_varno(os.path.join(SAMPLES, name))
            self.assertEqual((code, out), (0, OK + "\n"), name + err)
        # Against the schema of another version it is not valid: --schema still decides.
        bindir = os.path.dirname(os.path.abspath(VARNO))
        code, out, _ = self.run_varno(os.path.join(SAMPLES, "minta_1000.xml"), "--schema",
                                      os.path.join(bindir, "1010_Sema.xsd"))
        self.assertEqual(code, 1)
        self.assertIn("sor: 4\n", out)

    def test_main_document_then_each_data_file(self):
        main, data1, data2 = self.copy_samples("minta_2000.xml", "minta_2000_adat1.xml", "minta_2000_adat2.xml")
        code, out, err = self.run_varno(main)
        self.assertEqual(code, 0, err)
        self.assertEqual(out, "".join(["%s (%s):\n%s\n" % (p, s, OK) + ("\n" if p != data2 else "")
                                       for p, s in ((main, "2000_Sema.xsd"), (data1, "2000_Adat_Sema.xsd"),
                                                    (data2, "2000_Adat_Sema.xsd"))]))

        # A data file with an error: its own verdict names its line; exit code 1.
        with open(data1, "rb") as f:
            lines = f.read().split(b"\r\n")
        at = next(i for i, l in enumerate(lines) if b"<Datum>" in l)
        lines[at] = b"      <Datum>2023-02-30</Datum>"
        with open(data1, "wb") as f:
            f.write(b"\r\n".join(lines))
        code, out, _ = self.run_varno(main)
        self.assertEqual(code, 1)
        blocks = out.rstrip("\n").split("\n\n")
        self.assertEqual(len(blocks), 3)
        self.assertTrue(blocks[0].endswith(OK))
        self.assertIn("sor: %d\n" % (at + 1), blocks[1])
        self.assertIn("URL: " + data1, blocks[1])
        self.assertTrue(blocks[2].endswith(OK))

        # A data file that is not there: not validated, the worst exit code.
        os.remove(data2)
        code, out, _ = self.run_varno(main)
        self.assertEqual(code, 2)
        self.assertIn("URL: " + data2, out.split("\n\n")[2])

        # --schema validates the named file only.
        code, out, _ = self.run_varno(main, "--schema", os.path.join(os.path.dirname(os.path.abspath(VARNO)),
                                                                     "2000_Sema.xsd"))
        self.assertEqual((code, out), (0, OK + "\n"))

    def test_schemas_next_to_the_program(self):
        bindir = os.path.join(self.tmp, "bin")
        os.mkdir(bindir)
        program = os.path.join(bindir, "varno")
        shutil.copy(VARNO, program)
        for name in SCHEMAS:
            shutil.copy(os.path.join(os.path.dirname(os.path.abspath(VARNO)), name), bindir)
        main = self.copy_samples("minta_2000.xml", "minta_2000_adat1.xml", "minta_2000_adat2.xml")[0]
        code, _, err = self.run_varno(main, program=program)
        self.assertEqual(code, 0, err)
        # The data-file schema gone: the data files are not validated, the main document is.
        os.remove(os.path.join(bindir, "2000_Adat_Sema.xsd"))
        code, out, _ = self.run_varno(main, program=program)
        self.assertEqual(code, 2)
        self.assertTrue(out.split("\n\n")[0].endswith(OK))


if __name__ == "__main__":
    clitest.main(verbosity=1)
