"""varno info: exit codes, text output and the --json object on small documents."""
import json
import os

import clitest

DATA = clitest.ARGS[1]
DOC_1011 = os.path.join(DATA, "info_1011_cp1250_crlf.xml")
DOC_2000 = os.path.join(DATA, "info_2000_utf8_lf.xml")

NO_XMLADATOK = "A megadott fájl nem tartalmazza az XMLAdatok TAG-et."
NO_CEG = "Az XML fájl nem tartalmazza a <Cegadatok> szegmenst, vagy nem az üzenetben találhatóként van írva."
NO_ELL = "Az XML fájl nem tartalmazza az <Ellenorzes> szegmenst, vagy nem az üzenetben találhatóként van írva."


def run(*args):
    return clitest.run("info", *args, timeout=60)


def run_json(path):
    code, out, _ = run(path, "--json")
    return code, json.loads(out)


class Info(clitest.TempFolderTest):
    def variant(self, source, edit, name="doc.xml"):
        with open(source, "rb") as f:
            data = f.read()
        path = os.path.join(self.tmp, name)
        with open(path, "wb") as f:
            f.write(edit(data))
        return path

    def test_text_output(self):
        code, out, err = run(DOC_1011)
        self.assertEqual(code, 0, err)
        self.assertIn("Séma verzió: 1.0.1.1", out)
        self.assertIn("Cégnév: Árvíztűrő Tükörfúró Kft.", out)
        self.assertIn("Cím: Magyarország 6720 Szeged, Fő utca 3", out)
        self.assertIn("Létrehozás időpontja: 2017.10.13 08:30:00", out)

    def test_json_1011(self):
        code, doc = run_json(DOC_1011)
        self.assertEqual(code, 0)
        self.assertIs(doc["ok"], True)
        self.assertEqual(doc["messages"], [])
        x = doc["XMLAdatok"]
        self.assertEqual((x["Found"], x["XMLEncoding"], x["Verzio"], x["FajlokSzama"]),
                         (True, "WINDOWS-1250", "1.0.1.1", "0"))
        self.assertEqual(x["ProgramNev"], 'Főkönyv "Pro" & Társa')
        c = doc["Cegadatok"]
        self.assertEqual(c["Nev"], "Árvíztűrő Tükörfúró Kft.")
        self.assertEqual(c["Cim"], "Magyarország 6720 Szeged, Fő utca 3")
        self.assertEqual(doc["Parameterek"]["Deviza"], "")
        e = doc["Ellenorzes"]
        self.assertEqual((e["Found"], e["Rogzitok"], e["AfaKulcsok"]), (True, "1", "0"))
        self.assertEqual(doc["Fajlok"], {"Found": False, "Items": []})
        self.assertEqual(list(doc), ["ok", "messages", "XMLAdatok", "Cegadatok", "Parameterek", "Ellenorzes", "Fajlok"])

    def test_json_2000_files(self):
        code, doc = run_json(DOC_2000)
        self.assertEqual(code, 0)
        self.assertEqual(doc["XMLAdatok"]["FajlokSzama"], "2")
        self.assertEqual(doc["Ellenorzes"]["Naplok"], "1")
        items = doc["Fajlok"]["Items"]
        # A name with a folder part leads out of the document's folder: no path.
        self.assertEqual([(i["Nev"], i["Path"]) for i in items],
                         [("adat_törzs.xml", os.path.join(DATA, "adat_törzs.xml")), ("adat/tetelek.xml", "")])
        self.assertEqual(list(items[0]), ["Kod", "Nev", "Path", "Idoszakok", "Szamlaszamok", "Partnerek", "Rogzitok",
                                          "AfaKulcsok", "FkNaplok", "FkBizonylatok", "FkTetelek"])
        self.assertEqual(items[1]["FkTetelek"], 9)

    def test_failures(self):
        cases = [
            ("missing file", lambda: os.path.join(self.tmp, "nincs.xml"),
             ["A fájl nem található a megadott elérési útvonalon!"]),
            ("empty file", lambda: self.variant(DOC_1011, lambda d: b""), [NO_XMLADATOK]),
            ("missing element", lambda: self.variant(DOC_1011, lambda d: d.replace(b"<Adoszam>", b"<AdoSzam>")),
             ["Nem található a következő TAG: <Adoszam>", NO_XMLADATOK]),
            ("no company section", lambda: self.variant(DOC_1011, lambda d: d.replace(b"<Cegadatok>", b"<Cegadatok/>")),
             [NO_CEG]),
            ("no control numbers", lambda: self.variant(DOC_1011, lambda d: d.replace(b"<Ellenorzes>", b"<Ell>")),
             [NO_ELL]),
            ("unreadable version", lambda: self.variant(DOC_1011, lambda d: d.replace(b">1.0.1.1<", b">1.x.1.1<")),
             ["'x' nem érvényes egész szám"]),
            ("truncated", lambda: self.variant(DOC_2000, lambda d: d[: d.index(b"<Telepules>")]),
             ["Nem található a következő TAG: <Telepules>", NO_XMLADATOK]),
            ("binary garbage", lambda: self.variant(DOC_1011, lambda d: bytes((i * 7919) % 256 for i in range(5000))),
             [NO_XMLADATOK]),
        ]
        for name, make, messages in cases:
            with self.subTest(name):
                code, doc = run_json(make())
                self.assertEqual(code, 2)
                self.assertIs(doc["ok"], False)
                self.assertEqual(doc["messages"], [{"kind": "error", "text": t} for t in messages])

    def test_usage(self):
        for args in [(), ("--bogus", DOC_1011), (DOC_1011, DOC_2000)]:
            with self.subTest(args=args):
                self.assertEqual(run(*args)[0], 2)


if __name__ == "__main__":
    clitest.main(verbosity=2)
