#pragma once
// Texts of Windows-1250 cells in the XML of an .xlsx package.
//
// XML 1.0 cannot hold the control characters other than tab, line feed and
// carriage return, and a reader turns a carriage return into a line feed. These
// characters are written in the package's own escape "_xHHHH_" (the code in hex),
// which spreadsheet programs read back as the character; an underscore that
// starts something of that shape in the text itself is escaped as "_x005F_", so
// that it reads back unchanged.
#include <cstddef>
#include <string>
#include <string_view>

namespace varno {

// The escaped UTF-8 form of a text as element content ("&", "<", ">" as entities).
std::string XlsxText(std::string_view cp1250);

// One shared-string item, <si><t>...</t></si>, with xml:space="preserve" when the
// text starts or ends with white space. Writes it at `p` and returns its end.
char* PutSharedString(char* p, std::string_view cp1250);
// Its exact size, and an upper bound cheap to compute.
size_t SharedStringXmlSize(std::string_view cp1250);
inline size_t MaxSharedStringXml(std::string_view cp1250) { return cp1250.size() * 7 + 64; }

// Column letters of a 0-based column: A..Z, AA..ZZ, AAA..XFD; written at `p`,
// returns their end.
inline char* PutColumn(char* p, int column) {
  if (column >= 702) {
    const int c = column - 702;
    *p++ = static_cast<char>('A' + c / 676);
    *p++ = static_cast<char>('A' + (c / 26) % 26);
    *p++ = static_cast<char>('A' + c % 26);
  } else if (column >= 26) {
    *p++ = static_cast<char>('A' + column / 26 - 1);
    *p++ = static_cast<char>('A' + column % 26);
  } else {
    *p++ = static_cast<char>('A' + column);
  }
  return p;
}

// A cell's reference, "C2" for row 1, column 2 (0-based); with `absolute`, "$C$2".
std::string CellReference(int row, int column, bool absolute = false);

// A text as an attribute value (also escaping the quote); control characters,
// which an attribute cannot hold, are left out.
std::string XmlAttribute(std::string_view cp1250);

}  // namespace varno
