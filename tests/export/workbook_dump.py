#!/usr/bin/python3
"""Dumps a workbook as read by an independent reader, one fact per line.

    workbook_dump.py FILE.xlsx   (openpyxl)
    workbook_dump.py FILE.xls    (xlrd)

Output, tab-separated, UTF-8:
    sheet  <index> <name>
    width  <sheet> <column> <width as the reader reports it>
    cell   <sheet> <row> <column> <type> <value> <number format id> <bold 0/1>
type: n number, d date (value: the serial), s text, b blank. Rows and columns
are 0-based. Tabs, newlines, carriage returns and backslashes in texts are
escaped as \\t \\n \\r \\\\.
"""
import sys


def esc(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def out(*fields):
    sys.stdout.write("\t".join(str(f) for f in fields) + "\n")


def decode_ooxml_escapes():
    """Makes openpyxl read the package's character escapes of shared strings.

    A text holds a character that XML cannot (a control character) as "_xHHHH_", and
    a literal "_x" of that shape with its underscore escaped as "_x005F_". openpyxl
    3.0 only drops "x005F_" and leaves the other escapes as they are; this reads
    both, in one pass, as the format defines them (and as LibreOffice reads them).
    """
    import re
    import openpyxl.reader.excel as excel
    from openpyxl.cell.text import Text
    from openpyxl.xml.constants import SHEET_MAIN_NS
    from openpyxl.xml.functions import iterparse

    escape = re.compile("_x([0-9A-Fa-f]{4})_")

    def read_string_table(xml_source):
        strings = []
        for _, node in iterparse(xml_source):
            if node.tag == "{%s}si" % SHEET_MAIN_NS:
                strings.append(escape.sub(lambda m: chr(int(m.group(1), 16)), Text.from_tree(node).content))
                node.clear()
        return strings

    excel.read_string_table = read_string_table


def dump_xlsx(path):
    import datetime
    import openpyxl
    from openpyxl.styles.numbers import BUILTIN_FORMATS_REVERSE
    from openpyxl.utils import get_column_letter
    from openpyxl.utils.datetime import to_excel

    decode_ooxml_escapes()
    wb = openpyxl.load_workbook(path)
    for si, ws in enumerate(wb.worksheets):
        out("sheet", si, ws.title)
        for letter, dim in sorted(ws.column_dimensions.items()):
            if dim.customWidth or dim.width:
                first = dim.min or openpyxl.utils.column_index_from_string(letter)
                last = dim.max or first
                for col in range(first, last + 1):
                    out("width", si, col - 1, repr(float(dim.width)))
        for row in ws.iter_rows():
            for cell in row:
                value = cell.value
                fmt = BUILTIN_FORMATS_REVERSE.get(cell.number_format, -1)
                bold = 1 if cell.font is not None and cell.font.b else 0
                if value is None:
                    # Blanks that carry a font or a number format, as xlrd lists them.
                    if cell.has_style and (bold or cell.number_format != "General"):
                        out("cell", si, cell.row - 1, cell.column - 1, "b", "", fmt, bold)
                    continue
                if isinstance(value, (datetime.datetime, datetime.date, datetime.time)):
                    kind, shown = "d", repr(float(to_excel(value)))
                elif isinstance(value, bool):
                    kind, shown = "n", repr(float(value))
                elif isinstance(value, (int, float)):
                    kind, shown = "n", repr(float(value))
                else:
                    kind, shown = "s", esc(str(value))
                out("cell", si, cell.row - 1, cell.column - 1, kind, shown, fmt, bold)


def dump_xls(path):
    import xlrd

    book = xlrd.open_workbook(path, formatting_info=True, ragged_rows=True)
    kinds = {xlrd.XL_CELL_NUMBER: "n", xlrd.XL_CELL_DATE: "d", xlrd.XL_CELL_TEXT: "s",
             xlrd.XL_CELL_BLANK: "b"}
    for si in range(book.nsheets):
        sh = book.sheet_by_index(si)
        out("sheet", si, sh.name)
        for col in sorted(sh.colinfo_map):
            out("width", si, col, repr(sh.colinfo_map[col].width / 256.0))
        for r in range(sh.nrows):
            for c in range(sh.row_len(r)):
                cell = sh.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                kind = kinds.get(cell.ctype, "?")
                xf = book.xf_list[cell.xf_index]
                bold = 1 if book.font_list[xf.font_index].bold else 0
                if kind == "s":
                    shown = esc(cell.value)
                elif kind == "b":
                    shown = ""
                else:
                    shown = repr(float(cell.value))
                out("cell", si, r, c, kind, shown, xf.format_key, bold)


def main():
    path = sys.argv[1]
    sys.stdout.reconfigure(encoding="utf-8", newline="\n")
    if path.lower().endswith(".xls"):
        dump_xls(path)
    else:
        dump_xlsx(path)


if __name__ == "__main__":
    main()
