#!/usr/bin/python3
"""Dumps what an .xlsx book holds beyond its cells' values, as openpyxl reads it.

    book_dump.py FILE.xlsx

Output, one fact per line, tab-separated, UTF-8 (rows and columns 0-based):
    style  <sheet> <row> <column> <number format> <bold 0/1> <font size> <bottom border or -> <wrap 0/1> <vertical or ->
    pane   <sheet> <top left cell of the scrolling pane>
    chart  <sheet> <kind> <from column> <from row> <to column> <to row> <title>
    series <sheet> <chart> <name> <categories> <values>
"""
import sys

import openpyxl


def out(*fields):
    sys.stdout.write("\t".join(str(f) for f in fields) + "\n")


def title_of(chart):
    try:
        return "".join(r.t for p in chart.title.tx.rich.p for r in (p.r or []))
    except AttributeError:
        return ""


def main():
    wb = openpyxl.load_workbook(sys.argv[1])
    for si, ws in enumerate(wb.worksheets):
        for row in ws.iter_rows():
            for c in row:
                if c.value is None:
                    continue
                out("style", si, c.row - 1, c.column - 1, c.number_format, int(bool(c.font.b)), float(c.font.sz),
                    c.border.bottom.style or "-", int(bool(c.alignment.wrap_text)), c.alignment.vertical or "-")
        if ws.freeze_panes:
            out("pane", si, ws.freeze_panes)
        for k, ch in enumerate(ws._charts):
            a = ch.anchor
            out("chart", si, ch.tagname, a._from.col, a._from.row, a.to.col, a.to.row, title_of(ch))
            for s in ch.series:
                out("series", si, k, s.tx.v if s.tx is not None else "", s.cat.numRef.f, s.val.numRef.f)


if __name__ == "__main__":
    main()
