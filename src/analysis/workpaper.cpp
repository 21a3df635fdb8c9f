/*
 * Writes a selected sample to a workbook of two sheets, the parameters and the items, and reads it
 * back once the audited values are filled in. Each data row carries a check code over its cells,
 * and the code of an item row also takes in a digest of the parameter rows' codes, which ties the
 * two sheets together. Both directions therefore handle the parameters first, and both build the
 * codes with the same helpers, so labels, number texts and the order of the parts must agree.
 * Reading stops with an Error at the first thing that does not fit.
 */
#include "analysis/workpaper.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>

#include "analysis/progress.h"
#include "common/codepage.h"
#include "common/errors.h"
#include "common/fileutil.h"
#include "export/export_workbook.h"
#include "export/workbook_writer.h"
#include "export/xlsx_reader.h"

namespace varno::analysis {

std::string WorkpaperParametersSheetName() { return W("Mintavétel"); }
std::string WorkpaperSampleSheetName() { return W("Minta"); }

namespace {

using S = AnalysisSettingId;

// ---- What both sides agree on: labels, headings, and the check codes.

// Labels of the parameter rows besides the settings' own captions.
const char* const kItemsLabel = "Sokaság: tételek száma";
// The labels are part of the file's format: ReadWorkpaper finds the parameter rows by them, so a
// workbook written with another text is refused.
const char* const kValueLabel = "Sokaság: könyv szerinti érték";
const char* const kSelectedLabel = "Kiválasztott tételek";

// Headings of "Mintavétel".
const char* const kParameterHeadings[] = {"Megnevezés", "Érték", "Ellenőrzőkód"};

// Headings of "Minta" before and after the item table's columns.
const char* const kNumberHeading = "Mintatétel";
const char* const kPositionHeading = "Sorszám a sokaságban";
// The order in which the columns are written. The two arrays below are indexed by it and must
// follow any change; reading goes by the headings instead.
enum Tail { kBookValue, kHits, kKey, kAudited, kNote, kCode, kTailCount };
const char* const kTailHeadings[kTailCount] = {"Könyv szerinti érték", "Találat",    "Kulcstétel",
                                               "Auditált érték",       "Megjegyzés", "Ellenőrzőkód"};
const double kTailWidths[kTailCount] = {18, 9, 11, 18, 40, 13};

// Both words are stored in the key column, enter the row's code and are compared on reading, so
// changing one makes written workbooks unreadable.
std::string Yes() { return W("igen"); }
std::string No() { return W("nem"); }

// A number cell as the codes see it: the shortest text that reads back as the
// same double, whichever program wrote the digits.
std::string NumberText(double v) {
  // The shortest form of a double takes at most 24 characters, so the conversion cannot run out of
  // room. 1500.0 becomes "1500" and 0.1 becomes "0.1".
  char buf[32];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// The check code of a row: CRC-32 of its parts, each ended by a unit separator,
// as eight hex digits.
std::string CodeOf(std::initializer_list<std::string_view> parts) {
  uLong crc = crc32(0, Z_NULL, 0);
  for (std::string_view p : parts) {
    crc = crc32(crc, reinterpret_cast<const Bytef*>(p.data()), static_cast<uInt>(p.size()));
    // The separator keeps the borders between parts in the code: "ab", "c" and "a", "bc" would
    // otherwise give the same one.
    crc = crc32(crc, reinterpret_cast<const Bytef*>("\x1f"), 1);
  }
  // Eight digits and the closing zero. The digits are upper case and the reader compares the text
  // exactly, so the format must not change.
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08lX", static_cast<unsigned long>(crc & 0xFFFFFFFFu));
  return hex;
}

// The code that ties the item rows to the parameters: the parameter rows' codes,
// sorted (so that their order on the sheet does not matter).
std::string DigestOf(std::vector<std::string> codes) {
  // The vector is taken by value, so sorting leaves the caller's order alone. The codes all have
  // eight characters, so they can be joined without separators.
  std::sort(codes.begin(), codes.end());
  std::string all;
  for (const std::string& c : codes) all += c;
  return CodeOf({all});
}

// The audited value and the note stay out of the code because they are filled in after the sheet
// is written. The item table's own columns are not part of it either. The values are the doubles
// of the cells, so that reading the cells back gives the same texts.
std::string ItemCode(const std::string& digest, double number, double position, double bookValue, double hits,
                     std::string_view key) {
  return CodeOf({digest, NumberText(number), NumberText(position), NumberText(bookValue), NumberText(hits), key});
}

// ---- Writing.

// One parameter row: its value as a text, a number or an amount (two decimals
// shown), or nothing.
struct ParameterRow {
  enum class Kind { Empty, Text, Number, Amount } kind = Kind::Empty;
  std::string label, text;
  double number = 0;
  // Must give the same text as the reader's Canonical gives for the written cell, or the row's
  // code will not match. An empty row writes no cell, which the reader sees as "". Number and
  // Amount differ only in how the cell is shown.
  std::string Canonical() const { return kind == Kind::Text ? text : kind == Kind::Empty ? "" : NumberText(number); }
};

ParameterRow TextRow(std::string label, std::string text) {
  // The list in braces is evaluated from left to right, so the text is tested before it is moved
  // away.
  ParameterRow r{text.empty() ? ParameterRow::Kind::Empty : ParameterRow::Kind::Text, std::move(label),
                 std::move(text)};
  return r;
}
ParameterRow NumberRow(std::string label, double v) { return {ParameterRow::Kind::Number, std::move(label), "", v}; }
ParameterRow AmountRow(std::string label, double v) { return {ParameterRow::Kind::Amount, std::move(label), "", v}; }
// A limit that is not set keeps its row with an empty value, so its absence is covered by the
// row's code too.
ParameterRow OptionalAmountRow(std::string label, const std::optional<Amount>& v) {
  return v ? AmountRow(std::move(label), AmountValue(*v)) : TextRow(std::move(label), "");
}

double UnitsValue(UnitSum u) { return static_cast<double>(static_cast<long double>(u) / kAmountScale); }

// Codes 3 and 12 give "3, 12". An empty list gives "", which TextRow turns into a row without a
// value.
std::string JoinCodes(const std::vector<int32_t>& codes) {
  std::string text;
  for (int32_t c : codes) text += (text.empty() ? "" : ", ") + std::to_string(c);
  return text;
}

std::string JoinTexts(const std::vector<std::string>& texts) {
  std::string text;
  for (const std::string& t : texts) text += (text.empty() ? "" : ", ") + t;
  return text;
}

// The filters as rows; a filter kind of its own adds its row here.
void AddFilterRows(std::vector<ParameterRow>& rows, const PopulationFilters& f) {
  rows.push_back(TextRow(CaptionOf(S::Accounts), JoinTexts(f.accounts)));
  rows.push_back(TextRow(CaptionOf(S::Journals), JoinCodes(f.journals)));
  rows.push_back(TextRow(CaptionOf(S::Periods), JoinCodes(f.periods)));
  rows.push_back(OptionalAmountRow(CaptionOf(S::MinValue), f.minValue));
  rows.push_back(OptionalAmountRow(CaptionOf(S::MaxValue), f.maxValue));
  rows.push_back(OptionalAmountRow(CaptionOf(S::Band) + W(" alja (a sávba tartozik)"),
                                   f.band ? std::optional<Amount>(f.band->from) : std::nullopt));
  // Empty both without a band and for a band that has no upper end; the row of the lower end tells
  // the two apart.
  rows.push_back(OptionalAmountRow(CaptionOf(S::Band) + W(" teteje (már nem tartozik a sávba)"),
                                   f.band ? f.band->to : std::nullopt));
}

// The labels must differ from each other, because the reader keeps the values by label and a later
// row would replace an earlier one. A row the reader does not ask for is still checked and enters
// the digest.
std::vector<ParameterRow> ParameterRows(const WorkpaperContent& c) {
  const ReportHeader& h = c.header;
  const Sample& s = c.sample;
  const SamplePlan& p = c.plan;
  // Decides how the interval and the start are shown: as amounts when the method selects monetary
  // units, else as plain numbers.
  const bool money = SelectsMonetaryUnits(s.method);
  std::vector<ParameterRow> rows;
  rows.push_back(TextRow(W("Dokumentum"), h.fileName));
  rows.push_back(TextRow(W("Sémaverzió"), h.schemaVersion));
  rows.push_back(TextRow(W("Cég"), h.company));
  rows.push_back(TextRow(W("Adószám"), h.taxNumber));
  rows.push_back(TextRow(W("Üzleti év"), h.yearStart + W(" – ") + h.yearEnd));
  rows.push_back(TextRow(W("Kiválasztás időpontja"), c.selectedAt));
  rows.push_back(NumberRow(W(kItemsLabel), static_cast<double>(c.population.Items())));
  rows.push_back(AmountRow(W(kValueLabel), UnitsValue(c.population.bookValue)));
  rows.push_back(NumberRow(W("Kihagyott tételek (nulla vagy hiányzó összeg)"),
                           static_cast<double>(c.population.leftOutZero)));
  AddFilterRows(rows, c.filters);
  rows.push_back(AmountRow(CaptionOf(S::Materiality), UnitsValue(p.materiality)));
  rows.push_back(NumberRow(CaptionOf(S::MaterialityFraction), p.materialityFraction));
  rows.push_back(NumberRow(CaptionOf(S::Confidence), p.confidence));
  rows.push_back(NumberRow(CaptionOf(S::Expected), p.expected));
  // The key is stored instead of a caption, because the reader turns it back with
  // LikelihoodFromKey; the method below works the same way.
  rows.push_back(TextRow(CaptionOf(S::Likelihood), KeyOf(p.likelihood)));
  rows.push_back(NumberRow(CaptionOf(S::SampleSize), static_cast<double>(p.n)));
  rows.push_back(TextRow(W("Mintaelemszám forrása"), p.planned ? W("tervezett") : W("megadott")));
  rows.push_back(TextRow(CaptionOf(S::Method), KeyOf(s.method)));
  const double interval = UnitsValue(s.IntervalShown());
  rows.push_back(money ? AmountRow(W("Mintavételi intervallum"), interval)
                       : NumberRow(W("Mintavételi intervallum"), interval));
  if (!s.start)
    rows.push_back(TextRow(CaptionOf(S::Start), ""));
  else
    rows.push_back(money ? AmountRow(CaptionOf(S::Start), UnitsValue(*s.start))
                         : NumberRow(CaptionOf(S::Start), UnitsValue(*s.start)));
  // Written as text, which keeps every digit; a number cell holds a double, exact for all whole
  // numbers only up to 2^53.
  rows.push_back(TextRow(CaptionOf(S::Seed), s.seed ? std::to_string(*s.seed) : ""));
  // The reader expects exactly this many item rows, numbered from 1.
  rows.push_back(NumberRow(W(kSelectedLabel), static_cast<double>(s.items.size())));
  rows.push_back(NumberRow(W("Kulcstételek"), static_cast<double>(s.keyItems)));
  return rows;
}

// Writes "Mintavétel"; returns the digest of its codes.
std::string WriteParameters(WorkbookWriter& book, const WorkpaperContent& content) {
  const int sheet = book.AddSheet(WorkpaperParametersSheetName());
  book.SetColumnWidth(sheet, 0, 46);
  book.SetColumnWidth(sheet, 1, 60);
  book.SetColumnWidth(sheet, 2, 13);
  for (int c = 0; c < 3; ++c) book.WriteText(sheet, 0, c, W(kParameterHeadings[c]), true);
  std::vector<std::string> codes;
  int row = 1;
  for (const ParameterRow& r : ParameterRows(content)) {
    book.WriteText(sheet, row, 0, r.label);
    switch (r.kind) {
      // No cell is written, but the row still gets its label and code.
      case ParameterRow::Kind::Empty: break;
      case ParameterRow::Kind::Text: book.WriteText(sheet, row, 1, r.text); break;
      case ParameterRow::Kind::Number: book.WriteNumber(sheet, row, 1, r.number); break;
      case ParameterRow::Kind::Amount: book.WriteAmount(sheet, row, 1, r.number); break;
    }
    // The code covers the label as well, so a value moved to another row no longer matches.
    codes.push_back(CodeOf({r.label, r.Canonical()}));
    book.WriteText(sheet, row, 2, codes.back());
    ++row;
  }
  return DigestOf(codes);
}

void WriteItems(WorkbookWriter& book, const WorkpaperContent& content, const std::string& digest,
                Feedback& feedback) {
  const int sheet = book.AddSheet(WorkpaperSampleSheetName());
  const MemTable& flat = content.flatItems;
  const std::vector<ItemColumn> columns = VisibleColumns(flat);
  const int first = static_cast<int>(columns.size()) + 2;  // the first column after the item table's
  book.WriteText(sheet, 0, 0, W(kNumberHeading), true);
  book.WriteText(sheet, 0, 1, W(kPositionHeading), true);
  book.SetColumnWidth(sheet, 0, 11);
  book.SetColumnWidth(sheet, 1, 21);
  WriteItemHeadings(book, sheet, 2, flat, columns);
  for (int t = 0; t < kTailCount; ++t) {
    book.WriteText(sheet, 0, first + t, W(kTailHeadings[t]), true);
    book.SetColumnWidth(sheet, first + t, kTailWidths[t]);
  }
  ItemSteps steps(feedback);
  int row = 1;
  for (const SelectedItem& item : content.sample.items) {
    steps.Tick();
    // The item's row counts from 0 within the population and indexes both its book values and its
    // positions; the positions lead on to the row in the item table.
    const size_t i = static_cast<size_t>(item.row);
    // The sheet shows the position from 1, so row 0 appears as 1; ReadWorkpaper takes the 1 off
    // again. These doubles go both into the cells and into the code.
    const double number = row, position = item.row + 1.0, hits = item.hits;
    const double bookValue = AmountValue(static_cast<Amount>(content.population.bookValues[i]));
    const std::string key = item.key ? Yes() : No();
    book.WriteNumber(sheet, row, 0, number);
    book.WriteNumber(sheet, row, 1, position);
    WriteItemCells(book, sheet, row, 2, flat, content.population.positions[i], columns);
    book.WriteAmount(sheet, row, first + kBookValue, bookValue);
    book.WriteNumber(sheet, row, first + kHits, hits);
    book.WriteText(sheet, row, first + kKey, key);
    // Left to be filled in: ReadWorkpaper refuses the row until a number stands here.
    book.WriteAmountBlank(sheet, row, first + kAudited);
    book.WriteText(sheet, row, first + kCode, ItemCode(digest, number, position, bookValue, hits, key));
    ++row;
  }
  steps.Finish();
}

// ---- Reading.

[[noreturn]] void Refuse(const std::string& text) { throw Error(text); }

std::string Quoted(const std::string& text) { return W("„") + text + W("”"); }

std::string SheetRowText(const std::string& sheet, int row) {
  return W("A ") + Quoted(sheet) + W(" munkalap ") + std::to_string(row) + ". ";
}

// A cell as the codes see it, and as the messages show it.
std::string Canonical(const SheetCell* c) {
  // A missing cell and an empty text are the same to the codes.
  if (c == nullptr) return "";
  return c->kind == SheetCell::Kind::Number ? NumberText(c->number) : c->text;
}

// Returns null when the row has no cell in the column; of several cells in one column the last
// counts.
const SheetCell* CellAt(const SheetRow& row, int column) {
  const SheetCell* found = nullptr;
  for (const SheetCell& c : row.cells)
    if (c.column == column) found = &c;
  return found;
}

bool WholeNumber(const SheetCell* c, int64_t& v) {
  // Below 9e15 a double still holds every whole number exactly (the limit is 2^53, about 9.007e15)
  // and the cast cannot overflow. The negated comparison also turns away NaN. The output is left
  // untouched on failure.
  if (c == nullptr || c->kind != SheetCell::Kind::Number || !(std::fabs(c->number) < 9e15) ||
      c->number != std::trunc(c->number))
    return false;
  v = static_cast<int64_t>(c->number);
  return true;
}

struct ParameterValues {
  std::map<std::string, SheetCell> byLabel;  // the value cells (Kind::Text with "" when empty)
  std::string digest;
};

ParameterValues ReadParameters(XlsxReader& reader, Feedback& feedback) {
  const std::string name = WorkpaperParametersSheetName();
  std::vector<SheetRow> rows;
  ItemSteps steps(feedback);
  reader.ReadSheet(name, [&](const SheetRow& r) {
    steps.Tick();
    rows.push_back(r);
  });
  // Sorted so that the first changed row reported is the topmost one on the sheet.
  std::sort(rows.begin(), rows.end(), [](const SheetRow& a, const SheetRow& b) { return a.row < b.row; });
  ParameterValues values;
  std::vector<std::string> codes;
  bool headings = false;
  for (const SheetRow& r : rows) {
    const SheetCell *label = CellAt(r, 0), *value = CellAt(r, 1), *code = CellAt(r, 2);
    if (label == nullptr && value == nullptr && code == nullptr) continue;  // a note beside the table
    // Rows count from 0 here, while the messages add 1 to match the numbers the spreadsheet shows.
    if (r.row == 0) {
      headings = Canonical(label) == W(kParameterHeadings[0]) && Canonical(value) == W(kParameterHeadings[1]) &&
                 Canonical(code) == W(kParameterHeadings[2]);
      continue;
    }
    const std::string labelText = Canonical(label);
    if (code == nullptr || code->text != CodeOf({labelText, Canonical(value)}))
      Refuse(SheetRowText(name, r.row + 1) +
             W("sora megváltozott a minta kiválasztása óta (az ellenőrzőkódja nem egyezik): a munkafüzet így nem "
               "értékelhető."));
    // Every accepted row enters the digest. A parameter row that was deleted or repeated can pass
    // the check above, but it changes the digest, and the item rows then no longer match.
    codes.push_back(code->text);
    SheetCell v;
    // Without a value cell the label is stored with an empty text, so Parameter can tell an empty
    // value from a missing row.
    v.kind = SheetCell::Kind::Text;
    if (value != nullptr) v = *value;
    values.byLabel[labelText] = v;
  }
  // A sheet that has no first row ends here too, since the flag is set only by that row.
  if (!headings)
    Refuse(W("A ") + Quoted(name) + W(" munkalap első sora nem a mintavételi paraméterek fejléce."));
  values.digest = DigestOf(codes);
  return values;
}

// The reference points into the given values, so it lives only as long as they do.
const SheetCell& Parameter(const ParameterValues& v, const std::string& label) {
  const auto it = v.byLabel.find(label);
  if (it == v.byLabel.end())
    Refuse(W("A ") + Quoted(WorkpaperParametersSheetName()) + W(" munkalapról hiányzik a(z) ") + Quoted(label) +
           W(" sora."));
  return it->second;
}

double NumberParameter(const ParameterValues& v, const std::string& label) {
  const SheetCell& c = Parameter(v, label);
  if (c.kind != SheetCell::Kind::Number)
    Refuse(W("A ") + Quoted(WorkpaperParametersSheetName()) + W(" munkalap ") + Quoted(label) +
           W(" sorában nincs szám."));
  return c.number;
}

// Turns a stored key back into its enum value; a key that fromKey does not know is refused, not
// replaced by a default.
template <typename T>
T KeyParameter(const ParameterValues& v, AnalysisSettingId setting, std::optional<T> (*fromKey)(std::string_view)) {
  const std::string label = CaptionOf(setting);
  const std::optional<T> value = fromKey(Parameter(v, label).text);
  if (!value)
    Refuse(W("A ") + Quoted(WorkpaperParametersSheetName()) + W(" munkalap ") + Quoted(label) +
           W(" sorában ismeretlen érték áll."));
  return *value;
}

// The columns of "Minta": the headings found in its first row (the last of
// equal ones, so that an item column of the same caption does not count).
struct ItemSheetColumns {
  int number = -1, position = -1;
  int tail[kTailCount] = {-1, -1, -1, -1, -1, -1};
};

ItemSheetColumns FindColumns(const SheetRow& headings) {
  ItemSheetColumns c;
  for (const SheetCell& cell : headings.cells) {
    if (cell.kind != SheetCell::Kind::Text) continue;
    // The number and the position stand before the item table, so the first match counts here,
    // while the headings after the table take the last. If an item column at 5 and the note at 12
    // share a caption, the note's column is 12.
    if (cell.text == W(kNumberHeading) && c.number < 0) c.number = cell.column;
    if (cell.text == W(kPositionHeading) && c.position < 0) c.position = cell.column;
    for (int t = 0; t < kTailCount; ++t)
      if (cell.text == W(kTailHeadings[t])) c.tail[t] = cell.column;
  }
  const std::string sheet = WorkpaperSampleSheetName();
  auto need = [&](int column, const char* heading) {
    if (column < 0)
      Refuse(W("A ") + Quoted(sheet) + W(" munkalap első sorából hiányzik a(z) ") + Quoted(W(heading)) +
             W(" oszlop."));
  };
  need(c.number, kNumberHeading);
  need(c.position, kPositionHeading);
  for (int t = 0; t < kTailCount; ++t)
    if (t != kNote) need(c.tail[t], kTailHeadings[t]);
  return c;
}

}  // namespace

void WriteWorkpaper(const WriteTarget& target, const WorkpaperContent& content, Feedback& feedback) {
  AnalysisWait wait(feedback, W("A mintavételi munkafüzet írása"),
                    StepsOf(static_cast<int64_t>(content.sample.items.size())));
  std::unique_ptr<WorkbookWriter> book = CreateWorkbookWriter(WorkbookKind::Xlsx, target);
  // The parameters come first because each item code contains their digest.
  const std::string digest = WriteParameters(*book, content);
  WriteItems(*book, content, digest, feedback);
  struct EventPasses : SaveProgress {
    Feedback& feedback;
    explicit EventPasses(Feedback& f) : feedback(f) {}
    // Lets pending events run while Save packs the file.
    void Packed(uint64_t, uint64_t) override { feedback.ProcessPendingEvents(); }
  } passes(feedback);
  book->Save(&passes);
}

Workpaper ReadWorkpaper(const std::string& path, Feedback& feedback) {
  feedback.CheckCancel();
  XlsxReader reader(path);
  const std::string params = WorkpaperParametersSheetName(), sample = WorkpaperSampleSheetName();
  for (const std::string& sheet : {params, sample})
    if (!reader.HasSheet(sheet))
      Refuse(W("A munkafüzet nem mintavételi munkalap: nincs benne ") + Quoted(sheet) + W(" munkalap: ") +
             ShownPath(path));

  // Every parameter row is checked before any value is used, and the digest is needed for the item
  // rows below.
  const ParameterValues v = ReadParameters(reader, feedback);
  Workpaper w;
  w.method = KeyParameter<SelectionMethod>(v, S::Method, MethodFromKey);
  w.likelihood = KeyParameter<Likelihood>(v, S::Likelihood, LikelihoodFromKey);
  w.confidence = NumberParameter(v, CaptionOf(S::Confidence));
  w.materiality = NumberParameter(v, CaptionOf(S::Materiality));
  w.populationItems = static_cast<int64_t>(NumberParameter(v, W(kItemsLabel)));
  w.populationValue = NumberParameter(v, W(kValueLabel));
  // The sample size and the number of selected items are kept apart: an item carries a count of
  // hits, so there can be fewer items than points.
  w.points = static_cast<int64_t>(NumberParameter(v, CaptionOf(S::SampleSize)));
  const int64_t selected = static_cast<int64_t>(NumberParameter(v, W(kSelectedLabel)));

  std::vector<SheetRow> rows;
  bool headings = false;
  ItemSheetColumns columns;
  ItemSteps steps(feedback);
  reader.ReadSheet(sample, [&](const SheetRow& r) {
    steps.Tick();
    if (r.row == 0) {
      // The columns are looked up by heading, so they may have been moved on the sheet. The other
      // rows are only collected here and are read once the columns are known.
      columns = FindColumns(r);
      headings = true;
    } else {
      rows.push_back(r);
    }
  });
  if (!headings) Refuse(W("A ") + Quoted(sample) + W(" munkalap első sora nem a minta fejléce."));
  std::sort(rows.begin(), rows.end(), [](const SheetRow& a, const SheetRow& b) { return a.row < b.row; });

  // Indexed by the item's number, with entry 0 unused: holds the sheet row where the number was
  // seen, or 0 while it was not. A negative count is treated as 0, so the size is at least 1.
  std::vector<int> sheetRowOf(static_cast<size_t>(std::max<int64_t>(selected, 0)) + 1, 0);
  for (const SheetRow& r : rows) {
    const int shown = r.row + 1;
    const SheetCell* number = CellAt(r, columns.number);
    const SheetCell* position = CellAt(r, columns.position);
    const SheetCell* bookValue = CellAt(r, columns.tail[kBookValue]);
    const SheetCell* hits = CellAt(r, columns.tail[kHits]);
    const SheetCell* key = CellAt(r, columns.tail[kKey]);
    const SheetCell* code = CellAt(r, columns.tail[kCode]);
    WorkpaperItem item;
    item.sheetRow = shown;
    int64_t h = 0;
    // Also fills in the item's number and position. The cells may be dereferenced in the next
    // condition only because it stops at a false result here.
    const bool whole = WholeNumber(number, item.number) && WholeNumber(position, item.row) && WholeNumber(hits, h) &&
                       bookValue != nullptr && bookValue->kind == SheetCell::Kind::Number && key != nullptr &&
                       (key->text == Yes() || key->text == No());
    // Covers changed rows, added rows and rows from a workpaper with other parameters, whose
    // digest differs. The number's range is checked here because it is the index into sheetRowOf
    // just below.
    if (!whole || code == nullptr ||
        code->text != ItemCode(v.digest, number->number, position->number, bookValue->number, hits->number,
                               key->text) ||
        item.number < 1 || item.number > selected)
      Refuse(SheetRowText(sample, shown) +
             W("sora nem a kiválasztott minta sora, vagy megváltozott (az ellenőrzőkódja nem egyezik): a hozzáadott "
               "sorokat törölje, a megváltozottakat állítsa vissza."));
    int& seen = sheetRowOf[static_cast<size_t>(item.number)];
    // A copied row has a valid code, so only its number gives it away.
    if (seen != 0)
      Refuse(SheetRowText(sample, shown) + W("sora a minta ") + std::to_string(item.number) +
             W(". tételét ismétli (az első a ") + std::to_string(seen) + W(". sorban áll)."));
    seen = shown;
    item.row -= 1;
    item.hits = static_cast<int32_t>(h);
    item.key = key->text == Yes();
    int64_t b = 0;
    // Items with a zero amount are left out of the population, so a selected item's book value
    // must be above zero.
    if (!TryCurrencyFromDouble(bookValue->number, b) || b <= 0)
      Refuse(SheetRowText(sample, shown) + W("sorában hibás a könyv szerinti érték."));
    item.bookValue = static_cast<BookValue>(b);
    const SheetCell* audited = CellAt(r, columns.tail[kAudited]);
    // An empty cell is not taken as zero: an item found to be worth nothing needs a typed 0.
    // Unlike the book value, the audited value may be zero or negative.
    if (audited == nullptr)
      Refuse(SheetRowText(sample, shown) + W("sorában hiányzik az auditált érték."));
    if (audited->kind != SheetCell::Kind::Number)
      Refuse(SheetRowText(sample, shown) + W("sorában az auditált érték nem szám: ") +
             Quoted(audited->kind == SheetCell::Kind::Boolean ? W("logikai érték") : audited->text) + ".");
    int64_t audited10k = 0;
    if (!TryCurrencyFromDouble(audited->number, audited10k))
      Refuse(SheetRowText(sample, shown) + W("sorában az auditált érték túl nagy."));
    item.audited = audited10k;
    w.items.push_back(item);
  }
  // The loop above let each number through at most once and only within 1 to selected, so with no
  // gap here the sample is complete. Item k was written on sheet row k + 1, under the headings:
  // item 1 on row 2.
  for (int64_t k = 1; k <= selected; ++k)
    if (sheetRowOf[static_cast<size_t>(k)] == 0)
      Refuse(W("A ") + Quoted(sample) + W(" munkalapról hiányzik a minta ") + std::to_string(k) +
             W(". tétele (eredetileg a ") + std::to_string(k + 1) + W(". sor)."));
  // The rows may have been reordered on the sheet, which their codes allow; this restores the
  // order of the selection.
  std::sort(w.items.begin(), w.items.end(),
            [](const WorkpaperItem& a, const WorkpaperItem& b) { return a.number < b.number; });
  return w;
}

}  // namespace varno::analysis
