"""varno load: exit codes, the --json load object and the --dump-tables files on small documents."""
import csv
import json
import os
import re
import resource
import signal
import subprocess

import clitest
from clitest import VARNO

ROOT = ('<Adatok xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
        'xmlns:xsd="http://www.w3.org/2001/XMLSchema">')
FAILED_AT = "Hiba az XML beolvasása során.\r\n\r\nA hibát a következő TAG váltotta ki:\r\n"


def element(text, indent):
    """'Name=value' -> <Name>value</Name>; 'Name/' -> <Name/>."""
    if text.endswith("/") and "=" not in text:
        return f"{indent}<{text[:-1]}/>"
    name, value = text.split("=", 1)
    return f"{indent}<{name}>{value}</{name}>"


def section(name, row_tag, rows):
    lines = [f"  <{name}>"]
    for row in rows:
        lines.append(f"    <{row_tag}>")
        lines += [element(e, "      ") for e in row]
        lines.append(f"    </{row_tag}>")
    lines.append(f"  </{name}>")
    return lines


def header(version, encoding, controls, files=()):
    v2 = version == "2.0.0.0"
    lines = [f'<?xml version="1.0" encoding="{encoding}"?>', ROOT, "  <XMLAdatok>",
             f"    <Verzio>{version}</Verzio>", "    <LetrehozoProgram>", "      <Nev>Könyvelő</Nev>",
             "      <Verzio>1.2</Verzio>", "    </LetrehozoProgram>", "    <Letrehozva>2017-10-13T08:30:00</Letrehozva>"]
    if v2:
        lines += [f"    <FajlokSzama>{len(files)}</FajlokSzama>", "    <Tartalom>"]
        lines += [element(c, "      ") for c in controls]
        lines += ["    </Tartalom>"]
    lines += ["  </XMLAdatok>", "  <Cegadatok>", "    <Nev>Árvíztűrő Kft.</Nev>", "    <Adoszam>12345678-2-41</Adoszam>",
              "    <KezdoDatum>2017-01-01</KezdoDatum>", "    <VegsoDatum>2017-12-31</VegsoDatum>",
              "    <Penznem>HUF</Penznem>", "    <PenzEgyseg>ezer</PenzEgyseg>", "    <Cim>",
              "      <Orszag>Magyarország</Orszag>", "      <Telepules>Szeged</Telepules>", "      <Irszam>6720</Irszam>",
              "      <KozterNev>Fő</KozterNev>", "      <KozterJell>utca</KozterJell>", "      <Hazszam>3</Hazszam>",
              "      <Epulet/>", "      <Lepcsohaz/>", "      <Emelet/>", "      <Ajto/>", "    </Cim>",
              "    <KapcsolatTarto/>", "    <Telefonszam/>", "  </Cegadatok>"]
    if v2:
        names = ["Idoszakok", "Szamlaszamok", "Partnerek", "Rogzitok", "AfaKulcsok", "FkNaplok", "FkBizonylatok",
                 "FkTetelek"]
        lines.append("  <Fajlok>")
        for kod, (nev, counts) in enumerate(files, 1):
            lines += ["    <Fajl>", f"      <Kod>{kod}</Kod>", f"      <Nev>{nev}</Nev>", "      <Tartalom>"]
            lines += [f"        <{n}>{c}</{n}>" for n, c in zip(names, counts)]
            lines += ["      </Tartalom>", "    </Fajl>"]
        lines.append("  </Fajlok>")
    else:
        lines.append("  <Ellenorzes>")
        lines += [element(c, "    ") for c in controls]
        lines.append("  </Ellenorzes>")
    return lines


def tet(biz, tet_id, *changes, v2=False):
    row = [f"BizID={biz}", f"TetID={tet_id}", "Szoveg=Nyitó", "Tartozik=384", "Kovetel=311", "Osszeg=1234.5",
           "DevOsszeg/", "DevNem/", "AfaAlap/", "AfaKulcs/", "Partner/", "PuAzo/", "TeljDatum/", "FizHatarido/",
           "Szt/", "SztTetID/", "Rogzito=1", "Rogzitve=2017-01-05T10:20:30"]
    if v2:
        row.insert(2, f"TetAzo=T{tet_id}")
    for c in changes:
        name = c.split("=")[0].rstrip("/")
        row = [c if e.split("=")[0].rstrip("/") == name else e for e in row]
    return row


def sections_1011(items=None):
    return (section("Naplok", "Naplo", [["Kod=2", "Nev=Vegyes"], ["Kod=1", "Nev=Bank"]])
            + section("Idoszakok", "Idoszak", [["Kod=1", "Nev=Január"]])
            + section("Szamlaszamok", "Szamlaszam", [["Kod=384", "TKod/", "Nev=Bank, \"fő\" számla", "ITKod/", "INev/"],
                                                     ["Kod=311", "TKod=311", "Nev=Vevők", "ITKod/", "INev/"]])
            + section("Partnerek", "Partner", [["Kod=7", "TKod/", "Nev=Kovács Bt."]])
            + section("Rogzitok", "Rogzito", [["Kod=1", "TKod=R1", "Nev=Nagy Éva"]])
            + section("FkBizonylatok", "Biz", [["BizID=10", "Naplo=1", "BizSzam=B-10", "Datum=2017-01-05",
                                                "Idoszak=1"]])
            + section("FkTetelek", "Tet", items if items is not None else [
                tet(10, 2, "Osszeg=-0.00005", "DevOsszeg=1,5E3", "TeljDatum=2017-01-06"), tet(10, 1)]))


CONTROLS_1011 = ["Naplok=2", "Idoszakok=1", "Szamlaszamok=2", "Partnerek=1", "Rogzitok=1", "FkBizonylatok=1",
                 "FkTetelek=2"]


class Load(clitest.TempFolderTest):
    def write(self, name, lines, encoding="utf-8"):
        path = os.path.join(self.tmp, name)
        with open(path, "wb") as f:
            f.write(("\r\n".join(lines) + "\r\n").encode(encoding))
        return path

    def doc_1011(self, controls=CONTROLS_1011, items=None, name="a.xml"):
        return self.write(name, header("1.0.1.1", "UTF-8", controls) + sections_1011(items) + ["</Adatok>"])

    def run_load(self, *args):
        return clitest.run("load", *args, timeout=120)

    def run_json(self, path, *more):
        code, out, err = self.run_load(path, "--json", *more)
        return code, json.loads(out), err

    def test_clean_document(self):
        code, doc, err = self.run_json(self.doc_1011())
        self.assertEqual(code, 0, err)
        self.assertIs(doc["ok"], True)
        self.assertEqual(list(doc), ["ok", "messages", "XMLAdatok", "Cegadatok", "Parameterek", "Ellenorzes", "Fajlok",
                                     "load"])
        self.assertEqual(doc["load"], {
            "ok": True, "error_location": "", "messages": [],
            "counts": {"tblFkNaplo": 2, "tblFkBiz": 1, "tblFkTet": 2, "tblSzamlaszam": 2, "tblPartner": 1,
                       "tblIdoszak": 1, "tblRogzito": 1},
            "warnings": []})
        code, out, _ = self.run_load(self.doc_1011())
        self.assertEqual(code, 0)
        self.assertIn("Tételek: 2 rekord (tblFkTet)", out)

    def test_count_warnings(self):
        controls = list(CONTROLS_1011)
        controls[0] = "Naplok=3"
        controls[-1] = "FkTetelek=1"
        code, doc, err = self.run_json(self.doc_1011(controls))
        self.assertEqual(code, 1)
        warnings = ["Az XML-ben szereplő Főkönyvi naplók számossága nem egyezik meg a beolvasotakkal.",
                    "Az XML-ben szereplő Főkönyvi tételek számossága nem egyezik meg a beolvasotakkal."]
        self.assertEqual(doc["load"]["warnings"], warnings)
        self.assertEqual(doc["load"]["messages"], [{"kind": "warning", "text": t} for t in warnings])
        self.assertIn(warnings[0], err)

    def test_load_failures(self):
        items = [tet(10, 1), tet(10, 2, "Osszeg=1 234,50")]
        code, doc, _ = self.run_json(self.doc_1011(items=items))
        self.assertEqual(code, 2)
        location = "<FkTetelek>\r\n  ...\r\n  <Tet>\r\n    <Osszeg>1 234,50</Osszeg>"
        self.assertEqual(doc["load"]["ok"], False)
        self.assertEqual(doc["load"]["error_location"], location)
        self.assertEqual(doc["load"]["messages"], [{"kind": "error", "text": FAILED_AT + location}])
        self.assertEqual(doc["load"]["counts"], {})

        items = [tet(10, 1), tet(10, 2, "Szoveg/")]
        code, doc, _ = self.run_json(self.doc_1011(items=items))
        self.assertEqual(code, 2)
        self.assertEqual([m["text"] for m in doc["load"]["messages"]], [
            "A következő TAG: <Szoveg> nem tartalmaz értéket.\r\nEzzen verziójú séma (1.0.1.1) esetén az értéket meg "
            "kell adni!", FAILED_AT + "<FkTetelek>\r\n  ...\r\n  <Tet>\r\n    <Szoveg/>"])

    def test_bad_control_number_is_reported_and_fails(self):
        controls = list(CONTROLS_1011)
        controls[-1] = "FkTetelek/"
        code, doc, err = self.run_json(self.doc_1011(controls))
        self.assertEqual(code, 2)
        self.assertIs(doc["ok"], True)
        self.assertEqual(doc["load"]["ok"], False)
        self.assertEqual(doc["load"]["messages"],
                         [{"kind": "error", "text": "Hibás ellenőrző szám (FkTetelek): '' nem egész szám."}])

    def test_header_failure_skips_the_load(self):
        code, doc, _ = self.run_json(os.path.join(self.tmp, "nincs.xml"))
        self.assertEqual(code, 2)
        self.assertIs(doc["ok"], False)
        self.assertIsNone(doc["load"])

    def test_document_2000(self):
        files = [("d1.xml", [1, 1, 0, 1, 2, 1, 0, 0]), ("hiányzik.xml", [0, 0, 0, 0, 0, 0, 0, 5]),
                 ("d3.xml", [0, 0, 0, 0, 0, 0, 1, 1])]
        controls = ["Idoszakok=1", "Szamlaszamok=1", "Partnerek=0", "Rogzitok=1", "AfaKulcsok=2", "FkNaplok=1",
                    "FkBizonylatok=1", "FkTetelek=1"]
        self.write("d1.xml", section("Idoszakok", "Idoszak", [["Kod=1", "Nev=Január"]])
                   + section("Szamlaszamok", "Szamlaszam", [["Kod=384", "TKod/", "Nev=Bank", "ITKod/", "INev/"]])
                   + section("Rogzitok", "Rogzito", [["Kod=1", "TKod/", "Nev=Nagy Éva"]])
                   + section("AfaKulcsok", "AfaKulcs", [["Kod=1", "Nev=27 %", "Mertek=27.5", "Leiras/"],
                                                        ["Kod=2", "Nev=5 %", "Mertek=5", "Leiras/"]])
                   + section("FkNaplok", "Naplo", [["Kod=1", "Nev=Vegyes"]]))
        self.write("d3.xml", section("FkBizonylatok", "Biz", [["BizID=1", "BizAzo=A1", "Naplo=1", "BizSzam=1",
                                                               "Datum=2017-01-05", "Idoszak=1"]])
                   + section("FkTetelek", "Tet", [tet(1, 1, "AfaKulcs=1", v2=True)]))
        main = self.write("main.xml", header("2.0.0.0", "UTF-8", controls, files) + ["</Adatok>"])
        out_dir = os.path.join(self.tmp, "tablak")
        code, doc, err = self.run_json(main, "--dump-tables", out_dir)
        self.assertEqual(code, 0, err)
        # The missing data file is named once, among the load's messages and on stderr.
        missing = ("A dokumentum 3 adatfájlja közül 1 nem található, ezek adatai nem töltődnek be:\r\n\r\n"
                   + os.path.join(self.tmp, "hiányzik.xml"))
        self.assertEqual(doc["load"]["messages"], [{"kind": "warning", "text": missing}])
        self.assertEqual(err.count(os.path.join(self.tmp, "hiányzik.xml")), 1, err)
        self.assertEqual(doc["load"]["counts"], {"tblFkNaplo": 1, "tblFkBiz": 1, "tblFkTet": 1, "tblSzamlaszam": 1,
                                                 "tblPartner": 0, "tblIdoszak": 1, "tblRogzito": 1, "tblAfaKulcs": 2})
        self.assertEqual(sorted(os.listdir(out_dir)),
                         sorted(f"{t}.csv" for t in ["tblFkNaplo", "tblIdoszak", "tblSzamlaszam", "tblPartner",
                                                     "tblRogzito", "tblAfaKulcs", "tblFkBiz", "tblFkTet"]))
        with open(os.path.join(out_dir, "tblAfaKulcs.csv"), encoding="utf-8") as f:
            self.assertEqual(f.read(), "KOD,NEV,MERTEK,LEIRAS\n1,27 %,28,\n2,5 %,5,\n")
        with open(os.path.join(out_dir, "tblPartner.csv"), encoding="utf-8") as f:
            self.assertEqual(f.read(), "KOD,TKOD,NEV\n")

    def test_dump_tables(self):
        out_dir = os.path.join(self.tmp, "ki", "tablak")
        code, _, err = self.run_load(self.doc_1011(), "--dump-tables", out_dir)
        self.assertEqual(code, 0, err)

        def rows(table):
            with open(os.path.join(out_dir, table + ".csv"), encoding="utf-8", newline="") as f:
                return list(csv.reader(f))

        tet_rows = rows("tblFkTet")
        self.assertEqual(tet_rows[0], ["BIZID", "TETID", "SZOVEG", "TARTOZIK", "KOVETEL", "OSSZEG", "DEVOSSZEG",
                                       "DEVNEM", "AFAALAP", "AFAKULCS", "PARTNER", "PUAZO", "TELJDATUM", "FIZHATARIDO",
                                       "SZT", "SZTTETID", "ROGZITO", "ROGZITVE"])
        # Rows in key order; -0.00005 rounds to 0; null cells empty.
        self.assertEqual(tet_rows[1:], [
            ["10", "1", "Nyitó", "384", "311", "1234.5", "", "", "", "", "", "", "", "", "", "", "1",
             "2017-01-05 10:20:30"],
            ["10", "2", "Nyitó", "384", "311", "0", "1500", "", "", "", "", "", "2017-01-06", "", "", "", "1",
             "2017-01-05 10:20:30"]])
        # TKOD filled; a text with a comma and quotes is quoted.
        self.assertEqual(rows("tblSzamlaszam")[1:], [["311", "311", "Vevők", "", ""],
                                                     ["384", "384", 'Bank, "fő" számla', "", ""]])
        with open(os.path.join(out_dir, "tblSzamlaszam.csv"), encoding="utf-8") as f:
            self.assertIn('384,384,"Bank, ""fő"" számla",,\n', f.read())
        self.assertEqual(rows("tblFkBiz")[1:], [["10", "1", "B-10", "2017-01-05", "1"]])
        self.assertEqual(sorted(os.listdir(out_dir)),
                         sorted(f"{t}.csv" for t in ["tblFkNaplo", "tblIdoszak", "tblSzamlaszam", "tblPartner",
                                                     "tblRogzito", "tblFkBiz", "tblFkTet"]))

    def test_dump_into_a_file_fails(self):
        blocker = self.write("foglalt", ["x"])
        code, _, err = self.run_load(self.doc_1011(), "--dump-tables", blocker)
        self.assertEqual(code, 2)
        self.assertIn("A mappa nem hozható létre", err)

    def test_dump_write_errors_are_hungarian(self):
        # The file size limit makes every write to a file fail, as a full disk does.
        def limit():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (0, 0))

        doc = self.doc_1011()
        out_dir = os.path.join(self.tmp, "tablak")
        os.mkdir(out_dir)
        p = subprocess.run([VARNO, "load", doc, "--dump-tables", out_dir], capture_output=True, timeout=120,
                           preexec_fn=limit)
        self.assertEqual(p.returncode, 2)
        self.assertRegex(p.stderr.decode("utf-8"),
                         r"\AHiba: A fájl mentése nem sikerült: " + re.escape(out_dir) + r"/tbl\w+\.csv "
                         r"\(a fájl túl nagy\)\n\Z")
        self.assertEqual(os.listdir(out_dir), [])  # no half-written file, no temporary file

    def test_usage(self):
        doc = self.doc_1011()
        for args in [(), ("--bogus", doc), (doc, doc), (doc, "--dump-tables")]:
            with self.subTest(args=args):
                self.assertEqual(self.run_load(*args)[0], 2)


if __name__ == "__main__":
    clitest.main(verbosity=2)
