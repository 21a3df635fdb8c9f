#!/usr/bin/env bash
# Captures what the programs of a build put out, and compares two captures, so
# that a change meant to keep the outputs as they are can be shown to do so.
#
#   tools/compare_outputs.sh capture BUILD OUT   run everything, write it to OUT
#   tools/compare_outputs.sh compare OUT1 OUT2   list every difference; exit 1 if any
#
# A capture covers the samples and generated documents of every schema family
# (and a few broken ones): `varno info` (text and JSON), `varno load --json
# --dump-tables`, both workbooks of `varno export` read back cell by cell
# (tests/export/workbook_dump.py), the findings file and the output of `varno
# check`, `varno validate`, `varno analyze --json` with its report workbook read
# back, `varno sample` with its workpaper read back and `varno evaluate`, every
# command's --help, sets of wrong settings, and the screenshots of
# the three screenshot tools (run under Xvfb when the build has them). Texts are
# compared with the capture's folder and the times of day masked; pictures pixel
# by pixel; a picture that differs is named with the rows that differ (a text
# cursor that blinks and the times in a checker's list differ from run to run).
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
PY=/usr/bin/python3

usage() {
  sed -n '4,6p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

# ------------------------------------------------------------------ capture

capture() {
  local build out target
  build=$(cd "$1" && pwd) || exit 2
  mkdir -p "$2" || exit 2
  target=$(cd "$2" && pwd)
  # Always the same folder, so that the windows show the same paths in every
  # capture; the result is moved to the folder asked for at the end.
  out="${TMPDIR:-/tmp}/varno-capture"
  rm -rf "$out" "${target:?}"/*
  mkdir -p "$out"
  local varno="$build/varno" gen="$build/varno-gen"
  [ -x "$varno" ] && [ -x "$gen" ] || { echo "no varno or varno-gen in $build" >&2; exit 2; }
  cd "$out" || exit 2
  mkdir -p docs text work shots

  # The documents: the samples, generated ones of every family, broken ones.
  cp "$ROOT"/samples/*.xml docs/
  local -a gens=(
    "g1000 --version 1.0.0.0 --items 2500 --seed 3"
    "g1010 --version 1.0.1.0 --items 2500 --special-chars --missing-tkod"
    "g1011 --version 1.0.1.1 --items 2500 --encoding windows-1250 --eol lf --shuffle --overlong"
    "g1011w --version 1.0.1.1 --items 800 --wrong-control FkTetelek --empty pair --closing-period"
    "g2000 --version 2.0.0.0 --items 3000 --files 3 --long-decimals --comma-decimals"
    "g2000m --version 2.0.0.0 --items 900 --files 3 --missing-file 2 --wrong-control Rogzitok"
    "g1010np --version 1.0.1.0 --items 300 --no-parameters"
  )
  local g name
  for g in "${gens[@]}"; do
    name=${g%% *}
    # shellcheck disable=SC2086
    "$gen" --out "docs/$name.xml" ${g#* } >/dev/null || echo "varno-gen failed: $g" >&2
  done
  sed 's|<FkTetelek>[0-9]*</FkTetelek>|<FkTetelek>x</FkTetelek>|' docs/minta_1011.xml >docs/bad_control.xml
  grep -v 'Cegadatok>' docs/minta_1010.xml >docs/bad_nocegadatok.xml
  sed 's|<Verzio>1.0.1.0</Verzio>|<Verzio>1.0.2.0</Verzio>|' docs/minta_1010.xml >docs/bad_version.xml

  local doc base i
  for doc in docs/*.xml; do
    base=$(basename "$doc" .xml)
    case "$base" in *_adat[0-9]*) continue ;; esac
    run "$base.info.txt" "$varno" info "$doc"
    run "$base.info.json" "$varno" info "$doc" --json
    run "$base.load.json" "$varno" load "$doc" --json --dump-tables "work/$base.tables"
    if [ -d "work/$base.tables" ]; then
      for f in "work/$base.tables"/*; do cp "$f" "text/$base.table.$(basename "$f")"; done
    fi
    for kind in xlsx xls; do
      run "$base.export_$kind.txt" "$varno" export "$doc" -o "work/$base.$kind" --force
      [ -f "work/$base.$kind" ] && "$PY" "$ROOT/tests/export/workbook_dump.py" "work/$base.$kind" \
        >"text/$base.export_$kind.dump" 2>&1
    done
    run "$base.check.txt" "$varno" check "$doc" -o "work/$base.findings.txt"
    [ -f "work/$base.findings.txt" ] && cp "work/$base.findings.txt" "text/$base.findings.txt"
    run "$base.check_some.txt" "$varno" check "$doc" --checks structure,format,pk,control
    run "$base.validate.txt" "$varno" validate "$doc"
    run "$base.analyze.json" "$varno" analyze "$doc" -o "work/$base.report.xlsx" --json --force
    [ -f "work/$base.report.xlsx" ] && "$PY" "$ROOT/tests/export/workbook_dump.py" "work/$base.report.xlsx" \
      >"text/$base.report.dump" 2>&1
  done
  # The analyses with settings other than the defaults, and with the prior year.
  run "settings.analyze.json" "$varno" analyze docs/g1011.xml -o work/settings.xlsx --json --force \
    --weekend-date both --work-hours 07:30-18:00 --late-days 10 --round-min 50000 --round-multiple 10000 \
    --series-by-prefix --rare-below 5 --largest 7 --per-period --opening-prefix Nyit
  [ -f work/settings.xlsx ] && "$PY" "$ROOT/tests/export/workbook_dump.py" work/settings.xlsx >text/settings.report.dump
  run "journals.analyze.json" "$varno" analyze docs/g1010.xml -o work/journals.xlsx --json --force \
    --opening-journals 1,2 --weekend-date recorded
  # Audit sampling: the summary, the JSON and the workpaper read back (the time of
  # the selection and the check codes, which follow from it, masked), and the
  # evaluation of a workpaper not filled in.
  local -a samples=(
    "mus --materiality-fraction 0.05 --seed 7"
    "records --materiality-fraction 0.05 --method records --likelihood binomial --confidence 0.9 --expected 0.01 --start 3"
    "cell --materiality-fraction 0.02 --method cell --seed 11 --accounts 38*,4* --min-value 10 --max-value 900000"
    "band --materiality-fraction 0.1 --seed 5 --bands 10000,100000 --band 2 --journals 1,2 --periods 1,2,3"
    "random --n 25 --materiality-fraction 0.05 --method random --seed 3 --likelihood hypergeometric"
  )
  local s b
  for s in "${samples[@]}"; do
    name=${s%% *}
    # shellcheck disable=SC2086
    run "sample_$name.txt" "$varno" sample docs/g1011.xml -o "work/sample_$name.xlsx" --force ${s#* }
    # shellcheck disable=SC2086
    run "sample_$name.json" "$varno" sample docs/g1011.xml -o "work/sample_$name.xlsx" --force --json ${s#* }
    [ -f "work/sample_$name.xlsx" ] && "$PY" "$ROOT/tests/export/workbook_dump.py" "work/sample_$name.xlsx" 2>&1 |
      sed -e 's/[0-9]\{4\}-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]/<TIME>/' \
        -e 's/\t[0-9A-F]\{8\}\t/\t<CODE>\t/' >"text/sample_$name.workpaper.dump"
  done
  run "evaluate_unfilled.json" "$varno" evaluate work/sample_mus.xlsx --json
  local -a badSamples=(
    "" "--materiality x" "--materiality 0" "--materiality-fraction 1.5" "--materiality-fraction x"
    "--materiality 1 --materiality-fraction 0.1" "--materiality-fraction 0.05 --confidence 1"
    "--materiality-fraction 0.05 --confidence x" "--materiality-fraction 0.05 --expected 0.05"
    "--materiality-fraction 0.05 --likelihood normal" "--materiality-fraction 0.05 --n x"
    "--materiality-fraction 0.05 --n -5" "--materiality-fraction 0.05 --n 500001" "--materiality-fraction 0.05 --method x"
    "--materiality-fraction 0.05 --start x" "--materiality-fraction 0.05 --method cell --start 1"
    "--materiality-fraction 0.05 --seed -1" "--materiality-fraction 0.05 --seed 1 --start 1"
    "--materiality-fraction 0.05 --accounts 1,,2" "--materiality-fraction 0.05 --journals x"
    "--materiality-fraction 0.05 --periods 1,x" "--materiality-fraction 0.05 --min-value -1"
    "--materiality-fraction 0.05 --max-value x" "--materiality-fraction 0.05 --min-value 5 --max-value 4"
    "--materiality-fraction 0.05 --band 6" "--materiality-fraction 0.05 --band x"
    "--materiality-fraction 0.05 --bands 1000 --band 3" "--materiality-fraction 0.05 --bands 5000,1000 --band 1"
    "--materiality-fraction 0.05 --bands 1000" "--materiality-fraction 0.05 --accounts NINCS"
  )
  i=0
  for b in "${badSamples[@]}"; do
    i=$((i + 1))
    rm -f work/bad.xlsx
    # shellcheck disable=SC2086
    run "bad_sample_$i.txt" "$varno" sample docs/minta_1011.xml -o work/bad.xlsx --json $b
  done
  # Help texts and refused settings (the messages and the exit codes).
  run "help.txt" "$varno" --help
  local cmd
  for cmd in info load export check validate analyze sample evaluate; do run "help_$cmd.txt" "$varno" "$cmd" --help; done
  local -a bad=(
    "--late-days x" "--late-days -1" "--late-days 3661" "--late-days 100001" "--round-min 2000000001"
    "--round-min 900000000001" "--round-multiple 0" "--round-multiple 500" "--round-multiple 1000000"
    "--rare-below 0" "--rare-below 1000001" "--largest 0" "--largest 1000001" "--work-hours 20:00-06:00"
    "--work-hours 06:00-24:00" "--work-hours 6-7" "--weekend-date never" "--opening-journals 1,x"
  )
  i=0
  for b in "${bad[@]}"; do
    i=$((i + 1))
    rm -f work/bad.xlsx
    # shellcheck disable=SC2086
    run "bad_setting_$i.txt" "$varno" analyze docs/minta_1011.xml -o work/bad.xlsx --json --force $b
  done
  run "bad_checks.txt" "$varno" check docs/minta_1011.xml --checks structure,nothing

  # Screenshots, when the build has the tools and there is an X server to start.
  if command -v xvfb-run >/dev/null; then
    local shot tool
    for shot in "viewer varnoview-shots minta_1011" "viewer1000 varnoview-shots minta_1000" \
      "viewer2000 varnoview-shots minta_2000" "probe varnoprobe-shots minta_1011" \
      "analysis varnoview-analysis-shots minta_1011"; do
      read -r name tool base <<<"$shot"
      [ -x "$build/$tool" ] || continue
      # Each run with settings of its own (folders, recent documents, choices).
      mkdir -p "work/config_$name"
      XDG_CONFIG_HOME="$out/work/config_$name" xvfb-run -a -s "-screen 0 1280x1024x24" "$build/$tool" \
        "docs/$base.xml" "shots/$name" >"work/shots_$name.log" 2>&1 || echo "$tool failed on $base (see work/shots_$name.log)" >&2
    done
  fi
  cd "$ROOT" || exit 2
  mv "$out"/* "$target"/ && rmdir "$out"
  echo "captured into $target"
}

# Runs a command; its output (stdout, then stderr) and exit code go to text/NAME
# with the capture's folder shown as <OUT> and times of day as hh:mm:ss.
run() {
  local name=$1
  shift
  "$@" >"work/stdout" 2>"work/stderr"
  local rc=$?
  {
    cat work/stdout
    echo "--- stderr"
    cat work/stderr
    echo "--- exit $rc"
  } | mask >"text/$name"
}

mask() { sed -e "s|$PWD|<OUT>|g" -e 's/[0-9]\{4\}-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]/<TIME>/g'; }

# ------------------------------------------------------------------ compare

compare() {
  local a=$1 b=$2 status=0
  [ -d "$a/text" ] && [ -d "$b/text" ] || { echo "not captures: $a $b" >&2; exit 2; }
  # Findings files hold the times of the run.
  local f rel
  while IFS= read -r rel; do
    if [ ! -f "$b/$rel" ]; then
      echo "only in $a: $rel"
      status=1
    elif ! cmp -s <(masked "$a/$rel") <(masked "$b/$rel"); then
      echo "differs: $rel"
      diff <(masked "$a/$rel") <(masked "$b/$rel") | head -20
      status=1
    fi
  done < <(cd "$a" && find text -type f | sort)
  while IFS= read -r rel; do
    [ -f "$a/$rel" ] || { echo "only in $b: $rel"; status=1; }
  done < <(cd "$b" && find text shots -type f -name '*' | sort)
  while IFS= read -r rel; do
    if [ ! -f "$b/$rel" ]; then
      echo "only in $a: $rel"
      status=1
    elif ! cmp -s "$a/$rel" "$b/$rel"; then
      local d
      d=$("$PY" - "$a/$rel" "$b/$rel" <<'EOF'
import struct, sys, zlib

def pixels(path):
    data = open(path, "rb").read()
    pos, chunks = 8, []
    width = height = 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            width, height, depth, color = struct.unpack(">IIBB", body[:10])
            channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[color] * depth // 8
        elif kind == b"IDAT":
            chunks.append(body)
        pos += 12 + n
    raw = zlib.decompress(b"".join(chunks))
    stride = width * channels
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        f, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b, c = prev[x], prev[x - channels] if x >= channels else 0
            if f == 1: line[x] = (line[x] + a) & 255
            elif f == 2: line[x] = (line[x] + b) & 255
            elif f == 3: line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, rows

wa, ha, ra = pixels(sys.argv[1])
wb, hb, rb = pixels(sys.argv[2])
if (wa, ha) != (wb, hb):
    print(f"size {wa}x{ha} vs {wb}x{hb}")
else:
    rows = [i for i, (x, y) in enumerate(zip(ra, rb)) if x != y]
    spans = []
    for i in rows:
        if spans and spans[-1][1] == i - 1:
            spans[-1][1] = i
        else:
            spans.append([i, i])
    print("rows " + ", ".join(f"{a}-{b}" for a, b in spans) + f" of {ha} differ" if rows else "same pixels")
EOF
)
      if [ "$d" != "same pixels" ]; then
        echo "picture differs: $rel ($d)"
        status=1
      fi
    fi
  done < <(cd "$a" && find shots -type f -name '*.png' | sort)
  [ $status -eq 0 ] && echo "no differences"
  return $status
}

masked() { sed -e 's/[0-9]\{4\}-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]/<TIME>/g' "$1"; }

case "${1:-}" in
  capture) [ $# -eq 3 ] || usage; capture "$2" "$3" ;;
  compare) [ $# -eq 3 ] || usage; compare "$2" "$3" ;;
  *) usage ;;
esac
