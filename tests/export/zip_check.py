#!/usr/bin/python3
"""Structural check of the ZIP container of an .xlsx file, independent of the writer.

    zip_check.py FILE.xlsx [ZIP64_THRESHOLD]

Walks the local headers from the start of the file and the central directory from
its end, and checks that they agree entry by entry (name, method, CRC, sizes,
offsets), that the entries lie back to back with the central directory right
behind them, that every part inflates to its size and CRC with its deflate stream
ending exactly at its compressed size, that every part parses as XML, and that
ZIP64 records appear exactly where a value reaches the threshold (4 GiB unless
given). Prints the problems found and exits 1 when there are any.
"""
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

FFFF32 = 0xFFFFFFFF


def main():
    path = sys.argv[1]
    threshold = int(sys.argv[2]) if len(sys.argv) > 2 else FFFF32
    data = open(path, "rb").read()
    problems = []

    def need(value):
        return value >= threshold

    # End of central directory (no comment is written) and the ZIP64 records.
    eocd = len(data) - 22
    sig, _, _, n16, _, cd_size32, cd_off32, _ = struct.unpack_from("<IHHHHIIH", data, eocd)
    if sig != 0x06054B50:
        print("no end of central directory record at the end of the file")
        return 1
    has64 = eocd >= 20 and struct.unpack_from("<I", data, eocd - 20)[0] == 0x07064B50
    if has64:
        _, _, rec64, disks = struct.unpack_from("<IIQI", data, eocd - 20)
        s64, size64, _, _, _, _, n_a, n_b, cd_size, cd_off = struct.unpack_from("<IQHHIIQQQQ", data, rec64)
        if s64 != 0x06064B50 or size64 != 44 or disks != 1 or n_a != n_b:
            problems.append("bad ZIP64 end record or locator")
        if rec64 != cd_off + cd_size:
            problems.append("ZIP64 end record not right behind the central directory")
        entries = n_a
    else:
        entries, cd_size, cd_off = n16, cd_size32, cd_off32
    want64 = entries >= 0xFFFF or need(cd_size) or need(cd_off)
    if has64 != want64:
        problems.append("ZIP64 end records %s but %s needed" % ("present" if has64 else "missing",
                                                                 "they are" if want64 else "not"))
    for field, value in (("size", (cd_size32, cd_size)), ("offset", (cd_off32, cd_off))):
        if value[0] != (FFFF32 if need(value[1]) else value[1]):
            problems.append("end record: wrong 32-bit directory %s" % field)

    # Central directory.
    central = []
    pos = cd_off
    for _ in range(entries):
        (sig, made, needed, flags, method, _, _, crc, csize32, usize32, nlen, xlen, clen, _, _, _,
         off32) = struct.unpack_from("<IHHHHHHIIIHHHHHII", data, pos)
        if sig != 0x02014B50:
            problems.append("bad central header at %d" % pos)
            break
        name = data[pos + 46:pos + 46 + nlen].decode("ascii")
        extra = data[pos + 46 + nlen:pos + 46 + nlen + xlen]
        values = {"usize": usize32, "csize": csize32, "offset": off32}
        wide = [k for k in ("usize", "csize", "offset") if values[k] == FFFF32]
        if wide:
            if len(extra) != 4 + 8 * len(wide) or struct.unpack_from("<HH", extra) != (1, 8 * len(wide)):
                problems.append("%s: central ZIP64 field does not hold exactly the wide values" % name)
            else:
                for i, k in enumerate(wide):
                    values[k] = struct.unpack_from("<Q", extra, 4 + 8 * i)[0]
        elif xlen:
            problems.append("%s: unexpected central extra field" % name)
        for k in ("usize", "csize", "offset"):
            if (k in wide) != need(values[k]):
                problems.append("%s: central %s %d %s a ZIP64 field" % (name, k, values[k],
                                                                     "has" if k in wide else "lacks"))
        if needed != (45 if wide else 20) or made != needed:
            problems.append("%s: central version %d/%d" % (name, made, needed))
        if flags != 0 or method != 8 or clen != 0:
            problems.append("%s: central flags %d, method %d, comment %d" % (name, flags, method, clen))
        central.append(dict(name=name, crc=crc, **values))
        pos += 46 + nlen + xlen + clen
    if pos != cd_off + cd_size:
        problems.append("central directory size does not match its entries")

    # Local headers, back to back from the start of the file (in the order of the
    # file, which the central directory need not follow).
    pos = 0
    seen = set()
    for c in sorted(central, key=lambda c: c["offset"]):
        name = c["name"]
        if name in seen:
            problems.append("%s: twice in the package" % name)
        seen.add(name)
        if c["offset"] != pos:
            problems.append("%s: local header at %d, not right after the entry before (%d)" % (name, c["offset"], pos))
            pos = c["offset"]
        (sig, needed, flags, method, _, _, crc, csize32, usize32, nlen, xlen) = struct.unpack_from(
            "<IHHHHHIIIHH", data, pos)
        lname = data[pos + 30:pos + 30 + nlen].decode("ascii")
        extra = data[pos + 30 + nlen:pos + 30 + nlen + xlen]
        usize, csize = usize32, csize32
        local64 = xlen > 0
        if local64:
            if xlen != 20 or struct.unpack_from("<HH", extra) != (1, 16) or (usize32, csize32) != (FFFF32, FFFF32):
                problems.append("%s: local ZIP64 field malformed" % name)
            usize, csize = struct.unpack_from("<QQ", extra, 4)
        if sig != 0x04034B50 or lname != name or flags != 0 or method != 8:
            problems.append("%s: local header does not match (name %s, flags %d, method %d)" % (name, lname, flags,
                                                                                              method))
        if (crc, usize, csize) != (c["crc"], c["usize"], c["csize"]):
            problems.append("%s: local CRC/sizes %s differ from central %s" % (
                name, (crc, usize, csize), (c["crc"], c["usize"], c["csize"])))
        if local64 != (need(usize) or need(csize)):
            problems.append("%s: local ZIP64 field %s" % (name, "not needed" if local64 else "missing"))
        if needed != (45 if local64 else 20):
            problems.append("%s: local version %d" % (name, needed))
        start = pos + 30 + nlen + xlen
        packed = data[start:start + csize]
        d = zlib.decompressobj(-15)
        try:
            content = d.decompress(packed)
            if not d.eof or d.unused_data:
                problems.append("%s: deflate stream does not end at the compressed size" % name)
            if len(content) != usize or zlib.crc32(content) != crc:
                problems.append("%s: inflated size or CRC wrong" % name)
            try:
                ET.fromstring(content)
            except ET.ParseError as e:
                problems.append("%s: not well-formed XML: %s" % (name, e))
        except zlib.error as e:
            problems.append("%s: does not inflate: %s" % (name, e))
        pos = start + csize
    if pos != cd_off:
        problems.append("central directory at %d, not right after the last entry (%d)" % (cd_off, pos))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
