"""varno export to the SQLite database and to CSV, read back by independent
readers: Python's sqlite3 and csv modules. Every ledger table of the database
against `varno load --dump-tables` (row by row, with the storage class of each
value), the view `tetelek` and the CSV against the .xlsx export of the same
document read by openpyxl (cell by cell), the header and the control numbers
against `varno info --json` and `varno load --json`; for the samples of every
family and for generated documents full of edge cases.

    formats_test.py VARNO VARNO_GEN SAMPLES_DIR
"""
import csv
import datetime
import io
import json
import math
import os
import re
import sqlite3
import unittest

import clitest
from clitest import run

GEN, SAMPLES = clitest.ARGS[1], clitest.ARGS[2]
EPOCH = datetime.datetime(1899, 12, 30)


def serial(text):
    """An ISO date or date-time ("yyyy-mm-dd", "yyyy-mm-dd hh:nn:ss[.zzz]") as a day serial."""
    fmt = "%Y-%m-%d %H:%M:%S.%f" if "." in text else "%Y-%m-%d %H:%M:%S" if " " in text else "%Y-%m-%d"
    delta = datetime.datetime.strptime(text, fmt) - EPOCH
    return delta.days + (delta.seconds + delta.microseconds / 1e6) / 86400.0


def same_number(a, b):
    return math.isclose(a, b, rel_tol=1e-15, abs_tol=1e-9)


class Formats(clitest.ClassTempFolderTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.documents = [os.path.join(SAMPLES, name) for name in ("minta_1000.xml", "minta_1011.xml", "minta_2000.xml")]
        for version in ("1.0.0.0", "1.0.1.1", "2.0.0.0"):
            out = os.path.join(cls.tmp, f"szelsoseges_{version}.xml")
            code, _, err = run("--version", version, "--items", "300", "--shuffle", "--missing-tkod", "--overlong",
                               "--special-chars", "--long-decimals", "--empty", "pair", "--out", out, program=GEN)
            assert code == 0, err
            cls.documents.append(out)
        # Amounts beyond a double's precision: the CSV keeps them exactly, the database as the nearest double.
        out = os.path.join(cls.tmp, "legnagyobb.xml")
        code, _, err = run("--items", "50", "--largest-amounts", "--out", out, program=GEN)
        assert code == 0, err
        cls.documents.append(out)

    def exported(self, doc, extension):
        out = os.path.join(self.tmp, os.path.basename(doc) + "." + extension)
        if not os.path.exists(out):
            code, _, err = run("export", doc, "-o", out)
            self.assertEqual(code, 0, err)
        return out

    def item_sheet(self, doc):
        """The .xlsx export's item sheet: its headings and its rows {column: cell}."""
        sheets, cells = clitest.workbook_cells(self.exported(doc, "xlsx"))
        self.assertEqual(sheets[:2], ["Adatlap", "Fk_tételek_1"])
        headings = []
        while (1, 0, len(headings)) in cells:
            headings.append(cells[(1, 0, len(headings))][1])
        rows = max(r for (s, r, _) in cells if s == 1)
        return headings, [{c: cells.get((1, r, c)) for c in range(len(headings))} for r in range(1, rows + 1)]

    def assert_cell(self, workbook_cell, value, where):
        """A value of the database or the CSV (None: no value) against the workbook's cell."""
        if workbook_cell is None:
            self.assertIn(value, (None, ""), where)
            return
        kind, expected = workbook_cell[0], workbook_cell[1]
        if kind == "s":
            self.assertEqual(value, expected, where)
        elif kind == "d":
            self.assertTrue(same_number(serial(value), expected), (where, value, expected))
        else:
            self.assertTrue(same_number(float(value), expected), (where, value, expected))

    def test_database_tables_against_the_dump(self):
        for doc in self.documents:
            with self.subTest(doc=os.path.basename(doc)):
                dump = os.path.join(self.tmp, os.path.basename(doc) + ".tables")
                code, out, err = run("load", doc, "--json", "--dump-tables", dump)
                self.assertIn(code, (0, 1), err)
                counts = json.loads(out)["load"]["counts"]
                db = sqlite3.connect(self.exported(doc, "sqlite"))
                tables = {r[0] for r in db.execute("SELECT name FROM sqlite_master WHERE type = 'table'")}
                self.assertEqual(tables - {"fejlec", "ellenorzo_szamok"}, set(counts))
                for table in sorted(counts):
                    declared = {r[1]: r[2] for r in db.execute(f'PRAGMA table_info("{table}")')}
                    with open(os.path.join(dump, table + ".csv"), encoding="utf-8", newline="") as f:
                        expected = list(csv.reader(f))
                    names = [d[0] for d in db.execute(f'SELECT * FROM "{table}"').description]
                    self.assertEqual(names, expected[0], table)
                    columns = ", ".join(f'"{n}", typeof("{n}")' for n in names)
                    rows = db.execute(f'SELECT {columns} FROM "{table}" ORDER BY rowid').fetchall()
                    self.assertEqual(len(rows), len(expected) - 1, table)
                    self.assertEqual(len(rows), counts[table], table)
                    for row, want in zip(rows, expected[1:]):
                        for i, name in enumerate(names):
                            value, storage, text = row[2 * i], row[2 * i + 1], want[i]
                            where = (table, name, want)
                            if text == "":
                                self.assertEqual(storage, "null", where)
                            elif declared[name] == "REAL":  # amounts: the nearest double
                                self.assertEqual(storage, "real", where)
                                self.assertTrue(same_number(value, float(text)), where)
                            else:
                                self.assertEqual(storage, declared[name].lower(), where)
                                self.assertEqual(str(value), text, where)
                                if re.fullmatch(r"\d{4}-\d\d-\d\d.*", text) and declared[name] == "TEXT":
                                    serial(value)  # an ISO date where the table has one
                db.close()

    def test_view_and_csv_against_the_workbook(self):
        for doc in self.documents:
            with self.subTest(doc=os.path.basename(doc)):
                headings, sheet = self.item_sheet(doc)
                db = sqlite3.connect(self.exported(doc, "sqlite"))
                cursor = db.execute("SELECT * FROM tetelek")
                self.assertEqual([d[0] for d in cursor.description], headings)
                view = cursor.fetchall()
                db.close()
                path = self.exported(doc, "csv")
                with open(path, "rb") as f:
                    raw = f.read()
                self.assertTrue(raw.startswith(b"\xef\xbb\xbf"))
                self.assertNotIn(b"\n", raw.replace(b"\r\n", b""), "a line break other than CR LF")
                table = list(csv.reader(io.StringIO(raw.decode("utf-8-sig"), newline=""), delimiter=";"))
                self.assertEqual(table[0], headings)
                self.assertEqual(len(view), len(sheet))
                self.assertEqual(len(table) - 1, len(sheet))
                for r, cells in enumerate(sheet):
                    for c, heading in enumerate(headings):
                        self.assert_cell(cells[c], view[r][c], ("view", r, heading))
                        self.assert_cell(cells[c], table[r + 1][c], ("csv", r, heading))
                        if cells[c] is not None and cells[c][0] == "n" and table[r + 1][c]:
                            # The CSV keeps the exact amount: "." and up to four decimals.
                            self.assertRegex(table[r + 1][c], r"^-?\d+(\.\d{1,4})?$")

                with open(path + ".json", encoding="utf-8") as f:
                    described = json.load(f)
                self.assertEqual(described["file"], os.path.basename(path))
                self.assertEqual(described["rows"], len(sheet))
                self.assertEqual([c["name"] for c in described["columns"]], headings)
                types = {"n": {"integer", "number"}, "d": {"date", "datetime"}, "s": {"string"}}
                for c, column in enumerate(described["columns"]):
                    for cells in sheet:
                        if cells[c] is not None:
                            self.assertIn(column["type"], types[cells[c][0]], column)
                _, info, _ = run("info", doc, "--json")
                header = json.loads(info)
                for member in ("ok", "messages"):
                    header.pop(member)
                self.assertEqual(described["header"], header)

    def test_header_and_control_numbers(self):
        for doc in self.documents:
            with self.subTest(doc=os.path.basename(doc)):
                _, info, _ = run("info", doc, "--json")
                header = json.loads(info)
                _, loaded, _ = run("load", doc, "--json")
                counts = json.loads(loaded)["load"]["counts"]
                db = sqlite3.connect(self.exported(doc, "sqlite"))
                rows = db.execute("SELECT szakasz, mezo, ertek FROM fejlec").fetchall()
                expected = []
                for section in ("XMLAdatok", "Cegadatok", "Parameterek", "Ellenorzes"):
                    expected += [(section, k, v) for k, v in header[section].items() if k != "Found"]
                for n, item in enumerate(header["Fajlok"]["Items"], 1):
                    expected += [(f"Fajlok/Fajl[{n}]", k, str(v)) for k, v in item.items()]
                self.assertEqual(rows, expected)
                control = db.execute("SELECT tabla, nev, ellenorzo_szam, beolvasott FROM ellenorzo_szamok").fetchall()
                self.assertEqual({t: n for t, _, _, n in control}, counts)
                for table, name, declared, _ in control:
                    self.assertEqual(declared, int(header["Ellenorzes"][name]), table)
                db.close()

    def test_format_option_and_failures(self):
        doc = self.documents[1]
        # --format goes before the extension.
        out = os.path.join(self.tmp, "adatbazis.dat")
        code, _, err = run("export", doc, "-o", out, "--format", "sqlite")
        self.assertEqual(code, 0, err)
        with open(out, "rb") as f:
            self.assertEqual(f.read(16), b"SQLite format 3\0")
        code, _, err = run("export", doc, "-o", out, "--format", "ods")
        self.assertEqual(code, 2)
        self.assertIn("varno export: --format: hibás érték", err)
        # An existing file is kept without --force: the CSV's description counts too.
        kept = os.path.join(self.tmp, "marad.csv")
        with open(kept + ".json", "w") as f:
            f.write("régi")
        code, _, err = run("export", doc, "-o", kept)
        self.assertEqual(code, 2)
        self.assertIn("már létezik; a --force felülírja", err)
        self.assertFalse(os.path.exists(kept))
        # A folder that is not there: the reason in Hungarian, nothing left behind.
        code, _, err = run("export", doc, "-o", os.path.join(self.tmp, "nincs", "x.sqlite"))
        self.assertEqual(code, 2)
        self.assertIn("a mappa nem létezik", err)
        self.assertFalse(os.path.exists(os.path.join(self.tmp, "nincs")))


if __name__ == "__main__":
    clitest.main()
