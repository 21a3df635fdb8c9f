#!/usr/bin/env bash
# Line-reader throughput: `varno info` on a 1.0.1.1 document of N ledger items
# whose control-number section stands at the very end, so the header reader
# reads every line of the file. Usage: bench/header_scan.sh [build-dir] (N=... to resize).
set -euo pipefail
BUILD=${1:-build/release}
N=${N:-1000000}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT="$ROOT/build/bench"
mkdir -p "$OUT"
DOC="$OUT/scan_1011_${N}.xml"
if [ ! -f "$DOC" ]; then
  echo "Writing $DOC ..."
  /usr/bin/python3 - "$DOC" "$N" <<'PY'
import sys
path, n = sys.argv[1], int(sys.argv[2])
head = """<?xml version="1.0" encoding="UTF-8"?>
<Adatok xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">
  <XMLAdatok>
    <Verzio>1.0.1.1</Verzio>
    <LetrehozoProgram>
      <Nev>Bench</Nev>
      <Verzio>1</Verzio>
    </LetrehozoProgram>
    <Letrehozva>2017-10-13T08:30:00</Letrehozva>
  </XMLAdatok>
  <Cegadatok>
    <Nev>Árvíztűrő Kft.</Nev>
    <Adoszam>12345678-2-41</Adoszam>
    <KezdoDatum>2017-01-01</KezdoDatum>
    <VegsoDatum>2017-12-31</VegsoDatum>
    <Penznem>HUF</Penznem>
    <PenzEgyseg>MNB alapegység</PenzEgyseg>
    <Cim>
      <Orszag>Magyarország</Orszag>
      <Telepules>Szeged</Telepules>
      <Irszam>6720</Irszam>
      <KozterNev>Fő</KozterNev>
      <KozterJell>utca</KozterJell>
      <Hazszam>3</Hazszam>
      <Epulet/>
      <Lepcsohaz/>
      <Emelet/>
      <Ajto/>
    </Cim>
    <KapcsolatTarto/>
    <Telefonszam/>
  </Cegadatok>
  <FkTetelek>
"""
tet = """    <Tet>
      <BizID>{b}</BizID>
      <TetID>{i}</TetID>
      <Szoveg>Szállítói számla kiegyenlítése {i}</Szoveg>
      <Tartozik>454</Tartozik>
      <Kovetel>384</Kovetel>
      <Osszeg>{i}.50</Osszeg>
      <DevOsszeg/>
      <DevNem/>
      <AfaAlap/>
      <AfaKulcs/>
      <Partner>12</Partner>
      <PuAzo/>
      <TeljDatum>2017-03-01</TeljDatum>
      <FizHatarido>2017-03-15</FizHatarido>
      <Szt/>
      <SztTetID/>
      <Rogzito>1</Rogzito>
      <Rogzitve>2017-03-01T10:20:30</Rogzitve>
    </Tet>
"""
tail = """  </FkTetelek>
  <Ellenorzes>
    <Naplok>0</Naplok>
    <Idoszakok>0</Idoszakok>
    <Szamlaszamok>0</Szamlaszamok>
    <Partnerek>0</Partnerek>
    <Rogzitok>0</Rogzitok>
    <FkBizonylatok>0</FkBizonylatok>
    <FkTetelek>%d</FkTetelek>
  </Ellenorzes>
</Adatok>
""" % n
with open(path, "w", encoding="utf-8", newline="\r\n") as f:
    f.write(head)
    chunk = []
    for i in range(1, n + 1):
        chunk.append(tet.format(b=(i + 1) // 2, i=i))
        if len(chunk) == 10000:
            f.write("".join(chunk)); chunk = []
    f.write("".join(chunk))
    f.write(tail)
PY
fi
ls -l "$DOC"
/usr/bin/time -v "$BUILD/varno" info "$DOC" >/dev/null 2>"$OUT/header_scan.time"
grep -E "Elapsed|Maximum resident" "$OUT/header_scan.time"
