#include "varnoxml/table_reader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>

#include "common/codepage.h"
#include "common/currency.h"
#include "common/errors.h"
#include "common/textutil.h"

namespace varno {

bool TLoadContext::NextLine() {
  std::string_view view;
  const bool got = File.ReadLine(view);
  Line = view;
  return got;
}

namespace {

// ---- The element lists of the section loaders.

constexpr ElementDef kKodNev[] = {{"Kod", "int", true}, {"Nev", "str", true}};

constexpr ElementDef kSzamlaszam1000[] = {
    {"Kod", "int", true}, {"Nev", "str", true}, {"IdegenKod", "int", false}, {"IdegenNev", "str", false}};

constexpr ElementDef kSzamlaszam1010[] = {{"Kod", "int", true},
                                            {"TKod", "str", false},
                                            {"Nev", "str", true},
                                            {"ITKod", "str", false},
                                            {"INev", "str", false}};

constexpr ElementDef kKodTKodNev[] = {{"Kod", "int", true}, {"TKod", "str", false}, {"Nev", "str", true}};

constexpr ElementDef kAfaKulcs[] = {
    {"Kod", "int", true}, {"Nev", "str", true}, {"Mertek", "cur", true}, {"Leiras", "str", false}};

constexpr ElementDef kBiz1000[] = {{"BizID", "int", true},
                                     {"Naplo", "int", false},
                                     {"BizSzam", "str", true},
                                     {"Datum", "dat", true},
                                     {"Idoszak", "int", false}};

constexpr ElementDef kBiz2000[] = {{"BizID", "int", true},  {"BizAzo", "str", false},  {"Naplo", "int", false},
                                     {"BizSzam", "str", true}, {"Datum", "dat", true},    {"Idoszak", "int", false}};

constexpr ElementDef kTet1000[] = {
    {"BizID", "int", true},       {"TetID", "int", true},     {"Szoveg", "str", true},     {"Tartozik", "int", true},
    {"Kovetel", "int", true},     {"Osszeg", "cur", true},    {"DevOsszeg", "cur", false}, {"DevNem", "str", false},
    {"AfaAlap", "cur", false},    {"AfaKulcs", "str", false}, {"Partner", "int", false},   {"PuAzo", "str", false},
    {"TeljDatum", "dat", false},  {"FizHatarido", "dat", false}, {"Szt", "str", false},    {"SztTetID", "int", false},
    {"Rogzito", "str", true},     {"Rogzitve", "dat", true}};

constexpr ElementDef kTet1010[] = {
    {"BizID", "int", true},       {"TetID", "int", true},     {"Szoveg", "str", true},     {"Tartozik", "int", true},
    {"Kovetel", "int", true},     {"Osszeg", "cur", true},    {"DevOsszeg", "cur", false}, {"DevNem", "str", false},
    {"AfaAlap", "cur", false},    {"AfaKulcs", "str", false}, {"Partner", "int", false},   {"PuAzo", "str", false},
    {"TeljDatum", "dat", false},  {"FizHatarido", "dat", false}, {"Szt", "str", false},    {"SztTetID", "int", false},
    {"Rogzito", "int", true},     {"Rogzitve", "dat", true}};

constexpr ElementDef kTet2000[] = {
    {"BizID", "int", true},       {"TetID", "int", true},      {"TetAzo", "str", false},   {"Szoveg", "str", true},
    {"Tartozik", "int", true},    {"Kovetel", "int", true},    {"Osszeg", "cur", true},    {"DevOsszeg", "cur", false},
    {"DevNem", "str", false},     {"AfaAlap", "cur", false},   {"AfaKulcs", "int", false}, {"Partner", "int", false},
    {"PuAzo", "str", false},      {"TeljDatum", "dat", false}, {"FizHatarido", "dat", false}, {"Szt", "str", false},
    {"SztTetID", "int", false},   {"Rogzito", "int", true},    {"Rogzitve", "dat", true}};

constexpr unsigned F1000 = FamilyBit(SchemaFamily::V1000);
constexpr unsigned F1010 = FamilyBit(SchemaFamily::V1010);
constexpr unsigned F2000 = FamilyBit(SchemaFamily::V2000);
constexpr unsigned F10x = F1000 | F1010;

using T = LedgerTableId;

const SectionLoader kLoaders[] = {
    {T::FkNaplo, F10x, kKodNev},
    {T::FkNaplo, F2000, kKodNev},
    {T::Idoszak, F10x | F2000, kKodNev},
    {T::Szamlaszam, F1000, kSzamlaszam1000},
    {T::Szamlaszam, F1010 | F2000, kSzamlaszam1010},
    {T::Partner, F1000, kKodNev},
    {T::Partner, F1010 | F2000, kKodTKodNev},
    {T::Rogzito, F1010 | F2000, kKodTKodNev},
    {T::AfaKulcs, F2000, kAfaKulcs},
    {T::FkBiz, F10x, kBiz1000},
    {T::FkBiz, F2000, kBiz2000},
    {T::FkTet, F1000, kTet1000},
    {T::FkTet, F1010, kTet1010},
    {T::FkTet, F2000, kTet2000},
};

char TypeOf(const std::string& typeCode) {
  if (typeCode == "int") return 'i';
  if (typeCode == "str") return 's';
  if (typeCode == "cur") return 'c';
  if (typeCode == "dat") return 'd';
  throw Error("Unknown element type code '" + typeCode + "'");
}

// Where the element stands on its line: `first` is the offset of the first
// "<" + name (npos when the line lacks it). `firstMarkup` tells that it begins at
// the first "<" of the line, the usual layout: then no end tag of the name can
// begin before the last character of the start tag, so the end tag is searched
// from there instead of from the start of the line.
struct ElementPlace {
  size_t first = std::string_view::npos;
  bool firstMarkup = false;
};

ElementPlace FindElement(std::string_view line, const TagPattern& tag) {
  const size_t lt = line.find('<');
  if (lt != std::string_view::npos && line.substr(lt).starts_with(tag.open)) return {lt, true};
  return {line.find(tag.open), false};
}

// The line holds "<" + name + "/>" somewhere; it cannot stand before the first
// "<" + name.
bool HasSelfClosing(std::string_view line, const TagPattern& tag, size_t first) {
  const size_t after = first + tag.open.size();
  if (after + 1 < line.size() && line[after] == '/' && line[after + 1] == '>') return true;
  return line.find(tag.selfClosing, first + 1) != std::string_view::npos;
}

// The value as cut: from the character after the start tag up to the first end
// tag of the name on the line; empty when there is none or it stands before.
std::string_view CutValue(std::string_view line, const TagPattern& tag, ElementPlace place) {
  const size_t start = place.first + tag.open.size() + 1;
  if (start > line.size()) return {};
  const size_t end = line.find(tag.endTag, place.firstMarkup ? start - 1 : 0);
  if (end == std::string_view::npos || end < start) return {};
  return line.substr(start, end - start);
}

// Fails the current row: the pending row is dropped.
bool FailRow(MemTable& table) {
  table.Cancel();
  return false;
}

// The element's value stored in its field, by its type; false when the value
// is not of the type or the field cannot hold it.
bool StoreValue(MemTable& table, const TRowElement& e, std::string_view value, TLoadContext& context, bool utf8) {
  try {
    switch (e.Type) {
      case 'i': {
        int32_t v;
        if (!TryStrToInt(value, v)) return false;
        table.FieldSetInteger(e.Field, v);
        return true;
      }
      case 'c': {
        int64_t tenThousandths;
        if (!TryParseAmount4(value, tenThousandths)) return false;
        // Stored as an amount with four decimals; an integer field (MERTEK)
        // rounds it again to a whole number, halves to even.
        table.FieldSetCurrency(e.Field, tenThousandths);
        return true;
      }
      case 's': {
        DecodeXMLText(value, context.DecodeBuffer);
        std::string_view text = context.DecodeBuffer;
        if (utf8) {
          bool ascii = true;
          for (char c : text)
            if (static_cast<unsigned char>(c) >= 0x80) {
              ascii = false;
              break;
            }
          if (!ascii) {
            DocumentTextToCp1250(text, context.ConvertBuffer);  // empty when not valid UTF-8
            text = context.ConvertBuffer;
          }
        }
        table.FieldSetString(e.Field, text);  // cut to the field's size
        return true;
      }
      default: {
        double serial;
        if (!TryParseDocumentDateTime(value, context.DateSettings, serial)) return false;
        table.FieldSetDateTime(e.Field, serial);  // a date field keeps the date only
        return true;
      }
    }
  } catch (const ConvertError&) {
    // A value the field cannot hold (an amount too large for MERTEK).
    return false;
  }
}

}  // namespace

std::span<const SectionLoader> SectionLoaders() { return kLoaders; }

const char* SectionName(const SectionLoader& loader) {
  // A loader shared by 1.x and 2.0.0.0 reads a section of the same name in both.
  const LedgerTableInfo& info = InfoOf(loader.Table);
  return (loader.Families & F2000) != 0 ? info.Section2000 : info.Section;
}

const SectionLoader* FindSectionLoader(LedgerTableId table, SchemaFamily family) {
  const unsigned bit = FamilyBit(family);
  for (const auto& l : kLoaders)
    if ((l.Families & bit) != 0 && l.Table == table) return &l;
  return nullptr;
}

const SectionLoader* FindSectionLoader(std::string_view section, SchemaFamily family) {
  const unsigned bit = FamilyBit(family);
  for (const auto& l : kLoaders)
    if ((l.Families & bit) != 0 && section == SectionName(l)) return &l;
  return nullptr;
}

void SetRowElements(TLoadContext& context, std::span<const ElementDef> defs) {
  context.Elements.clear();
  context.Elements.reserve(defs.size());
  for (const auto& s : defs) {
    TRowElement e;
    e.TagName = s.TagName;
    e.TypeCode = s.TypeCode;
    e.Required = s.Required;
    e.Tag = TagPattern(e.TagName);
    e.Type = TypeOf(e.TypeCode);
    // The field of the same name in capitals; looked up once per section rather
    // than once per value.
    if (context.Table) e.Field = context.Table->FieldByName(UpperCase(e.TagName));
    context.Elements.push_back(std::move(e));
  }
}

bool RunSectionLoader(const SectionLoader& loader, MemTable& table, TLoadContext& context) {
  const LedgerTableInfo& info = InfoOf(loader.Table);
  const int32_t count = context.Counts[static_cast<size_t>(loader.Table)];
  context.Progress.WaitShow(W(info.WaitTextUtf8), "", count, true);
  context.Table = &table;
  // Room for the announced rows, so a million rows are not copied on growth. The
  // count is only a hint from the document: no more is reserved than the rest of
  // the file could hold.
  const int64_t announced = std::min<int64_t>(count, context.FileBytes / 64);
  if (announced > 0) table.Reserve(static_cast<int>(std::min<int64_t>(table.RecordCount() + announced, INT32_MAX)));
  context.ErrorLocation = std::string("<") + SectionName(loader) + ">";
  SetRowElements(context, loader.Elements);
  return ReadTableSection(std::string("<") + info.RowTag + ">", context);
}

std::string RequiredValueMessage(const std::string& tagName, const std::string& schemaVersion) {
  return W("A következő TAG: <") + tagName + W("> nem tartalmaz értéket.") + "\r\n" + W("Ezzen verziójú séma (") +
         schemaVersion + W(") esetén az értéket meg kell adni!");
}

namespace {

// How reading a row ended: read whole, or where it failed.
enum class RowEnd { Read, MissingTag, MissingValue, BadValue };
struct RowOutcome {
  RowEnd end = RowEnd::Read;
  const TRowElement* element = nullptr;  // the one that failed
};

// Reads one row element into a new row of the context's Table, saying nothing:
// the caller tells the user why it failed. The failed row is dropped.
RowOutcome ReadRowCells(TLoadContext& context) {
  MemTable& table = *context.Table;
  const bool utf8 = context.Encoding == "UTF-8";
  table.Append();
  for (const TRowElement& e : context.Elements) {
    context.NextLine();
    const std::string_view line = context.Line;
    const ElementPlace place = FindElement(line, e.Tag);
    if (place.first == std::string_view::npos) {
      FailRow(table);
      return {RowEnd::MissingTag, &e};
    }
    if (HasSelfClosing(line, e.Tag, place.first)) {
      if (e.Required) {
        context.LastElementText = e.Tag.selfClosing;
        FailRow(table);
        return {RowEnd::MissingValue, &e};
      }
      continue;  // the field stays null
    }
    const std::string_view value = CutValue(line, e.Tag, place);
    context.LastElementText.assign(e.Tag.startTag).append(value).append(e.Tag.endTag);
    if (value.empty()) {
      if (e.Required) {
        FailRow(table);
        return {RowEnd::MissingValue, &e};
      }
      continue;
    }
    if (!StoreValue(table, e, value, context, utf8)) {
      FailRow(table);
      return {RowEnd::BadValue, &e};
    }
  }
  table.Post();
  return {};
}

// The rows from the current line on, which holds the row tag when a row starts
// there; as ReadTableSection.
bool ReadRowsFrom(const std::string& rowTag, TLoadContext& context) {
  bool result = false;
  while (Contains(context.Line, rowTag)) {
    result = ReadTableRow(context);
    context.NextLine();  // the row's end tag, not tested
    if (!result) {
      context.ErrorLocation += "\r\n    ";
      context.ErrorLocation += context.LastElementText;
      break;
    }
    context.Progress.WaitStep();
    context.NextLine();
  }
  return result;
}

// ---- A section read in pieces.

// Whether the section starting at `start` is worth the workers.
bool PiecesPay(const TLoadContext& context, int64_t start) {
  return context.Workers > 1 && context.FileBytes - start > 2 * context.PieceBytes;
}

// A piece of a section: the bytes from `begin` to `end`, read on a worker from the
// first line at or after `begin` that holds the row tag, row by row, up to the
// first row tag line at or after `end`, the end of the section, or a failure.
struct Piece {
  int64_t begin = 0, end = 0;
  bool atLineStart = false;  // `begin` starts a line
  enum Stop { kNoRow, kNext, kSectionEnd, kFailed } stop = kFailed;
  bool done = false;
  int64_t firstRow = -1;    // the offset of its first row's tag line
  int64_t next = -1;        // kNext: of the next row's tag line; kSectionEnd: of the line after the last row
  int64_t lines = 0;        // lines from its first row's tag line up to `next`
  std::string lastElement;  // LastElementText after its last row
  std::unique_ptr<MemTable> rows;
};

std::unique_ptr<MemTable> EmptyLike(const MemTable& table) {
  auto t = std::make_unique<MemTable>(table.Name());
  for (int f = 0; f < table.FieldCount(); ++f) t->AddField(table.Field(f));
  return t;
}

// What the workers of a section read with; made before they start, then only read.
struct PieceSetup {
  std::string rowTag;
  std::string path;
  const TLoadContext& main;        // its encoding, schema version, date settings and elements
  std::unique_ptr<MemTable> like;  // a table of the section's fields, without rows
};

// A worker's reading state: the section's setup and its own file.
struct PieceReader {
  explicit PieceReader(const PieceSetup& setup) : c(setup.main.Progress) {  // (its feedback is never used)
    c.Encoding = setup.main.Encoding;
    c.SchemaVersion = setup.main.SchemaVersion;
    c.DateSettings = setup.main.DateSettings;
    c.Elements = setup.main.Elements;
  }
  TLoadContext c;
};

// Reads a piece on a worker. It tells the user nothing: a failed piece is read
// again on the load's own thread, which does.
void ReadPiece(Piece& p, const PieceSetup& setup, PieceReader& reader, const std::atomic<bool>& stop) {
  const std::string& rowTag = setup.rowTag;
  TLoadContext& c = reader.c;
  try {
    p.rows = EmptyLike(*setup.like);
    c.Table = p.rows.get();
    if (!c.File.IsOpen()) c.File.Open(setup.path);
    if (p.atLineStart) {
      c.File.Seek(p.begin, 0);
    } else {
      c.File.Seek(p.begin - 1, 0);
      c.NextLine();  // the rest of the line before the piece
    }
    for (;;) {
      const int64_t at = c.File.Offset();
      if (at >= p.end || stop.load(std::memory_order_relaxed) || !c.NextLine()) {
        p.stop = Piece::kNoRow;
        return;
      }
      if (Contains(c.Line, rowTag)) {
        p.firstRow = at;
        break;
      }
    }
    const int64_t rowLines = static_cast<int64_t>(c.Elements.size()) + 2;  // its tag, elements and end tag
    for (;;) {
      if (stop.load(std::memory_order_relaxed) || ReadRowCells(c).end != RowEnd::Read) {
        p.stop = Piece::kFailed;
        return;
      }
      c.NextLine();  // the row's end tag, not tested
      p.lines += rowLines;
      const int64_t at = c.File.Offset();
      c.NextLine();
      if (!Contains(c.Line, rowTag) || at >= p.end) {
        p.stop = Contains(c.Line, rowTag) ? Piece::kNext : Piece::kSectionEnd;
        p.next = at;
        p.lastElement = std::move(c.LastElementText);
        return;
      }
    }
  } catch (const std::exception&) {
    p.stop = Piece::kFailed;  // (a line too long, a failed read: read again here)
  }
}

// The section's rows in pieces; the context's Line holds the first row's tag
// line, which starts at `start` and is line `startLine` + 1.
bool ReadRowsInPieces(const std::string& rowTag, TLoadContext& context, int64_t start, int64_t startLine) {
  std::vector<Piece> pieces(
      static_cast<size_t>((context.FileBytes - start + context.PieceBytes - 1) / context.PieceBytes));
  for (size_t j = 0; j < pieces.size(); ++j) {
    pieces[j].begin = start + static_cast<int64_t>(j) * context.PieceBytes;
    pieces[j].end = std::min(context.FileBytes, pieces[j].begin + context.PieceBytes);
  }
  pieces[0].atLineStart = true;
  const PieceSetup setup{rowTag, context.File.Path(), context, EmptyLike(*context.Table)};
  // Workers take the pieces in order, at most a few ahead of the one put in place.
  std::mutex mu;
  std::condition_variable changed;
  std::atomic<bool> stop{false};
  size_t next = 0, placed = 0;
  const size_t ahead = context.Workers + 1;
  auto work = [&] {
    std::unique_ptr<PieceReader> reader;
    std::unique_lock<std::mutex> lock(mu);
    for (;;) {
      changed.wait(lock, [&] { return stop || next >= pieces.size() || next < placed + ahead; });
      if (stop || next >= pieces.size()) return;
      Piece& p = pieces[next++];
      lock.unlock();
      try {
        if (!reader) reader = std::make_unique<PieceReader>(setup);
        ReadPiece(p, setup, *reader, stop);
      } catch (const std::exception&) {
        p.stop = Piece::kFailed;  // (no memory for its state: read here)
      }
      lock.lock();
      p.done = true;
      changed.notify_all();
    }
  };
  std::vector<std::thread> threads;
  struct Join {
    std::vector<std::thread>& threads;
    std::mutex& mu;
    std::atomic<bool>& stop;
    std::condition_variable& changed;
    ~Join() {
      {
        std::lock_guard<std::mutex> lock(mu);
        stop = true;
      }
      changed.notify_all();
      for (std::thread& t : threads) t.join();
    }
  } join{threads, mu, stop, changed};
  try {
    for (unsigned w = 0; w < context.Workers; ++w) threads.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer workers than asked for: the ones started read the pieces.
  }
  if (threads.empty()) return ReadRowsFrom(rowTag, context);

  int64_t expect = start, line = startLine + 1;  // the next row's tag line: its offset and number
  for (size_t j = 0; j < pieces.size(); ++j) {
    Piece& p = pieces[j];
    const bool inside = expect >= p.end;  // the piece lies inside a row: not on the chain
    {
      std::unique_lock<std::mutex> lock(mu);
      while (!inside && !changed.wait_for(lock, std::chrono::milliseconds(50), [&] { return p.done; })) {
        lock.unlock();
        context.Progress.ProcessPendingEvents();
        lock.lock();
      }
      placed = j + 1;
    }
    changed.notify_all();
    if (inside) continue;
    if (p.firstRow != expect || (p.stop != Piece::kNext && p.stop != Piece::kSectionEnd)) break;
    const int rows = p.rows->RecordCount();
    context.Table->AppendRows(*p.rows);
    p.rows.reset();
    context.LastElementText = std::move(p.lastElement);
    for (int r = 0; r < rows; ++r) context.Progress.WaitStep();
    line += p.lines;
    expect = p.next;
    if (p.stop == Piece::kSectionEnd) {
      context.File.Seek(expect, line - 1);
      context.NextLine();
      return true;
    }
  }
  // A piece that does not follow on, or failed: from its row on, here, while
  // the workers stop.
  {
    std::lock_guard<std::mutex> lock(mu);
    stop = true;
  }
  changed.notify_all();
  context.File.Seek(expect, line - 1);
  context.NextLine();
  return ReadRowsFrom(rowTag, context);
}

}  // namespace

bool ReadTableSection(const std::string& rowTag, TLoadContext& context) {
  context.ErrorLocation += "\r\n  ...\r\n  ";
  context.ErrorLocation += rowTag;
  const int64_t start = context.File.Offset();
  const int64_t startLine = context.File.LineNumber();
  context.NextLine();
  const bool result = Contains(context.Line, rowTag) && PiecesPay(context, start)
                          ? ReadRowsInPieces(rowTag, context, start, startLine)
                          : ReadRowsFrom(rowTag, context);
  if (context.Table) context.Table->First();
  return result;
}

bool ReadTableRow(TLoadContext& context) {
  Feedback& feedback = context.Progress;
  const RowOutcome r = ReadRowCells(context);
  switch (r.end) {
    case RowEnd::Read: return true;
    case RowEnd::MissingTag:
      feedback.WaitClose();
      feedback.ShowError(W("Nem található a következő TAG: <") + r.element->TagName + ">, <" + r.element->TagName +
                         "/>");
      return false;
    case RowEnd::MissingValue:
      feedback.WaitClose();
      feedback.ShowError(RequiredValueMessage(r.element->TagName, context.SchemaVersion));
      return false;
    case RowEnd::BadValue: return false;
  }
  return false;
}

bool FillMissingTKod(MemTable& table, const std::string& sourceField) {
  try {
    const int tkod = table.FieldByName("TKOD");
    const int source = table.FieldByName(sourceField);
    for (table.First(); !table.Eof(); table.Next()) {
      if (table.FieldIsNull(tkod) || table.FieldAsString(tkod).empty()) {
        table.Edit();
        table.FieldSetString(tkod, table.FieldAsText(source));
        table.Post();
      }
    }
    table.First();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace varno
