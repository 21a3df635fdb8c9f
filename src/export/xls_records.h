/*
 * Gives the .xls writer its record numbers, fixed values and the means to append records to a byte
 * vector. A record is opened by constructing a Rec, filled field by field and closed with End(),
 * which computes the length from how far the vector has grown. Values are split into bytes by
 * shifting, so the output is little-endian on any host. The Patch functions overwrite bytes
 * already written, for lengths and stream offsets known only later.
 */
#pragma once
// BIFF8 record identifiers and a little-endian record builder for the .xls writer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace varno::biff {

// Workbook globals.
constexpr uint16_t kBof = 0x0809;
constexpr uint16_t kEof = 0x000A;
constexpr uint16_t kInterfaceHdr = 0x00E1;
constexpr uint16_t kMms = 0x00C1;
constexpr uint16_t kInterfaceEnd = 0x00E2;
constexpr uint16_t kWriteAccess = 0x005C;
constexpr uint16_t kCodepage = 0x0042;
constexpr uint16_t kDsf = 0x0161;
constexpr uint16_t kTabId = 0x013D;
constexpr uint16_t kFnGroupCount = 0x009C;
constexpr uint16_t kWindowProtect = 0x0019;
constexpr uint16_t kProtect = 0x0012;
constexpr uint16_t kPassword = 0x0013;
constexpr uint16_t kProt4Rev = 0x01AF;
constexpr uint16_t kProt4RevPass = 0x01BC;
constexpr uint16_t kBackup = 0x0040;
constexpr uint16_t kHideObj = 0x008D;
constexpr uint16_t kWindow1 = 0x003D;
constexpr uint16_t kDateMode = 0x0022;
constexpr uint16_t kPrecision = 0x000E;
constexpr uint16_t kRefreshAll = 0x01B7;
constexpr uint16_t kBookBool = 0x00DA;
constexpr uint16_t kFont = 0x0031;
constexpr uint16_t kXf = 0x00E0;
constexpr uint16_t kStyle = 0x0293;
constexpr uint16_t kUsesElfs = 0x0160;
constexpr uint16_t kBoundSheet = 0x0085;
constexpr uint16_t kCountry = 0x008C;
constexpr uint16_t kSst = 0x00FC;
// Carries on the shared string table when it outgrows one record.
constexpr uint16_t kContinue = 0x003C;
constexpr uint16_t kExtSst = 0x00FF;

// Worksheet.
constexpr uint16_t kIndex = 0x020B;
constexpr uint16_t kCalcMode = 0x000D;
constexpr uint16_t kCalcCount = 0x000C;
constexpr uint16_t kRefMode = 0x000F;
constexpr uint16_t kIteration = 0x0011;
constexpr uint16_t kDelta = 0x0010;
constexpr uint16_t kSaveRecalc = 0x005F;
constexpr uint16_t kPrintHeaders = 0x002A;
constexpr uint16_t kPrintGridLines = 0x002B;
constexpr uint16_t kGridSet = 0x0082;
constexpr uint16_t kGuts = 0x0080;
constexpr uint16_t kDefaultRowHeight = 0x0225;
constexpr uint16_t kWsBool = 0x0081;
constexpr uint16_t kHeader = 0x0014;
constexpr uint16_t kFooter = 0x0015;
constexpr uint16_t kHCenter = 0x0083;
constexpr uint16_t kVCenter = 0x0084;
constexpr uint16_t kSetup = 0x00A1;
constexpr uint16_t kDefColWidth = 0x0055;
constexpr uint16_t kColInfo = 0x007D;
constexpr uint16_t kDimensions = 0x0200;
constexpr uint16_t kRow = 0x0208;
constexpr uint16_t kDbCell = 0x00D7;
constexpr uint16_t kLabelSst = 0x00FD;
constexpr uint16_t kNumber = 0x0203;
constexpr uint16_t kRk = 0x027E;
constexpr uint16_t kBlank = 0x0201;
constexpr uint16_t kWindow2 = 0x023E;

// Values.
constexpr uint16_t kBofGlobals = 0x0005;
constexpr uint16_t kBofWorksheet = 0x0010;
constexpr uint16_t kCodepageUtf16 = 1200;
// PutBookSettings() writes 3 bytes of an empty name and fills the other 109 with spaces.
constexpr int kWriteAccessSize = 112;
// Data bytes of one record, without the 4-byte header. PutSharedStrings() opens a CONTINUE record
// before passing it.
constexpr size_t kMaxRecordData = 8224;
// DoSave() pads up to this size: a 3,000-byte stream gets 1,096 zeros.
constexpr uint64_t kMinStreamSize = 4096;  // smaller streams are stored as small blocks
// The number of strings per bucket grows to stay within this: 2,000 strings give (2000 + 127) /
// 128 = 16 per bucket, so 125 buckets.
constexpr size_t kMaxExtSstBuckets = 128;
// Rows 0 to 31 form block 0, and row 32 opens block 1.
constexpr int kRowsPerBlock = 32;
// 4 bytes of header and the 16 that EndRow() writes. The first DBCELL offset is computed from it,
// so the two must change together: with 3 rows it is 2 * 20 = 40.
constexpr size_t kRowRecordSize = 20;  // header included
constexpr uint16_t kRowHeight = 0x00FF;  // 12.75 pt, in twips
constexpr uint32_t kRowFlags = 0x000F0100;  // always-set bit, default cell XF 15
constexpr uint16_t kFontBold = 5;  // the fifth FONT record: index 4 does not exist
constexpr uint8_t kUsedFormat = 0x04;
constexpr uint8_t kUsedFont = 0x08;

// Cell XF indexes written after the 15 style XFs.
constexpr uint16_t kXfGeneral = 15;
// These indexes are positions, so PutXfsAndStyle() must write its cell XFs in this order, DateTime
// before Time, or cells get another format.
constexpr uint16_t kXfBold = 16;
constexpr uint16_t kXfDate = 17;
constexpr uint16_t kXfDateTime = 18;
constexpr uint16_t kXfTime = 19;
constexpr uint16_t kXfAmount = 20;

inline void PutU16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void PutU32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Both bytes must already exist; the vector does not grow here.
inline void PatchU16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void PatchU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// One record appended to a byte vector: the header goes in first, End() fills in
// the length.
class Rec {
 public:
  // Remembers the start as an index, because growth can move the vector's memory. The length stays
  // 0 until End().
  Rec(std::vector<uint8_t>& b, uint16_t id) : b_(b), start_(b.size()) {
    PutU16(b_, id);
    PutU16(b_, 0);
  }
  void U8(uint8_t v) { b_.push_back(v); }
  void U16(uint16_t v) { PutU16(b_, v); }
  void U32(uint32_t v) { PutU32(b_, v); }
  // Copies the bit pattern, low half first: 1.0 becomes six zero bytes, then F0 3F.
  void F64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    PutU32(b_, static_cast<uint32_t>(bits));
    PutU32(b_, static_cast<uint32_t>(bits >> 32));
  }
  // Everything behind the header counts as this record's data, so close it before appending
  // another to the same vector. A BOF record takes 20 bytes and gets length 16. Rec does not split
  // data, so the caller keeps it within the record limit.
  void End() { PatchU16(b_, start_ + 2, static_cast<uint16_t>(b_.size() - start_ - 4)); }

 private:
  std::vector<uint8_t>& b_;
  size_t start_;
};

// `type` tells what the stream part holds: kBofGlobals or kBofWorksheet. An empty record with kEof
// ends each part.
inline void WriteBof(std::vector<uint8_t>& b, uint16_t type) {
  Rec r(b, kBof);
  r.U16(0x0600);  // BIFF8
  r.U16(type);
  r.U16(0x0DBB);  // build
  r.U16(0x07CC);  // year
  r.U32(0);       // file history
  r.U32(6);       // lowest version that reads every record: BIFF8
  r.End();
}

}  // namespace varno::biff
