/*
 * Turns Windows-1250 texts into escaped UTF-8 for the XML of a package. One template, Escape,
 * decides for every byte what is written and passes the pieces to a callback: the public functions
 * append them to a string, copy them into a buffer or merely add up their lengths. Because writing
 * and measuring share that walk, a computed size matches the bytes written.
 */
#include "export/xlsx_text.h"

#include <cstdint>
#include <cstring>

#include "common/codepage.h"

namespace varno {
namespace {

// UTF-8 of every Windows-1250 byte, computed once.
struct Utf8Table {
  // The UTF-8 form of a byte must fit into these 4 bytes, as the copy below does not check it.
  char bytes[256][4];
  uint8_t length[256];
  Utf8Table() {
    for (int c = 0; c < 256; ++c) {
      const std::string u = Cp1250ToUtf8(std::string(1, static_cast<char>(c)));
      length[c] = static_cast<uint8_t>(u.size());
      std::memset(bytes[c], 0, sizeof bytes[c]);
      std::memcpy(bytes[c], u.data(), u.size());
    }
  }
};

const Utf8Table& Utf8Of() {
  static const Utf8Table table;
  return table;
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// "_xHHHH_" (either letter case) starts at text[i].
bool EscapeShapeAt(std::string_view text, size_t i) {
  // The length test comes first, so the indexes up to i + 6 stay inside the text.
  return i + 7 <= text.size() && text[i] == '_' && (text[i + 1] == 'x' || text[i + 1] == 'X') && IsHex(text[i + 2]) &&
         IsHex(text[i + 3]) && IsHex(text[i + 4]) && IsHex(text[i + 5]) && text[i + 6] == '_';
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Walks the text and hands each piece of its escaped form to `out(const char*, size_t)`.
template <typename Out>
void Escape(std::string_view text, bool attribute, Out&& out) {
  static const char kHex[] = "0123456789ABCDEF";
  const Utf8Table& t = Utf8Of();
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      out(t.bytes[c], t.length[c]);
    } else if (c < 0x20 && !(c == '\t' || c == '\n')) {
      if (attribute) continue;
      // A carriage return (0x0D) has the hex digits 0 and D and becomes "_x000D_". With 7 bytes
      // for one, this is the largest growth of a byte, on which the factor in MaxSharedStringXml
      // rests.
      const char e[7] = {'_', 'x', '0', '0', kHex[c >> 4], kHex[c & 15], '_'};
      out(e, 7);
    } else if (c == '&') {
      out("&amp;", 5);
    } else if (c == '<') {
      out("&lt;", 4);
    } else if (c == '>') {
      out("&gt;", 4);
    } else if (c == '"' && attribute) {
      out("&quot;", 6);
    } else if (c == '_' && !attribute && EscapeShapeAt(text, i)) {
      out("_x005F_", 7);
    } else {
      const char ch = static_cast<char>(c);
      out(&ch, 1);
    }
  }
}

bool Preserve(std::string_view text) { return !text.empty() && (IsSpace(text.front()) || IsSpace(text.back())); }

constexpr std::string_view kOpen = "<si><t>", kOpenPreserve = "<si><t xml:space=\"preserve\">", kClose = "</t></si>";

}  // namespace

std::string XlsxText(std::string_view cp1250) {
  std::string s;
  Escape(cp1250, false, [&](const char* p, size_t n) { s.append(p, n); });
  return s;
}

// There is no bounds check: `p` needs room for SharedStringXmlSize(cp1250) bytes, or the cheaper
// MaxSharedStringXml.
char* PutSharedString(char* p, std::string_view cp1250) {
  const std::string_view open = Preserve(cp1250) ? kOpenPreserve : kOpen;
  std::memcpy(p, open.data(), open.size());
  p += open.size();
  Escape(cp1250, false, [&](const char* s, size_t n) {
    std::memcpy(p, s, n);
    p += n;
  });
  std::memcpy(p, kClose.data(), kClose.size());
  return p + kClose.size();
}

size_t SharedStringXmlSize(std::string_view cp1250) {
  size_t n = (Preserve(cp1250) ? kOpenPreserve : kOpen).size() + kClose.size();
  Escape(cp1250, false, [&](const char*, size_t k) { n += k; });
  return n;
}

std::string XmlAttribute(std::string_view cp1250) {
  std::string s;
  Escape(cp1250, true, [&](const char* p, size_t n) { s.append(p, n); });
  return s;
}

std::string CellReference(int row, int column, bool absolute) {
  // PutColumn writes at most 3 letters and no terminator.
  char buf[4];
  std::string r;
  if (absolute) r += '$';
  r.append(buf, PutColumn(buf, column));
  if (absolute) r += '$';
  return r + std::to_string(row + 1);
}

}  // namespace varno
