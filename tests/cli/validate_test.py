"""varno validate: the verdict text and exit codes (0 valid, 1 invalid, 2 unusable input)."""
import os
import shutil

import clitest
from clitest import VARNO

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


if __name__ == "__main__":
    clitest.main(verbosity=1)
