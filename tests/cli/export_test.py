"""varno export: the generated sample of every schema family exported to .xlsx and
.xls, read back with openpyxl / xlrd and compared cell by cell with what the
document says (the join worked out here from the XML itself); the .xlsx read by
LibreOffice too, when it is installed; control characters in a text through both
forms; exit codes and messages of the failure paths.

    export_test.py VARNO SAMPLES_DIR
"""
import csv
import datetime
import glob
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

import clitest
from clitest import VARNO

SAMPLES = clitest.ARGS[1]

OVERWRITE = "A megadott elérési úton már létezik egy ilyen nevű fájl. Biztosan felül írja?"

# Visible fields of the item sheets, in column order, with their headings.
COMMON_HEAD = [("BIZID", "Bizonylat azo."), ("NAPLO", "Napló azo."), ("NAPLO_NEV", "Napló"),
               ("BIZSZAM", "Bizonylatszám"), ("GEDATUM", "GE dátum"), ("IDOSZAK", "Időszak azo."),
               ("IDOSZAK_NEV", "Időszak"), ("TETID", "Tétel azo.")]
COLUMNS = {
    "1000": COMMON_HEAD + [
        ("SZOVEG", "Szöveg"), ("TARTOZIK", "Tartozik számla"), ("TARTOZIK_NEV", "Tartozik megnevezés"),
        ("KOVETEL", "Követel számla"), ("KOVETEL_NEV", "Követel megnevezés"), ("OSSZEG", "Összeg"),
        ("DEVOSSZEG", "Dev. összeg"), ("DEVNEM", "Devizanem"), ("AFAALAP", "ÁFA alap"), ("AFAKULCS", "ÁFA kulcs"),
        ("PARTNER", "Partner azo."), ("PARTNER_NEV", "Partner megnevezés"), ("PUAZO", "Pénzügyi azonosító"),
        ("TELJDATUM", "Telj. dátum"), ("FIZHATARIDO", "Fiz. határidő"), ("SZT", "Sztornózott tétel"),
        ("SZTTETID", "Sztornó tétel azo."), ("ROGZITO", "Rögzítő"), ("ROGZITVE", "Rögzítve"),
        ("KOVETEL_IDEGENNEV", "Követel számla idegen megnevezése"),
        ("KOVETEL_IDEGENKOD", "Követel számla idegen azonosítója"),
        ("TARTOZIK_IDEGENNEV", "Tartozik számla idegen megnevezése"),
        ("TARTOZIK_IDEGENKOD", "Tartozik számla idegen azonosítója")],
}
_LATER = [
    ("SZOVEG", "Szöveg"), ("TARTOZIK_AZO", "Tartozik számla"), ("TARTOZIK_NEV", "Tartozik megnevezés"),
    ("KOVETEL_AZO", "Követel számla"), ("KOVETEL_NEV", "Követel megnevezés"), ("OSSZEG", "Összeg"),
    ("DEVOSSZEG", "Dev. összeg"), ("DEVNEM", "Devizanem"), ("AFAALAP", "ÁFA alap")]
_TAIL = [
    ("PARTNER_AZO", "Partnerkód"), ("PARTNER_NEV", "Partner megnevezés"), ("PUAZO", "Pénzügyi azonosító"),
    ("TELJDATUM", "Telj. dátum"), ("FIZHATARIDO", "Fiz. határidő"), ("SZT", "Sztornózott tétel"),
    ("SZTTETID", "Sztornó tétel azo."), ("ROGZITO_AZO", "Rögzítőkód"), ("ROGZITO_NEV", "Rögzítő"),
    ("ROGZITVE", "Rögzítve"), ("KOVETEL_INEV", "Követel számla idegen megnevezése"),
    ("KOVETEL_ITKOD", "Követel számla idegen azonosítója"), ("TARTOZIK_INEV", "Tartozik számla idegen megnevezése"),
    ("TARTOZIK_ITKOD", "Tartozik számla idegen azonosítója")]
COLUMNS["1010"] = COMMON_HEAD + _LATER + [("AFAKULCS", "ÁFA kulcs")] + _TAIL
COLUMNS["2000"] = (COMMON_HEAD[:1] + [("BIZAZO", "Bizonylat azo. (átadó rendszerben)")] + COMMON_HEAD[1:] +
                   [("TETAZO", "Tétel azo. (átadó rendszerben)")] + _LATER +
                   [("AFAKULCS_NEV", "ÁFA kulcs"), ("AFAKULCS_MERTEK", "ÁFA kulcs mértéke")] + _TAIL)

INTEGER = {"BIZID", "NAPLO", "IDOSZAK", "TETID", "TARTOZIK", "KOVETEL", "PARTNER", "SZTTETID",
           "KOVETEL_IDEGENKOD", "TARTOZIK_IDEGENKOD", "AFAKULCS_MERTEK"}
CURRENCY = {"OSSZEG", "DEVOSSZEG", "AFAALAP"}
DATES = {"GEDATUM", "TELJDATUM", "FIZHATARIDO"}


def serial(text):
    """An ISO date or date-time as a day serial (days since 1899-12-30)."""
    text = text.replace("T", " ")
    fmt = "%Y-%m-%d %H:%M:%S" if " " in text else "%Y-%m-%d"
    d = datetime.datetime.strptime(text, fmt)
    delta = d - datetime.datetime(1899, 12, 30)
    return delta.days + delta.seconds / 86400.0


def family(version):
    return {"1.0.0.0": "1000", "1.0.1.0": "1010", "1.0.1.1": "1010", "2.0.0.0": "2000"}[version]


def read_document(path):
    """Header texts and table rows (dicts of UPPER element name -> text) of a document."""
    files = [path]
    root = ET.parse(path).getroot()
    folder = os.path.dirname(path)
    for name in root.iterfind("Fajlok/Fajl/Nev"):
        files.append(os.path.join(folder, name.text))
    rows = {}
    for f in files:
        for section in ET.parse(f).getroot():
            for row in section:
                if len(row) and section.tag not in ("XMLAdatok", "Cegadatok", "Parameterek", "Ellenorzes", "Fajlok"):
                    rows.setdefault(row.tag, []).append({c.tag.upper(): (c.text or "") for c in row})
    x = root.find("XMLAdatok")
    control = root.find("Ellenorzes")
    if control is None:
        control = x.find("Tartalom")
    c = root.find("Cegadatok")
    header = {
        "Verzio": x.findtext("Verzio"), "Letrehozva": x.findtext("Letrehozva").replace("T", " ").replace("-", "."),
        "ProgramNev": x.findtext("LetrehozoProgram/Nev"), "ProgramVerzio": x.findtext("LetrehozoProgram/Verzio"),
        "Nev": c.findtext("Nev"), "Adoszam": c.findtext("Adoszam"),
        "KezdoDatum": c.findtext("KezdoDatum"), "VegsoDatum": c.findtext("VegsoDatum"),
        "Penznem": c.findtext("Penznem"), "PenzEgyseg": c.findtext("PenzEgyseg"),
        "KapcsolatTarto": c.findtext("KapcsolatTarto") or "", "Telefonszam": c.findtext("Telefonszam") or "",
    }
    for name in ("Rogzitok", "Idoszakok", "AfaKulcsok", "Partnerek", "Szamlaszamok", "FkBizonylatok", "FkTetelek"):
        header[name] = control.findtext(name) or ""
    header["Naplok"] = control.findtext("Naplok") or control.findtext("FkNaplok") or ""
    return header, rows


def flat_rows(version, rows):
    """The flat item table as the join builds it: field -> value (None: no value)."""
    fam = family(version)

    def by_key(tag, key="KOD"):
        return {int(r[key]): r for r in rows.get(tag, [])}

    docs, journals, periods = by_key("Biz", "BIZID"), by_key("Naplo"), by_key("Idoszak")
    accounts, partners, recorders, vats = by_key("Szamlaszam"), by_key("Partner"), by_key("Rogzito"), by_key("AfaKulcs")

    def integer(text):
        return int(text) if text not in ("", None) else None

    def key(value):  # an empty key reads 0
        return value if value is not None else 0

    out = []
    for t in sorted(rows["Tet"], key=lambda r: (int(r["BIZID"]), int(r["TETID"]))):
        f = {}
        for name, text in t.items():
            if name in INTEGER and not (name == "AFAKULCS" and fam != "2000"):
                f[name] = integer(text)
            else:
                f[name] = text
        for name in ("TARTOZIK", "KOVETEL", "PARTNER", "SZTTETID", "BIZID", "TETID"):
            f[name] = integer(t.get(name, ""))
        if fam == "2000":
            f["AFAKULCS"] = integer(t.get("AFAKULCS", ""))
        if fam != "1000":
            f["ROGZITO"] = integer(t.get("ROGZITO", ""))
        if fam in ("1000", "2000"):
            f["PUAZO"] = f.get("PUAZO", "")[:20]
        d = docs.get(f["BIZID"])
        for name in ("NAPLO", "BIZSZAM", "GEDATUM", "IDOSZAK", "BIZAZO"):
            f[name] = None
        if d:
            f["NAPLO"] = key(integer(d["NAPLO"]))
            f["IDOSZAK"] = key(integer(d["IDOSZAK"]))
            f["BIZSZAM"] = d["BIZSZAM"]
            f["GEDATUM"] = d["DATUM"]
            if fam == "2000":
                f["BIZAZO"] = d["BIZAZO"]
        j, p = journals.get(key(f["NAPLO"])), periods.get(key(f["IDOSZAK"]))
        f["NAPLO_NEV"] = j["NEV"] if j else None
        f["IDOSZAK_NEV"] = p["NEV"] if p else None
        for side in ("TARTOZIK", "KOVETEL"):
            a = accounts.get(key(f[side]))
            if fam == "1000":
                f[side + "_NEV"] = a["NEV"] if a else None
                f[side + "_IDEGENKOD"] = key(integer(a.get("IDEGENKOD", ""))) if a else None
                f[side + "_IDEGENNEV"] = a.get("IDEGENNEV") if a else None
            else:
                for src, dst in (("TKOD", "_AZO"), ("NEV", "_NEV"), ("ITKOD", "_ITKOD"), ("INEV", "_INEV")):
                    f[side + dst] = a.get(src) if a else None
        if fam == "2000":
            v = vats.get(key(f["AFAKULCS"]))
            f["AFAKULCS_NEV"] = v["NEV"] if v else None
            f["AFAKULCS_MERTEK"] = round(float(v["MERTEK"])) if v and v["MERTEK"] else (0 if v else None)
        pa = partners.get(key(f["PARTNER"]))
        f["PARTNER_NEV"] = pa["NEV"] if pa else None
        if fam != "1000":
            f["PARTNER_AZO"] = pa["TKOD"] if pa else None
            r = recorders.get(key(f["ROGZITO"]))
            f["ROGZITO_AZO"] = r["TKOD"] if r else None
            f["ROGZITO_NEV"] = r["NEV"] if r else None
        out.append(f)
    return out


def expected_cell(field, value):
    """(type, value, format) of the cell a field value gives, or None for no cell."""
    if value is None or value == "":
        return None
    if field in DATES or field == "ROGZITVE":
        s = serial(value)
        if s <= 0:
            return None
        return ("d", s, 14 if s == int(s) else 22)
    if field in CURRENCY:
        return ("n", round(float(value), 4), 0)
    if field in INTEGER:
        return ("n", float(value), 0)
    return ("s", value, 0)


def run(*args, env=None):
    return subprocess.run([VARNO, "export", *args], capture_output=True, text=True, env=env)


dump = clitest.workbook_cells


class ExportOfEverySample(unittest.TestCase):
    SAMPLES = [("minta_1000.xml", "xls"), ("minta_1000.xml", "xlsx"), ("minta_1010.xml", "xlsx"),
               ("minta_1011.xml", "xls"), ("minta_1011_win1250.xml", "xlsx"), ("minta_2000.xml", "xls"),
               ("minta_2000.xml", "xlsx")]

    def test_every_cell(self):
        for sample, kind in self.SAMPLES:
            with self.subTest(sample=sample, kind=kind), tempfile.TemporaryDirectory() as tmp:
                doc = os.path.join(SAMPLES, sample)
                out = os.path.join(tmp, "export." + kind)
                r = run(doc, "-o", out)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertIn("Az exportálás befejeződött.", r.stderr)
                header, rows = read_document(doc)
                version = header["Verzio"]
                sheets, cells = dump(out)
                self.assertEqual(sheets, ["Adatlap", "Fk_tételek_1"])
                self.check_adatlap(cells, header)
                self.check_items(cells, version, flat_rows(version, rows))

    def check_adatlap(self, cells, h):
        v = h["Verzio"]
        b = {2: v, 3: h["Letrehozva"], 4: h["ProgramNev"], 5: h["ProgramVerzio"], 8: h["Nev"], 9: h["Adoszam"],
             10: h["KezdoDatum"], 11: h["VegsoDatum"], 12: h["Penznem"], 13: h["PenzEgyseg"],
             15: h["KapcsolatTarto"], 16: h["Telefonszam"],
             20: "-" if v == "1.0.0.0" else h["Rogzitok"], 21: h["Idoszakok"],
             22: h["AfaKulcsok"] if v == "2.0.0.0" else "-", 23: h["Partnerek"], 24: h["Szamlaszamok"],
             25: h["Naplok"], 26: h["FkBizonylatok"], 27: h["FkTetelek"]}
        for row, value in b.items():
            got = cells.get((0, row - 1, 1))
            if value:
                self.assertEqual(got, ("s", value, 0, False), row)
            else:
                self.assertIsNone(got, row)
        self.assertTrue(cells[(0, 13, 1)][1], "the composed address")
        for row in (1, 7, 19):
            self.assertTrue(cells[(0, row - 1, 0)][3], row)

    def check_items(self, cells, version, flat):
        columns = COLUMNS[family(version)]
        for c, (field, label) in enumerate(columns):
            self.assertEqual(cells[(1, 0, c)], ("s", label, 0, True), (field, c))
        self.assertNotIn((1, 0, len(columns)), cells)
        for r, row in enumerate(flat, 1):
            for c, (field, _) in enumerate(columns):
                want = expected_cell(field, row.get(field))
                got = cells.get((1, r, c))
                if want is None:
                    self.assertIsNone(got, (version, r, field))
                    continue
                self.assertIsNotNone(got, (version, r, field))
                self.assertEqual((got[0], got[2], got[3]), (want[0], want[2], False), (version, r, field))
                if want[0] == "s":
                    self.assertEqual(got[1], want[1], (version, r, field))
                else:
                    self.assertAlmostEqual(got[1], want[1], places=6, msg=(version, r, field))
        self.assertNotIn((1, len(flat) + 1, 0), cells)


SOFFICE = shutil.which("soffice")


def libreoffice_sheets(paths, outdir):
    """Every sheet of each workbook as LibreOffice reads it, through its CSV export:
    {path: {sheet name: rows of cell texts}}. Numbers come unformatted, dates as
    MM/DD/YYYY, MM/DD/YYYY HH:MM:SS or HH:MM:SS."""
    profile = tempfile.mkdtemp()  # a profile of its own: runs side by side do not share one
    try:
        subprocess.run([SOFFICE, "-env:UserInstallation=file://" + profile, "--headless", "--convert-to",
                        "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1",
                        "--outdir", outdir, *paths], capture_output=True, check=True, timeout=600)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    result = {}
    for path in paths:
        base = os.path.splitext(os.path.basename(path))[0]
        sheets = {}
        for name in glob.glob(os.path.join(outdir, glob.escape(base) + "-*.csv")):
            with open(name, encoding="utf-8", newline="") as f:
                sheets[os.path.basename(name)[len(base) + 1:-4]] = list(csv.reader(f))
        result[path] = sheets
    return result


def shown_serial(text):
    """The day serial of a date as LibreOffice's CSV shows it."""
    for fmt in ("%m/%d/%Y %H:%M:%S", "%m/%d/%Y", "%H:%M:%S"):
        try:
            d = datetime.datetime.strptime(text, fmt)
        except ValueError:
            continue
        if fmt == "%H:%M:%S":
            return (d.hour * 3600 + d.minute * 60 + d.second) / 86400.0
        delta = d - datetime.datetime(1899, 12, 30)
        return delta.days + delta.seconds / 86400.0
    raise ValueError("not a date: %r" % text)


class SameCellsInLibreOffice(unittest.TestCase):
    """The .xlsx opens in LibreOffice with the cells that openpyxl reads."""

    def assert_same_cells(self, dumped, shown):
        sheets, cells = dumped
        self.assertEqual(sorted(shown), sorted(sheets))
        for si, name in enumerate(sheets):
            rows = shown[name]
            expected = {(r, c): cell for (s, r, c), cell in cells.items() if s == si}
            for r, row in enumerate(rows):
                for c, text in enumerate(row):
                    cell = expected.pop((r, c), None)
                    where = (name, r, c)
                    if cell is None or cell[0] == "b":
                        self.assertEqual(text, "", where)
                    elif cell[0] == "s":
                        self.assertEqual(text, cell[1], where)
                    elif cell[0] == "n":
                        self.assertAlmostEqual(float(text), cell[1], places=9, msg=where)
                    else:
                        self.assertAlmostEqual(shown_serial(text), cell[1], delta=1 / 86400.0, msg=where)
            self.assertEqual([k for k, cell in expected.items() if cell[0] != "b"], [], name)

    @unittest.skipUnless(SOFFICE, "LibreOffice (soffice) is not installed")
    def test_exported_samples(self):
        with tempfile.TemporaryDirectory() as tmp:
            paths = []
            for sample in ("minta_1000.xml", "minta_2000.xml"):
                out = os.path.join(tmp, sample.replace(".xml", ".xlsx"))
                r = run(os.path.join(SAMPLES, sample), "-o", out)
                self.assertEqual(r.returncode, 0, r.stderr)
                paths.append(out)
            shown = libreoffice_sheets(paths, tmp)
            for path in paths:
                with self.subTest(path=os.path.basename(path)):
                    self.assert_same_cells(dump(path), shown[path])


class ControlCharactersInATextValue(unittest.TestCase):
    """A NUL and other characters that XML cannot hold, and text shaped like the
    .xlsx escape, in a partner name: load, join, export to both forms, read back."""

    NAME = "Hanság\x00Vendéglátó\x01 Kft. _x0041_"

    def test_both_forms_keep_the_text(self):
        with open(os.path.join(SAMPLES, "minta_1011.xml"), encoding="utf-8", newline="") as f:
            text = f.read()
        self.assertIn("<Nev>Hanság Vendéglátó Kft.</Nev>", text)
        text = text.replace("<Nev>Hanság Vendéglátó Kft.</Nev>", "<Nev>" + self.NAME + "</Nev>")
        with tempfile.TemporaryDirectory() as tmp:
            doc = os.path.join(tmp, "doc.xml")
            with open(doc, "w", encoding="utf-8", newline="") as f:
                f.write(text)
            dumps = {}
            for kind in ("xls", "xlsx"):
                out = os.path.join(tmp, "out." + kind)
                r = run(doc, "-o", out)
                self.assertEqual(r.returncode, 0, r.stderr)
                dumps[kind] = dump(out)
            sheets, cells = dumps["xlsx"]
            column = [label for _, label in COLUMNS["1010"]].index("Partner megnevezés")
            names = [cell[1] for (s, r, c), cell in cells.items() if s == 1 and r > 0 and c == column]
            self.assertIn(self.NAME, names)
            self.assertEqual(dumps["xls"], dumps["xlsx"], "both forms read back alike")
            if SOFFICE:
                shown = libreoffice_sheets([os.path.join(tmp, "out.xlsx")], tmp)[os.path.join(tmp, "out.xlsx")]
                self.assertIn(self.NAME, [row[column] for row in shown["Fk_tételek_1"][1:]])


class ExitCodesAndMessages(clitest.TempFolderTest):
    def setUp(self):
        super().setUp()
        self.doc = os.path.join(SAMPLES, "minta_1011.xml")

    def copy_sample(self, edit):
        with open(self.doc, encoding="utf-8", newline="") as f:
            text = edit(f.read())
        path = os.path.join(self.tmp, "doc.xml")
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(text)
        return path

    def test_existing_output_needs_force(self):
        out = os.path.join(self.tmp, "out.xlsx")
        with open(out, "w") as f:
            f.write("old")
        r = run(self.doc, "-o", out)
        self.assertEqual(r.returncode, 2)
        self.assertIn(OVERWRITE, r.stderr)
        with open(out) as f:
            self.assertEqual(f.read(), "old")
        r = run(self.doc, "-o", out, "--force")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(dump(out)[0], ["Adatlap", "Fk_tételek_1"])

    def test_count_warning_exports_with_exit_1(self):
        doc = self.copy_sample(lambda t: t.replace("<FkTetelek>40</FkTetelek>", "<FkTetelek>41</FkTetelek>", 1))
        out = os.path.join(self.tmp, "out.xls")
        r = run(doc, "-o", out)
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn("Az XML-ben szereplő Főkönyvi tételek számossága nem egyezik meg a beolvasotakkal.", r.stderr)
        self.assertEqual(dump(out)[0], ["Adatlap", "Fk_tételek_1"])

    def test_kind_follows_the_extension(self):
        for name, magic in (("a.xls", b"\xd0\xcf\x11\xe0"), ("a.XLS", b"\xd0\xcf\x11\xe0"), ("a.xlsx", b"PK\x03\x04"),
                            ("a.dat", b"PK\x03\x04")):
            out = os.path.join(self.tmp, name)
            self.assertEqual(run(self.doc, "-o", out).returncode, 0, name)
            with open(out, "rb") as f:
                self.assertEqual(f.read(4), magic, name)

    def test_empty_item_table_writes_adatlap_and_fails(self):
        def drop_items(t):  # an empty item section
            start, end = t.index("  <FkTetelek>\r\n"), t.index("  </FkTetelek>\r\n")
            return t[:start] + "  <FkTetelek/>\r\n" + t[end + len("  </FkTetelek>\r\n"):]
        doc = self.copy_sample(drop_items)
        out = os.path.join(self.tmp, "out.xlsx")
        r = run(doc, "-o", out)
        self.assertEqual(r.returncode, 2)
        self.assertIn("Hiba az exportálás közben!", r.stderr)
        self.assertEqual(dump(out)[0], ["Adatlap"])

    def test_failures(self):
        os.mkdir(os.path.join(self.tmp, "folder.xlsx"))
        r = run(self.doc, "-o", os.path.join(self.tmp, "folder.xlsx"), "--force")
        self.assertEqual(r.returncode, 2)
        self.assertIn(os.path.join(self.tmp, "folder.xlsx"), r.stderr)
        r = run(self.doc, "-o", os.path.join(self.tmp, "missing", "a.xlsx"))
        self.assertEqual(r.returncode, 2)
        self.assertIn("a mappa nem létezik", r.stderr)
        self.assertEqual(run(os.path.join(self.tmp, "nincs.xml"), "-o", os.path.join(self.tmp, "b.xlsx")).returncode, 2)
        self.assertFalse(os.path.exists(os.path.join(self.tmp, "b.xlsx")))
        self.assertEqual(run(self.doc).returncode, 2)
        self.assertEqual(run(self.doc, "-o").returncode, 2)
        self.assertEqual(sorted(os.listdir(self.tmp)), ["folder.xlsx"])

    def test_open_hands_the_file_to_the_desktop(self):
        bin_dir = os.path.join(self.tmp, "bin")
        os.mkdir(bin_dir)
        opener = os.path.join(bin_dir, "xdg-open")
        record = os.path.join(self.tmp, "opened")
        with open(opener, "w") as f:
            f.write('#!/bin/sh\nprintf "%s\\n" "$@" > "' + record + '"\n')
        os.chmod(opener, stat.S_IRWXU)
        env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""),
                   XDG_CONFIG_HOME=os.path.join(self.tmp, "config"))
        out = os.path.join(self.tmp, "nyitott fájl.xlsx")
        r = run(self.doc, "-o", out, "--open", env=env)
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(record) as f:
            self.assertEqual(f.read(), out + "\n")


if __name__ == "__main__":
    clitest.main(verbosity=1)
