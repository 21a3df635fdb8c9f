"""varno analyze: the --json figures of generated documents of every schema family
against a computation of our own straight from their XML, the report workbook read
back, the prior-year comparison with the roll-forward, and the refusals."""
import calendar
import csv
import datetime
import json
import math
import os
import re
import subprocess
import zipfile
from collections import Counter, defaultdict
from decimal import ROUND_HALF_EVEN, Decimal, getcontext

import openpyxl

import clitest

GEN = clitest.ARGS[1]
# Sums of a million of the largest amounts need 26 digits and four decimals.
getcontext().prec = 60

ELEMENT = re.compile(r"^\s*<(\w+)>(.*)</\1>\s*$")
EMPTY = re.compile(r"^\s*<(\w+)\s*/>\s*$|^\s*<(\w+)></\2>\s*$")
START = re.compile(r"^\s*<(\w+)>\s*$")


def decode(text):
    # The reader decodes these three and keeps every other entity as written.
    return text.replace("&lt;", "<").replace("&#39;", "'").replace("&amp;", "&")


def rows_of(path, row_tag):
    """Every <row_tag> element of a file as a dict of its children (None when empty); of
    two children of one name (XMLAdatok/Verzio and LetrehozoProgram/Verzio) the first."""
    rows, row = [], None
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = START.match(line)
            if m and m.group(1) == row_tag and row is None:
                row = {}
                continue
            if row is None:
                continue
            if line.strip() == f"</{row_tag}>":
                rows.append(row)
                row = None
                continue
            m = ELEMENT.match(line)
            if m:
                row.setdefault(m.group(1), decode(m.group(2)))
                continue
            m = EMPTY.match(line)
            if m:
                row.setdefault(m.group(1) or m.group(2), None)
    return rows


def amount(text):
    return Decimal(text.replace(",", ".")).quantize(Decimal("0.0001"), rounding=ROUND_HALF_EVEN)


def day(text):
    return datetime.date.fromisoformat(text[:10])


EASTER = {2022: datetime.date(2022, 4, 17), 2023: datetime.date(2023, 4, 9), 2024: datetime.date(2024, 3, 31)}


def day_off(d):
    if (d.month, d.day) in {(1, 1), (3, 15), (5, 1), (8, 20), (10, 23), (11, 1), (12, 25), (12, 26)}:
        return True
    e = EASTER[d.year]
    if d in (e - datetime.timedelta(days=2), e + datetime.timedelta(days=1), e + datetime.timedelta(days=50)):
        return True
    return d.weekday() >= 5


def month_end(d):
    return datetime.date(d.year, d.month, calendar.monthrange(d.year, d.month)[1])


class Ledger:
    """The tables of a generated document, read line by line."""

    def __init__(self, main):
        self.version = rows_of(main, "XMLAdatok")[0]["Verzio"]
        company = rows_of(main, "Cegadatok")[0]
        self.tax = company["Adoszam"]
        self.year = (day(company["KezdoDatum"]), day(company["VegsoDatum"]))
        files = [main]
        if self.version == "2.0.0.0":
            files = [os.path.join(os.path.dirname(main), f["Nev"]) for f in rows_of(main, "Fajl")]
        read = lambda tag: [r for f in files for r in rows_of(f, tag)]
        self.journals = {int(r["Kod"]): r["Nev"][:20] for r in read("Naplo")}
        self.periods = {int(r["Kod"]): r["Nev"] for r in read("Idoszak")}
        v1000 = self.version == "1.0.0.0"
        self.accounts = {}
        for r in read("Szamlaszam"):
            number = r["Kod"] if v1000 or not r.get("TKod") else r["TKod"][:10]
            self.accounts[int(r["Kod"])] = (number, r["Nev"][: 40 if v1000 else 50])
        self.partners = {int(r["Kod"]): (r["Kod"] if v1000 or not r.get("TKod") else r["TKod"][:10], r["Nev"][:255])
                         for r in read("Partner")}
        self.recorders = {int(r["Kod"]): (r["TKod"][:10] if r.get("TKod") else r["Kod"], r["Nev"][:50])
                          for r in read("Rogzito")}
        self.vat_rates = {int(r["Kod"]): r["Nev"][:10] for r in read("AfaKulcs")}
        self.docs = {int(r["BizID"]): r for r in read("Biz")}
        self.items = sorted(read("Tet"), key=lambda r: (int(r["BizID"]), int(r["TetID"])))
        for it in self.items:
            it["amount"] = amount(it["Osszeg"])
            doc = self.docs.get(int(it["BizID"]))
            it["doc"] = doc
            it["date"] = day(doc["Datum"]) if doc else None

    def side(self, value):
        if value is None or (int(value) == 0 and 0 not in self.accounts):
            return None
        return int(value)


def expected(ledger):
    L = ledger
    out = {}
    # Trial balance.
    rows = {k: {"account": n, "name": nm, "in": True, "od": Decimal(0), "oc": Decimal(0), "d": Decimal(0),
                "c": Decimal(0), "items": []} for k, (n, nm) in L.accounts.items()}
    opening_journals = {k for k, n in L.journals.items() if n.upper().startswith("NYITÓ")}
    one_sided = unknown = 0
    for it in L.items:
        doc = it["doc"]
        opening = doc is not None and doc["Naplo"] is not None and int(doc["Naplo"]) in opening_journals
        debit, credit = L.side(it["Tartozik"]), L.side(it["Kovetel"])
        one_sided += debit is None or credit is None
        unknown_here = False
        for kod, side in ((debit, "d"), (credit, "c")):
            if kod is None:
                continue
            if kod not in rows:
                rows[kod] = {"account": str(kod), "name": "", "in": False, "od": Decimal(0), "oc": Decimal(0),
                             "d": Decimal(0), "c": Decimal(0), "items": []}
            if not rows[kod]["in"]:
                unknown_here = True
            rows[kod][("o" + side) if opening else side] += it["amount"]
            if side == "d" or kod != debit:
                rows[kod]["items"].append(it)
        unknown += unknown_here
    accounts = []
    for kod, r in sorted(rows.items(), key=lambda kv: (kv[1]["account"], not kv[1]["in"], kv[0])):
        balance = r["od"] + r["d"] - r["oc"] - r["c"]
        accounts.append({"account": r["account"], "name": r["name"], "opening_debit": r["od"],
                         "opening_credit": r["oc"], "debit": r["d"], "credit": r["c"],
                         "closing_debit": max(balance, Decimal(0)), "closing_credit": max(-balance, Decimal(0))})
    totals = {k: sum((a[k] for a in accounts), Decimal(0)) for k in accounts[0] if k not in ("account", "name")}
    out["trial_balance"] = {"accounts": accounts, "totals": totals, "one_sided_items": one_sided,
                            "unknown_account_items": unknown}
    out["account_items"] = rows  # by code: the items that post to each account

    # Benford on the integer part of every absolute amount of at least 10.
    whole = [int(abs(it["amount"])) for it in L.items if abs(it["amount"]) >= 10]
    out["benford"] = {}
    for key, digits, limits in (("first_digit", 1, (0.006, 0.012, 0.015)),
                                ("first_two_digits", 2, (0.0012, 0.0018, 0.0022))):
        counts = Counter(int(str(w)[:digits]) for w in whole)
        values = range(1, 10) if digits == 1 else range(10, 100)
        n = len(whole)
        mad = sum(abs(counts[d] / n - math.log10(1 + 1 / d)) for d in values) / len(values) if n else None
        conformity = None
        if mad is not None:
            conformity = ("close" if mad <= limits[0] else "acceptable" if mad <= limits[1]
                          else "marginal" if mad <= limits[2] else "nonconformity")
        out["benford"][key] = {"counts": {str(d): counts[d] for d in values}, "n": n, "mad": mad,
                               "conformity": conformity}

    # The journal-entry tests with their default settings: the items each lists.
    listed = {}
    listed["weekend_holiday"] = [it for it in L.items if it["date"] and day_off(it["date"])]
    listed["after_hours"] = [it for it in L.items if not ("06:00:00" <= it["Rogzitve"][11:19] <= "20:00:00")]
    months = defaultdict(Counter)
    for doc in L.docs.values():
        if doc["Idoszak"] is not None:
            d = day(doc["Datum"])
            months[int(doc["Idoszak"])][(d.year, d.month)] += 1
    ends = {}
    for period, counter in months.items():
        best = max(counter.items(), key=lambda kv: (kv[1], kv[0]))[0]
        ends[period] = month_end(datetime.date(best[0], best[1], 1))
    late = []
    for it in L.items:
        if it["date"] is None:
            continue
        recorded = day(it["Rogzitve"])
        period = it["doc"]["Idoszak"]
        end = ends[int(period)] if period is not None else month_end(it["date"])
        if recorded > end or (recorded - it["date"]).days > 30:
            late.append(it)
    listed["late_recorded"] = late
    listed["round_amounts"] = [it for it in L.items if abs(it["amount"]) >= 100000
                               and it["amount"] == it["amount"].to_integral_value() and int(it["amount"]) % 1000 == 0]
    groups = defaultdict(list)
    for it in L.items:
        groups[(it["amount"], it["Tartozik"], it["Kovetel"], it["date"], it["Partner"])].append(it)
    listed["duplicates"] = [it for g in groups.values() if len(g) >= 2 for it in g]
    series = defaultdict(list)
    for biz, doc in L.docs.items():
        tail = re.search(r"(\d+)\s*$", doc["BizSzam"])
        if tail:
            series[doc["Naplo"]].append((int(tail.group(1)), biz))
    repeated = set()
    for numbers in series.values():
        seen = Counter(n for n, _ in numbers)
        repeated |= {biz for n, biz in numbers if seen[n] > 1}
    listed["number_gaps"] = [it for it in L.items if int(it["BizID"]) in repeated]
    reversing = [it for it in L.items
                 if (it["SztTetID"] not in (None, "0")) or (it["Szt"] or "").strip() not in ("", "N", "n", "0")]
    by_tetid = {}
    for it in L.items:
        by_tetid.setdefault(it["TetID"], it)
    targets = [by_tetid[it["SztTetID"]] for it in reversing if it["SztTetID"] in by_tetid]
    listed["reversals"] = list({id(it): it for it in reversing + targets}.values())
    pairs = Counter((it["Tartozik"], it["Kovetel"]) for it in L.items)
    listed["rare_pairs"] = [it for it in L.items if pairs[(it["Tartozik"], it["Kovetel"])] < 3]
    ranked = sorted(enumerate(L.items), key=lambda pi: (-abs(pi[1]["amount"]), pi[0]))
    listed["largest"] = [it for _, it in ranked[:25]]
    listed["by_recorder"] = L.items

    # Seldom-used accounts: fewer than 5 items; items outside the business year;
    # two or more items of a partner with |amount| in [95000, 100000).
    seldom = {id(it): it for r in rows.values() if 0 < len(r["items"]) < 5 for it in r["items"]}
    listed["seldom_used_accounts"] = list(seldom.values())
    first, last = L.year
    listed["outside_year"] = [it for it in L.items if it["date"] and not first <= it["date"] <= last]
    near = defaultdict(list)
    for it in L.items:
        if it["Partner"] is not None and Decimal(95000) <= abs(it["amount"]) < Decimal(100000):
            near[int(it["Partner"])].append(it)
    listed["below_threshold"] = [it for g in near.values() if len(g) >= 2 for it in g]
    out["tests"] = {k: {"count": len(v), "total": sum((it["amount"] for it in v), Decimal(0))}
                    for k, v in listed.items()}
    out["tests"]["new_accounts"] = None
    out["summaries"] = summaries(L, rows, listed["by_recorder"])
    out["strata"] = strata(L)
    out["more_digits"] = more_digits(whole, L)
    return out


def summary(rows, name_of=None):
    """Rows of (sort key, key, count, total) summed by key; the row of None last."""
    sums = defaultdict(lambda: [0, Decimal(0)])
    for key, it in rows:
        sums[key][0] += 1
        sums[key][1] += it["amount"]
    out = []
    for key in sorted(sums, key=lambda k: (k is None, k if k is not None else 0)):
        row = {"key": None if key is None else (name_of(key)[0] if name_of else str(key))}
        if name_of:
            row["name"] = None if key is None else name_of(key)[1]
        row["count"], row["total"] = sums[key]
        out.append(row)
    return out


def summaries(L, rows, items):
    total = sum((it["amount"] for it in items), Decimal(0))
    partner = lambda k: L.partners.get(k, (str(k), None))
    partners = summary([(None if it["Partner"] is None else int(it["Partner"]), it) for it in items], partner)
    for p in partners:
        p["tax_number"] = None
        p["share"] = p["total"] / total
    months = summary([(None if it["date"] is None else it["date"].strftime("%Y-%m"), it) for it in items])
    journal = lambda k: (str(k), L.journals.get(k))
    journals = summary([(None if it["doc"] is None or it["doc"]["Naplo"] is None else int(it["doc"]["Naplo"]), it)
                        for it in items], journal)
    if L.version == "2.0.0.0":
        vat_key = lambda it: None if it["AfaKulcs"] is None else int(it["AfaKulcs"])
        vat_name = lambda k: (str(k), L.vat_rates.get(k))
    else:
        vat_key = lambda it: it["AfaKulcs"][:10] if it["AfaKulcs"] else None
        vat_name = lambda k: (k, None)
    vat = summary([(vat_key(it), it) for it in items], vat_name)
    bases = defaultdict(Decimal)
    for it in items:
        if it["AfaAlap"]:
            bases[vat_key(it)] += amount(it["AfaAlap"])
    for v, key in zip(vat, sorted(bases.keys() | {vat_key(it) for it in items},
                                  key=lambda k: (k is None, k if k is not None else 0))):
        v["vat_base"] = bases[key]
    # Recorders: by code (1.0.0.0: the item's text, without a name).
    by = defaultdict(list)
    for it in items:
        by[it["Rogzito"]].append(it)
    recorders = []
    for text, group in by.items():
        if L.version == "1.0.0.0":
            key, name = text[:20], None
        else:
            key, name = L.recorders.get(int(text), (text, None))
        recorders.append({"key": key, "name": name, "count": len(group),
                          "total": sum((it["amount"] for it in group), Decimal(0))})
    recorders.sort(key=lambda r: (r["key"], r["name"] or ""))
    # Classes: the first digit of the account numbers of the trial balance.
    classes = defaultdict(lambda: {"items": set(), "debit": Decimal(0), "credit": Decimal(0)})
    for r in rows.values():
        c = r["account"][0] if r["account"][:1].isdigit() else None
        classes[c]["debit"] += r["od"] + r["d"]
        classes[c]["credit"] += r["oc"] + r["c"]
        classes[c]["items"] |= {id(it) for it in r["items"]}
    class_rows = [{"class": c, "count": len(v["items"]), "debit": v["debit"], "credit": v["credit"],
                   "net": v["debit"] - v["credit"]}
                  for c, v in sorted(classes.items(), key=lambda kv: (kv[0] is None, kv[0] or ""))]
    return {"partners": partners, "months": months, "journals": journals, "recorders": recorders,
            "vat_rates": vat, "classes": class_rows}


def strata(L):
    limits = [Decimal(100000), Decimal(1000000), Decimal(10000000), Decimal(100000000)]
    bands = [{"from": low, "to": high, "count": 0, "total": Decimal(0)}
             for low, high in zip([Decimal(0)] + limits, limits + [None])]
    for it in L.items:
        value = abs(it["amount"])
        band = next(b for b in bands if b["to"] is None or value < b["to"])
        band["count"] += 1
        band["total"] += value
    whole = sum((b["total"] for b in bands), Decimal(0))
    for b in bands:
        b["share"] = b["total"] / whole
    return {"bands": bands}


def more_digits(whole, L):
    """The second digit, the last two digits and the repeated values of the amounts of at least 10."""
    n = len(whole)
    counts = Counter(int(str(w)[1]) for w in whole)
    expected2 = {d: sum(math.log10(1 + 1 / (10 * f + d)) for f in range(1, 10)) for d in range(10)}
    mad = sum(abs(counts[d] / n - expected2[d]) for d in range(10)) / 10
    conformity = ("close" if mad <= 0.008 else "acceptable" if mad <= 0.010 else "marginal" if mad <= 0.012
                  else "nonconformity")
    last = Counter(w % 100 for w in whole)
    chi = sum((last[d] - n / 100) ** 2 / (n / 100) for d in range(100))
    values = Counter(it["amount"] for it in L.items if abs(it["amount"]) >= 10)
    top = sorted(((c, a) for a, c in values.items() if c >= 2), key=lambda ca: (-ca[0], ca[1]))[:20]
    return {"second_digit": {"counts": {str(d): counts[d] for d in range(10)}, "n": n, "mad": mad,
                             "conformity": conformity},
            "last_two_digits": {"counts": {f"{d:02d}": last[d] for d in range(100)}, "n": n, "chi_square": chi},
            "repeated_values": {"average_frequency": sum(c * c for c in values.values()) / n,
                                "top": [{"amount": a, "count": c} for c, a in top]}}


def narrow_year(path, first, last):
    """Moves the business year of a document's company data to [first, last]."""
    with open(path, "rb") as f:
        data = f.read()
    data = re.sub(rb"<KezdoDatum>[^<]*</KezdoDatum>", b"<KezdoDatum>" + first.encode() + b"</KezdoDatum>", data)
    data = re.sub(rb"<VegsoDatum>[^<]*</VegsoDatum>", b"<VegsoDatum>" + last.encode() + b"</VegsoDatum>", data)
    with open(path, "wb") as f:
        f.write(data)


class Analyze(clitest.ClassTempFolderTest):
    def generate(self, name, *options):
        path = os.path.join(self.tmp, name)
        subprocess.run([GEN, "--out", path, *options], check=True, capture_output=True, timeout=300)
        return path

    def analyze(self, *args):
        return clitest.run("analyze", *args, timeout=600)

    def analyze_json(self, *args):
        code, out, err = self.analyze(*args, "--json")
        return code, json.loads(out, parse_float=Decimal), err

    def assert_agrees(self, got, want):
        """The --json figures of a document against our own computation from its XML."""
        tb, wtb = got["trial_balance"], want["trial_balance"]
        self.assertEqual(len(tb["accounts"]), len(wtb["accounts"]))
        for a, w in zip(tb["accounts"], wtb["accounts"]):
            self.assertEqual(a, w)
        self.assertEqual(tb["totals"], wtb["totals"])
        self.assertEqual(tb["one_sided_items"], wtb["one_sided_items"])
        self.assertEqual(tb["unknown_account_items"], wtb["unknown_account_items"])
        self.assertTrue(tb["balanced"])

        for key in ("first_digit", "first_two_digits"):
            b, w = got["benford"][key], want["benford"][key]
            self.assertEqual(b["counts"], w["counts"])
            self.assertEqual(b["n"], w["n"])
            self.assertAlmostEqual(float(b["mad"]), w["mad"], places=12)
            self.assertEqual(b["conformity"], w["conformity"])

        self.assertEqual(set(got["tests"]), set(want["tests"]))
        for name, w in want["tests"].items():
            if w is None:
                self.assertIsNone(got["tests"][name], name)
                continue
            self.assertEqual((got["tests"][name]["count"], got["tests"][name]["total"]),
                             (w["count"], w["total"]), name)
        self.assertEqual(got["tests"]["round_amounts"]["settings"], {"minimum": 100000, "multiple": 1000})
        self.assertEqual(got["tests"]["below_threshold"]["settings"],
                         {"threshold": 100000, "from": 95000, "percent": 5})

        # Summaries and strata, every amount exact.
        items = want["tests"]["by_recorder"]["count"]
        for key, rows in want["summaries"].items():
            self.assertEqual(len(got["summaries"][key]), len(rows), key)
            for g, w in zip(got["summaries"][key], rows):
                if "share" in w:
                    self.assertAlmostEqual(float(g.pop("share")), float(w["share"]), places=12)
                    w = {k: v for k, v in w.items() if k != "share"}
                self.assertEqual(g, w, key)
            if key != "classes":  # the others hold every item once
                self.assertEqual(sum(r["count"] for r in got["summaries"][key]), items, key)
        for g, w in zip(got["strata"]["bands"], want["strata"]["bands"]):
            self.assertAlmostEqual(float(g.pop("share")), float(w.pop("share")), places=12)
            self.assertEqual(g, w)
        self.assertIsNone(got["roll_forward"])

        more = want["more_digits"]
        second = got["benford"]["second_digit"]
        self.assertEqual(second["counts"], more["second_digit"]["counts"])
        self.assertEqual(second["n"], more["second_digit"]["n"])
        self.assertAlmostEqual(float(second["mad"]), more["second_digit"]["mad"], places=12)
        self.assertEqual(second["conformity"], more["second_digit"]["conformity"])
        last = got["benford"]["last_two_digits"]
        self.assertEqual(last["counts"], more["last_two_digits"]["counts"])
        self.assertEqual(last["n"], more["last_two_digits"]["n"])
        self.assertAlmostEqual(float(last["chi_square"]), more["last_two_digits"]["chi_square"], places=6)
        repeated = got["benford"]["repeated_values"]
        self.assertAlmostEqual(float(repeated["average_frequency"]),
                               more["repeated_values"]["average_frequency"], places=12)
        self.assertEqual(repeated["top"], more["repeated_values"]["top"])

    def test_json_agrees_with_the_xml_in_every_schema_family(self):
        cases = [("1.0.0.0", ["--items", "2500", "--long-decimals"]),
                 ("1.0.1.0", ["--items", "2500", "--comma-decimals", "--shuffle", "--year", "2024"]),
                 ("1.0.1.1", ["--items", "3000", "--long-decimals", "--closing-period"]),
                 ("2.0.0.0", ["--items", "3000", "--files", "3", "--long-decimals", "--year", "2022"]),
                 # Every amount near the largest a table holds: the sums need far more than 64 bits.
                 ("2.0.0.0", ["--items", "2000", "--files", "2", "--largest-amounts"])]
        for n, (version, options) in enumerate(cases):
            with self.subTest(version=version, options=options):
                doc = self.generate(f"g{n}_{version}.xml", "--version", version, *options)
                # A business year a month shorter at either end: some items fall outside it.
                year = int(options[options.index("--year") + 1]) if "--year" in options else 2023
                narrow_year(doc, f"{year}-02-01", f"{year}-11-30")
                report = os.path.join(self.tmp, f"r{n}.xlsx")
                code, got, err = self.analyze_json(doc, "-o", report)
                self.assertEqual(code, 0, err)
                self.assertTrue(got["ok"])
                self.assert_agrees(got, expected(Ledger(doc)))
                self.assertGreater(got["tests"]["outside_year"]["count"], 0)
                self.assertEqual(got["tests"]["outside_year"]["settings"],
                                 {"from": f"{year}-02-01", "to": f"{year}-11-30"})

        # Amounts are written exactly, with at most four decimals.
        with open(os.path.join(self.tmp, "out.json"), "w") as f:
            f.write(self.analyze(doc, "-o", report, "--force", "--json")[1])
        with open(os.path.join(self.tmp, "out.json")) as f:
            text = f.read()
        self.assertIsNone(re.search(r'"(?:debit|credit|total|opening_debit|closing_credit)": -?\d+\.\d{5,}', text))
        self.assertRegex(text, r'"total": -?\d+\.\d{1,4}[,\n]')

    def test_the_largest_amounts_are_kept_to_the_last_decimal(self):
        # A 1.0.0.0 document whose first three items hold the largest and the
        # smallest amount the tables hold, and one with a decimal beyond a double's reach.
        doc = self.generate("largest.xml", "--version", "1.0.0.0", "--items", "300")
        special = ["922337203685477.5807", "-922337203685477.5808", "100000000000000.0001"]
        with open(doc, encoding="utf-8") as f:
            text = f.read()
        for value in special:
            text = re.sub(r"<Osszeg>(?!9223|-9223|100000000000000\.0001)[^<]*</Osszeg>", f"<Osszeg>{value}</Osszeg>",
                          text, count=1)
        with open(doc, "w", encoding="utf-8", newline="") as f:
            f.write(text)
        ledger = Ledger(doc)
        self.assertEqual([str(it["amount"]) for it in ledger.items[:3]], special)

        # The analyses: every item in the totals, exactly.
        code, got, err = self.analyze_json(doc, "-o", os.path.join(self.tmp, "largest.xlsx"))
        self.assertEqual(code, 0, err)
        self.assert_agrees(got, expected(ledger))
        totals = got["trial_balance"]["totals"]
        self.assertEqual(totals["opening_debit"] + totals["debit"], sum(it["amount"] for it in ledger.items))

        # The load: the tables hold them exactly, as the CSV dump shows.
        tables = os.path.join(self.tmp, "largest_tables")
        code, out, err = clitest.run("load", doc, "--json", "--dump-tables", tables)
        self.assertEqual(code, 0, err)
        self.assertTrue(json.loads(out)["load"]["ok"])
        with open(os.path.join(tables, "tblFkTet.csv"), encoding="utf-8", newline="") as f:
            rows = list(csv.DictReader(f))
        self.assertEqual([r["OSSZEG"] for r in rows[:3]], special)

        # A workbook cell is a double: the nearest one to each value.
        book = os.path.join(self.tmp, "largest_export.xlsx")
        code, _, err = clitest.run("export", doc, "-o", book)
        self.assertEqual(code, 0, err)
        ws = openpyxl.load_workbook(book, read_only=True)["Fk_tételek_1"]
        header = next(ws.iter_rows(max_row=1, values_only=True))
        column = header.index("Összeg")
        cells = [r[column] for r in ws.iter_rows(min_row=2, max_row=4, values_only=True)]
        for cell, value in zip(cells, special):
            self.assertLessEqual(abs(cell - float(value)), math.ulp(float(value)), value)

    def test_report_workbook(self):
        doc = self.generate("w.xml", "--version", "1.0.1.1", "--items", "1500", "--long-decimals")
        report = os.path.join(self.tmp, "w.xlsx")
        code, got, err = self.analyze_json(doc, "-o", report, "--account", "384", "--per-period")
        self.assertEqual(code, 0, err)
        wb = openpyxl.load_workbook(report)
        self.assertEqual(wb.sheetnames, [
            "Összesítő", "Főkönyvi kivonat", "Havi forgalom", "Számlaosztályok", "Partnerek", "Hónapok", "Naplók",
            "ÁFA-kulcsok", "Értéksávok", "Benford", "Utolsó két számjegy", "Ismétlődő összegek",
            "Hétvége, ünnepnap", "Munkaidőn kívül", "Késve rögzített", "Kerek összegek", "Duplikált tételek",
            "Bizonylatszámok", "Sztornók", "Ritka számlapárok", "Legnagyobb tételek", "Rögzítők", "Ritka számlák",
            "Új számlák", "Üzleti éven kívül", "Küszöb alatt", "Számlakarton"])

        summary = {r[0]: r[1:] for r in wb["Összesítő"].iter_rows(values_only=True) if r[0]}
        self.assertEqual(summary["Tételek száma:"][0], 1500)
        self.assertEqual(summary["A tartozik és a követel egyezik:"][0], "igen")
        self.assertEqual(summary["Hétvégén vagy ünnepnapon kelt tételek"][0],
                         got["tests"]["weekend_holiday"]["count"])
        self.assertEqual(summary["Első számjegy"][0], got["benford"]["first_digit"]["n"])

        # Trial balance: the grand total line against the JSON, one row per account.
        ws = wb["Főkönyvi kivonat"]
        header = [c.value for c in ws[1]]
        self.assertEqual(header[:10], ["Számlaszám", "Megnevezés", "Nyitó tartozik", "Nyitó követel",
                                       "Tartozik forgalom", "Követel forgalom", "Halmozott tartozik",
                                       "Halmozott követel", "Záró tartozik", "Záró követel"])
        self.assertEqual(header[10:12], ["2023. január tartozik", "2023. január követel"])
        rows = list(ws.iter_rows(min_row=2, values_only=True))
        end = next(i for i, r in enumerate(rows) if r[1] == "Mindösszesen")
        total = rows[end]
        totals = got["trial_balance"]["totals"]
        for col, key in ((2, "opening_debit"), (3, "opening_credit"), (4, "debit"), (5, "credit"),
                         (8, "closing_debit"), (9, "closing_credit")):
            self.assertAlmostEqual(total[col], float(totals[key]), places=4)
        accounts = [r for r in rows[:end] if r[0] is not None]
        self.assertEqual([r[0] for r in accounts], [a["account"] for a in got["trial_balance"]["accounts"]])
        self.assertTrue(any(r[1] == "3. számlaosztály összesen" for r in rows))

        # A test sheet lists exactly its items, with the common columns.
        ws = wb["Hétvége, ünnepnap"]
        rows = list(ws.iter_rows(values_only=True))
        head = next(i for i, r in enumerate(rows) if r[0] == "Bizonylat azo.")
        self.assertEqual(rows[head][:12], ("Bizonylat azo.", "Tétel azo.", "Bizonylatszám", "GE dátum", "Napló",
                                           "Tartozik számla", "Követel számla", "Összeg", "Partner", "Rögzítő",
                                           "Rögzítve", "Szöveg"))
        items = [r for r in rows[head + 1:] if r[0] is not None]
        self.assertEqual(len(items), got["tests"]["weekend_holiday"]["count"])
        self.assertAlmostEqual(sum(r[7] for r in items), float(got["tests"]["weekend_holiday"]["total"]), places=2)
        for r in items:
            self.assertIsInstance(r[3], datetime.datetime)
            expected_weekday = {"szombat": 5, "vasárnap": 6}.get(r[12])
            if expected_weekday is not None:
                self.assertEqual(r[3].weekday(), expected_weekday)
            else:
                self.assertTrue(day_off(r[3].date()), r)  # a holiday, possibly on a weekend

        ws = wb["Benford"]
        rows = list(ws.iter_rows(values_only=True))
        heads = [i for i, r in enumerate(rows) if r[0] == "Számjegy"]
        self.assertEqual([r[1] for r in rows[heads[0] + 1:heads[0] + 10]],
                         [got["benford"]["first_digit"]["counts"][str(d)] for d in range(1, 10)])
        self.assertEqual([(r[0], r[1]) for r in rows[heads[2] + 1:heads[2] + 11]],
                         [(d, got["benford"]["second_digit"]["counts"][str(d)]) for d in range(10)])

        # The summaries, the strata and the digit sheets against the JSON.
        def table(sheet, first):
            rows = list(wb[sheet].iter_rows(values_only=True))
            head = next(i for i, r in enumerate(rows) if r[0] == first)
            return rows[head + 1:]
        partners = table("Partnerek", "Partnerkód")
        for r, g in zip(partners, got["summaries"]["partners"]):
            self.assertEqual((r[0], r[1], r[2]), (g["key"] or "(nincs)", g["name"], g["count"]))
            self.assertAlmostEqual(r[3], float(g["total"]), places=4)
            self.assertAlmostEqual(r[4], float(g["share"]), places=12)
        self.assertEqual(partners[len(got["summaries"]["partners"])][1:3], ("Összesen", 1500))
        months = table("Hónapok", "Hónap")
        self.assertEqual([(r[0], r[1]) for r in months[:12]],
                         [(g["key"], g["count"]) for g in got["summaries"]["months"]])
        vat = table("ÁFA-kulcsok", "ÁFA kulcs")
        for r, g in zip(vat, got["summaries"]["vat_rates"]):
            self.assertEqual((r[0], r[2]), (g["key"] or "(nincs)", g["count"]))
            self.assertAlmostEqual(r[5], float(g["vat_base"]), places=4)
        classes = table("Számlaosztályok", "Számlaosztály")
        self.assertEqual([(r[0], r[1], r[2], r[3]) for r in classes],
                         [(g["class"], g["count"], float(g["debit"]), float(g["credit"]))
                          for g in got["summaries"]["classes"]])
        bands = table("Értéksávok", "Sáv alja")
        self.assertEqual([(r[0], r[1], r[2]) for r in bands[:5]],
                         [(b["from"], b["to"] if b["to"] is not None else "felett", b["count"])
                          for b in got["strata"]["bands"]])
        self.assertEqual(bands[5][1:3], ("Összesen", 1500))
        last = table("Utolsó két számjegy", "Számjegyek")
        self.assertEqual({r[0]: r[1] for r in last}, got["benford"]["last_two_digits"]["counts"])
        repeated = list(wb["Ismétlődő összegek"].iter_rows(values_only=True))
        items = next(i for i, r in enumerate(repeated) if r[0] == "Bizonylat azo.")
        listed = Counter(r[7] for r in repeated[items + 1:] if r[0] is not None)
        self.assertEqual({Decimal(str(a)): c for a, c in listed.items()},
                         {t["amount"]: t["count"] for t in got["benford"]["repeated_values"]["top"]})
        # A new test's sheet: exactly its items.
        rows = table("Küszöb alatt", "Bizonylat azo.")
        self.assertEqual(len([r for r in rows if r[0] is not None]), got["tests"]["below_threshold"]["count"])
        self.assertIn("nem futott", wb["Új számlák"]["A2"].value)

        ledger = got["account_ledger"]
        ws = wb["Számlakarton"]
        rows = list(ws.iter_rows(values_only=True))
        self.assertEqual(rows[0][0], f"Számlakarton: 384 {ledger['name']}")
        last = next(r for r in rows if r[2] == "Összesen")
        self.assertAlmostEqual(last[7], float(ledger["balance"]), places=4)
        tb384 = next(a for a in got["trial_balance"]["accounts"] if a["account"] == "384")
        self.assertEqual(ledger["balance"], tb384["closing_debit"] - tb384["closing_credit"])

        # The charts are native parts of the workbook: the monthly turnover and the
        # two Benford charts (bars as error bars under the expected curve).
        with zipfile.ZipFile(report) as z:
            charts = sorted(n for n in z.namelist() if re.fullmatch(r"xl/charts/chart\d+\.xml", n))
            self.assertEqual(len(charts), 4)
            parts = [z.read(n).decode() for n in charts]
        monthly = next(p for p in parts if "<c:barChart>" in p)
        self.assertIn("'Havi forgalom'!$B$2:$B$13", monthly)
        self.assertIn("'Havi forgalom'!$C$2:$C$13", monthly)
        benford = [p for p in parts if "<c:lineChart>" in p]
        self.assertEqual(len(benford), 3)
        for p in benford:
            self.assertIn("<c:errBars>", p)
            self.assertIn("Benford!$D$", p)

    def test_prior_year(self):
        now = self.generate("now.xml", "--version", "1.0.1.1", "--items", "800", "--seed", "7", "--year", "2024")
        last = self.generate("last.xml", "--version", "2.0.0.0", "--items", "600", "--seed", "7", "--year", "2023")
        other = self.generate("other.xml", "--version", "1.0.1.1", "--items", "300", "--seed", "8")
        report = os.path.join(self.tmp, "p.xlsx")
        code, got, err = self.analyze_json(now, "-o", report, "--prior", last)
        self.assertEqual(code, 0, err)
        prior = expected(Ledger(last))["trial_balance"]["accounts"]
        closing = {a["account"]: a["closing_debit"] - a["closing_credit"] for a in prior}
        current = {a["account"]: a["closing_debit"] - a["closing_credit"] for a in got["trial_balance"]["accounts"]}
        rows = got["prior_comparison"]["accounts"]
        self.assertEqual([r["account"] for r in rows], sorted(set(closing) | set(current)))
        for r in rows:
            self.assertEqual(r["prior_balance"], closing.get(r["account"], 0))
            self.assertEqual(r["change"], current.get(r["account"], 0) - closing.get(r["account"], 0))
        wb = openpyxl.load_workbook(report)
        self.assertIn("Előző év", wb.sheetnames)

        # The roll-forward: this year's opening balances of the balance-sheet
        # accounts against last year's closing balances.
        mine = expected(Ledger(now))
        opening = {a["account"]: a["opening_debit"] - a["opening_credit"] for a in mine["trial_balance"]["accounts"]}
        sheet = lambda numbers: sorted(n for n in numbers if n[:1] in "1234" and n)
        differences = [{"account": n, "prior_closing": closing.get(n, 0), "opening": opening.get(n, 0),
                        "difference": opening.get(n, 0) - closing.get(n, 0)}
                       for n in sheet(set(closing) | set(opening)) if opening.get(n, 0) != closing.get(n, 0)]
        rf = got["roll_forward"]
        self.assertEqual(rf["differences"], differences)
        self.assertGreater(len(differences), 0)
        self.assertEqual(rf["only_prior"], sheet(set(closing) - set(opening)))
        self.assertEqual(rf["only_current"], sheet(set(opening) - set(closing)))
        self.assertEqual(rf["total_difference"], sum((d["difference"] for d in differences), Decimal(0)))
        self.assertFalse(rf["balanced"])
        rows = list(wb["Nyitó egyenlegek"].iter_rows(values_only=True))
        self.assertEqual(rows[2][0], f"{len(differences)} számla nyitó egyenlege eltér az előző év záró egyenlegétől")

        # Accounts new this year: the items that post to a number without items last year.
        used = {r["account"] for r in expected(Ledger(last))["account_items"].values() if r["items"]}
        new_items = [it for r in mine["account_items"].values() if r["account"] not in used for it in r["items"]]
        new_items = list({id(it): it for it in new_items}.values())
        self.assertEqual((got["tests"]["new_accounts"]["count"], got["tests"]["new_accounts"]["total"]),
                         (len(new_items), sum((it["amount"] for it in new_items), Decimal(0))))
        self.assertEqual(got["tests"]["new_accounts"]["accounts"],
                         sorted({r["account"] for r in mine["account_items"].values()
                                 if r["account"] not in used and r["items"]}))

        # Another company: refused in Hungarian, and no report is written.
        refused = os.path.join(self.tmp, "refused.xlsx")
        code, got, err = self.analyze_json(now, "-o", refused, "--prior", other)
        self.assertEqual(code, 2)
        self.assertFalse(got["ok"])
        self.assertIn("más cég adatait tartalmazza", got["messages"][-1]["text"])
        self.assertFalse(os.path.exists(refused))

    def test_refusals_leave_no_file(self):
        doc = self.generate("small.xml", "--version", "1.0.1.1", "--items", "50")
        code, _, err = self.analyze(doc, "-o", os.path.join(self.tmp, "no", "such", "dir", "r.xlsx"))
        self.assertEqual(code, 2)
        self.assertIn("A fájl mentése nem sikerült", err)
        self.assertFalse(os.path.exists(os.path.join(self.tmp, "no")))

        kept = os.path.join(self.tmp, "kept.xlsx")
        with open(kept, "w") as f:
            f.write("old")
        code, _, err = self.analyze(doc, "-o", kept)
        self.assertEqual(code, 2)
        self.assertIn("--force", err)
        with open(kept) as f:
            self.assertEqual(f.read(), "old")

        code, _, err = self.analyze(doc, "-o", kept, "--force", "--account", "NINCS")
        self.assertEqual(code, 2)
        self.assertIn("nincs ilyen számla: NINCS", err)
        with open(kept) as f:
            self.assertEqual(f.read(), "old")
        self.assertEqual([n for n in os.listdir(self.tmp) if n.startswith(".")], [])

        for bad in (["-o"], ["-o", "r.xls"], ["--largest", "x", "-o", "r.xlsx"],
                    ["--work-hours", "20:00-06:00", "-o", "r.xlsx"], ["--bands", "5,1", "-o", "r.xlsx"],
                    ["--threshold-percent", "100", "-o", "r.xlsx"]):
            code, _, err = self.analyze(doc, *bad)
            self.assertEqual(code, 2, bad)
            self.assertIn("használat: varno analyze", err)
        code, out, _ = self.analyze("--help")
        self.assertEqual(code, 0)
        self.assertIn("--round-multiple", out)

    def test_settings_at_their_limits(self):
        # The limits are the analysis window's: the last value it can set runs, the
        # next one is refused naming the option.
        doc = self.generate("limits.xml", "--version", "1.0.1.1", "--items", "40")
        report = os.path.join(self.tmp, "limits.xlsx")
        cases = [("--late-days", "3660", "3661", "late_recorded", {"days": 3660}),
                 ("--round-min", "2000000000", "2000000001", "round_amounts", None),
                 ("--round-multiple", "100000", "500", "round_amounts", None),
                 ("--rare-below", "1", "0", "rare_pairs", None),
                 ("--largest", "1000000", "0", "largest", None),
                 ("--work-hours", "00:00-24:00", "24:00-24:00", "after_hours", {"from": "00:00:00", "to": "24:00:00"})]
        for option, last, refused, test, settings in cases:
            with self.subTest(option=option):
                code, out, err = self.analyze_json(doc, "-o", report, "--force", option, last)
                self.assertEqual(code, 0, err)
                if settings is not None:
                    self.assertEqual(out["tests"][test]["settings"], settings)
                code, _, err = self.analyze(doc, "-o", report, "--force", option, refused)
                self.assertEqual(code, 2)
                self.assertIn(f"varno analyze: {option}: hibás érték", err)


if __name__ == "__main__":
    clitest.main(verbosity=1)
