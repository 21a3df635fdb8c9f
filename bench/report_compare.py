#!/usr/bin/python3
"""Compares two report workbooks (.xlsx) as a reader sees them, for a change of
the writer that must not change the report.

    report_compare.py BEFORE.xlsx AFTER.xlsx

Cell by cell (openpyxl): the sheets in order, every cell's value and type, its
number format, its font's boldness and size, the line under it, its wrapping and
vertical alignment; per sheet the column widths and the frozen panes. Chart by
chart: every chart part (xl/charts/*.xml) byte for byte, and the drawing that
places the charts of each sheet (the anchors), both found through the sheets'
relationships, so parts may be numbered or ordered differently.

Numbers compare equal when they are the same double, or when BEFORE holds
AFTER's value rounded to 16 significant digits (a writer that prints "%.16G").
The "Készült:" line of the summary (when the report was made) is left out.
Prints the differences (at most 20 per sheet) and exits 1 when there are any.
"""
import posixpath
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

import openpyxl

NS = {
    "m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
    "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "p": "http://schemas.openxmlformats.org/package/2006/relationships",
}
REL = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}id"


def rels(z, part):
    folder, name = posixpath.split(part)
    path = posixpath.join(folder, "_rels", name + ".rels")
    if path not in z.namelist():
        return {}
    root = ET.fromstring(z.read(path))
    return {r.get("Id"): posixpath.normpath(posixpath.join(folder, r.get("Target")))
            for r in root.findall("p:Relationship", NS)}


def sheet_parts(z):
    """Sheet name -> its part, in the workbook's order."""
    book = ET.fromstring(z.read("xl/workbook.xml"))
    targets = rels(z, "xl/workbook.xml")
    return [(s.get("name"), targets[s.get(REL)]) for s in book.find("m:sheets", NS)]


def sheet_layout(z, part):
    """Column widths by column, the frozen pane, the charts (chart XML, anchor XML)."""
    head = z.read(part)
    cut = head.find(b"<sheetData")
    tail = head[head.rfind(b"</sheetData>"):]
    root = ET.fromstring(head[:cut] + b"</worksheet>")
    widths = {}
    cols = root.find("m:cols", NS)
    for c in (cols if cols is not None else []):
        for k in range(int(c.get("min")), int(c.get("max")) + 1):
            widths[k] = float(c.get("width"))
    pane = root.find("m:sheetViews/m:sheetView/m:pane", NS)
    frozen = None if pane is None else (pane.get("xSplit"), pane.get("ySplit"), pane.get("topLeftCell"),
                                        pane.get("state"))
    charts = []
    m = re.search(rb'<drawing r:id="([^"]+)"', tail)
    if m:
        drawing = rels(z, part)[m.group(1).decode()]
        targets = rels(z, drawing)
        text = z.read(drawing).decode()
        for anchor in re.findall(r"<xdr:twoCellAnchor>.*?</xdr:twoCellAnchor>", text):
            rid = re.search(r'r:id="([^"]+)"', anchor).group(1)
            place = re.sub(r"<xdr:graphicFrame.*</xdr:graphicFrame>", "", anchor)
            charts.append((z.read(targets[rid]), place))
    return widths, frozen, charts


def same_number(before, after):
    if before == after:
        return True
    return isinstance(before, float) and isinstance(after, (int, float)) and before == float("%.16G" % after)


def cell_facts(c):
    return (c.data_type, c.number_format, bool(c.font.b), float(c.font.sz or 11), c.border.bottom.style,
            bool(c.alignment.wrap_text), c.alignment.vertical)


def main():
    before_path, after_path = sys.argv[1:3]
    problems = []
    with zipfile.ZipFile(before_path) as zb, zipfile.ZipFile(after_path) as za:
        sb, sa = sheet_parts(zb), sheet_parts(za)
        if [n for n, _ in sb] != [n for n, _ in sa]:
            problems.append("sheets differ: %s / %s" % ([n for n, _ in sb], [n for n, _ in sa]))
        layouts = {}
        for (name, pb), (_, pa) in zip(sb, sa):
            lb, la = sheet_layout(zb, pb), sheet_layout(za, pa)
            layouts[name] = len(lb[2])
            if lb[0] != la[0]:
                problems.append("%s: column widths %s / %s" % (name, lb[0], la[0]))
            if lb[1] != la[1]:
                problems.append("%s: frozen panes %s / %s" % (name, lb[1], la[1]))
            if len(lb[2]) != len(la[2]):
                problems.append("%s: %d / %d charts" % (name, len(lb[2]), len(la[2])))
            for k, ((cb, ab), (ca, aa)) in enumerate(zip(lb[2], la[2])):
                if cb != ca:
                    problems.append("%s: chart %d differs" % (name, k + 1))
                if ab != aa:
                    problems.append("%s: chart %d placed differently:\n  %s\n  %s" % (name, k + 1, ab, aa))

    wb = openpyxl.load_workbook(before_path, read_only=True)
    wa = openpyxl.load_workbook(after_path, read_only=True)
    cells = 0
    for name in wb.sheetnames:
        if name not in wa.sheetnames:
            continue
        found = 0
        rows_b, rows_a = wb[name].iter_rows(), wa[name].iter_rows()
        r = 0
        while True:
            rb, ra = next(rows_b, None), next(rows_a, None)
            if rb is None and ra is None:
                break
            r += 1
            kb = {c.column: c for c in (rb or ()) if c.value is not None}
            ka = {c.column: c for c in (ra or ()) if c.value is not None}
            made = name == wb.sheetnames[0] and any(c.value == "Készült:" for c in kb.values())
            for col in sorted(set(kb) | set(ka)):
                cb, ca = kb.get(col), ka.get(col)
                cells += 1
                if made and col == 2:
                    continue
                where = "%s!%s%d" % (name, openpyxl.utils.get_column_letter(col), r)
                if cb is None or ca is None:
                    diff = "only in %s: %r" % ("before" if ca is None else "after", (cb or ca).value)
                elif not same_number(cb.value, ca.value) and cb.value != ca.value:
                    diff = "%r / %r" % (cb.value, ca.value)
                elif cell_facts(cb) != cell_facts(ca):
                    diff = "format %s / %s" % (cell_facts(cb), cell_facts(ca))
                else:
                    continue
                found += 1
                if found <= 20:
                    problems.append("%s: %s" % (where, diff))
        if found > 20:
            problems.append("%s: %d differences in all" % (name, found))
    for p in problems:
        print(p)
    print("%d sheets, %d cells, %d charts compared: %s" % (
        len(wb.sheetnames), cells, sum(layouts.values()), "the same" if not problems else "DIFFERENT"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
