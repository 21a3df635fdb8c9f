#!/usr/bin/python3
"""Checks the record structure of an .xls file beyond what xlrd looks at.

    biff_check.py FILE.xls

Reads the "Workbook" stream with xlrd's own compound-file reader and checks the
offsets and counts that Excel relies on: BOUNDSHEET offsets, the shared string
table and its CONTINUE splits, EXTSST, INDEX, ROW/DBCELL blocks and DIMENSIONS.
Prints "ok" and exits 0, or prints every problem and exits 1.
"""
import struct
import sys

import xlrd.compdoc

MAX_DATA = 8224
CELL_IDS = {0x00FD: "LABELSST", 0x0203: "NUMBER", 0x027E: "RK", 0x0201: "BLANK"}

problems = []


def fail(msg):
    problems.append(msg)


def records(data):
    pos = 0
    while pos + 4 <= len(data):
        if not any(data[pos:]):
            return  # zero padding after the last record
        rid, size = struct.unpack_from("<HH", data, pos)
        yield pos, rid, data[pos + 4:pos + 4 + size]
        pos += 4 + size
    if pos != len(data) and any(data[pos:]):
        fail("stream ends inside a record header at %d" % pos)


def check_sst(recs, start):
    """Parses SST + CONTINUE starting at index `start`; returns (total, strings, string positions)."""
    pos, rid, data = recs[start]
    total, unique = struct.unpack_from("<II", data, 0)
    pieces = [(pos, data, 8)]
    i = start + 1
    while i < len(recs) and recs[i][1] == 0x003C:
        pieces.append((recs[i][0], recs[i][2], 0))
        i += 1
    strings, where = [], []
    pi, off = 0, 8
    rec_pos, rec_data = pieces[0][0], pieces[0][1]
    while len(strings) < unique:
        if off >= len(rec_data):
            pi += 1
            if pi >= len(pieces):
                fail("SST: %d strings found, %d declared" % (len(strings), unique))
                break
            rec_pos, rec_data, off = pieces[pi][0], pieces[pi][1], 0
            continue
        if off + 3 > len(rec_data):
            fail("SST: string header of string %d split over records" % len(strings))
            break
        where.append((rec_pos + 4 + off, rec_pos))
        nchars, flags = struct.unpack_from("<HB", rec_data, off)
        if flags & 0x0C:
            fail("SST: rich text or extended string %d" % len(strings))
        wide = flags & 1
        off += 3
        if nchars and off >= len(rec_data):
            fail("SST: string %d has its header at the end of a record without a character" % len(strings))
        chars = []
        got = 0
        while got < nchars:
            if off >= len(rec_data):
                pi += 1
                if pi >= len(pieces):
                    fail("SST: string %d runs past the table" % len(strings))
                    return total, strings, where
                rec_pos, rec_data = pieces[pi][0], pieces[pi][1]
                wide = rec_data[0] & 1
                off = 1
                continue
            size = 2 if wide else 1
            avail = (len(rec_data) - off) // size
            if (len(rec_data) - off) % size and avail < nchars - got:
                fail("SST: a UTF-16 character of string %d is cut in two" % len(strings))
            n = min(avail, nchars - got)
            raw = rec_data[off:off + n * size]
            chars.append(raw.decode("utf-16-le" if wide else "latin-1"))
            off += n * size
            got += n
        strings.append("".join(chars))
    return total, strings, where


def main():
    raw = open(sys.argv[1], "rb").read()
    doc = xlrd.compdoc.CompDoc(raw, logfile=open("/dev/null", "w"))
    stream = bytes(doc.get_named_stream("Workbook"))
    if len(stream) < 4096:
        fail("Workbook stream of %d bytes: under 4096 it lies in the small-block area" % len(stream))
    recs = list(records(stream))
    by_pos = {pos: k for k, (pos, _, _) in enumerate(recs)}
    for pos, rid, data in recs:
        if len(data) > MAX_DATA:
            fail("record 0x%04X at %d has %d bytes" % (rid, pos, len(data)))

    if recs[0][1] != 0x0809 or struct.unpack_from("<H", recs[0][2], 2)[0] != 0x0005:
        fail("stream does not start with the globals BOF")
    globals_end = next(k for k, r in enumerate(recs) if r[1] == 0x000A)
    sheets = []
    fonts = xfs = 0
    sst = None
    extsst = None
    for k in range(globals_end + 1):
        pos, rid, data = recs[k]
        if rid == 0x0085:
            sheets.append(struct.unpack_from("<I", data, 0)[0])
        elif rid == 0x0031:
            fonts += 1
        elif rid == 0x00E0:
            xfs += 1
            font = struct.unpack_from("<H", data, 0)[0]
            if font == 4 or font > fonts:
                fail("XF %d uses font %d" % (xfs - 1, font))
        elif rid == 0x00FC:
            sst = check_sst(recs, k)
        elif rid == 0x00FF:
            extsst = data
    if sheets and sheets[0] != recs[globals_end][0] + 4:
        fail("first sheet does not start right after the globals' EOF")

    refs = 0
    for si, ply in enumerate(sheets):
        k = by_pos.get(ply)
        if k is None or recs[k][1] != 0x0809 or struct.unpack_from("<H", recs[k][2], 2)[0] != 0x0010:
            fail("BOUNDSHEET %d offset %d is not a worksheet BOF" % (si, ply))
            continue
        end = next(j for j in range(k, len(recs)) if recs[j][1] == 0x000A)
        sheet = recs[k:end + 1]
        index = [r for r in sheet if r[1] == 0x020B]
        dims = [r for r in sheet if r[1] == 0x0200]
        defcol = [r for r in sheet if r[1] == 0x0055]
        if len(index) != 1 or sheet[1][1] != 0x020B:
            fail("sheet %d: INDEX is not the record after BOF" % si)
            continue
        if len(dims) != 1 or len(defcol) != 1:
            fail("sheet %d: DIMENSIONS or DEFCOLWIDTH missing" % si)
            continue
        ipos, _, idata = index[0]
        _, rw_mic, rw_mac, ib_xf = struct.unpack_from("<IIII", idata, 0)
        dbcell_ptrs = [struct.unpack_from("<I", idata, 16 + 4 * n)[0] for n in range((len(idata) - 16) // 4)]
        if ib_xf != defcol[0][0]:
            fail("sheet %d: INDEX points at %d for DEFCOLWIDTH, which is at %d" % (si, ib_xf, defcol[0][0]))
        dbcells = [r[0] for r in sheet if r[1] == 0x00D7]
        if dbcell_ptrs != dbcells:
            fail("sheet %d: INDEX DBCELL offsets %s differ from %s" % (si, dbcell_ptrs[:5], dbcells[:5]))

        cells = []
        rows = {}
        for j, (pos, rid, data) in enumerate(sheet):
            if rid in CELL_IDS:
                rw, col, xf = struct.unpack_from("<HHH", data, 0)
                cells.append((pos, rw, col))
                if xf >= xfs:
                    fail("sheet %d: cell (%d,%d) uses XF %d of %d" % (si, rw, col, xf, xfs))
                if rid == 0x00FD:
                    refs += 1
                    isst = struct.unpack_from("<I", data, 6)[0]
                    if sst is None or isst >= len(sst[1]):
                        fail("sheet %d: LABELSST index %d out of range" % (si, isst))
            elif rid == 0x0208:
                rw, c0, c1 = struct.unpack_from("<HHH", data, 0)
                rows[rw] = (pos, c0, c1)
        if [c[1] for c in cells] != sorted(c[1] for c in cells):
            fail("sheet %d: cells not in row order" % si)
        by_row = {}
        for pos, rw, col in cells:
            by_row.setdefault(rw, []).append((pos, col))
        if set(by_row) != set(rows):
            fail("sheet %d: ROW records for %d rows, cells in %d" % (si, len(rows), len(by_row)))
        for rw, lst in by_row.items():
            if rw in rows:
                _, c0, c1 = rows[rw]
                cols = [c for _, c in lst]
                if (c0, c1) != (min(cols), max(cols) + 1):
                    fail("sheet %d row %d: ROW spans %d-%d, cells %d-%d" % (si, rw, c0, c1, min(cols), max(cols) + 1))
                if cols != sorted(set(cols)):
                    fail("sheet %d row %d: cells not in column order or repeated" % (si, rw))
        d_rmic, d_rmac, d_cmic, d_cmac = struct.unpack_from("<IIHH", dims[0][2], 0)
        if cells:
            want = (min(c[1] for c in cells), max(c[1] for c in cells) + 1,
                    min(c[2] for c in cells), max(c[2] for c in cells) + 1)
        else:
            want = (0, 0, 0, 0)
        if (d_rmic, d_rmac, d_cmic, d_cmac) != want:
            fail("sheet %d: DIMENSIONS %s, cells %s" % (si, (d_rmic, d_rmac, d_cmic, d_cmac), want))
        if (rw_mic, rw_mac) != want[:2]:
            fail("sheet %d: INDEX rows %s, cells %s" % (si, (rw_mic, rw_mac), want[:2]))

        # Blocks: each DBCELL points back at its first ROW and at each row's first cell.
        first_cell = {}
        for pos, rw, col in cells:
            first_cell.setdefault(rw, pos)
        seen_rows = 0
        for dpos in dbcells:
            ddata = recs[by_pos[dpos]][2]
            back = struct.unpack_from("<I", ddata, 0)[0]
            offs = [struct.unpack_from("<H", ddata, 4 + 2 * n)[0] for n in range((len(ddata) - 4) // 2)]
            rpos = dpos - back
            kk = by_pos.get(rpos)
            if kk is None or recs[kk][1] != 0x0208:
                fail("sheet %d: DBCELL at %d does not point at a ROW record" % (si, dpos))
                continue
            block_rows = []
            while recs[kk][1] == 0x0208:
                block_rows.append(struct.unpack_from("<H", recs[kk][2], 0)[0])
                kk += 1
            seen_rows += len(block_rows)
            if len(offs) != len(block_rows) or len(block_rows) > 32:
                fail("sheet %d: DBCELL at %d has %d offsets for %d rows" % (si, dpos, len(offs), len(block_rows)))
                continue
            if len({r // 32 for r in block_rows}) != 1:
                fail("sheet %d: block at %d spans more than one 32-row block" % (si, rpos))
            at = rpos + 20
            for n, rw in enumerate(block_rows):
                at += offs[n]
                if first_cell.get(rw) != at:
                    fail("sheet %d: DBCELL at %d: row %d's first cell is at %s, offsets give %d"
                         % (si, dpos, rw, first_cell.get(rw), at))
                    break
        if seen_rows != len(rows):
            fail("sheet %d: %d rows in DBCELL blocks, %d ROW records" % (si, seen_rows, len(rows)))

    if sst is not None:
        total, strings, where = sst
        if total != refs:
            fail("SST declares %d references, the sheets have %d" % (total, refs))
        if extsst is None:
            fail("EXTSST missing")
        else:
            dsst = struct.unpack_from("<H", extsst, 0)[0]
            buckets = (len(extsst) - 2) // 8
            want = min(-(-len(strings) // dsst), 128) if strings else 0
            if dsst < 8 or buckets != want:
                fail("EXTSST: %d strings per bucket, %d buckets, expected %d" % (dsst, buckets, want))
            for b in range(min(buckets, want)):
                ib, cb = struct.unpack_from("<IH", extsst, 2 + 8 * b)
                spos, rpos = where[b * dsst]
                if ib != spos or cb != spos - rpos:
                    fail("EXTSST bucket %d: (%d,%d), string at (%d,%d)" % (b, ib, cb, spos, spos - rpos))
    if problems:
        print("\n".join(problems[:50]))
        sys.exit(1)
    print("ok")


if __name__ == "__main__":
    main()
