/*
 * Opens an .xlsx package with libzip and streams the XML of its parts through libxml2. The
 * constructor follows relationships from the package to the workbook part, and from there to the
 * sheets and the shared strings, which it keeps in Impl. ReadSheet later streams one sheet's part,
 * turns its cells into SheetCell values with the help of those strings, and hands over a row when
 * it ends. PartReader does the work on a single part; a failure inside its read callback is only
 * noted in a flag, and Next turns it into an Error.
 */
#include "export/xlsx_reader.h"

#include <libxml/xmlreader.h>
#include <zip.h>

#include <unistd.h>

#include <charconv>
#include <cstring>

#include "common/codepage.h"
#include "common/errors.h"
#include "common/file_errors.h"
#include "common/fileutil.h"
#include "export/workbook_writer.h"

namespace varno {
namespace {

// The namespaces of the "id" attribute of a sheet: the transitional form of the format uses the
// first, the strict form the second.
constexpr const char* kRelNamespaces[] = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "http://purl.oclc.org/ooxml/officeDocument/relationships",
};

std::string Cp1250(std::string_view utf8) { return Utf8ToCp1250(utf8); }

// The folder of a part name with its "/" ("xl/" of "xl/workbook.xml").
std::string FolderOf(const std::string& part) {
  // A name without "/" gives an empty folder, so that part.substr(folder.size()) in
  // ReadRelationships still yields the whole name.
  const size_t slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// A relationship's target as a part name: absolute ("/xl/x.xml") or relative to
// `folder`, with its "." and ".." steps taken.
std::string ResolvePart(const std::string& folder, std::string_view target) {
  // With folder "xl/", the target "../docProps/app.xml" joins to "xl/../docProps/app.xml"; the
  // step "xl" is pushed, ".." takes it off again, and "docProps/app.xml" remains. Empty steps, as
  // in "a//b", are dropped.
  std::string joined = !target.empty() && target.front() == '/' ? std::string(target.substr(1))
                                                                  : folder + std::string(target);
  std::vector<std::string> steps;
  size_t from = 0;
  // When no "/" is left, slash is the length of the text, so the last step is taken and from
  // becomes one past the length, which ends the loop.
  while (from <= joined.size()) {
    const size_t slash = std::min(joined.find('/', from), joined.size());
    const std::string step = joined.substr(from, slash - from);
    if (step == "..") {
      // A ".." with nothing before it is ignored: a target cannot climb above the root of the
      // package.
      if (!steps.empty()) steps.pop_back();
    } else if (!step.empty() && step != ".") {
      steps.push_back(step);
    }
    from = slash + 1;
  }
  std::string part;
  for (const std::string& s : steps) part += (part.empty() ? "" : "/") + s;
  return part;
}

// "AB12" -> column 27, row 11 (0-based). False for anything else or a place
// beyond the sheet.
bool ParseReference(std::string_view ref, int& column, int& row) {
  // Letters count as digits 1 to 26 in base 26: "AB" is 1 * 26 + 2 = 28, so column 27. The caps of
  // 4 letters and 8 digits keep the sums small; whatever follows them leaves i short of the end
  // and the reference is refused.
  size_t i = 0;
  int64_t c = 0;
  while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z' && i < 4) c = c * 26 + (ref[i++] - 'A' + 1);
  if (i == 0 || c > kXlsxMaxColumns) return false;
  int64_t r = 0;
  const size_t digits = i;
  while (i < ref.size() && ref[i] >= '0' && ref[i] <= '9' && i - digits < 8) r = r * 10 + (ref[i++] - '0');
  if (i != ref.size() || (i > digits && (r < 1 || r > kXlsxMaxRows))) return false;
  column = static_cast<int>(c - 1);
  // Letters alone are accepted too: "AB" gives column 27 and row -1, which ReadSheet takes as "no
  // row stated". "A0" is refused, as rows count from 1.
  row = i > digits ? static_cast<int>(r - 1) : -1;
  return true;
}

}  // namespace

// The entries of names and parts at one index belong to the same sheet, so the two must grow
// together.
struct XlsxReader::Impl {
  std::string path;
  zip_t* zip = nullptr;
  std::vector<std::string> names;    // sheet names, Windows-1250
  std::vector<std::string> parts;    // and their parts
  std::vector<std::string> strings;  // shared strings, Windows-1250

  [[noreturn]] void Fail(const std::string& reason) const {
    throw Error(W("A munkafüzet nem olvasható: ") + ShownPath(path) + " (" + reason + ")");
  }
};

namespace {

// One part of the package, read as a stream of XML nodes.
class PartReader {
 public:
  // Fail throws out of this constructor, and the destructor does not run then; that is why file_
  // is closed by hand when the XML reader cannot be made.
  PartReader(const XlsxReader::Impl& book, const std::string& part) : book_(book), part_(part) {
    // The exact name goes first, so that case is ignored only when no entry matches it letter for
    // letter.
    zip_int64_t index = zip_name_locate(book.zip, part.c_str(), 0);
    if (index < 0) index = zip_name_locate(book.zip, part.c_str(), ZIP_FL_NOCASE);
    if (index < 0) book.Fail(W("hiányzik a munkafüzet része: ") + Cp1250(part));
    file_ = zip_fopen_index(book.zip, static_cast<zip_uint64_t>(index), 0);
    if (file_ == nullptr) book.Fail(W("a munkafüzet része nem bontható ki: ") + Cp1250(part));
    // The callbacks hold `this`, so the object must stay where it is; copying is deleted for that
    // reason too.
    reader_ = xmlReaderForIO(Read, Close, this, part.c_str(), nullptr,
                             XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (reader_ == nullptr) {
      zip_fclose(file_);
      book.Fail(W("nincs elég memória"));
    }
    xmlTextReaderSetStructuredErrorHandler(reader_, Catch, this);
  }
  ~PartReader() {
    // The XML reader pulls its input from file_, so it is freed before file_ is closed.
    xmlFreeTextReader(reader_);
    zip_fclose(file_);
  }
  PartReader(const PartReader&) = delete;
  PartReader& operator=(const PartReader&) = delete;

  // The next node; false at the end of the part.
  bool Next() {
    // The flags are checked whatever the parser returned, so that input cut short by Read cannot
    // pass for the regular end of the part.
    const int got = xmlTextReaderRead(reader_);
    if (got < 0 || tooLong_ || unpackFailed_) Broken();
    if (got == 0) return false;
    if (xmlTextReaderNodeType(reader_) == XML_READER_TYPE_DOCUMENT_TYPE)
      book_.Fail(W("dokumentumtípus-deklaráció a munkafüzet részében: ") + Cp1250(part_));
    return true;
  }
  bool Starts(const char* localName) const {
    return xmlTextReaderNodeType(reader_) == XML_READER_TYPE_ELEMENT && Is(localName);
  }
  // An element written as a single empty tag has no end node, so its one node both starts and ends
  // it. A caller about to loop until an end must check Empty() first, or it would run into the
  // elements behind.
  bool Ends(const char* localName) const {
    return (xmlTextReaderNodeType(reader_) == XML_READER_TYPE_END_ELEMENT ||
            (xmlTextReaderNodeType(reader_) == XML_READER_TYPE_ELEMENT && xmlTextReaderIsEmptyElement(reader_))) &&
           Is(localName);
  }
  bool Empty() const { return xmlTextReaderIsEmptyElement(reader_) == 1; }
  // An attribute of the element (UTF-8); empty when it has none.
  std::string Attribute(const char* name, const char* ns = nullptr) const {
    // With `ns` the name is looked up by namespace, whatever prefix the file uses. libxml2
    // allocates the string, so it is copied and freed.
    xmlChar* v = ns ? xmlTextReaderGetAttributeNs(reader_, BAD_CAST name, BAD_CAST ns)
                    : xmlTextReaderGetAttribute(reader_, BAD_CAST name);
    if (v == nullptr) return {};
    std::string s(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return s;
  }
  // The text inside the element (UTF-8).
  std::string Text() const {
    if (Empty()) return {};
    xmlChar* v = xmlTextReaderReadString(reader_);
    if (v == nullptr) return {};
    std::string s(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return s;
  }

 private:
  bool Is(const char* localName) const {
    const xmlChar* n = xmlTextReaderConstLocalName(reader_);
    return n != nullptr && std::strcmp(reinterpret_cast<const char*>(n), localName) == 0;
  }
  // The flags come first because a read that was stopped also makes the parser complain, and that
  // message would hide the real cause.
  [[noreturn]] void Broken() const {
    if (tooLong_) book_.Fail(W("a munkafüzet része túl nagy: ") + Cp1250(part_));
    if (unpackFailed_) book_.Fail(W("a munkafüzet része sérült: ") + Cp1250(part_));
    book_.Fail(W("hibás XML a munkafüzet részében: ") + Cp1250(part_) + (error_.empty() ? "" : ", " + error_));
  }
  // Returns the number of bytes, 0 at the end or -1 on failure, as libxml2 expects. The unpacked
  // bytes are summed over the calls: exactly kMaxPartBytes still pass, one more stops the part.
  static int Read(void* context, char* buffer, int length) {
    auto* self = static_cast<PartReader*>(context);
    const zip_int64_t got = zip_fread(self->file_, buffer, static_cast<zip_uint64_t>(length));
    if (got < 0) {
      self->unpackFailed_ = true;
      return -1;
    }
    self->bytes_ += static_cast<uint64_t>(got);
    if (self->bytes_ > XlsxReader::kMaxPartBytes) {
      self->tooLong_ = true;
      return -1;
    }
    return static_cast<int>(got);
  }
  // Does nothing, since file_ is closed by the destructor or the failing constructor; closing it
  // here would do so twice.
  static int Close(void*) { return 0; }
  static void Catch(void* context, xmlErrorPtr error) {
    auto* self = static_cast<PartReader*>(context);
    // Only the first message is kept, as later ones are often just its consequences.
    if (self->error_.empty() && error != nullptr && error->message != nullptr) {
      std::string m = error->message;
      while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
      self->error_ = Cp1250(m) + W(", sor: ") + std::to_string(error->line);
    }
  }

  const XlsxReader::Impl& book_;
  std::string part_;
  zip_file_t* file_ = nullptr;
  xmlTextReaderPtr reader_ = nullptr;
  uint64_t bytes_ = 0;
  bool tooLong_ = false, unpackFailed_ = false;
  std::string error_;
};

// The relationships of a part: id -> target part, and the targets of a type
// (the type's last step, "worksheet", "sharedStrings", "officeDocument").
struct Relationships {
  // Three lists with a common index. Both lookups return the first match, or an empty text when
  // there is none.
  std::vector<std::string> ids, types, parts;
  std::string PartOfId(const std::string& id) const {
    for (size_t i = 0; i < ids.size(); ++i)
      if (ids[i] == id) return parts[i];
    return {};
  }
  std::string PartOfType(const char* type) const {
    for (size_t i = 0; i < types.size(); ++i)
      if (types[i] == type) return parts[i];
    return {};
  }
};

// The relationships of `part` ("" for the package's own), or none when it has no
// relationship part.
Relationships ReadRelationships(const XlsxReader::Impl& book, const std::string& part) {
  const std::string folder = FolderOf(part);
  // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and the empty name gives "_rels/.rels",
  // the relationships of the package itself.
  const std::string relsPart = folder + "_rels/" + part.substr(folder.size()) + ".rels";
  Relationships rels;
  // Checked beforehand because PartReader throws for a part that is not there.
  if (zip_name_locate(book.zip, relsPart.c_str(), ZIP_FL_NOCASE) < 0) return rels;
  PartReader r(book, relsPart);
  while (r.Next()) {
    if (!r.Starts("Relationship")) continue;
    // An external target lies outside the package, so it cannot be resolved to a part name.
    if (r.Attribute("TargetMode") == "External") continue;
    const std::string type = r.Attribute("Type");
    const size_t slash = type.rfind('/');
    rels.ids.push_back(r.Attribute("Id"));
    // Only the last step is kept, which makes the transitional and strict forms of a type compare
    // equal.
    rels.types.push_back(slash == std::string::npos ? type : type.substr(slash + 1));
    rels.parts.push_back(ResolvePart(folder, r.Attribute("Target")));
  }
  return rels;
}

// The text of a string item (<si> or <is>) from its start to its end: the text
// of its <t> elements, those of phonetic runs (<rPh>) left out.
std::string ReadStringItem(PartReader& r, const char* element) {
  std::string text;
  // An empty item must return without a further Next(), or the loop would swallow the item after
  // it.
  if (r.Empty()) return text;
  bool phonetic = false;
  while (r.Next()) {
    if (r.Ends(element)) break;
    if (r.Starts("rPh") && !r.Empty()) phonetic = true;
    else if (r.Ends("rPh")) phonetic = false;
    else if (r.Starts("t") && !phonetic) text += r.Text();
  }
  return text;
}

}  // namespace

XlsxReader::XlsxReader(const std::string& path) : impl_(std::make_unique<Impl>()) {
  Impl& b = *impl_;
  b.path = path;
  const OpenedForReading file = OpenRegularFile(path);
  if (file.Refused()) throw FileError(NotRegularFileText(path, file.kind));
  if (!file.Opened())
    throw FileError(W("A fájl nem olvasható: ") + ShownPath(path) + " (" + ReadErrorReason(file.error) + ")");
  int error = 0;
  // On success the descriptor belongs to the archive; on failure it is still ours and has to be
  // closed here.
  b.zip = zip_fdopen(file.fd, 0, &error);
  if (b.zip == nullptr) {
    ::close(file.fd);
    b.Fail(W("nem .xlsx munkafüzet"));
  }
  xmlInitParser();

  const Relationships package = ReadRelationships(b, "");
  std::string workbook = package.PartOfType("officeDocument");
  if (workbook.empty()) workbook = "xl/workbook.xml";
  const Relationships rels = ReadRelationships(b, workbook);
  {
    PartReader r(b, workbook);
    while (r.Next()) {
      if (!r.Starts("sheet")) continue;
      std::string id;
      for (const char* ns : kRelNamespaces)
        if (id.empty()) id = r.Attribute("id", ns);
      const std::string part = rels.PartOfId(id);
      // A sheet whose part is unknown fails the whole workbook instead of dropping out of the list
      // unnoticed.
      if (part.empty()) b.Fail(W("a munkalap nem található: ") + Cp1250(r.Attribute("name")));
      b.names.push_back(Cp1250(r.Attribute("name")));
      b.parts.push_back(part);
    }
  }
  const std::string strings = rels.PartOfType("sharedStrings");
  if (!strings.empty()) {
    PartReader r(b, strings);
    // An empty item is stored as well: cells refer to strings by position, and skipping one would
    // shift all behind it.
    while (r.Next())
      if (r.Starts("si")) b.strings.push_back(Cp1250(ReadStringItem(r, "si")));
  }
}

XlsxReader::~XlsxReader() {
  if (impl_->zip != nullptr) zip_discard(impl_->zip);
}

const std::vector<std::string>& XlsxReader::SheetNames() const { return impl_->names; }

bool XlsxReader::HasSheet(std::string_view name) const {
  for (const std::string& n : impl_->names)
    if (n == name) return true;
  return false;
}

// One SheetRow is reused for the whole sheet, so `visit` must copy what it wants to keep beyond
// the call.
void XlsxReader::ReadSheet(std::string_view name, const std::function<void(const SheetRow&)>& visit) {
  const Impl& b = *impl_;
  std::string part;
  for (size_t i = 0; i < b.names.size(); ++i)
    if (b.names[i] == name) part = b.parts[i];
  if (part.empty()) b.Fail(W("nincs ilyen munkalap: ") + std::string(name));
  PartReader r(b, part);
  SheetRow row;
  int lastRow = -1, nextColumn = 0;
  bool inRow = false;
  // Clearing inRow makes a second call harmless, and a row without values is not reported.
  auto endRow = [&] {
    if (inRow && !row.cells.empty()) visit(row);
    inRow = false;
  };
  while (r.Next()) {
    if (r.Starts("row")) {
      endRow();
      const std::string ref = r.Attribute("r");
      int number = 0;
      if (ref.empty()) {
        // lastRow is 0-based and number 1-based: the first row gets -1 + 2 = 1, and a row after
        // row 5 (lastRow 4) gets 6.
        number = lastRow + 2;
      } else if (std::from_chars(ref.data(), ref.data() + ref.size(), number).ec != std::errc() || number < 1 ||
                 number > kXlsxMaxRows) {
        b.Fail(W("hibás sorszám a munkalapon: ") + std::string(name));
      }
      row.row = lastRow = number - 1;
      row.cells.clear();
      nextColumn = 0;
      // An empty row has no end node to wait for, but its number still counts for the rows after
      // it.
      inRow = !r.Empty();
      continue;
    }
    if (r.Ends("row")) {
      endRow();
      continue;
    }
    if (!inRow || !r.Starts("c")) continue;
    // A cell: its place, its type and what it holds.
    SheetCell cell;
    const std::string ref = r.Attribute("r");
    if (ref.empty()) {
      cell.column = nextColumn;
    } else {
      int refRow = -1;
      if (!ParseReference(ref, cell.column, refRow) || (refRow >= 0 && refRow != row.row))
        b.Fail(W("hibás cellahivatkozás a munkalapon: ") + std::string(name) + " (" + ref + ")");
    }
    // ParseReference has checked its own columns; this catches those reached by counting on.
    if (cell.column >= kXlsxMaxColumns) b.Fail(W("túl sok oszlop a munkalapon: ") + std::string(name));
    nextColumn = cell.column + 1;
    const std::string type = r.Attribute("t");
    std::string value, inline_;
    bool hasValue = false;
    if (!r.Empty()) {
      // Other children, such as a formula, are passed over, so a formula cell yields its stored
      // result.
      while (r.Next()) {
        if (r.Ends("c")) break;
        if (r.Starts("v")) {
          value = r.Text();
          hasValue = true;
        } else if (r.Starts("is")) {
          inline_ = ReadStringItem(r, "is");
          hasValue = true;
        }
      }
    }
    if (!hasValue) continue;  // a formatted empty cell: its column is taken all the same
    if (type == "s") {
      // An empty value, a minus sign and an index past the table are all refused.
      size_t index = 0;
      if (std::from_chars(value.data(), value.data() + value.size(), index).ec != std::errc() ||
          index >= b.strings.size())
        b.Fail(W("hibás szöveghivatkozás a munkalapon: ") + std::string(name) + " (" + ref + ")");
      cell.kind = SheetCell::Kind::Text;
      cell.text = b.strings[index];
    } else if (type == "inlineStr") {
      cell.kind = SheetCell::Kind::Text;
      cell.text = Cp1250(inline_);
    } else if (type == "str" || type == "d") {
      cell.kind = SheetCell::Kind::Text;
      cell.text = Cp1250(value);
    } else if (type == "b") {
      cell.kind = SheetCell::Kind::Boolean;
      cell.number = value == "1" || value == "true" ? 1 : 0;
    } else if (type == "e") {
      cell.kind = SheetCell::Kind::Error;
      cell.text = Cp1250(value);
    } else {
      if (value.empty()) continue;
      const char* begin = value.data();
      const char* end = begin + value.size();
      // from_chars accepts no leading "+". The whole text must be used up below, so "12x" is an
      // error and not 12.
      if (*begin == '+') ++begin;
      const auto parsed = std::from_chars(begin, end, cell.number);
      if (parsed.ec != std::errc() || parsed.ptr != end)
        b.Fail(W("hibás szám a munkalapon: ") + std::string(name) + " (" + ref + ")");
    }
    row.cells.push_back(std::move(cell));
  }
  endRow();
}

}  // namespace varno
