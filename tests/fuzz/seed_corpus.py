#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets (tests/fuzz/corpus/) from samples/:
the sample documents cut to two rows a table, one whole sample, the 2.0.0.0 sample
with its data files joined by the data-file mark, and small damaged documents.

    seed_corpus.py            (run from anywhere; rewrites the corpus folder)
"""
import os
import re
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES = os.path.join(HERE, "..", "..", "samples")
OUT = os.path.join(HERE, "corpus")
MARK = b"\n==ADATFAJL==\n"  # fuzz_input.h
TABLES = {b"Naplok", b"Idoszakok", b"Szamlaszamok", b"Partnerek", b"Rogzitok", b"AfaKulcsok", b"FkNaplok",
          b"FkBizonylatok", b"FkTetelek"}


def sample(name):
    with open(os.path.join(SAMPLES, name), "rb") as f:
        return f.read()


def cut(doc, rows=2):
    """The document with at most `rows` rows in each table section."""
    out, section, kept, skipping = [], None, 0, False
    for line in doc.split(b"\r\n"):
        m = re.fullmatch(rb"  <(\w+)>", line)
        if m and m.group(1) in TABLES:
            section, kept = m.group(1), 0
        elif section and line == b"  </" + section + b">":
            section = None
        elif section and re.fullmatch(rb"    <\w+>", line):
            kept += 1
            skipping = kept > rows
        if not skipping:
            out.append(line)
        if section and re.fullmatch(rb"    </\w+>", line):
            skipping = False
    return b"\r\n".join(out)


def main():
    shutil.rmtree(OUT, ignore_errors=True)
    os.makedirs(OUT)
    seeds = {}
    for v in ("1000", "1010", "1011", "1011_win1250"):
        seeds[f"minta_{v}_cut.xml"] = cut(sample(f"minta_{v}.xml"))
    seeds["minta_1011.xml"] = sample("minta_1011.xml")
    main2000 = sample("minta_2000.xml").replace(b"minta_2000_adat", b"adat")
    d1, d2 = cut(sample("minta_2000_adat1.xml")), cut(sample("minta_2000_adat2.xml"))
    seeds["minta_2000_cut.xml"] = main2000 + MARK + d1 + MARK + d2

    base = seeds["minta_1011_cut.xml"]
    text_value = b"<Nev>Vegyes</Nev>"
    assert text_value in base
    damaged = {
        "utf8_overlong_surrogate": base.replace(b"<Penznem>HUF<", b"<Penznem>H\xed\xa0\x80UF<")
                                       .replace(text_value, b"<Nev>Veg\xc0\xafyes\xf5\xff</Nev>"),
        "nul_in_value": base.replace(text_value, b"<Nev>Veg\x00yes</Nev>"),
        "entities": base.replace(b"<Adatok ", b"<!DOCTYPE Adatok [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;\">"
                                               b"<!ENTITY k SYSTEM \"/etc/hostname\">]>\r\n<Adatok ", 1)
                                 .replace(text_value, b"<Nev>&b;&k;&amp;amp;&#39;&#x41;&lt;<![CDATA[x]]></Nev>"),
        "nested_value": base.replace(text_value, b"<Nev><Nev><Nev>x</Nev></Nev></Nev>"),
        "row_not_closed": base.replace(b"    </Naplo>\r\n", b"", 1),
        "cut_in_half": base[: len(base) // 2],
        "declared_1250": base.replace(b'encoding="UTF-8"', b'encoding="windows-1250"', 1),
        "one_line": base.replace(b"\r\n", b""),
        "lf_only": base.replace(b"\r\n", b"\n"),
        "numbers_and_dates": base.replace(b"<Osszeg>", b"<Osszeg>1E400", 1).replace(b"<Osszeg>", b"<Osszeg>-0,5E3x")
                                  .replace(b"<Datum>", b"<Datum>2017-02-30", 1),
        "control_not_a_number": base.replace(b"<FkTetelek>40</FkTetelek>", b"<FkTetelek>4x0</FkTetelek>"),
        "unknown_version": base.replace(b"1.0.1.1", b"3.0.0.0", 1),
        "header_only": base[: base.index(b"</Ellenorzes>") + 13],
        "declaration_only": b'<?xml version="1.0" encoding="UTF-8"?>\r\n',
        "empty": b"",
        "2000_outside_folder": main2000.replace(b"<Nev>adat1.xml", b"<Nev>../adat1.xml") + MARK + d1,
        "2000_one_data_file": main2000 + MARK + d1,
        "2000_empty_fajlok": re.sub(rb"<Fajlok>.*</Fajlok>", b"<Fajlok>\r\n  </Fajlok>", main2000, flags=re.S),
    }
    for name, data in damaged.items():
        seeds[name + ".xml"] = data
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
