/*
 * Writes the results of the analyses into one xlsx workbook, sheet after sheet. Writer takes the
 * sheets in a fixed order from the ReportContent, Book owns the workbook and its shared cell
 * styles, and Sheet is a cursor that fills the current row and moves down. Starting a sheet
 * completes the one before it, so a Sheet takes no more cells once the next has begun. Item lists
 * read their items back from the LedgerView by position and keep the looked-up texts in ItemTexts.
 * Item and account ledger rows move the progress bar, and the package is saved last.
 */
#include "analysis/report_workbook.h"

#include <cstdio>
#include <unordered_map>

#include "analysis/calendar.h"
#include "analysis/progress.h"
#include "common/codepage.h"
#include "common/errors.h"
#include "common/fileutil.h"
#include "common/textutil.h"
#include "export/xlsx_book.h"

namespace varno::analysis {

std::string SummarySheetName() { return W("Összesítő"); }
std::string TrialBalanceSheetName() { return W("Főkönyvi kivonat"); }
std::string MonthlySheetName() { return W("Havi forgalom"); }
std::string BenfordSheetName() { return W("Benford"); }
std::string AccountLedgerSheetName() { return W("Számlakarton"); }
std::string PriorYearSheetName() { return W("Előző év"); }
std::string RollForwardSheetName() { return W("Nyitó egyenlegek"); }
std::string StrataSheetName() { return W("Értéksávok"); }
std::string LastTwoDigitsSheetName() { return W("Utolsó két számjegy"); }
std::string RepeatedValuesSheetName() { return W("Ismétlődő összegek"); }

// Takes the company's data from the document's header record. priorFileName is not set here, yet
// Summary prints it when the content has a prior year.
ReportHeader ReportHeaderOf(const LoadedDocument& document) {
  ReportHeader h;
  const TCegAdatokRecord& company = document.Header.CegAdatokRec;
  h.fileName = ShownPath(document.Path);
  h.company = company.Nev;
  h.taxNumber = company.Adoszam;
  h.schemaVersion = document.SchemaVersion();
  h.yearStart = company.KezdoDatum;
  h.yearEnd = company.VegsoDatum;
  return h;
}

namespace {

// The number of rows an xlsx sheet can hold, so the last 0-based row is 1048575.
constexpr int kMaxRows = 1048576;

const char* const kMonthNames[] = {"január", "február", "március", "április", "május", "június",
                                   "július", "augusztus", "szeptember", "október", "november", "december"};

// A month key is the year times 12 plus the 0-based month: 24278 / 12 gives 2023 with 2 left over,
// shown as "2023. március".
std::string MonthText(int32_t monthKey) {
  return std::to_string(monthKey / 12) + ". " + W(kMonthNames[monthKey % 12]);
}

// The workbook with the report's cell formats.
class Book {
 public:
  // Registers each cell format once and keeps the number AddStyle returns for it; the sheets pass
  // that number along with a cell. A format used by several sheets belongs here, so that it is
  // registered a single time.
  explicit Book(const WriteTarget& target) : book_(CreateXlsxBook(target)) {
    bold = Style("", true);
    title = Style("", true, 14);
    CellStyle heading;  // bold, underlined, wrapped at the top
    heading.bold = heading.bottomBorder = heading.wrapAtTop = true;
    header = book_->AddStyle(heading);
    amount = Style("#,##0.00");
    boldAmount = Style("#,##0.00", true);
    integer = Style("#,##0");
    boldInteger = Style("#,##0", true);
    date = Style("yyyy.mm.dd");
    dateTime = Style("yyyy.mm.dd hh:mm:ss");
    time = Style("hh:mm:ss");
    ratio = Style("0.0000");
    percent = Style("0.00%");
    decimal = Style("0.000");
  }

  XlsxBook& book() { return *book_; }

  // A new sheet; the sheets are written one after the other, so the one before
  // it is complete.
  int StartSheet(const std::string& name) {
    // The sheet added last is the one still open, so it is ended by its index before another is
    // added. The first call finds no sheet and ends none.
    if (book_->SheetCount() > 0) book_->EndSheet(book_->SheetCount() - 1);
    return book_->AddSheet(name);
  }

  // Writes the package and puts it in place; a cancel asked for while it packs
  // keeps the file that was there.
  void Close(Feedback& feedback) {
    // Ties the saving to the feedback: each report of packed data runs an event pass, whatever its
    // two numbers are. When the user asked to stop, that pass throws Cancelled out of Save.
    struct Passes : SaveProgress {
      Feedback& feedback;
      explicit Passes(Feedback& f) : feedback(f) {}
      void Packed(uint64_t, uint64_t) override { feedback.ProcessPendingEvents(); }
    } passes(feedback);
    book_->Save(&passes);
  }

  static constexpr int kGeneral = 0;
  int bold, title, header, amount, boldAmount, integer, boldInteger, date, dateTime, time, ratio, percent, decimal;

 private:
  int Style(const char* numberFormat, bool bold = false, int fontSize = 11) {
    CellStyle style;
    style.numberFormat = numberFormat;
    style.bold = bold;
    style.fontSize = fontSize;
    return book_->AddStyle(style);
  }

  std::unique_ptr<XlsxBook> book_;
};

// One sheet written row by row; texts are Windows-1250, labels UTF-8 literals.
class Sheet {
 public:
  // Making a Sheet starts it in the workbook and thereby ends the sheet before. The functions
  // below therefore hold their Sheet as a local and finish with it before the next one is made.
  Sheet(Book& book, const std::string& name) : book_(book), name_(name), index_(book.StartSheet(name)) {}

  XlsxBook& book() { return book_.book(); }
  int Index() const { return index_; }
  const std::string& Name() const { return name_; }
  int Row() const { return row_; }
  void Next(int rows = 1) { row_ += rows; }
  // Room for `rows` more rows before the sheet's last one.
  bool Room(int rows = 1) const { return row_ + rows < kMaxRows; }

  void Text(int col, std::string_view cp1250, int style = Book::kGeneral) {
    // An empty text writes no cell at all, so its style is not applied either.
    if (cp1250.empty()) return;
    // A cell holds at most 32767 characters. Windows-1250 has one byte per character, so cutting
    // by bytes cannot split one.
    if (cp1250.size() > 32767) cp1250 = cp1250.substr(0, 32767);
    book().WriteText(index_, row_, col, cp1250, style);
  }
  void Label(int col, const char* utf8, int style = Book::kGeneral) { Text(col, W(utf8), style); }
  void Number(int col, double v, int style = Book::kGeneral) { book().WriteNumber(index_, row_, col, v, style); }
  // A whole number with the thousands grouped (bold with `bold`).
  void Int(int col, int64_t v, bool bold = false) {
    Number(col, static_cast<double>(v), bold ? book_.boldInteger : book_.integer);
  }
  void Money(int col, Amount a, bool bold = false) {
    Number(col, AmountValue(a), bold ? book_.boldAmount : book_.amount);
  }
  void Share(int col, std::optional<double> share) {
    // An absent share leaves the cell blank, which keeps it apart from a share of 0.00%.
    if (share) Number(col, *share, book_.percent);
  }
  void Day(int col, int32_t day) {
    // The day number itself is the cell's value and the style shows it as a date. kNoDay is
    // INT32_MIN and would appear as a meaningless number, so the cell stays blank.
    if (day != kNoDay) Number(col, day, book_.date);
  }
  // Fills the current row from column 0 and stays on it; the caller moves on with Next().
  void Headers(std::initializer_list<const char*> utf8) {
    int c = 0;
    for (const char* h : utf8) Label(c++, h, book_.header);
  }
  // Widths of column ranges, in characters; before the sheet's second row.
  struct ColumnWidth {
    int first, last;
    double width;
  };
  void Widths(std::initializer_list<ColumnWidth> widths) {
    for (const ColumnWidth& w : widths) Width(w.first, w.last, w.width);
  }
  void Width(int first, int last, double width) {
    for (int c = first; c <= last; ++c) book().SetColumnWidth(index_, c, width);
  }

  // Rows of a bold label in column `col` and its value in the next column.
  void TextRow(const char* label, std::string_view value, int col = 0) {
    Label(col, label, book_.bold);
    Text(col + 1, value);
    Next();
  }
  void CountRow(const char* label, int64_t count, int col = 0) {
    Label(col, label, book_.bold);
    Int(col + 1, count);
    Next();
  }
  void MoneyRow(const char* label, Amount a) {
    Label(0, label, book_.bold);
    Money(1, a);
    Next();
  }
  void YesNoRow(const char* label, bool yes, int col = 0) {
    Label(col, label, book_.bold);
    Label(col + 1, yes ? "igen" : "nem");
    Next();
  }

 private:
  Book& book_;
  std::string name_;
  int index_;
  int row_ = 0;
};

// The texts behind the items, looked up once per key.
class ItemTexts {
 public:
  explicit ItemTexts(const LedgerView& view) : view_(view) {}
  // Asks the view at the first use of a code and keeps the answer, an empty name included, so a
  // code without a partner is looked up once too. The returned reference stays valid while the map
  // grows, because unordered_map does not move its elements.
  const std::string& Partner(int32_t kod) {
    auto it = partners_.find(kod);
    if (it == partners_.end()) it = partners_.emplace(kod, view_.PartnerName(kod)).first;
    return it->second;
  }
  // In the V1000 family the recorder is a text of the item with no code to key on, so it is read
  // anew for each row. The reference may point to scratch_, which a later call overwrites: use it
  // before asking for the next recorder.
  const std::string& Recorder(int row) {
    if (view_.Family() == SchemaFamily::V1000) {
      scratch_ = view_.RecorderText(row);
      return scratch_;
    }
    const MemTable& t = view_.Items();
    if (t.IsNull(row, view_.F().rogzito)) {
      scratch_.clear();
      return scratch_;
    }
    const int32_t kod = t.GetInteger(row, view_.F().rogzito);
    auto it = recorders_.find(kod);
    if (it == recorders_.end()) it = recorders_.emplace(kod, view_.RecorderText(row)).first;
    return it->second;
  }
  const std::string& Account(int32_t kod) {
    auto it = accounts_.find(kod);
    if (it == accounts_.end()) it = accounts_.emplace(kod, view_.AccountNumber(kod)).first;
    return it->second;
  }
  const std::string& Journal(int32_t kod) {
    auto it = journals_.find(kod);
    if (it == journals_.end()) it = journals_.emplace(kod, view_.JournalName(kod)).first;
    return it->second;
  }

 private:
  const LedgerView& view_;
  std::unordered_map<int32_t, std::string> partners_, recorders_, accounts_, journals_;
  std::string scratch_;
};

// The item columns take 0 to 11, so a test's own columns start at this index. The heading names,
// the widths and the cells of ItemRow all have to agree with it.
constexpr int kItemColumns = 12;

class Writer {
 public:
  // Keeps references to the content, its view and the feedback, so all three must outlive the
  // writer.
  Writer(const WriteTarget& target, const ReportContent& content, Feedback& feedback)
      : book_(target), c_(content), view_(content.view), texts_(content.view), feedback_(feedback), steps_(feedback) {}

  // The order of these calls is the order of the sheets in the workbook. The account ledger and
  // the two prior-year sheets appear only when the content carries their data.
  void Write() {
    Summary();
    TrialBalanceSheet();
    Monthly();
    SummarySheets();
    StrataSheet();
    Benford();
    LastTwoDigitsSheet();
    RepeatedValuesSheet();
    for (JournalTestId id : kJournalTestIds) TestSheet(id);
    if (c_.accountLedger != nullptr) AccountLedgerSheet(*c_.accountLedger);
    if (c_.prior != nullptr) {
      PriorSheet(*c_.prior);
      // The roll-forward is derived here from the comparison, as Summary does for its one line, so
      // both show the same result.
      RollForwardSheet(RollForwardOf(*c_.prior));
    }
    // Takes the step of the last, shorter stretch of rows while the bar sized for them is still
    // shown; the next call replaces it with the saving message.
    steps_.Finish();
    // Packing the workbook has no break points; a cancel asked for meanwhile
    // still keeps the file that was there.
    feedback_.WaitShow(W("Az elemzések munkafüzetének mentése"), "", 0, false);
    book_.Close(feedback_);
  }

 private:
  // ---- Item rows shared by the test sheets.
  // The widths of the item columns and of `extras` more, set when the sheet starts.
  static void ItemWidths(Sheet& s, size_t extras) {
    s.Widths({{0, 1, 11},
              {2, 2, 20},
              {3, 3, 11},
              {4, 4, 16},
              {5, 6, 10},
              {7, 7, 16},
              {8, 9, 24},
              {10, 10, 19},
              {11, 11, 36}});
    // Three extra columns get their width on 12 to 14. With none there is no range to set.
    if (extras > 0) s.Width(kItemColumns, kItemColumns + static_cast<int>(extras) - 1, 18);
  }

  void ItemHeaderRow(Sheet& s, const std::vector<const char*>& extra) {
    const char* const names[kItemColumns] = {"Bizonylat azo.", "Tétel azo.", "Bizonylatszám", "GE dátum",
                                             "Napló", "Tartozik számla", "Követel számla", "Összeg",
                                             "Partner", "Rögzítő", "Rögzítve", "Szöveg"};
    for (int c = 0; c < kItemColumns; ++c) s.Label(c, names[c], book_.header);
    int c = kItemColumns;
    for (const char* e : extra) s.Label(c++, e, book_.header);
    s.Next();
  }

  // Fills the twelve item cells of the current row and does not move down, so that the caller can
  // add its extra columns beside them. A null field or a missing document leaves its cells blank
  // and shifts nothing. Each row takes one tick, which ItemRowsOf has counted into the bar
  // beforehand.
  void ItemRow(Sheet& s, int32_t position, DocumentCursor& documents) {
    steps_.Tick();
    const MemTable& t = view_.Items();
    const auto& f = view_.F();
    const int row = view_.RowAt(position);
    if (!t.IsNull(row, f.bizid)) s.Int(0, t.GetInteger(row, f.bizid));
    if (!t.IsNull(row, f.tetid)) s.Int(1, t.GetInteger(row, f.tetid));
    // The cursor walks along when positions ascend, as in a list in ledger order. A list in
    // another order, such as one by rank, still gets its documents, through a lookup.
    if (const DocumentInfo* doc = documents.At(position)) {
      s.Text(2, view_.DocumentNumber(*doc));
      s.Day(3, doc->day);
      if (doc->hasJournal) s.Text(4, texts_.Journal(doc->journal));
    }
    // The test comes before the read because it covers the null cell. It also covers code 0 when
    // the accounts table has no account 0, so such a side stays blank instead of showing "0".
    if (!view_.SideMissing(row, f.tartozik)) s.Text(5, texts_.Account(t.GetInteger(row, f.tartozik)));
    if (!view_.SideMissing(row, f.kovetel)) s.Text(6, texts_.Account(t.GetInteger(row, f.kovetel)));
    s.Money(7, view_.ItemAmount(row));
    if (!t.IsNull(row, f.partner)) s.Text(8, texts_.Partner(t.GetInteger(row, f.partner)));
    s.Text(9, texts_.Recorder(row));
    if (!t.IsNull(row, f.rogzitve)) s.Number(10, t.GetFloat(row, f.rogzitve), book_.dateTime);
    s.Text(11, t.GetString(row, f.szoveg));
  }

  // Writes the items of a list with `extra(s, k)` filling the extra columns of the
  // k-th; a list longer than the sheet ends with a note.
  template <typename Extra>
  void ItemList(Sheet& s, const std::vector<int32_t>& positions, Extra&& extra) {
    // Each list gets its own cursor, since the walk starts from the first document and the lists
    // restart at low positions.
    DocumentCursor documents(view_);
    for (size_t k = 0; k < positions.size(); ++k) {
      // Two rows are asked for, one for the item and one for the note that may have to follow. The
      // last item can go to row 1048573; at 1048574 the test fails and the note is written there.
      if (!s.Room(2)) {
        // The k-th item is not written yet, so it counts among the rest: stopping at k = 7 of 10
        // reports 3.
        s.Text(0, W("A lista további ") + GroupThousands(std::to_string(positions.size() - k)) +
                      W(" tétele nem fér a munkalapra."), book_.bold);
        s.Next();
        return;
      }
      ItemRow(s, positions[k], documents);
      extra(s, k);
      s.Next();
    }
  }

  // The item list under its heading row: the item columns, then `extra`'s.
  template <typename Extra>
  void ItemTable(Sheet& s, const std::vector<const char*>& extraHeaders, const std::vector<int32_t>& positions,
                 Extra&& extra) {
    ItemHeaderRow(s, extraHeaders);
    ItemList(s, positions, std::forward<Extra>(extra));
  }

  void Caption(Sheet& s, const std::string& text) {
    s.Text(0, text, book_.title);
    s.Next();
  }

  // The type is written with its full namespace because the member template ItemList of this class
  // hides the name.
  void CountLine(Sheet& s, const ::varno::analysis::ItemList& list, const std::string& settings) {
    s.Label(0, "Tételek:", book_.bold);
    s.Int(1, list.count);
    s.Label(2, "Összeg:", book_.bold);
    s.Money(3, list.total);
    s.Next();
    s.Label(0, "Beállítás:", book_.bold);
    s.Text(1, settings);
    s.Next(2);
  }

  // ---- Sheets.
  void Summary() {
    Sheet s(book_, SummarySheetName());
    s.Widths({{0, 0, 44}, {1, 1, 18}, {2, 2, 20}, {3, 3, 60}, {4, 4, 22}});
    Caption(s, W("Főkönyvi elemzések"));
    const ReportHeader& h = c_.header;
    s.TextRow("Dokumentum:", h.fileName);
    s.TextRow("Cég:", h.company);
    s.TextRow("Adószám:", h.taxNumber);
    if (!h.yearStart.empty() || !h.yearEnd.empty()) s.TextRow("Üzleti év:", h.yearStart + " - " + h.yearEnd);
    s.TextRow("Séma verzió:", h.schemaVersion);
    s.CountRow("Tételek száma:", c_.report.items);
    s.TextRow("Készült:", NowText());
    s.Next();

    const TrialBalance& tb = c_.report.trialBalance;
    Caption(s, W("Főkönyvi kivonat"));
    // Opening items and turnover together, as the labels of the next two rows say.
    const DebitCredit cum = tb.totals.Cumulated();
    s.MoneyRow("Tartozik összesen (nyitóval):", cum.debit);
    s.MoneyRow("Követel összesen (nyitóval):", cum.credit);
    s.YesNoRow("A tartozik és a követel egyezik:", tb.Balanced());
    s.CountRow("Egyoldalú tételek:", static_cast<int64_t>(tb.oneSidedItems.size()));
    s.CountRow("Számlatükörben nem szereplő számlára könyvelt tételek:",
               static_cast<int64_t>(tb.unknownAccountItems.size()));
    s.CountRow("Nullára nem záródó bizonylatok:", static_cast<int64_t>(tb.unbalancedDocuments.size()));
    s.Next();

    Caption(s, W("Könyvelési tesztek"));
    s.Headers({"Teszt", "Tételek", "Összeg", "Beállítás", "Munkalap"});
    s.Next();
    for (JournalTestId id : kJournalTestIds) {
      const auto& list = JournalTestItems(c_.report.tests, id);
      s.Text(0, JournalTestCaption(id));
      // A test that did not run shows its reason in the settings column and leaves count and
      // amount blank, so that it cannot be read as a test that found nothing.
      if (list.ran) {
        s.Int(1, list.count);
        s.Money(2, list.total);
        s.Text(3, JournalTestSettingsText(id, c_.settings.tests));
      } else {
        s.Text(3, JournalTestNotRunText(c_.report.tests, id));
      }
      s.Text(4, JournalTestSheetName(id));
      s.Next();
    }
    s.Next();

    Caption(s, W("Benford-próba"));
    s.Headers({"Vizsgálat", "Tételek", "MAD", "Megfelelés", "Khi-négyzet"});
    s.Next();
    // One line per Benford test. MAD and conformity may be absent and are tested separately; the
    // chi-square is left blank when no item was counted, while the count itself is shown even as
    // 0.
    auto benford = [&](const char* label, const BenfordTest& t) {
      s.Label(0, label);
      s.Int(1, t.n);
      if (t.mad) s.Number(2, *t.mad, book_.ratio);
      s.Text(3, t.conformity ? ConformityText(*t.conformity) : W("nincs elég adat"));
      if (t.n > 0) s.Number(4, t.chiSquare, book_.decimal);
      s.Next();
    };
    benford("Első számjegy", c_.report.benford.firstDigit);
    benford("Első két számjegy", c_.report.benford.firstTwoDigits);
    benford("Második számjegy", c_.report.benford.secondDigit);
    s.Next();

    if (c_.prior != nullptr) {
      Caption(s, W("Előző évi összehasonlítás"));
      s.TextRow("Előző évi dokumentum:", h.priorFileName);
      s.TextRow("Előző évi adószám:", c_.prior->priorTaxNumber);
      s.CountRow("Összehasonlított számlák:", static_cast<int64_t>(c_.prior->rows.size()));
      s.Label(0, "Nyitó egyenlegek:", book_.bold);
      s.Text(1, RollForwardText(RollForwardOf(*c_.prior)));
      s.Next();
    }
  }

  // The trial balance's heading row, with a pair of columns for each period;
  // returns the column of the item counts.
  int TrialBalanceHeader(Sheet& s, const TrialBalance& tb) {
    const char* const fixed[] = {"Számlaszám",         "Megnevezés",        "Nyitó tartozik",   "Nyitó követel",
                                 "Tartozik forgalom",  "Követel forgalom",  "Halmozott tartozik", "Halmozott követel",
                                 "Záró tartozik",      "Záró követel"};
    // Columns 0 to 9 are fixed and each period adds two, so three periods take 10 to 15 and the
    // item count lands in 16. TrialBalanceAmounts fills the same layout, and a change of order has
    // to be made in both.
    int c = 0;
    for (const char* h : fixed) s.Label(c++, h, book_.header);
    for (const PeriodColumn& p : tb.periods) {
      // A period without a name is headed by its code, and the column for items without a period
      // has a caption of its own.
      const std::string name = p.none ? W("Időszak nélkül") : (p.name.empty() ? std::to_string(p.kod) : p.name);
      s.Text(c++, name + W(" tartozik"), book_.header);
      s.Text(c++, name + W(" követel"), book_.header);
    }
    const int itemsColumn = c;
    s.Label(itemsColumn, "Tételek", book_.header);
    // The widths depend on the number of periods, so they are set here once the last column is
    // known, while the sheet is still on its first row.
    s.Widths({{0, 0, 12}, {1, 1, 40}, {2, itemsColumn - 1, 17}, {itemsColumn, itemsColumn, 10}});
    // Keeps the heading row and the account number and name in view while the amounts scroll.
    s.book().FreezePanes(s.Index(), 1, 2);
    s.Next();
    return itemsColumn;
  }

  // The amounts of a trial balance row, from the opening debit on; a period the
  // row has no turnover in shows zeros.
  void TrialBalanceAmounts(Sheet& s, size_t periodCount, const DebitCredit& opening, const DebitCredit& turnover,
                           const DebitCredit& closing, const std::vector<DebitCredit>& periods, bool bold) {
    // The cumulated pair is worked out here from opening and turnover, so the account rows,
    // subtotals and grand total all get it the same way.
    DebitCredit cum = opening;
    cum.Add(turnover);
    s.Money(2, opening.debit, bold);
    s.Money(3, opening.credit, bold);
    s.Money(4, turnover.debit, bold);
    s.Money(5, turnover.credit, bold);
    s.Money(6, cum.debit, bold);
    s.Money(7, cum.credit, bold);
    s.Money(8, closing.debit, bold);
    s.Money(9, closing.credit, bold);
    int col = 10;
    for (size_t k = 0; k < periodCount; ++k, col += 2) {
      // A row's vector may be shorter than the list of periods. Filling up with zeros keeps each
      // amount under its heading: period k is in columns 10 + 2k and 11 + 2k.
      const DebitCredit pc = k < periods.size() ? periods[k] : DebitCredit{};
      s.Money(col, pc.debit, bold);
      s.Money(col + 1, pc.credit, bold);
    }
  }

  void TrialBalanceSheet() {
    const TrialBalance& tb = c_.report.trialBalance;
    Sheet s(book_, TrialBalanceSheetName());
    const int itemsColumn = TrialBalanceHeader(s, tb);
    auto amounts = [&](const DebitCredit& opening, const DebitCredit& turnover, const DebitCredit& closing,
                       const std::vector<DebitCredit>& periods, bool bold) {
      TrialBalanceAmounts(s, tb.periods.size(), opening, turnover, closing, periods, bold);
    };
    // Goes through all rows once per class and writes those of that class, followed by its
    // subtotal. The rows keep their order within a class, and there are few classes because the
    // key is one digit or empty.
    for (const AccountClassSubtotal& cls : tb.classes) {
      for (const TrialBalanceRow& r : tb.rows) {
        const char first = r.account.empty() ? '\0' : r.account[0];
        // "3111" gives "3"; a number that is empty or starts with something other than a digit
        // gives the empty key, the class of other accounts. The subtotals' accountClass has to
        // follow the same rule, or a row would match no class and be left out.
        const std::string key = first >= '0' && first <= '9' ? std::string(1, first) : std::string();
        if (key != cls.accountClass) continue;
        s.Text(0, r.account);
        s.Text(1, r.name);
        amounts(r.opening, r.turnover, r.Closing(), r.perPeriod, false);
        s.Int(itemsColumn, r.items);
        s.Next();
      }
      s.Text(1, cls.accountClass.empty() ? W("Egyéb számlák összesen")
                                         : cls.accountClass + W(". számlaosztály összesen"),
             book_.bold);
      amounts(cls.sum.opening, cls.sum.turnover, cls.sum.closing, cls.sum.perPeriod, true);
      s.Next();
    }
    s.Label(1, "Mindösszesen", book_.bold);
    amounts(tb.totals.opening, tb.totals.turnover, tb.totals.closing, tb.totals.perPeriod, true);
    s.Next(2);

    s.Label(0, "Ellenőrzés", book_.title);
    s.Next();
    s.YesNoRow("A tartozik és a követel egyezik", tb.Balanced(), 1);
    s.CountRow("Egyoldalú tételek (hiányzik a tartozik vagy a követel számla)",
               static_cast<int64_t>(tb.oneSidedItems.size()), 1);
    s.CountRow("Számlatükörben nem szereplő számlára könyvelt tételek",
               static_cast<int64_t>(tb.unknownAccountItems.size()), 1);
    s.CountRow("Nullára nem záródó bizonylatok", static_cast<int64_t>(tb.unbalancedDocuments.size()), 1);
    if (!tb.unbalancedDocuments.empty()) {
      s.Next();
      s.Headers({"Bizonylat azo.", "Bizonylatszám", "Tartozik", "Követel", "Különbözet"});
      s.Next();
      for (const UnbalancedDocument& u : tb.unbalancedDocuments) {
        // The list ends when the sheet is full; the count written above it is taken from the whole
        // vector.
        if (!s.Room(1)) break;
        s.Int(0, u.bizid);
        s.Text(1, u.number);
        s.Money(2, u.debit);
        s.Money(3, u.credit);
        s.Money(4, SubAmount(u.debit, u.credit));
        s.Next();
      }
    }
  }

  void Monthly() {
    const TrialBalance& tb = c_.report.trialBalance;
    Sheet s(book_, MonthlySheetName());
    s.Headers({"Hónap", "Tartozik forgalom", "Követel forgalom", "Tételek"});
    s.Widths({{0, 0, 18}, {1, 2, 20}, {3, 3, 10}});
    s.Next();
    for (const MonthTurnover& m : tb.months) {
      s.Text(0, MonthText(m.month));
      s.Money(1, m.turnover.debit);
      s.Money(2, m.turnover.credit);
      s.Int(3, m.items);
      s.Next();
    }
    s.Next();
    s.Label(0, "A nyitó tételek és a GE dátum nélküli tételek nélkül.");
    // Without a month there are no rows for the chart to refer to, so the sheet ends with its
    // heading and note.
    if (tb.months.empty()) return;
    const int last = static_cast<int>(tb.months.size());
    Chart chart;
    chart.kind = Chart::Kind::Column;
    chart.title = W("Havi tartozik és követel forgalom");
    const char* const names[] = {"Tartozik forgalom", "Követel forgalom"};
    for (int k = 0; k < 2; ++k) {
      ChartSeries series;
      series.name = W(names[k]);
      // The heading is in row 0, so twelve months occupy rows 1 to 12. The chart refers to these
      // cells instead of holding values, and therefore depends on the table's place.
      series.categories = ChartRange{s.Name(), 1, last, 0};
      // Column 1 holds the debit and column 2 the credit turnover, in the order of the names
      // above.
      series.values = ChartRange{s.Name(), 1, last, k + 1};
      chart.series.push_back(series);
    }
    chart.valueFormat = "#,##0";
    chart.valueMin = 0;  // from 0, as the window's chart
    chart.xScale = 1.6;
    chart.yScale = 1.4;
    // Column 5 is to the right of the table, which ends at column 3.
    s.book().InsertChart(s.Index(), 0, 5, chart);
  }

  // One Benford table with its chart: bars of the actual proportions against the
  // expected curve.
  void BenfordTable(Sheet& s, const BenfordTest& t, const char* caption, const char* chartTitle, int chartColumn) {
    s.Label(0, caption, book_.title);
    s.Next();
    s.Label(0, "Megszámolt tételek:", book_.bold);
    s.Int(1, t.n);
    s.Label(2, "(a legalább 10 abszolút összegű tételek)");
    s.Next();
    s.Label(0, "Átlagos abszolút eltérés (MAD):", book_.bold);
    if (t.mad) s.Number(1, *t.mad, book_.ratio);
    // Without a conformity verdict the cell says that there is not enough data.
    s.Text(2, t.conformity ? ConformityText(*t.conformity) : W("nincs elég adat"));
    s.Next();
    s.Label(0, "Khi-négyzet:", book_.bold);
    if (t.n > 0) s.Number(1, t.chiSquare, book_.decimal);
    char critical[32];
    // Formatted with a point and then given a decimal comma, because it becomes part of a
    // Hungarian sentence and is not a number cell: 15.507 is shown as 15,507.
    std::snprintf(critical, sizeof critical, "%.3f", t.chiSquareCritical);
    s.Text(2, W("kritikus érték 5%-on, ") + std::to_string(t.degreesOfFreedom) + W(" szabadságfokkal: ") +
                  ReplaceAll(critical, ".", ","));
    s.Next();
    s.Label(0, "Leginkább kiugró számjegyek:", book_.bold);
    std::string standOut;
    // Joins the digits with ", " and puts no separator before the first.
    for (int d : t.standOut) standOut += (standOut.empty() ? "" : ", ") + std::to_string(d);
    s.Text(1, t.n > 0 ? standOut : std::string());
    s.Next(2);
    s.Headers({"Számjegy", "Darab", "Tényleges arány", "Várt arány", "Eltérés", "z-érték", "Várt darab"});
    s.Next();
    // The tables of this sheet stand below one another, so the chart's row range is read from the
    // current row and not fixed. The first digit row is here, the last one is the row before the
    // cursor after the loop.
    const int first = s.Row();
    for (int d = t.first; d <= t.last; ++d) {
      s.Int(0, d);
      s.Int(1, t.CountOf(d));
      s.Number(2, t.ActualOf(d), book_.ratio);
      s.Number(3, t.ExpectedOf(d), book_.ratio);
      s.Number(4, t.ActualOf(d) - t.ExpectedOf(d), book_.ratio);
      // z starts at the test's first digit: in a test that begins at 10, digit 25 is found at
      // z[15].
      s.Number(5, t.z[static_cast<size_t>(d - t.first)], book_.decimal);
      // The expected count is the expected proportion times the counted items: 0.301 of 1000 items
      // is 301.
      s.Number(6, t.ExpectedOf(d) * static_cast<double>(t.n), book_.decimal);
      s.Next();
    }
    const int last = s.Row() - 1;
    s.Next();
    BenfordChart(s, t, first, last, chartTitle, chartColumn);
  }

  // The Benford table's chart (rows `first` to `last`), its top seven rows above
  // the table when there is room. A line chart draws the curve; the bars are the
  // actual points with thick error bars down to the axis (minus 100 %), which
  // both Excel and LibreOffice draw.
  void BenfordChart(Sheet& s, const BenfordTest& t, int first, int last, const char* chartTitle, int chartColumn) {
    constexpr uint32_t kBlue = 0x4472C4, kRed = 0xC00000;
    // A test that goes beyond 9 has many more points, so it gets thinner bars, smaller markers and
    // a wider chart to keep them apart.
    const bool wide = t.last > 9;
    Chart chart;
    chart.kind = Chart::Kind::Line;
    chart.title = W(chartTitle);

    ChartSeries actual;
    actual.name = W("Tényleges arány");
    actual.categories = ChartRange{s.Name(), first, last, 0};
    actual.values = ChartRange{s.Name(), first, last, 2};
    actual.styledLine = true;
    // The line joining the points is switched off, which leaves the markers and their bars to look
    // like columns. The expected series below does the reverse: a smooth line without markers.
    actual.line.none = true;
    actual.marker = ChartSeries::Marker::Square;
    actual.markerSize = wide ? 3 : 5;
    actual.markerColor = kBlue;
    actual.barsToAxis = true;
    actual.bars = ChartLine{false, kBlue, wide ? 5.0 : 28.0};
    chart.series.push_back(actual);

    ChartSeries expected;
    expected.name = W("Várt arány (Benford)");
    expected.categories = ChartRange{s.Name(), first, last, 0};
    expected.values = ChartRange{s.Name(), first, last, 3};
    expected.styledLine = true;
    expected.line = ChartLine{false, kRed, 2.25};
    expected.marker = ChartSeries::Marker::None;
    expected.smooth = true;
    chart.series.push_back(expected);

    chart.valueFormat = "0%";
    chart.xScale = wide ? 2.4 : 1.4;
    chart.yScale = 1.4;
    // Seven is the number of rows BenfordTable uses from its caption to its heading row. A table
    // whose caption is in row 17 has its first digit in row 24, and the chart's top goes back to
    // 17. Adding a row there changes this number too.
    s.book().InsertChart(s.Index(), first > 7 ? first - 7 : 0, chartColumn, chart);
  }

  void Benford() {
    Sheet s(book_, BenfordSheetName());
    s.Widths({{0, 0, 30}, {1, 6, 14}});
    // The three tables share the sheet, each starting where the one before stopped. Column 9
    // leaves a gap after the table's seven columns, 0 to 6.
    BenfordTable(s, c_.report.benford.firstDigit, "Benford-próba: első számjegy",
                 "Első számjegyek: tényleges arány (oszlop) és várt arány (vonal)", 9);
    BenfordTable(s, c_.report.benford.firstTwoDigits, "Benford-próba: első két számjegy",
                 "Első két számjegy: tényleges arány (oszlop) és várt arány (vonal)", 9);
    BenfordTable(s, c_.report.benford.secondDigit, "Benford-próba: második számjegy",
                 "Második számjegyek: tényleges arány (oszlop) és várt arány (vonal)", 9);
  }

  // The columns a test's item list has after the item columns.
  static std::vector<const char*> ExtraHeaders(JournalTestId id) {
    // The names must follow the order in which TestSheet writes the cells from kItemColumns on,
    // and their number also decides how many extra widths are set. ByRecorder has no item list and
    // gets an empty vector.
    switch (id) {
      case JournalTestId::WeekendHoliday: return {"Nap", "Dátum"};
      case JournalTestId::AfterHours: return {"Rögzítés ideje"};
      case JournalTestId::LateRecorded: return {"Napok a GE dátum után", "Időszak vége", "Időszak vége után"};
      case JournalTestId::RoundAmounts: return {"Kerekség"};
      case JournalTestId::Duplicates: return {"Csoport"};
      case JournalTestId::NumberGaps: return {"Ismétlődő szám"};
      case JournalTestId::Reversals: return {"Szerep", "Sztornózott tétel azo."};
      case JournalTestId::RarePairs: return {"A számlapár előfordulása"};
      case JournalTestId::Largest: return {"Helyezés"};
      case JournalTestId::SeldomAccounts: return {"Ritkán használt számla", "A számla tételei"};
      case JournalTestId::NewAccounts: return {"Új számla"};
      case JournalTestId::OutsideYear: return {"Napok az üzleti éven kívül"};
      case JournalTestId::BelowThreshold: return {"Csoport"};
      case JournalTestId::ByRecorder: break;
    }
    return {};
  }

  void TestSheet(JournalTestId id) {
    Sheet s(book_, JournalTestSheetName(id));
    Caption(s, JournalTestCaption(id));
    const JournalTests& tests = c_.report.tests;
    // A test that did not run gets its sheet with the caption and the reason, and its results are
    // not read.
    if (!JournalTestItems(tests, id).ran) {
      s.Text(0, JournalTestNotRunText(tests, id), book_.bold);
      s.Next();
      return;
    }
    // The widths of the sheet's tables, still before its second row.
    const std::vector<const char*> extras = ExtraHeaders(id);
    if (id == JournalTestId::ByRecorder)
      s.Widths({{0, 0, 14}, {1, 1, 28}, {2, 8, 16}});
    else
      ItemWidths(s, extras.size());
    CountLine(s, JournalTestItems(tests, id), JournalTestSettingsText(id, c_.settings.tests));
    switch (id) {
      case JournalTestId::WeekendHoliday: {
        const auto& r = tests.weekendHoliday;
        ItemTable(s, extras, r.positions, [&](Sheet& sh, size_t k) {
          // The vectors of a result run parallel to its positions: element k of each belongs to
          // the k-th item of the list. The other cases rely on the same rule.
          sh.Text(kItemColumns, DayKindText(r.kinds[k]));
          sh.Label(kItemColumns + 1, r.onRecordedDay[k] ? "rögzítés napja" : "GE dátum");
        });
        break;
      }
      case JournalTestId::AfterHours: {
        const auto& r = tests.afterHours;
        ItemTable(s, extras, r.positions,
                  [&](Sheet& sh, size_t k) { sh.Number(kItemColumns, r.secondOfDay[k] / 86400.0, book_.time); });
        break;
      }
      case JournalTestId::LateRecorded: LateRecordedItems(s, extras); break;
      case JournalTestId::RoundAmounts: {
        const auto& r = tests.roundAmounts;
        ItemTable(s, extras, r.positions, [&](Sheet& sh, size_t k) {
          // With 3 zeros the string starts as "0000" and its first character becomes 1, giving
          // 1000, which is then grouped. The cell is a text.
          std::string power(1u + r.zeros[k], '0');  // 10 to the number of zeros
          power[0] = '1';
          sh.Text(kItemColumns, GroupThousands(power));
        });
        break;
      }
      case JournalTestId::Duplicates: {
        const auto& r = tests.duplicates;
        s.CountRow("Csoportok:", r.groups);
        s.Next();
        ItemTable(s, extras, r.positions, [&](Sheet& sh, size_t k) { sh.Int(kItemColumns, r.group[k]); });
        break;
      }
      case JournalTestId::NumberGaps: NumberGapsSheet(s, extras); break;
      case JournalTestId::Reversals: {
        const auto& r = tests.reversals;
        s.CountRow("Hiányzó sztornózott tételek:", r.missingTargets);
        s.Next();
        const MemTable& t = view_.Items();
        ItemTable(s, extras, r.positions, [&](Sheet& sh, size_t k) {
          sh.Label(kItemColumns, r.isReversal[k] ? "sztornó tétel" : "sztornózott tétel");
          const int row = view_.RowAt(r.positions[k]);
          // The cell comes from the item's own row in the item table, not from the test result,
          // and stays blank where the field is null.
          if (!t.IsNull(row, view_.F().sztTetId)) sh.Int(kItemColumns + 1, t.GetInteger(row, view_.F().sztTetId));
        });
        break;
      }
      case JournalTestId::RarePairs: {
        const auto& r = tests.rarePairs;
        s.Label(0, "Számlapárok a főkönyvben:", book_.bold);
        s.Int(1, r.pairCount);
        s.Label(2, "Ritka számlapárok:", book_.bold);
        s.Int(3, static_cast<int64_t>(r.pairs.size()));
        s.Next(2);
        // pair[k] is an index into pairs, so the items of one pair share its entry and show the
        // same number of occurrences.
        ItemTable(s, extras, r.positions,
                  [&](Sheet& sh, size_t k) { sh.Int(kItemColumns, r.pairs[static_cast<size_t>(r.pair[k])].items); });
        break;
      }
      case JournalTestId::Largest: {
        const auto& r = tests.largest;
        // The rank is the place in the list plus one, so the positions have to come in rank order.
        ItemTable(s, extras, r.positions,
                  [&](Sheet& sh, size_t k) { sh.Int(kItemColumns, static_cast<int64_t>(k) + 1); });
        break;
      }
      // The one test shown as a table of recorders instead of items, which is why it has its own
      // widths above and is passed over in ItemRowsOf.
      case JournalTestId::ByRecorder: RecorderSheet(s); break;
      case JournalTestId::SeldomAccounts: {
        const auto& r = tests.seldomAccounts;
        s.CountRow("Ritkán használt számlák:", static_cast<int64_t>(r.accounts.size()));
        s.Next();
        ItemTable(s, extras, r.positions, [&](Sheet& sh, size_t k) {
          // accountOf[k] points into the accounts found, so the number and count of an account are
          // stored once for all its items.
          const SeldomAccount& a = r.accounts[static_cast<size_t>(r.accountOf[k])];
          sh.Text(kItemColumns, a.account);
          sh.Int(kItemColumns + 1, a.items);
        });
        break;
      }
      case JournalTestId::NewAccounts: {
        const auto& r = tests.newAccounts;
        s.CountRow("Új számlák:", static_cast<int64_t>(r.accounts.size()));
        s.Next();
        ItemTable(s, extras, r.positions,
                  [&](Sheet& sh, size_t k) { sh.Text(kItemColumns, r.accounts[static_cast<size_t>(r.accountOf[k])]); });
        break;
      }
      case JournalTestId::OutsideYear: {
        const auto& r = tests.outsideYear;
        s.Label(0, "Üzleti év:", book_.bold);
        // A missing end of the business year leaves its cell blank, since Day writes nothing for
        // kNoDay.
        s.Day(1, r.year.first);
        s.Day(2, r.year.last);
        s.Next(2);
        ItemTable(s, extras, r.positions, [&](Sheet& sh, size_t k) { sh.Int(kItemColumns, r.daysOutside[k]); });
        break;
      }
      case JournalTestId::BelowThreshold: {
        const auto& r = tests.belowThreshold;
        s.CountRow("Partnerek:", r.groups);
        s.Next();
        ItemTable(s, extras, r.positions, [&](Sheet& sh, size_t k) { sh.Int(kItemColumns, r.group[k]); });
        break;
      }
    }
  }

  // ---- Summaries: one sheet each, every item in one row, then the total.
  void SummaryTable(const std::string& sheetName, std::initializer_list<const char*> headers,
                    const std::vector<SummaryRow>& rows, bool withName, bool withVatBase) {
    Sheet s(book_, sheetName);
    s.Widths({{0, 0, 14}, {1, 1, withName ? 40.0 : 12.0}, {2, 5, 17}});
    s.Label(0, "Minden tétel, a nyitó tételekkel együtt.");
    s.Next(2);
    s.Headers(headers);
    s.Next();
    const Summaries& sum = c_.report.summaries;
    // The columns after the key (and the name).
    const int c = withName ? 2 : 1;
    Amount vatBase = 0;
    for (const SummaryRow& r : rows) {
      // Items without a key are gathered in a row marked none, which gets a label in place of the
      // key. The tables without a name column are by date, hence the other wording.
      if (r.none)
        s.Label(0, withName ? "(nincs)" : "(nincs dátum)");
      else
        s.Text(0, r.key);
      if (withName) s.Text(1, r.name);
      s.Int(c, r.count);
      s.Money(c + 1, r.total);
      s.Share(c + 2, sum.ShareOf(r));
      if (withVatBase) s.Money(c + 3, r.vatBase);
      // Added up for each table but written only where the VAT base column is shown.
      vatBase += r.vatBase;
      s.Next();
    }
    s.Label(withName ? 1 : 0, "Összesen", book_.bold);
    // Count and total come from the summaries and are not added up from the rows above, so they
    // are the same on each of these sheets.
    s.Int(c, sum.count, true);
    s.Money(c + 1, sum.total, true);
    if (withVatBase) s.Money(c + 3, vatBase, true);
    s.Next();
  }

  void SummarySheets() {
    {
      Sheet s(book_, W("Számlaosztályok"));
      s.Widths({{0, 0, 14}, {1, 4, 17}});
      s.Label(0, "Minden tétel, a nyitó tételekkel együtt; a tartozik és a követel a számlaosztály számláira könyvelt összeg.");
      s.Next(2);
      s.Headers({"Számlaosztály", "Tételek", "Tartozik", "Követel", "Egyenleg"});
      s.Next();
      for (const AccountClassSubtotal& cls : c_.report.trialBalance.classes) {
        // The opening items are included, in line with the note at the top of the sheet; the
        // balance below is the difference of these two sums.
        const DebitCredit dc = cls.sum.Cumulated();
        if (cls.accountClass.empty())
          s.Label(0, "(egyéb)");
        else
          s.Text(0, cls.accountClass);
        s.Int(1, cls.items);
        s.Money(2, dc.debit);
        s.Money(3, dc.credit);
        s.Money(4, SubAmount(dc.debit, dc.credit));
        s.Next();
      }
    }
    const Summaries& sum = c_.report.summaries;
    SummaryTable(W("Partnerek"), {"Partnerkód", "Partner", "Tételek", "Összeg", "Arány"}, sum.partners, true, false);
    SummaryTable(W("Hónapok"), {"Hónap", "Tételek", "Összeg", "Arány"}, sum.months, false, false);
    SummaryTable(W("Naplók"), {"Napló azo.", "Napló", "Tételek", "Összeg", "Arány"}, sum.journals, true, false);
    SummaryTable(W("ÁFA-kulcsok"), {"ÁFA kulcs", "Megnevezés", "Tételek", "Összeg", "Arány", "ÁFA alap"},
                 sum.vatRates, true, true);
  }

  void StrataSheet() {
    const Strata& st = c_.report.strata;
    Sheet s(book_, StrataSheetName());
    s.Widths({{0, 1, 17}, {2, 2, 10}, {3, 3, 20}, {4, 4, 10}});
    s.Label(0, "Könyv szerinti érték: a tétel összegének abszolút értéke; a sáv alja a sávba tartozik, a teteje nem.");
    s.Next(2);
    s.Headers({"Sáv alja", "Sáv teteje", "Tételek", "Könyv szerinti érték", "Arány"});
    s.Next();
    for (const Stratum& band : st.bands) {
      s.Money(0, band.band.from);
      // The top band has no upper limit and says so in words.
      if (band.band.to)
        s.Money(1, *band.band.to);
      else
        s.Label(1, "felett");
      s.Int(2, band.count);
      s.Money(3, band.total);
      s.Share(4, st.ShareOf(band));
      s.Next();
    }
    s.Label(1, "Összesen", book_.bold);
    s.Int(2, st.count, true);
    s.Money(3, st.total, true);
    s.Next();
  }

  void LastTwoDigitsSheet() {
    const LastTwoDigitsTest& t = c_.report.benford.lastTwoDigits;
    Sheet s(book_, LastTwoDigitsSheetName());
    s.Widths({{0, 0, 30}, {1, 4, 14}});
    Caption(s, W("Az egész rész utolsó két számjegye"));
    s.Label(0, "Megszámolt tételek:", book_.bold);
    s.Int(1, t.n);
    s.Label(2, "(a legalább 10 abszolút összegű tételek)");
    s.Next();
    s.Label(0, "Khi-négyzet:", book_.bold);
    if (t.n > 0) s.Number(1, t.chiSquare, book_.decimal);
    char critical[32];
    std::snprintf(critical, sizeof critical, "%.3f", LastTwoDigitsTest::kChiSquareCritical);
    s.Text(2, W("kritikus érték 5%-on, ") + std::to_string(LastTwoDigitsTest::kDegreesOfFreedom) +
                  W(" szabadságfokkal: ") + ReplaceAll(critical, ".", ",") + W("; várt: egyenletes eloszlás"));
    s.Next(2);
    s.Headers({"Számjegyek", "Darab", "Tényleges arány", "Várt arány"});
    s.Next();
    for (int d = 0; d < 100; ++d) {
      // Built from two characters to keep the leading zero: 7 gives "07", which a number cell
      // would show as 7.
      s.Text(0, std::string(1, static_cast<char>('0' + d / 10)) + static_cast<char>('0' + d % 10));
      const int64_t count = t.counts[static_cast<size_t>(d)];
      s.Int(1, count);
      // With no counted items the proportion is written as 0 and the division by zero is avoided.
      s.Number(2, t.n > 0 ? static_cast<double>(count) / static_cast<double>(t.n) : 0.0, book_.ratio);
      // The hundred endings are expected equally often, one in a hundred each.
      s.Number(3, 0.01, book_.ratio);
      s.Next();
    }
  }

  void RepeatedValuesSheet() {
    const RepeatedValuesTest& t = c_.report.benford.repeatedValues;
    Sheet s(book_, RepeatedValuesSheetName());
    ItemWidths(s, 1);
    Caption(s, W("Ismétlődő összegek"));
    s.Label(0, "Megszámolt tételek:", book_.bold);
    s.Int(1, t.n);
    s.Label(2, "(a legalább 10 abszolút összegű tételek)");
    s.Next();
    s.CountRow("Különböző összegek:", t.distinct);
    s.Label(0, "Átlagos gyakoriság:", book_.bold);
    if (t.averageFrequency) s.Number(1, *t.averageFrequency, book_.decimal);
    s.Label(2, "(a különböző összegek darabszámának négyzetösszege a tételek számával osztva)");
    s.Next(2);
    s.Label(0, "A leggyakoribb összegek", book_.title);
    s.Next();
    s.Headers({"Helyezés", "Összeg", "Darab"});
    s.Next();
    std::vector<int32_t> positions;
    std::vector<int32_t> rank;
    // items[k] holds the positions of the items with the amount top[k], so both are read with the
    // same index below.
    const std::vector<std::vector<int32_t>> items = RepeatedValueItems(view_, t);
    for (size_t k = 0; k < t.top.size(); ++k) {
      s.Int(0, static_cast<int64_t>(k) + 1);
      s.Money(1, t.top[k].amount);
      s.Int(2, t.top[k].count);
      s.Next();
      positions.insert(positions.end(), items[k].begin(), items[k].end());
      // Gives each item the rank of its amount, parallel to positions: groups of 3 and 2 items
      // make 1, 1, 1, 2, 2. The list under the table is therefore ordered by rank first.
      rank.insert(rank.end(), items[k].size(), static_cast<int32_t>(k) + 1);
    }
    s.Next();
    s.Label(0, "A leggyakoribb összegek tételei", book_.title);
    s.Next();
    ItemTable(s, {"Helyezés"}, positions, [&](Sheet& sh, size_t k) { sh.Int(kItemColumns, rank[k]); });
  }

  void RollForwardSheet(const RollForward& rf) {
    Sheet s(book_, RollForwardSheetName());
    s.Widths({{0, 0, 14}, {1, 1, 40}, {2, 4, 20}});
    Caption(s, W("Nyitó egyenlegek az előző év záró egyenlegeihez képest"));
    s.Label(0, "A mérlegszámlák (1-4. számlaosztály) egyenlegei: tartozik mínusz követel.");
    s.Next();
    s.Text(0, RollForwardText(rf), book_.bold);
    s.Next(2);
    s.Headers({"Számlaszám", "Megnevezés", "Előző évi záró egyenleg", "Tárgyévi nyitó egyenleg", "Eltérés"});
    s.Next();
    for (const RollForwardRow& r : rf.differences) {
      s.Text(0, r.account);
      s.Text(1, r.name);
      s.Money(2, r.priorClosing);
      s.Money(3, r.opening);
      s.Money(4, r.Difference());
      s.Next();
    }
    s.Label(1, "Összes eltérés", book_.bold);
    // A sum of signed differences: +100 and -100 make 0 here although both accounts are listed.
    // Whether the balances agree is decided by the list being empty, not by this sum.
    s.Money(4, rf.totalDifference, true);
    s.Next(2);
    // Puts all account numbers into one cell, separated by commas, or a word for none; Text cuts
    // the cell at its limit.
    auto list = [&](const char* label, const std::vector<std::string>& accounts) {
      s.Label(0, label, book_.bold);
      std::string text;
      for (const std::string& a : accounts) {
        if (!text.empty()) text += ", ";
        text += a;
      }
      s.Text(1, text.empty() ? W("nincs") : text);
      s.Next();
    };
    list("Csak az előző évben:", rf.onlyPrior);
    list("Csak a tárgyévben:", rf.onlyCurrent);
  }

  void LateRecordedItems(Sheet& s, const std::vector<const char*>& extras) {
    const auto& r = c_.report.tests.lateRecorded;
    std::unordered_map<int32_t, int32_t> ends;
    // Maps a period's code to its last day, so the rows below need no search through the list. If
    // a code came twice, emplace would keep the first.
    for (const PeriodEnd& e : r.periodEnds) ends.emplace(e.period, e.endDay);
    ItemTable(s, extras, r.positions, [&](Sheet& sh, size_t k) {
      sh.Int(kItemColumns, r.daysAfterDocument[k]);
      DocumentInfo doc;
      // The cursor of the list is not passed to this function, so the document is looked up again
      // by position. Without a document the period end stays blank.
      if (view_.DocumentOf(r.positions[k], doc)) {
        // A document without a period, or with one that has no known end, falls back to the end of
        // the month of its date.
        const auto it = doc.hasPeriod ? ends.find(doc.period) : ends.end();
        sh.Day(kItemColumns + 1, it != ends.end() ? it->second : MonthEnd(doc.day));
      }
      sh.Label(kItemColumns + 2, r.afterPeriodEnd[k] ? "igen" : "nem");
    });
  }

  void NumberGapsSheet(Sheet& s, const std::vector<const char*>& extras) {
    const auto& r = c_.report.tests.numberGaps;
    const bool byPrefix = c_.settings.tests.numberSeriesByPrefix;
    s.CountRow("Hiányzó bizonylatszámok:", r.missingNumbers);
    s.CountRow("Ismétlődő bizonylatszámok:", static_cast<int64_t>(r.repeats.size()));
    s.CountRow("Szám nélküli bizonylatok:", r.documentsWithoutNumber);
    s.Next();
    s.Label(0, "Hiányok", book_.title);
    s.Next();
    s.Headers({"Napló", "Előtag", "Hiányzik ettől", "Hiányzik eddig", "Hiányzó darab", "Előtte", "Utána"});
    s.Next();
    for (const NumberGap& g : r.gaps) {
      // Four rows are kept back for what follows the gaps: the blank row, the caption, the heading
      // and the note of an item list that does not fit. Stopping at row 1048572 puts that note
      // exactly in the last row.
      if (!s.Room(4)) break;
      // A journal without a name is shown by its code. Calling Journal twice costs one lookup in
      // the view, as the second call finds the kept text.
      if (g.hasJournal) s.Text(0, texts_.Journal(g.journal).empty() ? std::to_string(g.journal) : texts_.Journal(g.journal));
      // The prefix tells series apart only when the setting splits them by it; otherwise the
      // column stays blank under its heading.
      if (byPrefix) s.Text(1, g.prefix);
      s.Int(2, g.from);
      s.Int(3, g.to);
      s.Int(4, g.Missing());
      s.Text(5, g.before);
      s.Text(6, g.after);
      s.Next();
    }
    s.Next();
    s.Label(0, "Ismétlődő számú bizonylatok tételei", book_.title);
    s.Next();
    // repeat[k] is an index into repeats, so the items of documents that share a number show that
    // same number.
    ItemTable(s, extras, r.positions,
              [&](Sheet& sh, size_t k) { sh.Int(kItemColumns, r.repeats[static_cast<size_t>(r.repeat[k])].number); });
  }

  void RecorderSheet(Sheet& s) {
    const auto& r = c_.report.tests.byRecorder;
    s.Headers({"Rögzítőkód", "Rögzítő", "Tételek", "Összeg", "Hétvégi, ünnepnapi tételek", "Munkaidőn kívüli tételek",
               "Késve rögzített tételek", "Első rögzítés", "Utolsó rögzítés"});
    s.Next();
    for (const RecorderRow& row : r.rows) {
      // Items without a recorder form one row of their own, labelled in the name column and
      // without a code.
      if (row.none)
        s.Label(1, "(nincs rögzítő)");
      else {
        s.Text(0, row.code);
        s.Text(1, row.name);
      }
      s.Int(2, row.items);
      s.Money(3, row.total);
      s.Int(4, row.weekendHolidayItems);
      s.Int(5, row.afterHoursItems);
      s.Int(6, row.lateItems);
      s.Day(7, row.firstDay);
      s.Day(8, row.lastDay);
      s.Next();
    }
    s.Label(1, "Összesen", book_.bold);
    // The total row covers count and amount; the columns of the single tests have no total.
    s.Int(2, r.count, true);
    s.Money(3, r.total, true);
    s.Next();
  }

  void AccountLedgerSheet(const AccountLedger& ledger) {
    Sheet s(book_, AccountLedgerSheetName());
    s.Widths({{0, 0, 11}, {1, 1, 20}, {2, 2, 36}, {3, 3, 12}, {4, 4, 28}, {5, 7, 17}, {8, 9, 14}});
    Caption(s, W("Számlakarton: ") + ledger.account + (ledger.name.empty() ? std::string() : " " + ledger.name));
    s.Next();
    s.Headers({"GE dátum", "Bizonylatszám", "Szöveg", "Ellenszámla", "Partner", "Tartozik", "Követel", "Egyenleg",
               "Megjegyzés", "Tétel sorszáma"});
    s.Next();
    for (const AccountLedgerLine& l : ledger.lines) {
      // Stops early enough to leave a place below the lines for the total.
      if (!s.Room(3)) break;
      // These lines are counted in ItemRowsOf too and share the bar's steps with the item rows.
      steps_.Tick();
      s.Day(0, l.day);
      s.Text(1, l.documentNumber);
      s.Text(2, l.text);
      s.Text(3, l.contraAccount);
      s.Text(4, l.partner);
      // A line shows the side it was posted on and leaves the other blank. Where both amounts are
      // zero the debit cell shows 0.00, so the line is not left without an amount.
      if (l.debit != 0 || l.credit == 0) s.Money(5, l.debit);
      if (l.credit != 0) s.Money(6, l.credit);
      s.Money(7, l.balance);
      if (l.opening) s.Label(8, "nyitó tétel");
      // Positions are 0-based and the column shows a 1-based number: position 0 is item 1.
      s.Int(9, l.position + 1);
      s.Next();
    }
    s.Label(2, "Összesen", book_.bold);
    // The totals and the closing balance are those of the ledger itself, not sums of the rows
    // written here.
    s.Money(5, ledger.totals.debit, true);
    s.Money(6, ledger.totals.credit, true);
    s.Money(7, ledger.Balance(), true);
    s.Next();
  }

  void PriorSheet(const PriorYearComparison& cmp) {
    Sheet s(book_, PriorYearSheetName());
    s.Widths({{0, 0, 12}, {1, 1, 40}, {2, 11, 17}});
    Caption(s, W("Előző évi összehasonlítás"));
    s.Label(0, "Egyenlegek: tartozik mínusz követel.");
    s.Next(2);
    s.Headers({"Számlaszám", "Megnevezés", "Tárgyévi záró egyenleg", "Előző évi záró egyenleg", "Változás",
               "Változás %", "Tárgyévi nyitó egyenleg", "Nyitó és előző évi záró eltérése", "Tárgyévi T forgalom",
               "Tárgyévi K forgalom", "Előző évi T forgalom", "Előző évi K forgalom"});
    s.Next();
    // Used for the accounts and for the total row alike, so the total's change and percentage are
    // worked out from the summed balances and not from the rows' percentages.
    auto line = [&](const PriorYearRow& r, bool bold) {
      s.Money(2, r.currentBalance, bold);
      s.Money(3, r.priorBalance, bold);
      s.Money(4, r.Change(), bold);
      // The change is divided by the absolute prior balance, so the sign tells its direction: from
      // -200 to -100 is +100 / 200 = 50%. With a prior balance of 0 there is nothing to compare
      // with and the cell stays blank.
      if (r.priorBalance != 0)
        s.Number(5, AmountValue(r.Change()) / AmountValue(AbsAmount(r.priorBalance)), book_.percent);
      s.Money(6, r.currentOpening, bold);
      s.Money(7, r.OpeningDifference(), bold);
      s.Money(8, r.currentTurnover.debit, bold);
      s.Money(9, r.currentTurnover.credit, bold);
      s.Money(10, r.priorTurnover.debit, bold);
      s.Money(11, r.priorTurnover.credit, bold);
    };
    for (const PriorYearRow& r : cmp.rows) {
      s.Text(0, r.account);
      s.Text(1, r.name);
      line(r, false);
      s.Next();
    }
    s.Label(1, "Összesen", book_.bold);
    line(cmp.totals, true);
    s.Next();
  }

  Book book_;
  const ReportContent& c_;
  const LedgerView& view_;
  ItemTexts texts_;
  Feedback& feedback_;
  ItemSteps steps_;
};

// The item rows the sheets write: one step of the bar per kItemsPerStep of them.
int64_t ItemRowsOf(const ReportContent& content) {
  // Sizes the bar, so it has to count the same rows that call Tick: those of ItemRow and of the
  // account ledger. A new list of items needs its rows added here. A list cut off at the end of
  // its sheet takes fewer steps than counted.
  int64_t rows = 0;
  for (JournalTestId id : kJournalTestIds)
    if (id != JournalTestId::ByRecorder)
      rows += static_cast<int64_t>(JournalTestItems(content.report.tests, id).positions.size());
  // The items of the most frequent amounts are listed once more on their own sheet, so they count
  // in addition to the tests.
  for (const RepeatedValue& v : content.report.benford.repeatedValues.top) rows += v.count;
  if (content.accountLedger != nullptr) rows += static_cast<int64_t>(content.accountLedger->lines.size());
  return rows;
}

}  // namespace

void WriteAnalysisWorkbook(const WriteTarget& target, const ReportContent& content, Feedback& feedback) {
  // 20000 rows make a bar of two steps: one full stretch of 16384 and one for the rest.
  AnalysisWait wait(feedback, W("Az elemzések munkafüzetének írása"), StepsOf(ItemRowsOf(content)));
  // Declared after the wait window, so it is destroyed first and the window closes last, also when
  // Cancelled or an error leaves Write early.
  Writer writer(target, content, feedback);
  writer.Write();
}

}  // namespace varno::analysis
