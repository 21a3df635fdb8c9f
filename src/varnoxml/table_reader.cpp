#include "varnoxml/table_reader.h"

#include <algorithm>
#include <cstdint>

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

bool ReadTableSection(const std::string& rowTag, TLoadContext& context) {
  bool result = false;
  context.ErrorLocation += "\r\n  ...\r\n  ";
  context.ErrorLocation += rowTag;
  context.NextLine();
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
  if (context.Table) context.Table->First();
  return result;
}

bool ReadTableRow(TLoadContext& context) {
  MemTable& table = *context.Table;
  Feedback& feedback = context.Progress;
  const bool utf8 = context.Encoding == "UTF-8";
  table.Append();
  for (const TRowElement& e : context.Elements) {
    context.NextLine();
    const std::string_view line = context.Line;
    const ElementPlace place = FindElement(line, e.Tag);
    if (place.first == std::string_view::npos) {
      feedback.WaitClose();
      feedback.ShowError(W("Nem található a következő TAG: <") + e.TagName + ">, <" + e.TagName + "/>");
      return FailRow(table);
    }
    if (HasSelfClosing(line, e.Tag, place.first)) {
      if (e.Required) {
        feedback.WaitClose();
        feedback.ShowError(RequiredValueMessage(e.TagName, context.SchemaVersion));
        context.LastElementText = e.Tag.selfClosing;
        return FailRow(table);
      }
      continue;  // the field stays null
    }
    const std::string_view value = CutValue(line, e.Tag, place);
    context.LastElementText.assign(e.Tag.startTag).append(value).append(e.Tag.endTag);
    if (value.empty()) {
      if (e.Required) {
        feedback.WaitClose();
        feedback.ShowError(RequiredValueMessage(e.TagName, context.SchemaVersion));
        return FailRow(table);
      }
      continue;
    }
    if (!StoreValue(table, e, value, context, utf8)) return FailRow(table);
  }
  table.Post();
  return true;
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
