// The analyses on a small ledger built here, whose figures are worked out by hand
// below, and the calendar and amount helpers they rest on.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <optional>
#include <tuple>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "analysis/account_ledger.h"
#include "analysis/amount.h"
#include "analysis/analyses.h"
#include "analysis/calendar.h"
#include "analysis/item_copy.h"
#include "analysis/prior_year.h"
#include "analysis/report_workbook.h"
#include "analysis/settings_table.h"
#include "common/codepage.h"
#include "common/errors.h"
#include "common/feedback.h"
#include "testsupport/recording_ui.h"
#include "common/textutil.h"
#include "export/export_test_support.h"
#include "varnoxml/document.h"
#include "varnoxml/ledger_tables.h"

namespace varno::analysis {
namespace {

// Stands for a cell that is to stay unset.
struct Null {};
using Val = std::variant<Null, int, double, const char*>;

// Appends one row, fills the named fields by the type each value holds, and posts it. A Null value
// matches none of the branches, so its field is left as Append() made it, which is how the tests
// get rows without a partner, recorder or VAT rate.
void AddRow(MemTable* table, std::initializer_list<std::pair<const char*, Val>> cells) {
  table->Append();
  for (const auto& [name, value] : cells) {
    const int f = table->FieldByName(name);
    if (std::holds_alternative<int>(value))
      table->FieldSetInteger(f, std::get<int>(value));
    else if (std::holds_alternative<double>(value))
      table->FieldSetFloat(f, std::get<double>(value));
    else if (std::holds_alternative<const char*>(value))
      table->FieldSetString(f, W(std::get<const char*>(value)));
  }
  table->Post();
}

// Day serials from the project's own date code, not from the calendar under test.
double Day(int y, int m, int d) { return EncodeDate(y, m, d); }
// The time of day is the fraction of the serial: 21:30:07 is 77407 seconds, so 77407 / 86400 is
// added to the day.
double At(int y, int m, int d, int hh, int mm, int ss) { return EncodeDate(y, m, d) + (hh * 3600 + mm * 60 + ss) / 86400.0; }

// Parses the sign, the units and the fraction apart and puts the sign on at the end, so the
// fraction of a negative amount counts the same way as its units: "-123.4567" is 1230000 + 4567,
// negated.
Amount A(const char* text) {
  // "1234.5678" -> ten-thousandths, written out so the expectations read as amounts.
  const std::string s = text;
  const bool neg = s[0] == '-';
  const size_t dot = s.find('.');
  // The length leaves out the sign: in "-123.4567" the point is at index 4, so three characters
  // are taken from index 1.
  const std::string units = s.substr(neg ? 1 : 0, dot == std::string::npos ? std::string::npos : dot - (neg ? 1 : 0));
  std::string frac = dot == std::string::npos ? "" : s.substr(dot + 1);
  // Pads a short fraction on the right and cuts a long one to four digits: "5" becomes "5000", and
  // an amount without a point gets "0000".
  frac.resize(4, '0');
  const Amount a = std::stoll(units) * kAmountScale + std::stoll(frac);
  return neg ? -a : a;
}

// A document of the family with empty ledger tables, as the load leaves it.
LoadedDocument EmptyDocument(SchemaFamily family) {
  LoadedDocument doc;
  doc.Path = "teszt.xml";
  doc.Header.Family = family;
  doc.Header.CegAdatokRec.Nev = W("Teszt Kft.");
  doc.Header.CegAdatokRec.Adoszam = "12345678-2-41";
  // The tables are made for the same family the header names, so the header and the ledger of the
  // document agree on the form of the data.
  doc.Ledger = NewLedgerDataModule(family);
  return doc;
}

// A 2024 ledger of the 1.0.1.x family. Items in position order (BIZID, TETID):
//
//  pos BIZID TETID  debit credit  amount        document            recorded
//   0    1    1     384   491     500000       NY-1   2024-01-01   01-02 09:00   opening
//   1    1    2     311   491     200000.50    NY-1   2024-01-01   01-02 09:00   opening
//   2   10    3     311   911     100000       VSZ-0001 03-29 GF   03-29 21:30
//   3   10    4     311   467      27000       VSZ-0001 03-29 GF   03-29 21:30:07
//   4   11    5     311   911     100000       VSZ-0002 04-01 EM   04-02 10:00
//   5   12    6     311   911     100000       VSZ-0004 05-20 WM   07-15 10:00
//   6   13    7     311   911        123.4567  VSZ-0004 05-21      05-21 05:59:59
//   7   13    8     311   911       -123.4567  VSZ-0004 05-21      05-21 08:00    reverses TETID 7
//   8   20    9     384   311     100000       BK-7   03-16 Sat    03-16 20:00:00
//   9   20   10     384   311     100000       BK-7   03-16 Sat    03-16 20:00:01
//  10   21   11     384    99         15.75    BK-8   03-18        04-25 10:00    (99: no such account)
//  11   22   12     384   311       9999.99    BK-10  03-19        03-19 10:00
//  12   30   13     384    -         300       BK-11  03-20        04-02 10:00    one-sided
//  13   30   14      -    911        200       BK-11  03-20        04-02 10:00    one-sided
//  14   40   15     384   311         42       (no document 40)    03-03 Sun 10:00  no recorder
//
// Partner 5 on items 3 to 10; journals 1 "Nyitó napló", 2 "Bank", 3 "Vevő számlák".
// Periods: document 1 in 1 (January), 10, 20, 22, 30 in 3 (March), 11 and 21 in
// 4 (April), 12 and 13 in 5 (May). VAT rate "27%" with a base of 100000 on
// positions 2, 3 and 4, "AM" on 5. The business year is 2024.
class HandLedger : public ::testing::Test {
 protected:
  // Fills the ledger laid out in the table above. The expected figures of the HandLedger tests are
  // sums over these rows, so changing an amount, date or account here moves figures in many of
  // them.
  void SetUp() override {
    AddRow(d.tblFkNaplo, {{"KOD", 1}, {"NEV", "Nyitó napló"}});
    AddRow(d.tblFkNaplo, {{"KOD", 2}, {"NEV", "Bank"}});
    AddRow(d.tblFkNaplo, {{"KOD", 3}, {"NEV", "Vevő számlák"}});
    AddRow(d.tblIdoszak, {{"KOD", 1}, {"NEV", "2024. január"}});
    AddRow(d.tblIdoszak, {{"KOD", 3}, {"NEV", "2024. március"}});
    AddRow(d.tblIdoszak, {{"KOD", 4}, {"NEV", "2024. április"}});
    AddRow(d.tblIdoszak, {{"KOD", 5}, {"NEV", "2024. május"}});
    // The first value is the code that items refer to, the second the account number that the
    // results show: an item with debit 1 posts to "311".
    const std::pair<int, const char*> accounts[] = {{1, "311"}, {2, "384"}, {3, "911"}, {4, "491"}, {5, "467"}};
    const char* const names[] = {"Vevők", "Bank", "Árbevétel", "Nyitómérleg számla", "Fizetendő ÁFA"};
    for (int i = 0; i < 5; ++i)
      AddRow(d.tblSzamlaszam, {{"KOD", accounts[i].first}, {"TKOD", accounts[i].second}, {"NEV", names[i]}});
    AddRow(d.tblPartner, {{"KOD", 5}, {"TKOD", "P5"}, {"NEV", "Kovács Bt."}});
    AddRow(d.tblRogzito, {{"KOD", 1}, {"TKOD", "R1"}, {"NEV", "Nagy Éva"}});

    // Inside SetUp this lambda hides the fixture's member `doc`; the tables are reached through
    // `d`.
    auto doc = [&](int bizid, int journal, const char* number, double date, int period) {
      AddRow(d.tblFkBiz, {{"BIZID", bizid}, {"NAPLO", journal}, {"BIZSZAM", number}, {"DATUM", date}, {"IDOSZAK", period}});
    };
    // Added out of order: the analyses go by the tables' key order.
    doc(30, 2, "BK-11", Day(2024, 3, 20), 3);
    doc(1, 1, "NY-1", Day(2024, 1, 1), 1);
    doc(10, 3, "VSZ-0001", Day(2024, 3, 29), 3);
    doc(11, 3, "VSZ-0002", Day(2024, 4, 1), 4);
    doc(12, 3, "VSZ-0004", Day(2024, 5, 20), 5);
    doc(13, 3, "VSZ-0004", Day(2024, 5, 21), 5);
    doc(20, 2, "BK-7", Day(2024, 3, 16), 3);
    doc(21, 2, "BK-8", Day(2024, 3, 18), 4);
    doc(22, 2, "BK-10", Day(2024, 3, 19), 3);

    // These repeat the codes of the accounts table above and must change with it.
    const int k311 = 1, k384 = 2, k911 = 3, k491 = 4, k467 = 5;
    // By default an item is recorded by recorder 1 and has no VAT rate; the two last arguments
    // change that.
    auto item = [&](int bizid, int tetid, Val debit, Val credit, double amount, Val partner, double recorded,
                    Val recorder = 1, Val vatRate = Null{}) {
      // Each item with a rate gets the same base of 100000, whatever its amount, even the one of
      // 27000. The base totals expected later are therefore multiples of 100000.
      const Val vatBase = std::holds_alternative<Null>(vatRate) ? Val(Null{}) : Val(100000.0);
      AddRow(d.tblFkTet, {{"BIZID", bizid}, {"TETID", tetid}, {"SZOVEG", "tétel"}, {"TARTOZIK", debit},
                          {"KOVETEL", credit}, {"OSSZEG", amount}, {"PARTNER", partner}, {"ROGZITO", recorder},
                          {"ROGZITVE", recorded}, {"AFAKULCS", vatRate}, {"AFAALAP", vatBase}});
    };
    // No document 40 is added, so this item has no date, journal or period. It is also written
    // first although its key puts it at position 14, the last one.
    item(40, 15, k384, k311, 42, Null{}, At(2024, 3, 3, 10, 0, 0), Null{});
    item(1, 2, k311, k491, 200000.50, Null{}, At(2024, 1, 2, 9, 0, 0));
    item(1, 1, k384, k491, 500000, Null{}, At(2024, 1, 2, 9, 0, 0));
    item(10, 3, k311, k911, 100000, 5, At(2024, 3, 29, 21, 30, 0), 1, "27%");
    item(10, 4, k311, k467, 27000, 5, At(2024, 3, 29, 21, 30, 7), 1, "27%");
    item(11, 5, k311, k911, 100000, 5, At(2024, 4, 2, 10, 0, 0), 1, "27%");
    item(12, 6, k311, k911, 100000, 5, At(2024, 7, 15, 10, 0, 0), 1, "AM");
    item(13, 7, k311, k911, 123.4567, 5, At(2024, 5, 21, 5, 59, 59));
    // Written out because `item` has no arguments for SZT and SZTTETID, which mark this row as the
    // reversal of TETID 7.
    AddRow(d.tblFkTet, {{"BIZID", 13}, {"TETID", 8}, {"SZOVEG", "Sztornó"}, {"TARTOZIK", k311}, {"KOVETEL", k911},
                        {"OSSZEG", -123.4567}, {"PARTNER", 5}, {"SZT", "S"}, {"SZTTETID", 7}, {"ROGZITO", 1},
                        {"ROGZITVE", At(2024, 5, 21, 8, 0, 0)}});
    item(20, 9, k384, k311, 100000, 5, At(2024, 3, 16, 20, 0, 0));
    item(20, 10, k384, k311, 100000, 5, At(2024, 3, 16, 20, 0, 1));
    // 99 is passed as an account code that the accounts table does not hold; the results then show
    // the code itself as the account number.
    item(21, 11, k384, 99, 15.75, Null{}, At(2024, 4, 25, 10, 0, 0));
    item(22, 12, k384, k311, 9999.99, Null{}, At(2024, 3, 19, 10, 0, 0));
    // Account code 0 leaves this side of the item without an account. The 300 here and the 200 in
    // the next item are the two halves of document 30, which does not balance.
    item(30, 13, k384, 0, 300, Null{}, At(2024, 4, 2, 10, 0, 0));
    item(30, 14, 0, k911, 200, Null{}, At(2024, 4, 2, 10, 0, 0));
  }

  // Computes everything anew on each call, so a test can compare several settings on the same
  // ledger.
  AnalysisReport Run(const AnalysisSettings& s = {}) { return RunAnalyses(doc, s, fb); }

  // Members are initialised in the order they are declared: `d` refers into `doc`, and `fb` is
  // built on `ui`, so neither pair may be swapped.
  LoadedDocument doc = YearOf(EmptyDocument(SchemaFamily::V1010), "2024-01-01", "2024-12-31");
  LedgerDataModule& d = *doc.Ledger;
  RecordingUserInterface ui;
  Feedback fb{ui};

  // Takes the document by value and hands it back with its business year set as text. Callers also
  // pass a narrowed, a reversed and a wrongly written year through it.
  static LoadedDocument YearOf(LoadedDocument document, const char* first, const char* last) {
    document.Header.CegAdatokRec.KezdoDatum = first;
    document.Header.CegAdatokRec.VegsoDatum = last;
    return document;
  }
};


// Amounts are kept as text and converted by A(), so the table reads like a printed trial balance
// and the comparison is still exact.
struct ExpectedRow {
  const char* account;
  const char* name;
  const char *openingDebit, *openingCredit, *debit, *credit, *closingDebit, *closingCredit;
};

// Follows each account from opening to closing. For 311 the debits are 3 x 100000 + 27000, with
// 123.4567 and its reversal cancelling out; the credits are 2 x 100000 + 9999.99 + 42. So
// 200000.50 + 327000 - 210041.99 = 316958.51 closes on the debit side.
TEST_F(HandLedger, TrialBalanceRowsClassesAndTotals) {
  const TrialBalance tb = Run().trialBalance;
  // By account number text: "911" before "99"; account 99 is not in the table.
  const ExpectedRow expected[] = {
      {"311", "Vevők", "200000.5", "0", "327000", "210041.99", "316958.51", "0"},
      {"384", "Bank", "500000", "0", "210357.74", "0", "710357.74", "0"},
      {"467", "Fizetendő ÁFA", "0", "0", "0", "27000", "0", "27000"},
      {"491", "Nyitómérleg számla", "0", "700000.5", "0", "0", "0", "700000.5"},
      {"911", "Árbevétel", "0", "0", "0", "300200", "0", "300200"},
      {"99", "", "0", "0", "0", "15.75", "0", "15.75"},
  };
  // Fatal on a different count, because the loop indexes `expected` by the row number.
  ASSERT_EQ(tb.rows.size(), std::size(expected));
  for (size_t i = 0; i < tb.rows.size(); ++i) {
    const TrialBalanceRow& r = tb.rows[i];
    const ExpectedRow& e = expected[i];
    SCOPED_TRACE(e.account);
    EXPECT_EQ(r.account, e.account);
    EXPECT_EQ(r.name, W(e.name));
    EXPECT_EQ(r.inAccountsTable, std::string(e.account) != "99");
    EXPECT_EQ(r.opening.debit, A(e.openingDebit));
    EXPECT_EQ(r.opening.credit, A(e.openingCredit));
    EXPECT_EQ(r.turnover.debit, A(e.debit));
    EXPECT_EQ(r.turnover.credit, A(e.credit));
    EXPECT_EQ(r.Closing().debit, A(e.closingDebit));
    EXPECT_EQ(r.Closing().credit, A(e.closingCredit));
  }
  ASSERT_EQ(tb.classes.size(), 3u);
  EXPECT_EQ(tb.classes[0].accountClass, "3");
  // Class 3 adds the closings of 311 and 384: 316958.51 + 710357.74.
  EXPECT_EQ(tb.classes[0].sum.closing.debit, A("1027316.25"));
  EXPECT_EQ(tb.classes[1].accountClass, "4");
  EXPECT_EQ(tb.classes[1].sum.closing.credit, A("727000.5"));
  EXPECT_EQ(tb.classes[2].accountClass, "9");
  // Account 99 counts in class 9 by its first digit although it is not in the accounts table:
  // 300200 + 15.75.
  EXPECT_EQ(tb.classes[2].sum.closing.credit, A("300215.75"));

  EXPECT_EQ(tb.totals.opening.debit, A("700000.5"));
  EXPECT_EQ(tb.totals.opening.credit, A("700000.5"));
  // The two turnover sides differ by 100, the 300 and the 200 of document 30; the opening sides
  // above are equal, so the closing totals differ by the same 100.
  EXPECT_EQ(tb.totals.turnover.debit, A("537357.74"));
  EXPECT_EQ(tb.totals.turnover.credit, A("537257.74"));
  EXPECT_EQ(tb.totals.closing.debit, A("1027316.25"));
  EXPECT_EQ(tb.totals.closing.credit, A("1027216.25"));

  // Integrity: the two one-sided items of document 30 leave it, and the whole
  // ledger, 100 apart.
  EXPECT_FALSE(tb.Balanced());
  EXPECT_EQ(tb.oneSidedItems, (std::vector<int32_t>{12, 13}));
  // Position 10 is the item credited to 99.
  EXPECT_EQ(tb.unknownAccountItems, (std::vector<int32_t>{10}));
  ASSERT_EQ(tb.unbalancedDocuments.size(), 1u);
  EXPECT_EQ(tb.unbalancedDocuments[0].bizid, 30);
  EXPECT_EQ(tb.unbalancedDocuments[0].number, "BK-11");
  EXPECT_EQ(tb.unbalancedDocuments[0].debit, A("300"));
  EXPECT_EQ(tb.unbalancedDocuments[0].credit, A("200"));
  EXPECT_EQ(tb.unbalancedDocuments[0].firstPosition, 12);
  // `endPosition` is one past the last item: document 30 has positions 12 and 13.
  EXPECT_EQ(tb.unbalancedDocuments[0].endPosition, 14);
}

// Checks that periods follow the document's own period code while months follow its date. Document
// 21 shows the difference: it is dated March 18 but belongs to period 4.
TEST_F(HandLedger, TrialBalancePerPeriodAndMonths) {
  AnalysisSettings s;
  // The per-period columns are asked for explicitly; the default settings are not relied on.
  s.trialBalance.perPeriod = true;
  const TrialBalance tb = Run(s).trialBalance;
  // The four periods of the table, then one for the item without a document.
  ASSERT_EQ(tb.periods.size(), 5u);
  EXPECT_EQ(tb.periods[1].kod, 3);
  EXPECT_TRUE(tb.periods[4].none);
  const TrialBalanceRow& r311 = tb.rows[0];
  ASSERT_EQ(r311.perPeriod.size(), 5u);
  EXPECT_EQ(r311.perPeriod[0].debit, 0);  // the opening items stay out of the periods
  // Items 2 and 3 of document 10: 100000 + 27000.
  EXPECT_EQ(r311.perPeriod[1].debit, A("127000"));
  // Positions 8, 9 and 11, the March credits of 311: 2 x 100000 + 9999.99.
  EXPECT_EQ(r311.perPeriod[1].credit, A("209999.99"));
  EXPECT_EQ(r311.perPeriod[2].debit, A("100000"));
  // In May the 100000 of position 5 remains; 123.4567 and its reversal cancel out.
  EXPECT_EQ(r311.perPeriod[3].debit, A("100000"));
  EXPECT_EQ(r311.perPeriod[4].credit, A("42"));
  // Months of the document date, without the opening items and the undated item.
  ASSERT_EQ(tb.months.size(), 3u);
  // The month key counts from zero within the year, so March is 2 and not 3, the form MonthText()
  // takes.
  EXPECT_EQ(tb.months[0].month, 2024 * 12 + 2);
  // All the March debits: 127000 + 200000 + 15.75 + 9999.99 + 300. The credits have 200 in place
  // of the 300, which again leaves 100 between the sides.
  EXPECT_EQ(tb.months[0].turnover.debit, A("337315.74"));
  EXPECT_EQ(tb.months[0].turnover.credit, A("337215.74"));
  EXPECT_EQ(tb.months[0].items, 8);
  EXPECT_EQ(tb.months[1].turnover.debit, A("100000"));
  EXPECT_EQ(tb.months[2].turnover.debit, A("100000"));
  EXPECT_EQ(tb.months[2].items, 3);
}

// Shows that the opening items can be found by the journal's name or by its code, and that codes,
// once given, are used in place of the prefix.
TEST_F(HandLedger, OpeningJournalsByPrefixOrCode) {
  AnalysisSettings s;
  s.opening.namePrefix = W("NYITÓ");  // any letter case
  EXPECT_EQ(Run(s).trialBalance.totals.opening.debit, A("700000.5"));
  // The prefix stays set, yet the 700000.50 of journal 1 is no longer in the opening figure: only
  // the debits of the bank journal are, 200000 + 15.75 + 9999.99 + 300.
  s.opening.codes = {2};  // the bank journal instead
  const TrialBalance tb = Run(s).trialBalance;
  EXPECT_EQ(tb.totals.opening.debit, A("210315.74"));
  EXPECT_EQ(tb.totals.opening.credit, A("209999.99") + A("15.75") + A("200"));
}

// Runs the ledger of the account with code 1, number 311. Each balance is the one before plus
// debit minus credit, so a single line out of order would change the balances after it.
TEST_F(HandLedger, AccountLedgerRunsTheBalanceInDateOrder) {
  const LedgerView view(d, AnalysisSettings{}.opening);
  const AccountLedger l = BuildAccountLedger(view, 1, fb);
  EXPECT_EQ(l.account, "311");
  struct Line {
    int32_t position;
    const char* debit;
    const char* credit;
    const char* balance;
  };
  // The opening item, then by document date, the undated item last.
  const Line expected[] = {{1, "200000.5", "0", "200000.5"},  {8, "0", "100000", "100000.5"},
                           {9, "0", "100000", "0.5"},          {11, "0", "9999.99", "-9999.49"},
                           {2, "100000", "0", "90000.51"},     {3, "27000", "0", "117000.51"},
                           {4, "100000", "0", "217000.51"},    {5, "100000", "0", "317000.51"},
                           {6, "123.4567", "0", "317123.9667"}, {7, "-123.4567", "0", "317000.51"},
                           {14, "0", "42", "316958.51"}};
  // The count is checked first and is fatal, since both lists are indexed by the same number
  // below.
  ASSERT_EQ(l.lines.size(), std::size(expected));
  for (size_t i = 0; i < l.lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(l.lines[i].position, expected[i].position);
    EXPECT_EQ(l.lines[i].debit, A(expected[i].debit));
    EXPECT_EQ(l.lines[i].credit, A(expected[i].credit));
    EXPECT_EQ(l.lines[i].balance, A(expected[i].balance));
  }
  EXPECT_TRUE(l.lines[0].opening);
  EXPECT_EQ(l.lines[1].contraAccount, "384");
  EXPECT_EQ(l.lines[1].partner, W("Kovács Bt."));
  EXPECT_EQ(l.lines[1].documentNumber, "BK-7");
  // The last line is the item without a document, so it has no day to show.
  EXPECT_EQ(l.lines[10].day, kNoDay);
  EXPECT_EQ(l.Balance(), A("316958.51"));  // the closing debit of 311
}

// Runs the tests on the hand-made ledger and compares the positions, the count and the total of
// each list, then the details that only one test has. The other settings are left at their
// defaults.
TEST_F(HandLedger, JournalEntryTests) {
  AnalysisSettings s;
  // Three is enough to reach a tie: after 500000 and 200000.50 come five items of 100000, of which
  // the one with the lowest position, 2, is listed.
  s.tests.largestCount = 3;
  const JournalTests t = Run(s).tests;
  struct Expected {
    JournalTestId id;
    std::vector<int32_t> positions;
    const char* total;
  };
  const Expected expected[] = {
      // Újév, Good Friday, Easter Monday, Whit Monday, a Saturday.
      {JournalTestId::WeekendHoliday, {0, 1, 2, 3, 4, 5, 8, 9}, "1227000.5"},
      // 21:30, 21:30:07, 05:59:59 and 20:00:01; 20:00:00 is still inside.
      {JournalTestId::AfterHours, {2, 3, 6, 9}, "227123.4567"},
      // After the period's end (May 31, March 31), or 38 days after the document date.
      {JournalTestId::LateRecorded, {5, 10, 12, 13}, "100515.75"},
      {JournalTestId::RoundAmounts, {0, 2, 4, 5, 8, 9}, "1000000"},
      {JournalTestId::Duplicates, {8, 9}, "200000"},
      // VSZ-0004 twice: the items of documents 12 and 13.
      {JournalTestId::NumberGaps, {5, 6, 7}, "100000"},
      {JournalTestId::Reversals, {6, 7}, "0"},
      {JournalTestId::RarePairs, {0, 1, 3, 10, 12, 13}, "727516.25"},
      {JournalTestId::Largest, {0, 1, 2}, "800000.5"},
  };
  // `positions` is compared as a whole, so the order of the items counts as well as their choice.
  for (const Expected& e : expected) {
    SCOPED_TRACE(JournalTestKey(e.id));
    const ItemList& list = JournalTestItems(t, e.id);
    EXPECT_EQ(list.positions, e.positions);
    EXPECT_EQ(list.count, static_cast<int64_t>(e.positions.size()));
    EXPECT_EQ(list.total, A(e.total));
  }

  // `kinds` runs parallel to `positions`: index 5 belongs to position 5, but index 6 to position
  // 8, the Saturday, since positions 6 and 7 are not listed.
  EXPECT_EQ(t.weekendHoliday.kinds[0], DayKind::NewYear);
  EXPECT_EQ(t.weekendHoliday.kinds[2], DayKind::GoodFriday);
  EXPECT_EQ(t.weekendHoliday.kinds[4], DayKind::EasterMonday);
  EXPECT_EQ(t.weekendHoliday.kinds[5], DayKind::WhitMonday);
  EXPECT_EQ(t.weekendHoliday.kinds[6], DayKind::Saturday);
  // Position 10 is late by its days alone: its document is dated March 18 but belongs to April,
  // and April 25 is still within that period.
  EXPECT_EQ(t.lateRecorded.afterPeriodEnd, (std::vector<uint8_t>{1, 0, 1, 1}));
  // From May 20 to July 15 is 56 days, from March 18 to April 25 is 38, from March 20 to April 2
  // is 13. The last two are listed only because March had ended.
  EXPECT_EQ(t.lateRecorded.daysAfterDocument, (std::vector<int32_t>{56, 38, 13, 13}));
  // Positions 8 and 9 form the one group: same document, accounts and amount, recorded a second
  // apart.
  EXPECT_EQ(t.duplicates.groups, 1);

  // Document numbers: 3 is missing among the invoices, 9 among the bank documents.
  ASSERT_EQ(t.numberGaps.gaps.size(), 2u);
  // Counts the numbers missing over both series, while `gaps` has one entry per run of missing
  // numbers.
  EXPECT_EQ(t.numberGaps.missingNumbers, 2);
  const NumberGap& bank = t.numberGaps.gaps[0];
  EXPECT_EQ(bank.journal, 2);
  EXPECT_EQ(bank.from, 9);
  // Both ends of a gap are missing numbers themselves, so a single missing number has `from` equal
  // to `to`.
  EXPECT_EQ(bank.to, 9);
  EXPECT_EQ(bank.before, "BK-8");
  EXPECT_EQ(bank.after, "BK-10");
  EXPECT_EQ(t.numberGaps.gaps[1].from, 3);
  ASSERT_EQ(t.numberGaps.repeats.size(), 1u);
  // The invoices are numbered 1, 2, 4, 4: one number missing and one used twice in the same
  // series.
  EXPECT_EQ(t.numberGaps.repeats[0].number, 4);

  ASSERT_EQ(t.reversals.pairs.size(), 1u);
  // The pair holds positions in the table, not TETID values: TETID 8 reversing 7 appears here as 7
  // and 6.
  EXPECT_EQ(t.reversals.pairs[0].reversal, 7);
  EXPECT_EQ(t.reversals.pairs[0].reversed, 6);
  // Parallel to the listed positions 6 and 7: the first is the item reversed, the second the
  // reversal.
  EXPECT_EQ(t.reversals.isReversal, (std::vector<uint8_t>{0, 1}));

  ASSERT_EQ(t.byRecorder.rows.size(), 2u);
  // Each item is counted under one recorder, the one without a recorder in a row of its own, so
  // the count and total are those of the whole ledger.
  EXPECT_EQ(t.byRecorder.count, 15);
  EXPECT_EQ(t.byRecorder.total, A("1237558.24"));
  const RecorderRow& nagy = t.byRecorder.rows[0];
  EXPECT_EQ(nagy.name, W("Nagy Éva"));
  EXPECT_EQ(nagy.items, 14);
  EXPECT_EQ(nagy.weekendHolidayItems, 8);
  EXPECT_EQ(nagy.afterHoursItems, 4);
  EXPECT_TRUE(t.byRecorder.rows[1].none);
  const LedgerView view(d, AnalysisSettings{}.opening);
  // The row for no recorder leads back to its items too, here the single one at position 14.
  EXPECT_EQ(RecorderItemPositions(view, t.byRecorder.rows[1]), (std::vector<int32_t>{14}));
}

// Moves the thresholds to just beside the ledger's own values, so that items enter or leave the
// lists known from the test with the defaults.
TEST_F(HandLedger, ChangedThresholds) {
  AnalysisSettings s;
  s.tests.weekendDate = DateBasis::Both;  // adds the undated item recorded on a Sunday
  // 05:59:59 is one second before six and stays outside; 20:00:01 is now inside, so position 9
  // leaves the list.
  s.tests.workdayStart = 6 * 3600;
  s.tests.workdayEnd = 21 * 3600 + 30 * 60;  // 21:30:00 now inside
  // At 60 days neither the 38 nor the 56 days are late any more. Position 10 drops out, while 5,
  // 12 and 13 stay because they were recorded after the period's end.
  s.tests.lateDays = 60;
  s.tests.roundMultiple = 100000;
  // 200000.50 is above the minimum but is no multiple of 100000, so only the 500000 is left.
  s.tests.roundMinimum = Units(200000);
  // The pair 384/311 has four items, at positions 8, 9, 11 and 14, and is now rare as well;
  // 311/911 has five and is not.
  s.tests.rarePairBelow = 5;
  s.tests.numberSeriesByPrefix = true;
  const JournalTests t = Run(s).tests;
  EXPECT_EQ(t.weekendHoliday.positions, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 8, 9, 14}));
  // `onRecordedDay` runs parallel to the positions; the last entry belongs to position 14, which
  // has no document date and can only be listed by the day it was recorded.
  EXPECT_EQ(t.weekendHoliday.onRecordedDay.back(), 1);
  EXPECT_EQ(t.afterHours.positions, (std::vector<int32_t>{3, 6}));
  EXPECT_EQ(t.lateRecorded.positions, (std::vector<int32_t>{5, 12, 13}));
  EXPECT_EQ(t.roundAmounts.positions, (std::vector<int32_t>{0}));
  EXPECT_EQ(t.rarePairs.positions, (std::vector<int32_t>{0, 1, 3, 8, 9, 10, 11, 12, 13, 14}));
  EXPECT_EQ(t.numberGaps.gaps.size(), 2u);  // one prefix per journal here: the same series
}

// Counts the leading digits and then asks for the items behind a digit, which must agree with the
// counts: eight amounts begin with 1, and BenfordItems returns eight positions for it.
TEST_F(HandLedger, BenfordCountsAndTheItemsBehindThem) {
  const BenfordResult b = Run().benford;
  // Integer parts: 500000, 200000, 100000 x5, 27000, 123 x2, 15, 9999, 300, 200, 42.
  EXPECT_EQ(b.firstDigit.n, 15);
  // Index 0 is the digit 1, so the last entry is the 9 of 9999.99.
  EXPECT_EQ(b.firstDigit.counts, (std::vector<int64_t>{8, 3, 1, 1, 1, 0, 0, 0, 1}));
  // Ninety counts for the leading pairs 10 to 99, so the pair 27 is at index 17.
  std::vector<int64_t> two(90, 0);
  for (auto [digits, count] : {std::pair{10, 5}, {12, 2}, {15, 1}, {20, 2}, {27, 1}, {30, 1}, {42, 1}, {50, 1}, {99, 1}})
    two[static_cast<size_t>(digits - 10)] = count;
  EXPECT_EQ(b.firstTwoDigits.counts, two);
  const LedgerView view(d, AnalysisSettings{}.opening);
  EXPECT_EQ(BenfordItems(view, 1), (std::vector<int32_t>{2, 4, 5, 6, 7, 8, 9, 10}));
  // A two-digit argument asks for the leading pair: 12 finds 123.4567 and its negative, whose sign
  // does not matter here.
  EXPECT_EQ(BenfordItems(view, 12), (std::vector<int32_t>{6, 7}));
  EXPECT_EQ(BenfordItems(view, 2), (std::vector<int32_t>{1, 3, 13}));
  EXPECT_TRUE(BenfordItems(view, 6).empty());
  ASSERT_TRUE(b.firstDigit.mad.has_value());
  EXPECT_EQ(b.firstDigit.conformity, Conformity::Nonconformity);
  EXPECT_EQ(b.firstDigit.standOut.front(), 1);  // eight of fifteen against 30 %
}

// What the record browser shows of an item list: the rows at the positions, in
// their order, with their values and their nulls; positions outside the table
// are passed over.
TEST_F(HandLedger, ItemsCopiedInTheOrderOfTheList) {
  // The table the browser copies from must be the ledger's own item table, or the positions of the
  // analyses would not fit it.
  const MemTable& items = ItemTableOf(doc);
  ASSERT_EQ(&items, d.tblFkTet);
  // Position 2 comes twice and is copied twice; 99 and -1 lie outside the table. That leaves three
  // rows out of five positions.
  const std::vector<int32_t> positions = {13, 2, 99, -1, 2};
  const std::unique_ptr<MemTable> copy = CopyItems(items, positions, fb);
  ASSERT_EQ(copy->RecordCount(), 3);
  ASSERT_EQ(copy->FieldCount(), items.FieldCount());
  const int tetid = items.FieldIndex("TETID"), partner = items.FieldIndex("PARTNER");
  const int expected[] = {13, 2, 2};
  for (int i = 0; i < 3; ++i) {
    const int from = items.RowAt(expected[i]), to = copy->RowAt(i);
    // Compared with the source through row handles, since the same item has different row numbers
    // in the two tables.
    EXPECT_EQ(copy->GetInteger(to, tetid), items.GetInteger(from, tetid)) << i;
    EXPECT_EQ(copy->IsNull(to, partner), items.IsNull(from, partner)) << i;
  }
  EXPECT_TRUE(copy->IsNull(copy->RowAt(0), partner));  // item 14 has no partner
  EXPECT_EQ(copy->CurrentRow(), copy->RowAt(0));       // the browser stands on the first
  // The copy closes its wait window before it returns.
  EXPECT_FALSE(fb.WaitShown());
}

// An amount just under ten is the edge of what is counted. With nothing counted there is no
// deviation to average, so the results have no value instead of a zero that would look like
// perfect conformity.
TEST(Benford, NoAmountOfTenOrMore) {
  LoadedDocument doc = EmptyDocument(SchemaFamily::V1000);
  AddRow(doc.Ledger->tblFkTet, {{"BIZID", 1}, {"TETID", 1}, {"TARTOZIK", 1}, {"KOVETEL", 2}, {"OSSZEG", 9.9999}});
  RecordingUserInterface ui;
  Feedback fb(ui);
  const AnalysisReport r = RunAnalyses(doc, {}, fb);
  EXPECT_EQ(r.benford.firstDigit.n, 0);
  EXPECT_FALSE(r.benford.firstDigit.mad.has_value());
  EXPECT_FALSE(r.benford.firstTwoDigits.conformity.has_value());
}

// Takes values on and just above the limits. A limit belongs to the better range: 0.006 is still
// Close for the first digit and 0.0061 is not. The same deviation is judged more strictly for the
// first two digits, where 0.0023 is already Nonconformity.
TEST(Benford, ConformityRanges) {
  struct Case {
    double mad;
    Conformity first, two;
  };
  const Case cases[] = {
      {0.0012, Conformity::Close, Conformity::Close},
      {0.0013, Conformity::Close, Conformity::Acceptable},
      {0.0018, Conformity::Close, Conformity::Acceptable},
      {0.0022, Conformity::Close, Conformity::Marginal},
      {0.0023, Conformity::Close, Conformity::Nonconformity},
      {0.006, Conformity::Close, Conformity::Nonconformity},
      {0.0061, Conformity::Acceptable, Conformity::Nonconformity},
      {0.012, Conformity::Acceptable, Conformity::Nonconformity},
      {0.015, Conformity::Marginal, Conformity::Nonconformity},
      {0.0151, Conformity::Nonconformity, Conformity::Nonconformity},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mad);
    EXPECT_EQ(ConformityOf(c.mad, kFirstDigitLimits), c.first);
    EXPECT_EQ(ConformityOf(c.mad, kFirstTwoDigitsLimits), c.two);
  }
}

// The bar of the analyses fills with one step per stretch of items in each of
// the two walks (a walk that is not needed takes its steps at once), and the
// window is closed at the end.
TEST(AnalysisProgress, TheBarFillsStepByStep) {
  struct Case {
    const char* name;
    int items;
    bool equalAmounts;  // likely duplicates, listed by the second walk
  };
  // The sizes sit on both sides of a full stretch, and the amounts are once all equal and once all
  // different, so the second walk is tried with and without work to do. The number of steps must
  // not depend on that.
  const Case cases[] = {{"one item", 1, false},
                        {"one stretch", kItemsPerStep, true},
                        {"a stretch and one", kItemsPerStep + 1, true},
                        {"distinct amounts", kItemsPerStep + 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadedDocument doc = EmptyDocument(SchemaFamily::V1010);
    MemTable& items = *doc.Ledger->tblFkTet;
    for (int k = 0; k < c.items; ++k)
      AddRow(&items, {{"BIZID", 1}, {"TETID", k + 1}, {"TARTOZIK", 1}, {"KOVETEL", 2},
                      {"OSSZEG", c.equalAmounts ? 1000.0 : 1000.0 + k}});
    RecordingUserInterface ui;
    // With no minimum time between event passes their number does not depend on the machine's
    // speed and can be compared with the steps.
    Feedback fb(ui, std::chrono::milliseconds(0));  // an event pass at every step
    RunAnalyses(doc, {}, fb);
    // Twice the steps of one walk, also when the second walk has nothing to list.
    const int steps = 2 * StepsOf(c.items);
    EXPECT_EQ(ui.eventPasses, steps);
    ASSERT_GE(ui.wait.size(), 2u);
    EXPECT_EQ(ui.wait.back().event, RecordingUserInterface::WaitEvent::Destroy);
    // The last event is the closing of the window, so the final state of the bar is in the one
    // before it; the check for two events above makes this index valid.
    const WaitState& last = ui.wait[ui.wait.size() - 2].state;
    EXPECT_EQ(last.maximum, steps);
    EXPECT_EQ(last.position, steps);
    EXPECT_EQ(ui.WaitMessagesUtf8(), (std::vector<std::string>{"A főkönyvi tételek elemzése"}));
  }
}

// Stopped at any of its checks, each step throws Cancelled and closes its wait
// window; the report workbook is not written and the file that was at its path
// stays as it was, with nothing left beside it.
TEST_F(HandLedger, CancelAtEveryCheckOfEveryStep) {
  // Without this the checks would come at intervals of real time and a given check number would
  // not stop at the same place in each run.
  fb.SetEventInterval(std::chrono::milliseconds(0));
  const AnalysisSettings settings;
  const LedgerView view(d, settings.opening);
  // The inputs of the workbook are computed before any cancelling is set up, so the loop below
  // stops only the step it is trying.
  const AnalysisReport report = RunAnalyses(view, settings, InputsOf(doc.Header, nullptr), fb);
  const AccountLedger ledger = BuildAccountLedger(view, 1, fb);
  test::TempDir dir;
  const std::string path = dir / "jelentes.xlsx";
  // Gives the path an earlier content, which shows whether a cancelled write has touched it.
  test::WriteAll(path, "the report that was here");
  const auto before = test::ListDir(dir.path());
  const ReportContent content{view, settings, report, ReportHeaderOf(doc), &ledger, nullptr};

  // The workbook comes last on purpose of the checks below: the file is expected to be unchanged
  // during the steps before it, and only the run of the workbook that completes replaces it.
  const std::pair<const char*, std::function<void()>> steps[] = {
      {"analyses", [&] { RunAnalyses(doc, settings, fb); }},
      {"trial balance", [&] { ComputeTrialBalance(view, settings.trialBalance, fb); }},
      {"account ledger", [&] { BuildAccountLedger(view, 1, fb); }},
      {"items", [&] { CopyItems(*d.tblFkTet, {1, 2, 3}, fb); }},
      {"report workbook", [&] { WriteAnalysisWorkbook(path, content, fb); }},
  };
  for (const auto& [name, step] : steps) {
    SCOPED_TRACE(name);
    // Counts up the number of checks let through before the cancel. Each round stops one check
    // later, until the step runs to its end; `n` is then the number of checks the step makes.
    int n = 0;
    for (;; ++n) {
      SCOPED_TRACE(n);
      // Drops the events of the round before, so that the last event looked at below belongs to
      // this one.
      ui.Clear();
      ui.cancelAfterChecks = n;
      try {
        step();
        break;  // no check was left to stop at
      } catch (const Cancelled&) {
      }
      EXPECT_FALSE(fb.WaitShown());
      EXPECT_EQ(ui.wait.back().event, RecordingUserInterface::WaitEvent::Destroy);
      EXPECT_EQ(test::ReadAll(path), "the report that was here");
      EXPECT_EQ(test::ListDir(dir.path()), before);
    }
    // Turns cancelling off again before the next step.
    ui.cancelAfterChecks = -1;
    EXPECT_GE(n, 2) << "a check at the start and one at each step";
  }
  EXPECT_NE(test::ReadAll(path), "the report that was here");
  // The finished report has replaced the file under the same name, so the directory lists the same
  // entries as before.
  EXPECT_EQ(test::ListDir(dir.path()), before);
}

// Compares two years whose ledgers are in different forms, matched by account number text. The
// refusal is tried first, while `cmp` is still empty, to show that a refused comparison leaves no
// rows behind.
TEST_F(HandLedger, PriorYearNeedsTheSameTaxpayer) {
  LoadedDocument last = EmptyDocument(SchemaFamily::V1000);  // in the older form: account numbers are the codes
  LedgerDataModule& prior = *last.Ledger;
  AddRow(prior.tblFkNaplo, {{"KOD", 1}, {"NEV", "Vegyes"}});
  AddRow(prior.tblSzamlaszam, {{"KOD", 311}, {"NEV", "Vevők"}});
  AddRow(prior.tblSzamlaszam, {{"KOD", 381}, {"NEV", "Pénztár"}});
  AddRow(prior.tblFkBiz, {{"BIZID", 1}, {"NAPLO", 1}, {"BIZSZAM", "V-1"}, {"DATUM", Day(2023, 6, 1)}});
  AddRow(prior.tblFkTet, {{"BIZID", 1}, {"TETID", 1}, {"TARTOZIK", 311}, {"KOVETEL", 381}, {"OSSZEG", 150000.25}});
  // Last year has a single item, 150000.25 from 381 to 311, so its two balances are equal with
  // opposite signs.
  const TrialBalance lastYear = ComputeTrialBalance(LedgerView(prior, AnalysisSettings{}.opening), {}, fb);
  const AnalysisReport now = Run();

  PriorYearComparison cmp;
  std::string refusal;
  EXPECT_FALSE(ComparePriorYear(now.trialBalance, "12345678-2-41", lastYear, "87654321-2-41", cmp, refusal));
  // The message names the tax number that did not match. Here the first eight digits differ; in
  // the accepted case below only the middle part does.
  EXPECT_NE(refusal.find("87654321-2-41"), std::string::npos);
  EXPECT_TRUE(cmp.rows.empty());

  // The VAT code changed over the year: the same company.
  ASSERT_TRUE(ComparePriorYear(now.trialBalance, "12345678-2-41", lastYear, "12345678-1-41", cmp, refusal));
  // The rows are the union of both years: six accounts of this year and 381 of the last one, in
  // the order of the number's text.
  ASSERT_EQ(cmp.rows.size(), 7u);  // 311, 381, 384, 467, 491, 911, 99
  const PriorYearRow& r311 = cmp.rows[0];
  EXPECT_EQ(r311.account, "311");
  EXPECT_EQ(r311.currentBalance, A("316958.51"));
  EXPECT_EQ(r311.priorBalance, A("150000.25"));
  // Closing against closing: 316958.51 - 150000.25. The next line takes this year's opening
  // instead: 200000.50 - 150000.25.
  EXPECT_EQ(r311.Change(), A("166958.26"));
  EXPECT_EQ(r311.OpeningDifference(), A("50000.25"));  // opened with 200000.50
  const PriorYearRow& r381 = cmp.rows[1];
  EXPECT_TRUE(r381.inPrior);
  EXPECT_FALSE(r381.inCurrent);
  // An account this year does not have counts as zero, and last year's credit balance is negative:
  // 0 - (-150000.25).
  EXPECT_EQ(r381.Change(), A("150000.25"));
  // The debit of 311 and the credit of 381 cancel out.
  EXPECT_EQ(cmp.totals.priorBalance, 0);
}

// The pointers tell three cases apart: no key for the row of items without one, no name for a key
// that no table names, and both for a named key.
struct ExpectedSummary {
  const char* key;  // nullptr: the items without a key
  const char* name;
  int64_t count;
  const char* total;
};

// Compares rows in order. A failed ASSERT ends only this function and not the test that called it,
// so later checks of the test still run.
void ExpectSummary(const std::vector<SummaryRow>& rows, std::initializer_list<ExpectedSummary> expected) {
  ASSERT_EQ(rows.size(), expected.size());
  size_t i = 0;
  for (const ExpectedSummary& e : expected) {
    const SummaryRow& r = rows[i++];
    SCOPED_TRACE(e.key ? e.key : "(none)");
    // The row without a key is recognised by `none`; its key text is not compared.
    EXPECT_EQ(r.none, e.key == nullptr);
    if (e.key != nullptr) {
      EXPECT_EQ(r.key, e.key);
    }
    EXPECT_EQ(r.named, e.name != nullptr);
    if (e.name != nullptr) {
      EXPECT_EQ(r.name, W(e.name));
    }
    EXPECT_EQ(r.count, e.count);
    EXPECT_EQ(r.total, A(e.total));
  }
}

// In each grouping the counts add up to 15 and the totals to 1237558.24, because items without a
// key get a row of their own: for the partners 527000 + 710558.24.
TEST_F(HandLedger, SummariesPutEveryItemInOneRow) {
  const AnalysisReport r = Run();
  const Summaries& s = r.summaries;
  EXPECT_EQ(s.count, 15);
  EXPECT_EQ(s.total, A("1237558.24"));
  ExpectSummary(s.partners, {{"P5", "Kovács Bt.", 8, "527000"}, {nullptr, nullptr, 7, "710558.24"}});
  EXPECT_DOUBLE_EQ(*s.ShareOf(s.partners[0]), 527000 / 1237558.24);
  // Months of the document date; the item without a document has none.
  ExpectSummary(s.months, {{"2024-01", nullptr, 2, "700000.5"},
                           {"2024-03", nullptr, 8, "337515.74"},
                           {"2024-04", nullptr, 1, "100000"},
                           {"2024-05", nullptr, 3, "100000"},
                           {nullptr, nullptr, 1, "42"}});
  // The bank journal has 210515.74, both halves of document 30 included (300 + 200), since a
  // summary adds up item amounts and not one posting side.
  ExpectSummary(s.journals, {{"1", "Nyitó napló", 2, "700000.5"},
                             {"2", "Bank", 6, "210515.74"},
                             {"3", "Vevő számlák", 6, "327000"},
                             {nullptr, nullptr, 1, "42"}});
  // 1.0.1.x: the rate as the item writes it, with no table to name it.
  ExpectSummary(s.vatRates, {{"27%", nullptr, 3, "227000"}, {"AM", nullptr, 1, "100000"}, {nullptr, nullptr, 11, "910558.24"}});
  // Three items with a base of 100000 each, although their amounts add up to 227000.
  EXPECT_EQ(s.vatRates[0].vatBase, A("300000"));
  EXPECT_EQ(s.vatRates[1].vatBase, A("100000"));
  EXPECT_EQ(s.vatRates[2].vatBase, 0);

  // By account class: the items that post to it (an item once), and the debits
  // and credits on its accounts, the opening items with them.
  struct Class {
    const char* accountClass;
    int64_t items;
    const char *debit, *credit;
  };
  // Class 3 has 14 items, all but position 13. Positions 8, 9, 11 and 14 post to it on both sides
  // and are still counted once each; their amounts do go into both the debit and the credit.
  const Class classes[] = {{"3", 14, "1237358.24", "210041.99"}, {"4", 3, "0", "727000.5"}, {"9", 7, "0", "300215.75"}};
  ASSERT_EQ(r.trialBalance.classes.size(), std::size(classes));
  for (size_t i = 0; i < std::size(classes); ++i) {
    SCOPED_TRACE(classes[i].accountClass);
    const AccountClassSubtotal& c = r.trialBalance.classes[i];
    EXPECT_EQ(c.accountClass, classes[i].accountClass);
    EXPECT_EQ(c.items, classes[i].items);
    EXPECT_EQ(c.sum.Cumulated().debit, A(classes[i].debit));
    EXPECT_EQ(c.sum.Cumulated().credit, A(classes[i].credit));
  }
}

// The same items are sorted into the default bands and into given ones. n limits make n + 1 bands,
// the last without an upper end, and bands without items are listed with zeros.
TEST_F(HandLedger, StrataByBookValueBand) {
  struct Band {
    const char* from;
    const char* to;  // nullptr: no upper limit
    int64_t count;
    const char* total;
  };
  struct Case {
    const char* name;
    const char* limits;
    std::vector<Band> bands;
  };
  // Book values: 500000, 200000.5, 100000 five times, 27000, 123.4567 twice (one
  // of them negative), 15.75, 9999.99, 300, 200 and 42. A band holds its lower
  // limit: the items of 100000 are in the second band.
  const Case cases[] = {
      {"default",
       nullptr,
       {{"0", "100000", 8, "37804.6534"},
        {"100000", "1000000", 7, "1200000.5"},
        {"1000000", "10000000", 0, "0"},
        {"10000000", "100000000", 0, "0"},
        {"100000000", nullptr, 0, "0"}}},
      {"given",
       "100,100000",
       {{"0", "100", 2, "57.75"}, {"100", "100000", 6, "37746.9034"}, {"100000", nullptr, 7, "1200000.5"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnalysisSettings s;
    std::string error;
    // Without limits the case runs on the defaults that a fresh AnalysisSettings holds.
    if (c.limits != nullptr) {
      ASSERT_TRUE(ParseBandLimits(c.limits, s.strata.limits, error)) << error;
    }
    const Strata st = Run(s).strata;
    // Fatal, because the bands are indexed by the expected ones below.
    ASSERT_EQ(st.bands.size(), c.bands.size());
    for (size_t i = 0; i < c.bands.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(st.bands[i].band.from, A(c.bands[i].from));
      EXPECT_EQ(st.bands[i].band.to.has_value(), c.bands[i].to != nullptr);
      // The upper limit may be read only where there is one; the open band has no value to
      // dereference.
      if (c.bands[i].to != nullptr) {
        EXPECT_EQ(*st.bands[i].band.to, A(c.bands[i].to));
      }
      EXPECT_EQ(st.bands[i].count, c.bands[i].count);
      EXPECT_EQ(st.bands[i].total, A(c.bands[i].total));
    }
    EXPECT_EQ(st.count, 15);
    // Book values are absolute, so the reversal adds up instead of cancelling: 1237558.24 + 2 x
    // 123.4567 = 1237805.1534.
    EXPECT_EQ(st.total, A("1237805.1534"));
  }
  // The bands as a filter: the lower limit inside, the upper one outside.
  const std::vector<BookValueBand> bands = BandsOf(DefaultBandLimits());
  EXPECT_TRUE(bands[1].Contains(A("100000")));
  EXPECT_FALSE(bands[0].Contains(A("100000")));
  // The largest amount below the limit, one ten-thousandth under 100000.
  EXPECT_TRUE(bands[0].Contains(A("99999.9999")));
}

// Accepted texts must come back unchanged from BandLimitsText. Refused are a missing limit, zero,
// limits that are equal or falling, fractions, negative numbers and one that is too large.
TEST(Strata, BandLimitsAsTheUserWritesThem) {
  const std::pair<const char*, bool> cases[] = {
      {"100000,1000000", true}, {"5", true},        {"", false},     {"100000,", false}, {"0,10", false},
      {"10,10", false},         {"20,10", false},   {"1.5", false},  {"-5", false},      {"900000000001", false}};
  for (const auto& [text, ok] : cases) {
    SCOPED_TRACE(text);
    // A value no accepted case yields, so the check at the end can see whether a refused text has
    // changed the caller's limits.
    std::vector<Amount> limits = {1};
    std::string error;
    EXPECT_EQ(ParseBandLimits(text, limits, error), ok);
    if (ok)
      EXPECT_EQ(BandLimitsText(limits), text);
    else
      EXPECT_FALSE(error.empty());
    if (!ok) {  // unchanged
      EXPECT_EQ(limits, std::vector<Amount>{1});
    }
  }
}

// Last year in the older form (account numbers are the codes): it closes 311 and
// 491 as this year opens them, 384 with 50000 more, and 381 at zero, which this
// year does not have; 911 is a result account. This year's 467 and 99 are new.
struct HandPriorYear {
  // `last` is declared below but initialised before this body runs, so its ledger can be filled
  // here. The trial balance is computed once the rows are in.
  explicit HandPriorYear(Feedback& fb) {
    LedgerDataModule& prior = *last.Ledger;
    AddRow(prior.tblFkNaplo, {{"KOD", 1}, {"NEV", "Vegyes"}});
    const std::pair<int, const char*> accounts[] = {{311, "Vevők"}, {381, "Pénztár"}, {384, "Bank"},
                                                    {491, "Nyitómérleg számla"}, {911, "Árbevétel"}};
    for (const auto& [kod, name] : accounts) AddRow(prior.tblSzamlaszam, {{"KOD", kod}, {"NEV", name}});
    AddRow(prior.tblFkBiz, {{"BIZID", 1}, {"NAPLO", 1}, {"BIZSZAM", "V-1"}, {"DATUM", Day(2023, 6, 1)}});
    // Bank closes at 500000 + 50000 - 20000 + 20000 = 550000, 381 at 20000 - 20000 = 0, and 491 at
    // a credit of 700000.50.
    const std::tuple<int, int, double> items[] = {
        {311, 491, 200000.5}, {384, 491, 500000}, {384, 911, 50000}, {381, 384, 20000}, {384, 381, 20000}};
    int tetid = 0;
    for (const auto& [debit, credit, amount] : items)
      AddRow(prior.tblFkTet, {{"BIZID", 1}, {"TETID", ++tetid}, {"TARTOZIK", debit}, {"KOVETEL", credit}, {"OSSZEG", amount}});
    balance = ComputeTrialBalance(LedgerView(prior, AnalysisSettings{}.opening), {}, fb);
  }
  LoadedDocument last = EmptyDocument(SchemaFamily::V1000);
  TrialBalance balance;
};

// Holds each opening balance of this year against last year's closing one. Accounts found in one
// year only are listed by name, apart from the differences, even if their balance is zero as with
// 381.
TEST_F(HandLedger, RollForwardFromLastYear) {
  const HandPriorYear last(fb);
  const AnalysisReport now = Run();
  PriorYearComparison cmp;
  std::string refusal;
  ASSERT_TRUE(ComparePriorYear(now.trialBalance, "12345678-2-41", last.balance, "12345678-2-41", cmp, refusal));
  const RollForward rf = RollForwardOf(cmp);
  ASSERT_EQ(rf.differences.size(), 1u);
  EXPECT_EQ(rf.differences[0].account, "384");
  EXPECT_EQ(rf.differences[0].name, W("Bank"));
  EXPECT_EQ(rf.differences[0].priorClosing, A("550000"));
  EXPECT_EQ(rf.differences[0].opening, A("500000"));
  // Opening minus closing, 500000 - 550000, so an account opened too low has a negative
  // difference.
  EXPECT_EQ(rf.differences[0].Difference(), A("-50000"));
  EXPECT_EQ(rf.onlyPrior, (std::vector<std::string>{"381"}));
  EXPECT_EQ(rf.onlyCurrent, (std::vector<std::string>{"467"}));  // 911 and 99 are not balance-sheet accounts
  EXPECT_EQ(rf.totalDifference, A("-50000"));
  EXPECT_FALSE(rf.Balanced());
  EXPECT_EQ(RollForwardText(rf), W("1 számla nyitó egyenlege eltér az előző év záró egyenlegétől"));

  // Every account opened with last year's closing balance: balanced.
  PriorYearComparison same = cmp;
  // Only the balances are made equal; which accounts each year has stays as it was.
  for (PriorYearRow& row : same.rows) row.priorBalance = row.currentOpening;
  EXPECT_TRUE(RollForwardOf(same).Balanced());
  EXPECT_EQ(RollForwardText(RollForwardOf(same)), W("A nyitó egyenlegek egyeznek az előző év záró egyenlegeivel"));
}

// Covers the tests that need more than the ledger: last year's balance for the new accounts, and a
// known business year for the dates outside it. Both come in through InputsOf and can be absent.
TEST_F(HandLedger, MoreJournalEntryTests) {
  const HandPriorYear last(fb);
  const LedgerView view(d, AnalysisSettings{}.opening);
  AnalysisSettings s;
  // Documents 1 (January 1) and 13 (May 21) fall outside this narrower year.
  const LoadedDocument narrow = YearOf(EmptyDocument(SchemaFamily::V1010), "2024-01-02", "2024-05-20");
  // `narrow` lends only its header; the items analysed are still those of the fixture, seen
  // through `view`.
  const AnalysisReport r = RunAnalyses(view, s, InputsOf(narrow.Header, &last.balance), fb);
  const JournalTests& t = r.tests;
  struct Expected {
    JournalTestId id;
    std::vector<int32_t> positions;
    const char* total;
  };
  const Expected expected[] = {
      // Fewer than 5 items: 467 (1), 491 (2) and 99 (1).
      {JournalTestId::SeldomAccounts, {0, 1, 3, 10}, "727016.25"},
      // 467 and 99 had no items last year.
      {JournalTestId::NewAccounts, {3, 10}, "27015.75"},
      {JournalTestId::OutsideYear, {0, 1, 6, 7}, "700000.5"},
      // Nothing of partner 5 lies in [95000, 100000).
      {JournalTestId::BelowThreshold, {}, "0"},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(JournalTestKey(e.id));
    const ItemList& list = JournalTestItems(t, e.id);
    // An empty list with `ran` set means that the test found nothing, as for BelowThreshold here;
    // a test that did not run is empty too but says so by this flag.
    EXPECT_TRUE(list.ran);
    EXPECT_EQ(list.positions, e.positions);
    EXPECT_EQ(list.count, static_cast<int64_t>(e.positions.size()));
    EXPECT_EQ(list.total, A(e.total));
  }
  ASSERT_EQ(t.seldomAccounts.accounts.size(), 3u);
  EXPECT_EQ(t.seldomAccounts.accounts[1].account, "491");
  EXPECT_EQ(t.seldomAccounts.accounts[1].items, 2);
  // Parallel to the positions 0, 1, 3 and 10, each entry an index into `accounts`, which holds
  // 467, 491 and 99 in that order: items 0 and 1 post to 491, item 3 to 467, item 10 to 99.
  EXPECT_EQ(t.seldomAccounts.accountOf, (std::vector<int32_t>{1, 1, 0, 2}));
  EXPECT_EQ(t.newAccounts.accounts, (std::vector<std::string>{"467", "99"}));
  EXPECT_EQ(t.newAccounts.accountOf, (std::vector<int32_t>{0, 1}));
  // Signed distance from the nearer end of the year: January 1 is one day before the start on
  // January 2, May 21 one day after the end on May 20.
  EXPECT_EQ(t.outsideYear.daysOutside, (std::vector<int32_t>{-1, -1, 1, 1}));

  // Without last year's document, or with a business year that is not one, the
  // test is not run and says so.
  const LoadedDocument unknown = YearOf(EmptyDocument(SchemaFamily::V1010), "2024.01.01", "2024-12-31");
  // The year's start is written with points here instead of hyphens, which leaves the year
  // unknown; null stands for last year's balance.
  const JournalTests none = RunAnalyses(view, s, InputsOf(unknown.Header, nullptr), fb).tests;
  EXPECT_FALSE(none.newAccounts.ran);
  EXPECT_FALSE(none.outsideYear.ran);
  EXPECT_EQ(JournalTestNotRunText(none, JournalTestId::NewAccounts), W("nem futott: az előző évi dokumentum nélkül készült"));
  // A test that did run has no such text.
  EXPECT_TRUE(JournalTestNotRunText(none, JournalTestId::SeldomAccounts).empty());
  // A year that ends before it starts is not known either, although both dates are well formed.
  EXPECT_FALSE(InputsOf(YearOf(EmptyDocument(SchemaFamily::V1010), "2024-12-31", "2024-01-01").Header, nullptr).year.Known());
  // The whole year 2024 holds every dated item.
  EXPECT_TRUE(Run().tests.outsideYear.positions.empty());
}

// Tries both settings on each side of the point where the result changes. The seldom-used limit is
// a strict "fewer than": 1 finds nothing, 2 finds the accounts with a single item, 467 and 99.
TEST_F(HandLedger, SeldomUsedAndBelowThresholdSettings) {
  struct SeldomCase {
    int32_t below;
    std::vector<int32_t> positions;
  };
  // 384 has 7 items and 911 6: below 8 every item posts to a seldom-used account.
  const SeldomCase seldom[] = {{1, {}}, {2, {3, 10}}, {8, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}}};
  for (const SeldomCase& c : seldom) {
    SCOPED_TRACE(c.below);
    AnalysisSettings s;
    s.tests.seldomBelow = c.below;
    EXPECT_EQ(Run(s).tests.seldomAccounts.positions, c.positions);
  }

  struct ThresholdCase {
    // The band reaches from the floor up to, but not including, the threshold. At 5 % a threshold
    // of 105263 has its floor at 99999.85 and takes in the 100000 items; 105264 has it at
    // 100000.80 and leaves them out. With 27001 and 1 % the single 27000 is in the band, but one
    // item makes no group.
    const char* name;
    std::optional<int64_t> threshold;  // none: the round-amount minimum, set to `roundMinimum`
    int64_t roundMinimum;
    int32_t basisPoints;
    std::vector<int32_t> positions;
  };
  // Partner 5 has five items of 100000 and one of 27000; the items without a
  // partner are never listed.
  const ThresholdCase cases[] = {
      {"the limit itself is not below it", 100000, 100000, 500, {}},
      {"five of one partner", 101000, 100000, 500, {2, 4, 5, 8, 9}},
      {"the round-amount minimum", std::nullopt, 101000, 500, {2, 4, 5, 8, 9}},
      {"the band's floor is inside", 105263, 100000, 500, {2, 4, 5, 8, 9}},
      {"just above the floor", 105264, 100000, 500, {}},
      {"one item is no split", 27001, 100000, 100, {}},
  };
  for (const ThresholdCase& c : cases) {
    SCOPED_TRACE(c.name);
    AnalysisSettings s;
    // Left unset, the threshold falls back to the round-amount minimum given in the next line.
    if (c.threshold) s.tests.threshold = Units(*c.threshold);
    s.tests.roundMinimum = Units(c.roundMinimum);
    s.tests.belowThresholdBasisPoints = c.basisPoints;
    const BelowThresholdItems b = Run(s).tests.belowThreshold;
    EXPECT_EQ(b.positions, c.positions);
    // The five items belong to one partner, so they form one group; no items means no group.
    EXPECT_EQ(b.groups, c.positions.empty() ? 0 : 1);
    if (!c.positions.empty()) {
      EXPECT_EQ(b.partners, std::vector<int32_t>{5});
    }
  }
  JournalTestSettings s;
  s.threshold = Units(105263);
  EXPECT_EQ(s.ThresholdFloor(), A("99999.85"));
}

// The further digit tests on the same fifteen integer parts, with expected values worked out apart
// from the code under test.
TEST_F(HandLedger, SecondDigitLastTwoDigitsAndRepeatedValues) {
  const BenfordResult b = Run().benford;
  // Integer parts: 500000, 200000, 100000 x5, 27000, 123 x2, 15, 9999, 300, 200, 42.
  EXPECT_EQ(b.secondDigit.counts, (std::vector<int64_t>{9, 0, 3, 0, 0, 1, 0, 1, 0, 1}));
  EXPECT_EQ(b.secondDigit.n, 15);
  double expected0 = 0;
  // The share of 0 as a second digit is the sum of the shares of the leading pairs 10, 20, ... 90.
  for (int first = 1; first <= 9; ++first) expected0 += std::log10(1.0 + 1.0 / (10.0 * first));
  EXPECT_DOUBLE_EQ(b.secondDigit.ExpectedOf(0), expected0);  // 0.11968
  EXPECT_NEAR(b.secondDigit.ExpectedOf(9), 0.08500, 0.00001);

  std::array<int64_t, 100> last{};
  // The ten amounts ending in 00: the seven from 100000 up, 27000, 300 and 200. Only integer parts
  // are looked at, so 200000.50 is among them.
  last[0] = 10;
  last[23] = 2;
  last[15] = 1;
  last[99] = 1;
  last[42] = 1;
  EXPECT_EQ(b.lastTwoDigits.counts, last);
  EXPECT_EQ(b.lastTwoDigits.n, 15);
  // Each of the hundred expected 0.15 times: sum c^2 / 0.15 - 2 * 15 + 15.
  EXPECT_NEAR(b.lastTwoDigits.chiSquare, 107 / 0.15 - 15, 1e-9);

  // 100000 five times, ten other amounts once (123.4567 and -123.4567 differ).
  const RepeatedValuesTest& r = b.repeatedValues;
  EXPECT_EQ(r.n, 15);
  EXPECT_EQ(r.distinct, 11);
  // Each amount's count squared, over all items: (5 x 5 + 10 x 1) / 15.
  EXPECT_DOUBLE_EQ(*r.averageFrequency, 35.0 / 15.0);
  // Amounts that occur once are not listed, so the table of the most frequent has one entry
  // although there are eleven distinct amounts.
  ASSERT_EQ(r.top.size(), 1u);
  EXPECT_EQ(r.top[0].amount, A("100000"));
  EXPECT_EQ(r.top[0].count, 5);
  const LedgerView view(d, AnalysisSettings{}.opening);
  EXPECT_EQ(RepeatedValueItems(view, r), (std::vector<std::vector<int32_t>>{{2, 4, 5, 8, 9}}));
}

// The twenty most frequent of many repeated amounts, most items first, then the
// smaller amount; negative amounts sort before positive ones.
TEST(RepeatedValues, TheTopTwentyInOrder) {
  LoadedDocument doc = EmptyDocument(SchemaFamily::V1010);
  int tetid = 0;
  // Adds the same amount several times under rising TETID values, which keeps the keys distinct.
  auto add = [&](double amount, int times) {
    for (int k = 0; k < times; ++k)
      AddRow(doc.Ledger->tblFkTet, {{"BIZID", 1}, {"TETID", ++tetid}, {"TARTOZIK", 1}, {"KOVETEL", 2}, {"OSSZEG", amount}});
  };
  for (int v = 1; v <= 30; ++v) add(1000.0 * v, 2 + v % 3);  // counts 3, 4, 2, 3, 4, 2, ...
  add(-5000, 4);
  add(5, 9);  // below 10: not counted
  RecordingUserInterface ui;
  Feedback fb(ui);
  const RepeatedValuesTest r = RunAnalyses(doc, {}, fb).benford.repeatedValues;
  // All items but the nine of amount 5: 103 - 9 = 94.
  EXPECT_EQ(r.n, tetid - 9);
  ASSERT_EQ(r.top.size(), 20u);
  // Eleven amounts have four items, and the negative one is the smallest of them, so it comes
  // first.
  EXPECT_EQ(r.top[0].amount, A("-5000"));
  EXPECT_EQ(r.top[0].count, 4);
  EXPECT_EQ(r.top[1].amount, A("2000"));
  // The ten amounts of four items, then the ten smallest of three.
  EXPECT_EQ(r.top[10].amount, A("29000"));
  // Places 0 to 10 go to the amounts with four items. The nine places left take the smallest
  // amounts with three: 1000, 4000, and so on to 25000.
  EXPECT_EQ(r.top[11].amount, A("1000"));
  EXPECT_EQ(r.top[11].count, 3);
  EXPECT_EQ(r.top[19].amount, A("25000"));
  const std::vector<std::vector<int32_t>> items = RepeatedValueItems(LedgerView(*doc.Ledger, AnalysisSettings{}.opening), r);
  // The items found for each amount must be as many as its count, in the same order as `top`.
  for (size_t k = 0; k < r.top.size(); ++k) EXPECT_EQ(static_cast<int64_t>(items[k].size()), r.top[k].count);
}

// Each text is applied to fresh settings and, if accepted, written back. Many cases sit on a limit
// and just beyond it, such as 3660 and 3661 days. A decimal comma is read and comes back as a
// point, so the written text may differ from the one given.
TEST(AnalysisSettingsTable, ReadsAndWritesEachSettingWithinItsLimits) {
  struct Case {
    AnalysisSettingId id;
    const char* text;
    bool ok;
    const char* written;  // as read back
  };
  const Case cases[] = {
      {AnalysisSettingId::WeekendDate, "recorded", true, "recorded"},
      {AnalysisSettingId::WeekendDate, "1", false, ""},
      {AnalysisSettingId::WorkdayStart, "07:30-24:00", true, "07:30-24:00"},
      {AnalysisSettingId::WorkdayStart, "20:00-06:00", false, ""},
      {AnalysisSettingId::WorkdayStart, "24:00-24:00", false, ""},
      {AnalysisSettingId::LateDays, "3660", true, "3660"},
      {AnalysisSettingId::LateDays, "3661", false, ""},
      {AnalysisSettingId::LateDays, "-1", false, ""},
      {AnalysisSettingId::RoundMinimum, "2000000000", true, "2000000000"},
      {AnalysisSettingId::RoundMinimum, "2000000001", false, ""},
      {AnalysisSettingId::RoundMultiple, "10000", true, "10000"},
      {AnalysisSettingId::RoundMultiple, "500", false, ""},
      {AnalysisSettingId::RarePairBelow, "1", true, "1"},
      {AnalysisSettingId::RarePairBelow, "0", false, ""},
      {AnalysisSettingId::LargestCount, "1000000", true, "1000000"},
      {AnalysisSettingId::LargestCount, "1000001", false, ""},
      {AnalysisSettingId::SeldomBelow, "3", true, "3"},
      {AnalysisSettingId::SeldomBelow, "0", false, ""},
      {AnalysisSettingId::SeldomBelow, "x", false, ""},
      {AnalysisSettingId::Threshold, "50000", true, "50000"},
      {AnalysisSettingId::Threshold, "0", false, ""},
      {AnalysisSettingId::BelowThresholdPercent, "2,5", true, "2.5"},
      {AnalysisSettingId::BelowThresholdPercent, "2.05", true, "2.05"},
      {AnalysisSettingId::BelowThresholdPercent, "100", false, ""},
      {AnalysisSettingId::BelowThresholdPercent, "0", false, ""},
      {AnalysisSettingId::BelowThresholdPercent, "1.234", false, ""},
      {AnalysisSettingId::Bands, "1000,5000", true, "1000,5000"},
      {AnalysisSettingId::Bands, "5000,1000", false, ""},
      // Audit sampling: the limits that follow the population are the plan's.
      {AnalysisSettingId::Materiality, "1234,5", true, "1234.5"},
      {AnalysisSettingId::Materiality, "-5", true, "-5"},
      {AnalysisSettingId::Materiality, "5 Ft", false, ""},
      {AnalysisSettingId::MaterialityFraction, "0,05", true, "0.05"},
      {AnalysisSettingId::Confidence, "1.5", true, "1.5"},
      {AnalysisSettingId::Expected, "x", false, ""},
      {AnalysisSettingId::Likelihood, "binomial", true, "binomial"},
      {AnalysisSettingId::Likelihood, "1", false, ""},
      {AnalysisSettingId::SampleSize, "-5", true, "-5"},
      {AnalysisSettingId::SampleSize, "2.5", false, ""},
      {AnalysisSettingId::Method, "cell", true, "cell"},
      {AnalysisSettingId::Method, "stratified", false, ""},
      {AnalysisSettingId::Start, "0.0001", true, "0.0001"},
      {AnalysisSettingId::Seed, "18446744073709551615", true, "18446744073709551615"},
      {AnalysisSettingId::Seed, "-1", false, ""},
      {AnalysisSettingId::Accounts, "38*, 4", true, "38*,4"},
      {AnalysisSettingId::Accounts, "1,,2", false, ""},
      {AnalysisSettingId::Journals, "1,-2", true, "1,-2"},
      {AnalysisSettingId::Periods, "1,x", false, ""},
      {AnalysisSettingId::MinValue, "0", true, "0"},
      {AnalysisSettingId::MaxValue, "-1", false, ""},
      {AnalysisSettingId::Band, "5", true, "5"},  // of the default bands
      {AnalysisSettingId::Band, "6", false, ""},
      {AnalysisSettingId::Band, "0", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(AnalysisSettingRows()[static_cast<size_t>(c.id)].key) + " " + c.text);
    const AnalysisSettingRow& row = AnalysisSettingRows()[static_cast<size_t>(c.id)];
    // The rows are indexed by the setting's id, so their order has to follow the enum; a row in
    // the wrong place would be tested with another setting's text.
    ASSERT_EQ(row.id, c.id);
    // New for each case, so a band number is judged against the default bands: four limits make
    // five bands, hence 5 is accepted and 6 is not.
    AnalysisSettings s;
    std::string error;
    EXPECT_EQ(ApplyAnalysisSetting(row, c.text, s, error), c.ok);
    if (c.ok)
      EXPECT_EQ(AnalysisSettingText(row, s), c.written);
    else
      EXPECT_FALSE(error.empty());
  }
  // The defaults; the threshold follows the round-amount minimum.
  const AnalysisSettings d;
  EXPECT_EQ(d.tests.seldomBelow, 5);
  EXPECT_EQ(d.tests.Threshold(), d.tests.roundMinimum);
  // The default band is 5 % wide: 95000 up to the threshold of 100000.
  EXPECT_EQ(d.tests.ThresholdFloor(), Units(95000));
  EXPECT_EQ(AnalysisSettingText(AnalysisSettingRows()[static_cast<size_t>(AnalysisSettingId::Bands)], d),
            "100000,1000000,10000000,100000000");
  // The defaults as the help shows them; a sampling setting that is not set has none.
  const struct {
    AnalysisSettingId id;
    const char* text;
  } defaults[] = {
      {AnalysisSettingId::Threshold, "a kerek összegek legkisebb értéke"},
      {AnalysisSettingId::Confidence, "0.95"},
      {AnalysisSettingId::Expected, "0"},
      {AnalysisSettingId::Likelihood, "poisson"},
      {AnalysisSettingId::Method, "mus"},
      {AnalysisSettingId::Materiality, ""},
      {AnalysisSettingId::SampleSize, ""},
      {AnalysisSettingId::Seed, ""},
      {AnalysisSettingId::Accounts, ""},
      {AnalysisSettingId::Band, ""},
  };
  for (const auto& c : defaults) EXPECT_EQ(AnalysisSettingDefaultText(RowOf(c.id)), W(c.text)) << RowOf(c.id).key;
  // Every value the window may set is one the command line takes, and the window's
  // settings file holds each in 32 bits.
  for (const AnalysisSettingRow& row : AnalysisSettingRows()) {
    // Rows without a control cannot be set in the window and have no bounds to check here.
    if (!row.control) continue;
    SCOPED_TRACE(row.key);
    ASSERT_TRUE(row.fileKey && row.get && row.set);
    EXPECT_TRUE(Allowed(row, row.get(d)));
    EXPECT_GE(row.min, 0);
    // Together with the minimum of zero or more this keeps each value within an unsigned 32-bit
    // number.
    EXPECT_LE(row.max, int64_t{UINT32_MAX});
  }
}

// Several settings at once, as a command's options give them: read in the rows'
// order, but the band once its bands are read; the first one refused is named.
TEST(AnalysisSettingsTable, ReadsSettingsGivenTogether) {
  using Id = AnalysisSettingId;
  // Builds the list of texts with each one at the index of its setting, so the order of the pairs
  // in the braces has no effect on the order of reading.
  auto texts = [](std::initializer_list<std::pair<Id, const char*>> given) {
    std::vector<std::string> t(kAnalysisSettingCount);
    for (const auto& [id, text] : given) t[static_cast<size_t>(id)] = text;
    return t;
  };
  AnalysisSettings s;
  EXPECT_EQ(ApplyAnalysisSettings(texts({{Id::Band, "3"}, {Id::Bands, "1000,5000"}, {Id::LateDays, "7"}}), s),
            std::nullopt);
  ASSERT_TRUE(s.sampling.filters.band);
  EXPECT_EQ(s.sampling.filters.band->from, Units(5000));
  // Limits 1000 and 5000 make three bands; the third starts at 5000 and has no upper end.
  EXPECT_EQ(s.sampling.filters.band->to, std::nullopt);
  EXPECT_EQ(s.tests.lateDays, 7);
  // The setting is kept as a band of values, and its number is found again from the bands in
  // force.
  EXPECT_EQ(AnalysisSettingText(RowOf(Id::Band), s), "3");

  const struct {
    const char* name;
    // The second and third case have two wrong texts each, and the one reported shows which was
    // read first: the bands before the band, materiality before the seed.
    std::vector<std::string> texts;
    Id refused;
    const char* reason;
  } refusals[] = {
      {"band beyond the bands given", texts({{Id::Band, "3"}, {Id::Bands, "1000"}}), Id::Band,
       "hibás érték (1 és 2 közötti sávszám)"},
      {"bands before the band", texts({{Id::Band, "x"}, {Id::Bands, "5000,1000"}}), Id::Bands,
       "hibás érték: a határok nem növekvő sorrendben állnak"},
      {"rows in their order", texts({{Id::Seed, "-1"}, {Id::Materiality, "x"}}), Id::Materiality,
       "hibás érték (összeg)"},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.name);
    AnalysisSettings t;
    // Refusal is the returned value here, where an accepted set gave none above; it is checked
    // before it is dereferenced.
    const std::optional<SettingProblem> problem = ApplyAnalysisSettings(c.texts, t);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->setting, c.refused);
    EXPECT_EQ(Cp1250ToUtf8(problem->text), c.reason);
  }
}

// The documents of items visited in any order, jumping far ahead and back, are
// the ones a lookup by key finds; items without a document get none.
TEST(DocumentCursor, FindsTheDocumentsOfItemsInAnyOrder) {
  LoadedDocument doc = EmptyDocument(SchemaFamily::V1010);
  for (int b = 1; b <= 3000; ++b) {
    // Every seventh document is left out, so the item at position 6, with BIZID 14, has none. The
    // ids are even numbers, so they cannot be mistaken for positions.
    if (b % 7 != 0) AddRow(doc.Ledger->tblFkBiz, {{"BIZID", 2 * b}, {"NAPLO", 1}, {"BIZSZAM", "B"}, {"DATUM", Day(2024, 1, 1)}});
    AddRow(doc.Ledger->tblFkTet, {{"BIZID", 2 * b}, {"TETID", b}, {"TARTOZIK", 1}, {"KOVETEL", 2}, {"OSSZEG", 1.0}});
  }
  const LedgerView view(*doc.Ledger, AnalysisSettings{}.opening);
  std::vector<int32_t> order;
  for (int32_t p = 0; p < 3000; p += 997) order.push_back(p);            // far ahead
  for (int32_t p = 2999; p >= 0; p -= 613) order.push_back(p);           // back
  // 1237 and 3000 have no common factor, so this visits each position exactly once while jumping
  // about.
  for (int32_t p = 0; p < 3000; ++p) order.push_back((p * 1237) % 3000);  // everywhere
  // One cursor serves the whole order: what it remembers from one item must not spoil the answer
  // for the next, wherever that lies.
  DocumentCursor cursor(view);
  for (int32_t p : order) {
    SCOPED_TRACE(p);
    DocumentInfo want;
    const bool found = view.DocumentOf(p, want);
    const DocumentInfo* got = cursor.At(p);
    // Both must agree on whether there is a document. The check is fatal, as `got` is read below
    // when one was found.
    ASSERT_EQ(got != nullptr, found);
    if (found) {
      EXPECT_EQ(got->bizid, want.bizid);
    }
  }
}

// Checks the moving holidays against known Easter dates and the fixed ones by date. In 2023 Easter
// fell on April 9, so Good Friday is April 7, Easter Monday April 10 and Whit Monday May 29, fifty
// days after Easter.
TEST(Calendar, EasterAndTheHolidaysThatHangOnIt) {
  struct Case {
    int year, month, day;
  };
  const Case easter[] = {{2000, 4, 23}, {2019, 4, 21}, {2023, 4, 9}, {2024, 3, 31}, {2025, 4, 20}, {2038, 4, 25}};
  for (const Case& c : easter) {
    SCOPED_TRACE(c.year);
    EXPECT_EQ(EasterSunday(c.year), static_cast<int32_t>(Day(c.year, c.month, c.day)));
  }
  struct Kind {
    int year, month, day;
    DayKind kind;
  };
  // A named holiday goes before the weekday: January 1 and August 20, 2023 were Sundays and are
  // still reported by name. May 28, 2023, the day before Whit Monday, counts as a plain Sunday.
  const Kind kinds[] = {
      {2023, 4, 7, DayKind::GoodFriday},     {2023, 4, 10, DayKind::EasterMonday},
      {2023, 5, 29, DayKind::WhitMonday},    {2023, 5, 28, DayKind::Sunday},
      {2023, 1, 1, DayKind::NewYear},        {2023, 3, 15, DayKind::March15},
      {2023, 5, 1, DayKind::LabourDay},      {2023, 8, 20, DayKind::August20},
      {2023, 10, 23, DayKind::October23},    {2023, 11, 1, DayKind::AllSaints},
      {2023, 12, 25, DayKind::Christmas},    {2023, 12, 26, DayKind::ChristmasSecond},
      {2023, 12, 23, DayKind::Saturday},     {2023, 12, 24, DayKind::Sunday},
      {2023, 12, 22, DayKind::Workday},      {2024, 2, 29, DayKind::Workday},
      {2024, 3, 29, DayKind::GoodFriday},    {1999, 12, 31, DayKind::Workday},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(std::to_string(k.year) + "-" + std::to_string(k.month) + "-" + std::to_string(k.day));
    EXPECT_EQ(ClassifyDay(DayOf(Day(k.year, k.month, k.day))), k.kind);
  }
  // February of a leap year, where the month ends on the 29th.
  EXPECT_EQ(MonthEnd(DayOf(Day(2024, 2, 10))), static_cast<int32_t>(Day(2024, 2, 29)));
  // The last second of the day, recovered from a floating-point fraction, must neither fall back
  // by one nor run over into the next day.
  EXPECT_EQ(SecondOfDay(At(2024, 2, 10, 23, 59, 59)), 86399);
}

TEST(Amounts, SumsOfTheLargestAmountsStayExact) {
  // A million items of the largest amount a table holds, either sign.
  Amount debit = 0, credit = 0;
  // The running sums go far beyond 64 bits: a million times INT64_MAX is about 9.2 x 10^24 in
  // ten-thousandths, so an accumulator of 64 bits would overflow at the second item.
  for (int i = 0; i < 1000000; ++i) {
    AddAmount(debit, INT64_MAX);
    AddAmount(credit, INT64_MIN);
  }
  EXPECT_EQ(CurrencyText(debit), "922337203685477580700");
  // The difference of the two sums is (2^64 - 1) x 1000000 ten-thousandths, exact to the last
  // digit.
  EXPECT_EQ(CurrencyText(SubAmount(debit, credit)), "1844674407370955161500");
  // Only a sum beyond 128 bits is refused, never cut.
  const Amount largest = static_cast<Amount>(~static_cast<unsigned __int128>(0) >> 1);
  Amount sum = largest - 1;
  // One step beyond the largest value; the next line goes one step below the smallest, -2^127.
  EXPECT_THROW(AddAmount(sum, 2), Error);
  EXPECT_THROW(SubAmount(-largest, 2), Error);
}

}  // namespace
}  // namespace varno::analysis
