"""varno sample and varno evaluate on generated documents: the planned sizes against
our own numerics (incomplete gamma by its series, the binomial and hypergeometric
sums exactly), the selection against our own walk over the population read from
the XML (with our own std::mt19937_64 for the seeded methods), the workpaper read
back with openpyxl, evaluated after openpyxl and LibreOffice filled and saved it
against the Stringer bound worked out here, and every refusal."""
import json
import math
import os
import re
import shutil
import subprocess
import tempfile
import zipfile
from decimal import Decimal
from fractions import Fraction

import openpyxl

import clitest
from analyze_test import Ledger, rows_of

GEN = clitest.ARGS[1]
SOFFICE = shutil.which("soffice")
SCALE = 10000  # ten-thousandths of a forint


# ---- Numerics of our own.

def gamma_p(a, x):
    """The regularized lower incomplete gamma function, by its series."""
    if x <= 0:
        return 0.0
    term = total = 1.0 / a
    k = 0
    while term > total * 1e-17:
        k += 1
        term *= x / (a + k)
        total += term
    return total * math.exp(-x + a * math.log(x) - math.lgamma(a))


def beta_inc(a, b, x):
    """The regularized incomplete beta function I_x(a, b), by its continued fraction."""
    if x <= 0:
        return 0.0
    if x >= 1:
        return 1.0
    if x > (a + 1) / (a + b + 2):
        return 1 - beta_inc(b, a, 1 - x)
    front = math.exp(math.lgamma(a + b) - math.lgamma(a) - math.lgamma(b) + a * math.log(x) + b * math.log1p(-x)) / a
    tiny = 1e-300
    f, c, d = 1.0, 1.0, 0.0
    for i in range(0, 10000):
        m = i // 2
        if i == 0:
            num = 1.0
        elif i % 2 == 0:
            num = m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m))
        else:
            num = -((a + m) * (a + b + m) * x) / ((a + 2 * m) * (a + 2 * m + 1))
        d = 1 + num * d
        d = tiny if abs(d) < tiny else d
        d = 1 / d
        c = 1 + num / c
        c = tiny if abs(c) < tiny else c
        cd = c * d
        f *= cd
        if abs(1 - cd) < 1e-16:
            break
    return front * (f - 1)


def quantile(cdf, p, hi):
    lo = 0.0
    for _ in range(200):
        mid = (lo + hi) / 2
        if cdf(mid) < p:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


def poisson_factor(conf, k):
    return quantile(lambda x: gamma_p(1 + k, x), conf, 100.0 + 10 * k)


def hyper_cdf(k, n, K, N):
    return Fraction(sum(math.comb(K, j) * math.comb(N - K, n - j) for j in range(k + 1)), math.comb(N, n))


def planned_n(likelihood, f, conf, e, units):
    """The smallest n whose bound stays below f: the bound < f exactly when the
    distribution function at f exceeds the confidence (hypergeometric: when
    P(X <= k) <= 1 - conf for K* = ceil(f * N))."""
    for n in range(1, units + 1):
        if likelihood == "poisson":
            if gamma_p(1 + float(e) * n, n * float(f)) > conf:
                return n
        elif likelihood == "binomial":
            k = math.ceil(e * n)
            if k < n and 1 - sum(math.comb(n, j) * float(f) ** j * (1 - float(f)) ** (n - j)
                                 for j in range(k + 1)) > conf:
                return n
        else:
            k = math.ceil(e * n)
            if hyper_cdf(k, n, math.ceil(f * units), units) <= 1 - Fraction(str(conf)):
                return n
    return None


class MT19937_64:
    """std::mt19937_64 as the C++ standard defines it."""
    MASK = (1 << 64) - 1

    def __init__(self, seed):
        self.mt = [seed & self.MASK]
        for i in range(1, 312):
            prev = self.mt[-1]
            self.mt.append((6364136223846793005 * (prev ^ (prev >> 62)) + i) & self.MASK)
        self.index = 312

    def __call__(self):
        if self.index == 312:
            for i in range(312):
                x = (self.mt[i] & 0xFFFFFFFF80000000) | (self.mt[(i + 1) % 312] & 0x7FFFFFFF)
                self.mt[i] = self.mt[(i + 156) % 312] ^ (x >> 1) ^ (0xB5026F5AA96619E9 if x & 1 else 0)
            self.index = 0
        y = self.mt[self.index]
        self.index += 1
        y ^= (y >> 29) & 0x5555555555555555
        y ^= (y << 17) & 0x71D67FFFEDA60000
        y ^= (y << 37) & 0xFFF7EEE000000000
        y ^= y >> 43
        return y & self.MASK


# ---- The population and the selection, from the XML.

def population(ledger, accounts=(), journals=(), periods=(), min_value=None, max_value=None, band=None):
    """(positions, book values in ten-thousandths, left out for a zero amount); band is (from, to or None)."""
    def account_ok(it):
        if not accounts:
            return True
        for side in (ledger.side(it["Tartozik"]), ledger.side(it["Kovetel"])):
            if side is None:
                continue
            number = ledger.accounts[side][0] if side in ledger.accounts else str(side)
            for a in accounts:
                if number == a or (a.endswith("*") and number.startswith(a[:-1])):
                    return True
        return False

    positions, values, zero = [], [], 0
    for pos, it in enumerate(ledger.items):
        doc = it["doc"]
        if not account_ok(it):
            continue
        if journals and not (doc and doc["Naplo"] is not None and int(doc["Naplo"]) in journals):
            continue
        if periods and not (doc and doc["Idoszak"] is not None and int(doc["Idoszak"]) in periods):
            continue
        b = int(abs(it["amount"]) * SCALE)
        if b == 0:
            zero += 1
            continue
        if (min_value is not None and b < min_value * SCALE) or (max_value is not None and b > max_value * SCALE):
            continue
        if band is not None and (b < band[0] * SCALE or (band[1] is not None and b >= band[1] * SCALE)):
            continue
        positions.append(pos)
        values.append(b)
    return positions, values, zero


def select(values, method, n, start=None, seed=None):
    """The selected items as the JSON lists them: (row, book value, hits, key)."""
    units = values if method != "records" else [SCALE] * len(values)
    T = sum(units)
    draw = MT19937_64(seed) if seed is not None else None
    if method in ("mus", "records"):
        s = start if start is not None else ((draw() >> 11) * T >> 53) // n
        points = [k * T + s * n for k in range(n)]
    elif method == "cell":
        points = [k * T + ((draw() >> 11) * T >> 53) for k in range(n)]
    else:
        points = sorted(((draw() >> 11) * T >> 53) * n for _ in range(n))
    out, before, p = [], 0, 0
    for i, u in enumerate(units):
        hits = 0
        while p < len(points) and points[p] < (before + u) * n:
            hits += 1
            p += 1
        key = u * n >= T
        if hits or key:
            out.append((i, Decimal(values[i]) / SCALE, hits, key))
        before += u
    return out


def money(x):
    return Decimal(str(x))


class SampleTest(clitest.ClassTempFolderTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.doc = os.path.join(cls.tmp, "doc.xml")
        subprocess.run([GEN, "--items", "3000", "--seed", "11", "--out", cls.doc], check=True, capture_output=True)
        cls.ledger = Ledger(cls.doc)

    def out(self, name):
        return os.path.join(self.tmp, name)

    def sample(self, *args, out="s.xlsx"):
        code, stdout, err = clitest.run("sample", self.doc, "-o", self.out(out), "--force", "--json", *args)
        return code, json.loads(stdout, parse_float=Decimal), err

    def evaluate(self, path, *args):
        code, stdout, err = clitest.run("evaluate", path, "--json", *args)
        return code, json.loads(stdout, parse_float=Decimal), err

    def test_mt19937_64_of_the_standard(self):
        g = MT19937_64(5489)
        for _ in range(9999):
            g()
        self.assertEqual(g(), 9981545732273789042)

    def test_planned_sizes(self):
        _, values, _ = population(self.ledger)
        B = sum(values)
        cases = []
        for likelihood in ("poisson", "binomial"):
            for e in ("0", "0.005", "0.01", "0.02", "0.025"):
                cases.append((likelihood, "mus", ["--materiality-fraction", "0.05"], Fraction("0.05"), e, "0.95"))
        cases += [
            ("poisson", "mus", ["--materiality-fraction", "0.03"], Fraction("0.03"), "0.01", "0.9"),
            ("binomial", "records", ["--materiality-fraction", "0.1"], Fraction("0.1"), "0.02", "0.99"),
            # 150 000 000.5 of the book value as the amount.
            ("poisson", "mus", ["--materiality", "150000000.5"], Fraction(1500000005 * 1000, B), "0.01", "0.95"),
            ("binomial", "mus", ["--materiality", "150000000.5"], Fraction(1500000005 * 1000, B), "0", "0.95"),
        ]
        # Hypergeometric over the 3000 items (records), exactly.
        for e in ("0", "0.01", "0.025"):
            cases.append(("hypergeometric", "records", ["--materiality-fraction", "0.05"], Fraction("0.05"), e,
                          "0.95"))
        cases.append(("hypergeometric", "records", ["--materiality", "150000000.5"], Fraction(1500000005 * 1000, B),
                      "0.02", "0.9"))
        for likelihood, method, materiality, f, e, conf in cases:
            with self.subTest(likelihood=likelihood, method=method, materiality=materiality, expected=e, conf=conf):
                code, got, err = self.sample("--likelihood", likelihood, "--method", method, *materiality,
                                             "--expected", e, "--confidence", conf, "--seed", "1")
                self.assertEqual(code, 0, err)
                units = len(values) if method == "records" else math.ceil(B / SCALE)
                want = planned_n(likelihood, f, float(conf), Fraction(e), units)
                self.assertEqual(got["planning"]["n"], want)
                self.assertAlmostEqual(float(got["planning"]["materiality_fraction"]), float(f), places=12)
                self.assertEqual(got["planning"]["likelihood"], likelihood)

    def test_selection_with_a_start_and_filters(self):
        for method, start, filters in (
                ("mus", "1234567.8912", []),
                ("records", "3.25", []),
                ("mus", "50000", ["--accounts", "311,38*,5*", "--min-value", "1000"]),
                ("mus", "20000", ["--journals", "2,4", "--periods", "1,2,3", "--max-value", "5000000"]),
                ("mus", "20000", ["--bands", "100000,1000000", "--band", "2", "--accounts", "38*"])):
            with self.subTest(method=method, filters=filters):
                args = dict(zip(filters[::2], filters[1::2]))
                band = None
                if "--band" in args:
                    edges = [0, *map(int, args["--bands"].split(",")), None]
                    band = (edges[int(args["--band"]) - 1], edges[int(args["--band"])])
                given = dict(accounts=args["--accounts"].split(",") if "--accounts" in args else [],
                             journals=[int(j) for j in args.get("--journals", "").split(",") if j],
                             periods=[int(p) for p in args.get("--periods", "").split(",") if p],
                             min_value=int(args["--min-value"]) if "--min-value" in args else None,
                             max_value=int(args["--max-value"]) if "--max-value" in args else None)
                positions, values, zero = population(self.ledger, band=band, **given)
                code, got, err = self.sample("--method", method, "--materiality-fraction", "0.05", "--start", start,
                                             *filters)
                self.assertEqual(code, 0, err)
                pop = got["population"]
                self.assertEqual((pop["items"], pop["book_value"], pop["left_out_zero"]),
                                 (len(values), Decimal(sum(values)) / SCALE, zero))
                self.assertEqual(pop["filters"], {**given, "band": band and {"from": band[0], "to": band[1]}})
                if band:
                    params = {r[0]: r[1] for r in openpyxl.load_workbook(self.out("s.xlsx"))["Mintavétel"].iter_rows(
                        min_row=2, values_only=True)}
                    self.assertEqual((params["Értéksáv alja (a sávba tartozik)"],
                                      params["Értéksáv teteje (már nem tartozik a sávba)"]), band)
                    self.assertEqual(params["Számlák"], "38*")
                sel = got["selection"]
                n = got["planning"]["n"]
                want = select(values, method, n, start=int(Decimal(start) * SCALE))
                self.assertEqual([(i["row"], i["book_value"], i["hits"], i["key_item"]) for i in sel["items"]], want)
                self.assertEqual(sel["start"], Decimal(start))
                self.assertIsNone(sel["seed"])
                self.assertEqual(sel["points"], n)
                self.assertEqual(sel["selected_items"], len(want))
                self.assertEqual(sel["key_items"], sum(1 for w in want if w[3]))
                T = sum(values) if method != "records" else len(values) * SCALE
                self.assertEqual(sel["interval"], Decimal((2 * T + n) // (2 * n)) / SCALE)

    def test_seeded_samples_are_the_same_everywhere(self):
        _, values, _ = population(self.ledger)
        for method in ("mus", "records", "cell", "random"):
            with self.subTest(method=method):
                runs = [self.sample("--method", method, "--materiality-fraction", "0.02", "--seed", "4242",
                                    out=f"seed{i}.xlsx")[1]["selection"] for i in range(2)]
                self.assertEqual(runs[0], runs[1])
                n = runs[0]["points"]
                want = select(values, method, n, seed=4242)
                self.assertEqual([(i["row"], i["book_value"], i["hits"], i["key_item"]) for i in runs[0]["items"]],
                                 want)
                self.assertEqual(runs[0]["seed"], 4242)
                if method in ("mus", "records"):
                    T = sum(values) if method == "mus" else len(values) * SCALE
                    self.assertEqual(runs[0]["start"], Decimal(((MT19937_64(4242)() >> 11) * T >> 53) // n) / SCALE)
                else:
                    self.assertIsNone(runs[0]["start"])
        # Without a start or a seed one is drawn, shown, and gives the sample again.
        _, first, _ = self.sample("--materiality-fraction", "0.05", out="drawn.xlsx")
        seed = first["selection"]["seed"]
        self.assertIsInstance(seed, int)
        _, again, _ = self.sample("--materiality-fraction", "0.05", "--seed", str(seed), out="again.xlsx")
        self.assertEqual(again["selection"], first["selection"])

    # ---- The workpaper and its evaluation.

    def workpaper(self, name, *args):
        code, got, err = self.sample(*args, out=name)
        self.assertEqual(code, 0, err)
        return self.out(name), got

    def fill(self, path, out, audited):
        """Fills "Auditált érték" with audited(book value, key) for every item row."""
        wb = openpyxl.load_workbook(path)
        ws = wb["Minta"]
        head = [c.value for c in ws[1]]
        book, key, aud = head.index("Könyv szerinti érték"), head.index("Kulcstétel"), head.index("Auditált érték")
        for r in range(2, ws.max_row + 1):
            ws.cell(r, aud + 1).value = audited(r, ws.cell(r, book + 1).value, ws.cell(r, key + 1).value == "igen")
        wb.save(out)
        return out

    def stringer(self, got, rows, conf, materiality):
        """Our own evaluation of a monetary-unit sample: rows of (book, audited, hits, key)."""
        n = got["selection"]["points"]
        J = float(got["population"]["book_value"]) / n
        over, under, likely, key_over, key_under, misstated = [], [], 0.0, 0.0, 0.0, 0
        for book, audited, hits, key in rows:
            m = float(book) - audited
            misstated += abs(m) > 1e-9
            if key:
                key_over += max(m, 0)
                key_under += max(-m, 0)
                likely += m
                continue
            t = m / float(book)
            likely += J * t * hits
            over += [t] * hits if t > 0 else []
            under += [-t] * hits if t < 0 else []

        def bound(ts):
            ts = sorted(ts, reverse=True)
            factors = [poisson_factor(conf, k) for k in range(len(ts) + 1)]
            return J * (factors[0] + sum((factors[i + 1] - factors[i]) * t for i, t in enumerate(ts)))

        upper, upper_under = bound(over) + key_over, bound(under) + key_under
        return {"method": got["selection"]["method"], "n": n, "misstated_items": misstated, "most_likely": likely,
                "upper_limit": upper, "upper_limit_understatement": upper_under, "materiality": materiality,
                "conclusion": "elfogadható" if upper < materiality and upper_under < materiality else "nem elfogadható"}

    def assert_evaluation(self, got, want):
        for k in ("method", "n", "misstated_items", "conclusion"):
            self.assertEqual(got[k], want[k], k)
        for k in ("most_likely", "upper_limit", "upper_limit_understatement", "materiality"):
            self.assertAlmostEqual(float(got[k]), want[k], delta=max(0.01, abs(want[k]) * 1e-12), msg=k)

    def test_evaluation_of_filled_workpapers(self):
        _, values, _ = population(self.ledger)
        # Enough points for three key items: the interval below the third largest value.
        n = -(-sum(values) // sorted(values, reverse=True)[2])
        path, got = self.workpaper("wp.xlsx", "--n", str(n), "--materiality-fraction", "0.05", "--start", "10")
        self.assertGreaterEqual(got["selection"]["key_items"], 3)

        wb = openpyxl.load_workbook(path)
        self.assertEqual(wb.sheetnames, ["Mintavétel", "Minta"])
        params = {r[0]: r[1] for r in wb["Mintavétel"].iter_rows(min_row=2, values_only=True)}
        self.assertEqual(params["Kiválasztási módszer"], "mus")
        self.assertEqual(params["Mintaelemszám"], n)
        self.assertEqual(params["Megbízhatósági szint"], 0.95)
        self.assertEqual(params["Kezdőpont"], 10)
        self.assertEqual(params["Cég"], rows_of(self.doc, "Cegadatok")[0]["Nev"])
        self.assertEqual(params["Sokaság: tételek száma"], len(values))
        ws = wb["Minta"]
        head = [c.value for c in ws[1]]
        self.assertEqual(head[:3], ["Mintatétel", "Sorszám a sokaságban", "Bizonylat azo."])
        self.assertEqual(head[-6:], ["Könyv szerinti érték", "Találat", "Kulcstétel", "Auditált érték", "Megjegyzés",
                                     "Ellenőrzőkód"])
        rows = list(ws.iter_rows(min_row=2, values_only=True))
        self.assertEqual(len(rows), got["selection"]["selected_items"])
        for r, item in zip(rows, got["selection"]["items"]):
            self.assertEqual(r[1], item["row"] + 1)
            self.assertEqual(money(r[-6]), item["book_value"])
            self.assertEqual((r[-5], r[-4] == "igen"), (item["hits"], item["key_item"]))
            self.assertIsNone(r[-3])
        self.assertEqual(ws.cell(2, len(head) - 5).number_format, "#,##0.00")
        self.assertEqual(ws.cell(2, len(head) - 2).number_format, "#,##0.00")

        # Untouched: the first audited value is missing.
        code, res, _ = self.evaluate(path)
        self.assertEqual(code, 2)
        self.assertIn("2. sorában hiányzik az auditált érték", res["messages"][-1]["text"])

        # Overstatements (one item entirely), an understatement, a key item over and
        # one under; the rest as booked.
        plain = [i for i, it in enumerate(got["selection"]["items"]) if not it["key_item"]]
        keys = [i for i, it in enumerate(got["selection"]["items"]) if it["key_item"]]
        changes = {plain[0] + 2: lambda b: round(b * 0.5, 2), plain[1] + 2: lambda b: round(b * 0.8, 2),
                   plain[2] + 2: lambda b: 0, plain[3] + 2: lambda b: round(b * 1.3, 2),
                   keys[0] + 2: lambda b: b - 1000, keys[1] + 2: lambda b: b + 500.25}
        audited = lambda r, b, key: changes[r](b) if r in changes else b
        filled = self.fill(path, self.out("filled.xlsx"), audited)
        expect_rows = [(it["book_value"], audited(i + 2, float(it["book_value"]), it["key_item"]), it["hits"],
                        it["key_item"]) for i, it in enumerate(got["selection"]["items"])]
        want = self.stringer(got, expect_rows, 0.95, float(got["planning"]["materiality"]))
        code, res, err = self.evaluate(filled)
        self.assertEqual(code, 0 if want["conclusion"] == "elfogadható" else 1, err)
        self.assert_evaluation(res, want)
        self.assertEqual(res["misstated_items"], 6)

        # A materiality the upper limit reaches: not acceptable, exit code 1.
        path2, got2 = self.workpaper("wp2.xlsx", "--n", str(n), "--materiality", str(int(want["upper_limit"]) - 1),
                                     "--start", "10")
        self.assertEqual(got2["selection"], got["selection"])
        filled2 = self.fill(path2, self.out("filled2.xlsx"), audited)
        code, res2, _ = self.evaluate(filled2)
        self.assertEqual(code, 1)
        self.assertEqual(res2["conclusion"], "nem elfogadható")

        # The same workpaper saved by LibreOffice evaluates alike.
        self.assertTrue(SOFFICE, "LibreOffice (soffice) is needed: tools/install-deps.sh installs it")
        saved = os.path.join(self.tmp, "lo")
        os.makedirs(saved, exist_ok=True)
        profile = tempfile.mkdtemp()
        try:
            subprocess.run([SOFFICE, "-env:UserInstallation=file://" + profile, "--headless", "--convert-to", "xlsx",
                            "--outdir", saved, filled], check=True, capture_output=True, timeout=600)
        finally:
            shutil.rmtree(profile, ignore_errors=True)
        code, res3, err = self.evaluate(os.path.join(saved, "filled.xlsx"))
        self.assertEqual(code, 0 if want["conclusion"] == "elfogadható" else 1, err)
        self.assertEqual(res3, res)

        # openpyxl writes every text as an inline string, LibreOffice through the
        # shared strings; rows in reverse order in the sheet's XML, and a shared
        # text made inline, read alike too.
        shuffled = self.out("shuffled.xlsx")
        with zipfile.ZipFile(os.path.join(saved, "filled.xlsx")) as src, \
                zipfile.ZipFile(shuffled, "w", zipfile.ZIP_DEFLATED) as dst:
            strings = re.findall(r"<si>(.*?)</si>", src.read("xl/sharedStrings.xml").decode(), re.S)
            index = next(i for i, t in enumerate(strings) if re.fullmatch(r"<t[^>]*>igen</t>", t))
            for name in src.namelist():
                data = src.read(name)
                if name == "xl/worksheets/sheet2.xml":
                    text = data.decode()
                    start, end = text.index("<sheetData>") + 11, text.index("</sheetData>")
                    body = re.findall(r"<row .*?</row>", text[start:end], re.S)
                    self.assertEqual(len(body), len(rows) + 1)
                    text = text[:start] + "".join([body[0]] + body[:0:-1]) + text[end:]
                    text, count = re.subn(f't="s"><v>{index}</v>', 't="inlineStr"><is><t>igen</t></is>', text)
                    self.assertGreater(count, 0)
                    data = text.encode()
                dst.writestr(name, data)
        code, res4, err = self.evaluate(shuffled)
        self.assertEqual(res4, res, err)

    def test_records_evaluation(self):
        path, got = self.workpaper("rec.xlsx", "--method", "records", "--likelihood", "binomial",
                                   "--materiality-fraction", "0.1", "--seed", "8")
        n = got["selection"]["points"]
        items = got["selection"]["items"]
        cut = {2: 0.5, 3: 0.25}  # taintings of the second and third item
        filled = self.fill(path, self.out("rec-filled.xlsx"),
                           lambda r, b, key: round(b * (1 - cut.get(r - 1, 0)), 2))
        code, res, err = self.evaluate(filled)
        self.assertEqual(res["method"], "records", err)
        B = float(got["population"]["book_value"])
        k = sum(1 - round(float(items[i - 1]["book_value"]) * (1 - t), 2) / float(items[i - 1]["book_value"])
                for i, t in cut.items())
        rate = quantile(lambda x: beta_inc(1 + k, n - k, x), 0.95, 1.0)
        self.assertAlmostEqual(float(res["upper_limit"]), B * rate, delta=0.01)
        self.assertAlmostEqual(float(res["upper_limit_understatement"]),
                               B * quantile(lambda x: beta_inc(1, n, x), 0.95, 1.0), delta=0.01)
        self.assertAlmostEqual(float(res["most_likely"]), B * k / n, delta=0.01)
        self.assertEqual(res["misstated_items"], 2)

    def test_changed_workpapers_are_refused(self):
        path, got = self.workpaper("ref.xlsx", "--materiality-fraction", "0.05", "--seed", "3")
        filled = self.fill(path, self.out("ref-filled.xlsx"), lambda r, b, key: b)
        code, _, err = self.evaluate(filled)
        self.assertEqual(code, 0, err)
        selected = got["selection"]["selected_items"]

        def edited(name, edit):
            wb = openpyxl.load_workbook(filled)
            edit(wb)
            out = self.out(name)
            wb.save(out)
            return out

        labels = [r[0] for r in openpyxl.load_workbook(filled)["Mintavétel"].iter_rows(values_only=True)]

        def set_parameter(label, value):
            def edit(wb):
                wb["Mintavétel"].cell(labels.index(label) + 1, 2).value = value
            return edit

        def copy_row(wb):
            ws = wb["Minta"]
            new = ws.max_row + 1
            for c in range(1, ws.max_column + 1):
                ws.cell(new, c).value = ws.cell(3, c).value

        cases = [
            ("confidence", set_parameter("Megbízhatósági szint", 0.9),
             f"„Mintavétel” munkalap {labels.index('Megbízhatósági szint') + 1}. sora megváltozott"),
            ("company", set_parameter("Cég", "Más Kft."), "„Mintavétel” munkalap 4. sora megváltozott"),
            ("missingAudited", lambda wb: setattr(wb["Minta"].cell(5, wb["Minta"].max_column - 2), "value", None),
             "„Minta” munkalap 5. sorában hiányzik az auditált érték"),
            ("textAudited", lambda wb: setattr(wb["Minta"].cell(6, wb["Minta"].max_column - 2), "value", "abc"),
             "„Minta” munkalap 6. sorában az auditált érték nem szám: „abc”"),
            ("bookValue", lambda wb: setattr(wb["Minta"].cell(4, wb["Minta"].max_column - 5), "value", 1),
             "„Minta” munkalap 4. sora nem a kiválasztott minta sora"),
            ("removed", lambda wb: wb["Minta"].delete_rows(7), "hiányzik a minta 6. tétele (eredetileg a 7. sor)"),
            ("copied", copy_row, f"„Minta” munkalap {selected + 2}. sora a minta 2. tételét ismétli"),
            ("added", lambda wb: setattr(wb["Minta"].cell(selected + 3, 1), "value", "Összesen"),
             f"„Minta” munkalap {selected + 3}. sora nem a kiválasztott minta sora"),
            ("sheet", lambda wb: setattr(wb["Minta"], "title", "Mintám"), "nincs benne „Minta” munkalap"),
        ]
        for name, edit, message in cases:
            with self.subTest(name):
                code, res, _ = self.evaluate(edited(name + ".xlsx", edit))
                self.assertEqual(code, 2)
                self.assertFalse(res["ok"])
                self.assertIn(message, res["messages"][-1]["text"])
        # A note beside the table and a second note column do no harm.
        noted = edited("noted.xlsx", lambda wb: setattr(wb["Minta"].cell(3, wb["Minta"].max_column - 1), "value",
                                                           "rendben"))
        self.assertEqual(self.evaluate(noted)[0], 0)
        code, _, err = clitest.run("evaluate", self.doc)
        self.assertEqual(code, 2)
        self.assertIn("nem .xlsx munkafüzet", err)

    def test_bad_parameters_write_nothing(self):
        _, values, _ = population(self.ledger)
        B = Decimal(sum(values)) / SCALE
        target = self.out("never.xlsx")
        cases = [
            (["--materiality", "0"], "--materiality"),
            (["--materiality", str(B + 1)], "--materiality"),
            (["--materiality-fraction", "1.5"], "--materiality-fraction"),
            (["--materiality-fraction", "0.05", "--confidence", "1"], "--confidence"),
            (["--materiality-fraction", "0.05", "--confidence", "0"], "--confidence"),
            (["--materiality-fraction", "0.05", "--expected", "0.05"], "--expected"),
            (["--materiality-fraction", "0.05", "--expected", "-0.01"], "--expected"),
            (["--materiality-fraction", "0.05", "--method", "records", "--n", str(len(values) + 1)], "--n"),
            (["--materiality-fraction", "0.05", "--n", "0"], "--n"),
            (["--materiality-fraction", "0.05", "--start", str(B)], "--start"),
            (["--materiality-fraction", "0.05", "--method", "cell", "--start", "1"], "--start"),
            (["--materiality-fraction", "0.05", "--accounts", "NINCS"], "A sokaság üres"),
            (["--materiality-fraction", "0.0001", "--expected", "0.00009", "--method", "records"],
             "--materiality-fraction"),
        ]
        for args, named in cases:
            with self.subTest(args=args):
                code, out, err = clitest.run("sample", self.doc, "-o", target, "--json", *args)
                self.assertEqual(code, 2, err)
                got = json.loads(out)
                self.assertFalse(got["ok"])
                self.assertIn(named, got["messages"][-1]["text"])
                self.assertNotIn("population", got)
                self.assertFalse(os.path.exists(target))
        for args, named in (
                (["--materiality-fraction", "0.05", "--confidence", "x"], "--confidence"),
                (["--materiality-fraction", "0.05", "--method", "stratified"], "--method"),
                ([], "--materiality"),
                (["--materiality", "1", "--materiality-fraction", "0.05"], "--materiality"),
                (["--materiality", "1", "--seed", "1", "--start", "1"], "--seed"),
                (["--materiality", "1", "--band", "6"], "--band: hibás érték (1 és 5 közötti sávszám)"),
                (["--materiality", "1", "--bands", "1000", "--band", "3"], "--band: hibás érték (1 és 2 "),
                (["--materiality", "1", "--bands", "5000,1000", "--band", "1"], "--bands: hibás érték"),
                (["--materiality", "1", "--bands", "1000"], "--bands: csak a --band mellett")):
            with self.subTest(args=args):
                code, _, err = clitest.run("sample", self.doc, "-o", target, *args)
                self.assertEqual(code, 2)
                self.assertIn("használat: varno sample", err)
                self.assertIn(named, err)
                self.assertFalse(os.path.exists(target))
        self.assertEqual([n for n in os.listdir(self.tmp) if n.startswith(".")], [])


if __name__ == "__main__":
    clitest.main(verbosity=1)
