// The analyses on a small ledger built here, whose figures are worked out by hand
// below, and the calendar and amount helpers they rest on.
#include <gtest/gtest.h>

#include <chrono>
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
#include "analysis/prior_year.h"
#include "analysis/report_workbook.h"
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

struct Null {};
using Val = std::variant<Null, int, double, const char*>;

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
double At(int y, int m, int d, int hh, int mm, int ss) { return EncodeDate(y, m, d) + (hh * 3600 + mm * 60 + ss) / 86400.0; }

Amount A(const char* text) {
  // "1234.5678" -> ten-thousandths, written out so the expectations read as amounts.
  const std::string s = text;
  const bool neg = s[0] == '-';
  const size_t dot = s.find('.');
  const std::string units = s.substr(neg ? 1 : 0, dot == std::string::npos ? std::string::npos : dot - (neg ? 1 : 0));
  std::string frac = dot == std::string::npos ? "" : s.substr(dot + 1);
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
// 4 (April), 12 and 13 in 5 (May).
class HandLedger : public ::testing::Test {
 protected:
  void SetUp() override {
    AddRow(d.tblFkNaplo, {{"KOD", 1}, {"NEV", "Nyitó napló"}});
    AddRow(d.tblFkNaplo, {{"KOD", 2}, {"NEV", "Bank"}});
    AddRow(d.tblFkNaplo, {{"KOD", 3}, {"NEV", "Vevő számlák"}});
    AddRow(d.tblIdoszak, {{"KOD", 1}, {"NEV", "2024. január"}});
    AddRow(d.tblIdoszak, {{"KOD", 3}, {"NEV", "2024. március"}});
    AddRow(d.tblIdoszak, {{"KOD", 4}, {"NEV", "2024. április"}});
    AddRow(d.tblIdoszak, {{"KOD", 5}, {"NEV", "2024. május"}});
    const std::pair<int, const char*> accounts[] = {{1, "311"}, {2, "384"}, {3, "911"}, {4, "491"}, {5, "467"}};
    const char* const names[] = {"Vevők", "Bank", "Árbevétel", "Nyitómérleg számla", "Fizetendő ÁFA"};
    for (int i = 0; i < 5; ++i)
      AddRow(d.tblSzamlaszam, {{"KOD", accounts[i].first}, {"TKOD", accounts[i].second}, {"NEV", names[i]}});
    AddRow(d.tblPartner, {{"KOD", 5}, {"TKOD", "P5"}, {"NEV", "Kovács Bt."}});
    AddRow(d.tblRogzito, {{"KOD", 1}, {"TKOD", "R1"}, {"NEV", "Nagy Éva"}});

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

    const int k311 = 1, k384 = 2, k911 = 3, k491 = 4, k467 = 5;
    auto item = [&](int bizid, int tetid, Val debit, Val credit, double amount, Val partner, double recorded,
                    Val recorder = 1) {
      AddRow(d.tblFkTet, {{"BIZID", bizid}, {"TETID", tetid}, {"SZOVEG", "tétel"}, {"TARTOZIK", debit},
                          {"KOVETEL", credit}, {"OSSZEG", amount}, {"PARTNER", partner}, {"ROGZITO", recorder},
                          {"ROGZITVE", recorded}});
    };
    item(40, 15, k384, k311, 42, Null{}, At(2024, 3, 3, 10, 0, 0), Null{});
    item(1, 2, k311, k491, 200000.50, Null{}, At(2024, 1, 2, 9, 0, 0));
    item(1, 1, k384, k491, 500000, Null{}, At(2024, 1, 2, 9, 0, 0));
    item(10, 3, k311, k911, 100000, 5, At(2024, 3, 29, 21, 30, 0));
    item(10, 4, k311, k467, 27000, 5, At(2024, 3, 29, 21, 30, 7));
    item(11, 5, k311, k911, 100000, 5, At(2024, 4, 2, 10, 0, 0));
    item(12, 6, k311, k911, 100000, 5, At(2024, 7, 15, 10, 0, 0));
    item(13, 7, k311, k911, 123.4567, 5, At(2024, 5, 21, 5, 59, 59));
    AddRow(d.tblFkTet, {{"BIZID", 13}, {"TETID", 8}, {"SZOVEG", "Sztornó"}, {"TARTOZIK", k311}, {"KOVETEL", k911},
                        {"OSSZEG", -123.4567}, {"PARTNER", 5}, {"SZT", "S"}, {"SZTTETID", 7}, {"ROGZITO", 1},
                        {"ROGZITVE", At(2024, 5, 21, 8, 0, 0)}});
    item(20, 9, k384, k311, 100000, 5, At(2024, 3, 16, 20, 0, 0));
    item(20, 10, k384, k311, 100000, 5, At(2024, 3, 16, 20, 0, 1));
    item(21, 11, k384, 99, 15.75, Null{}, At(2024, 4, 25, 10, 0, 0));
    item(22, 12, k384, k311, 9999.99, Null{}, At(2024, 3, 19, 10, 0, 0));
    item(30, 13, k384, 0, 300, Null{}, At(2024, 4, 2, 10, 0, 0));
    item(30, 14, 0, k911, 200, Null{}, At(2024, 4, 2, 10, 0, 0));
  }

  AnalysisReport Run(const AnalysisSettings& s = {}) { return RunAnalyses(doc, s, fb); }

  LoadedDocument doc = EmptyDocument(SchemaFamily::V1010);
  LedgerDataModule& d = *doc.Ledger;
  RecordingUserInterface ui;
  Feedback fb{ui};
};


struct ExpectedRow {
  const char* account;
  const char* name;
  const char *openingDebit, *openingCredit, *debit, *credit, *closingDebit, *closingCredit;
};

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
  EXPECT_EQ(tb.classes[0].sum.closing.debit, A("1027316.25"));
  EXPECT_EQ(tb.classes[1].accountClass, "4");
  EXPECT_EQ(tb.classes[1].sum.closing.credit, A("727000.5"));
  EXPECT_EQ(tb.classes[2].accountClass, "9");
  EXPECT_EQ(tb.classes[2].sum.closing.credit, A("300215.75"));

  EXPECT_EQ(tb.totals.opening.debit, A("700000.5"));
  EXPECT_EQ(tb.totals.opening.credit, A("700000.5"));
  EXPECT_EQ(tb.totals.turnover.debit, A("537357.74"));
  EXPECT_EQ(tb.totals.turnover.credit, A("537257.74"));
  EXPECT_EQ(tb.totals.closing.debit, A("1027316.25"));
  EXPECT_EQ(tb.totals.closing.credit, A("1027216.25"));

  // Integrity: the two one-sided items of document 30 leave it, and the whole
  // ledger, 100 apart.
  EXPECT_FALSE(tb.Balanced());
  EXPECT_EQ(tb.oneSidedItems, (std::vector<int32_t>{12, 13}));
  EXPECT_EQ(tb.unknownAccountItems, (std::vector<int32_t>{10}));
  ASSERT_EQ(tb.unbalancedDocuments.size(), 1u);
  EXPECT_EQ(tb.unbalancedDocuments[0].bizid, 30);
  EXPECT_EQ(tb.unbalancedDocuments[0].number, "BK-11");
  EXPECT_EQ(tb.unbalancedDocuments[0].debit, A("300"));
  EXPECT_EQ(tb.unbalancedDocuments[0].credit, A("200"));
  EXPECT_EQ(tb.unbalancedDocuments[0].firstPosition, 12);
  EXPECT_EQ(tb.unbalancedDocuments[0].endPosition, 14);
}

TEST_F(HandLedger, TrialBalancePerPeriodAndMonths) {
  AnalysisSettings s;
  s.trialBalance.perPeriod = true;
  const TrialBalance tb = Run(s).trialBalance;
  // The four periods of the table, then one for the item without a document.
  ASSERT_EQ(tb.periods.size(), 5u);
  EXPECT_EQ(tb.periods[1].kod, 3);
  EXPECT_TRUE(tb.periods[4].none);
  const TrialBalanceRow& r311 = tb.rows[0];
  ASSERT_EQ(r311.perPeriod.size(), 5u);
  EXPECT_EQ(r311.perPeriod[0].debit, 0);  // the opening items stay out of the periods
  EXPECT_EQ(r311.perPeriod[1].debit, A("127000"));
  EXPECT_EQ(r311.perPeriod[1].credit, A("209999.99"));
  EXPECT_EQ(r311.perPeriod[2].debit, A("100000"));
  EXPECT_EQ(r311.perPeriod[3].debit, A("100000"));
  EXPECT_EQ(r311.perPeriod[4].credit, A("42"));
  // Months of the document date, without the opening items and the undated item.
  ASSERT_EQ(tb.months.size(), 3u);
  EXPECT_EQ(tb.months[0].month, 2024 * 12 + 2);
  EXPECT_EQ(tb.months[0].turnover.debit, A("337315.74"));
  EXPECT_EQ(tb.months[0].turnover.credit, A("337215.74"));
  EXPECT_EQ(tb.months[0].items, 8);
  EXPECT_EQ(tb.months[1].turnover.debit, A("100000"));
  EXPECT_EQ(tb.months[2].turnover.debit, A("100000"));
  EXPECT_EQ(tb.months[2].items, 3);
}

TEST_F(HandLedger, OpeningJournalsByPrefixOrCode) {
  AnalysisSettings s;
  s.opening.namePrefix = W("NYITÓ");  // any letter case
  EXPECT_EQ(Run(s).trialBalance.totals.opening.debit, A("700000.5"));
  s.opening.codes = {2};  // the bank journal instead
  const TrialBalance tb = Run(s).trialBalance;
  EXPECT_EQ(tb.totals.opening.debit, A("210315.74"));
  EXPECT_EQ(tb.totals.opening.credit, A("209999.99") + A("15.75") + A("200"));
}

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
  EXPECT_EQ(l.lines[10].day, kNoDay);
  EXPECT_EQ(l.Balance(), A("316958.51"));  // the closing debit of 311
}

TEST_F(HandLedger, JournalEntryTests) {
  AnalysisSettings s;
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
  for (const Expected& e : expected) {
    SCOPED_TRACE(JournalTestKey(e.id));
    const ItemList& list = JournalTestItems(t, e.id);
    EXPECT_EQ(list.positions, e.positions);
    EXPECT_EQ(list.count, static_cast<int64_t>(e.positions.size()));
    EXPECT_EQ(list.total, A(e.total));
  }

  EXPECT_EQ(t.weekendHoliday.kinds[0], DayKind::NewYear);
  EXPECT_EQ(t.weekendHoliday.kinds[2], DayKind::GoodFriday);
  EXPECT_EQ(t.weekendHoliday.kinds[4], DayKind::EasterMonday);
  EXPECT_EQ(t.weekendHoliday.kinds[5], DayKind::WhitMonday);
  EXPECT_EQ(t.weekendHoliday.kinds[6], DayKind::Saturday);
  EXPECT_EQ(t.lateRecorded.afterPeriodEnd, (std::vector<uint8_t>{1, 0, 1, 1}));
  EXPECT_EQ(t.lateRecorded.daysAfterDocument, (std::vector<int32_t>{56, 38, 13, 13}));
  EXPECT_EQ(t.duplicates.groups, 1);

  // Document numbers: 3 is missing among the invoices, 9 among the bank documents.
  ASSERT_EQ(t.numberGaps.gaps.size(), 2u);
  EXPECT_EQ(t.numberGaps.missingNumbers, 2);
  const NumberGap& bank = t.numberGaps.gaps[0];
  EXPECT_EQ(bank.journal, 2);
  EXPECT_EQ(bank.from, 9);
  EXPECT_EQ(bank.to, 9);
  EXPECT_EQ(bank.before, "BK-8");
  EXPECT_EQ(bank.after, "BK-10");
  EXPECT_EQ(t.numberGaps.gaps[1].from, 3);
  ASSERT_EQ(t.numberGaps.repeats.size(), 1u);
  EXPECT_EQ(t.numberGaps.repeats[0].number, 4);

  ASSERT_EQ(t.reversals.pairs.size(), 1u);
  EXPECT_EQ(t.reversals.pairs[0].reversal, 7);
  EXPECT_EQ(t.reversals.pairs[0].reversed, 6);
  EXPECT_EQ(t.reversals.isReversal, (std::vector<uint8_t>{0, 1}));

  ASSERT_EQ(t.byRecorder.rows.size(), 2u);
  EXPECT_EQ(t.byRecorder.count, 15);
  EXPECT_EQ(t.byRecorder.total, A("1237558.24"));
  const RecorderRow& nagy = t.byRecorder.rows[0];
  EXPECT_EQ(nagy.name, W("Nagy Éva"));
  EXPECT_EQ(nagy.items, 14);
  EXPECT_EQ(nagy.weekendHolidayItems, 8);
  EXPECT_EQ(nagy.afterHoursItems, 4);
  EXPECT_TRUE(t.byRecorder.rows[1].none);
  const LedgerView view(d, AnalysisSettings{}.opening);
  EXPECT_EQ(RecorderItemPositions(view, t.byRecorder.rows[1]), (std::vector<int32_t>{14}));
}

TEST_F(HandLedger, ChangedThresholds) {
  AnalysisSettings s;
  s.tests.weekendDate = DateBasis::Both;  // adds the undated item recorded on a Sunday
  s.tests.workdayStart = 6 * 3600;
  s.tests.workdayEnd = 21 * 3600 + 30 * 60;  // 21:30:00 now inside
  s.tests.lateDays = 60;
  s.tests.roundMultiple = 100000;
  s.tests.roundMinimum = Units(200000);
  s.tests.rarePairBelow = 5;
  s.tests.numberSeriesByPrefix = true;
  const JournalTests t = Run(s).tests;
  EXPECT_EQ(t.weekendHoliday.positions, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 8, 9, 14}));
  EXPECT_EQ(t.weekendHoliday.onRecordedDay.back(), 1);
  EXPECT_EQ(t.afterHours.positions, (std::vector<int32_t>{3, 6}));
  EXPECT_EQ(t.lateRecorded.positions, (std::vector<int32_t>{5, 12, 13}));
  EXPECT_EQ(t.roundAmounts.positions, (std::vector<int32_t>{0}));
  EXPECT_EQ(t.rarePairs.positions, (std::vector<int32_t>{0, 1, 3, 8, 9, 10, 11, 12, 13, 14}));
  EXPECT_EQ(t.numberGaps.gaps.size(), 2u);  // one prefix per journal here: the same series
}

TEST_F(HandLedger, BenfordCountsAndTheItemsBehindThem) {
  const BenfordResult b = Run().benford;
  // Integer parts: 500000, 200000, 100000 x5, 27000, 123 x2, 15, 9999, 300, 200, 42.
  EXPECT_EQ(b.firstDigit.n, 15);
  EXPECT_EQ(b.firstDigit.counts, (std::vector<int64_t>{8, 3, 1, 1, 1, 0, 0, 0, 1}));
  std::vector<int64_t> two(90, 0);
  for (auto [digits, count] : {std::pair{10, 5}, {12, 2}, {15, 1}, {20, 2}, {27, 1}, {30, 1}, {42, 1}, {50, 1}, {99, 1}})
    two[static_cast<size_t>(digits - 10)] = count;
  EXPECT_EQ(b.firstTwoDigits.counts, two);
  const LedgerView view(d, AnalysisSettings{}.opening);
  EXPECT_EQ(BenfordItems(view, 1), (std::vector<int32_t>{2, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(BenfordItems(view, 12), (std::vector<int32_t>{6, 7}));
  EXPECT_EQ(BenfordItems(view, 2), (std::vector<int32_t>{1, 3, 13}));
  EXPECT_TRUE(BenfordItems(view, 6).empty());
  ASSERT_TRUE(b.firstDigit.mad.has_value());
  EXPECT_EQ(b.firstDigit.conformity, Conformity::Nonconformity);
  EXPECT_EQ(b.firstDigit.standOut.front(), 1);  // eight of fifteen against 30 %
}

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
    Feedback fb(ui, std::chrono::milliseconds(0));  // an event pass at every step
    RunAnalyses(doc, {}, fb);
    const int steps = 2 * StepsOf(c.items);
    EXPECT_EQ(ui.eventPasses, steps);
    ASSERT_GE(ui.wait.size(), 2u);
    EXPECT_EQ(ui.wait.back().event, RecordingUserInterface::WaitEvent::Destroy);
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
  fb.SetEventInterval(std::chrono::milliseconds(0));
  const AnalysisSettings settings;
  const LedgerView view(d, settings.opening);
  const AnalysisReport report = RunAnalyses(view, settings, fb);
  const AccountLedger ledger = BuildAccountLedger(view, 1, fb);
  test::TempDir dir;
  const std::string path = dir / "jelentes.xlsx";
  test::WriteAll(path, "the report that was here");
  const auto before = test::ListDir(dir.path());
  const ReportContent content{view, settings, report, ReportHeaderOf(doc), &ledger, nullptr};

  const std::pair<const char*, std::function<void()>> steps[] = {
      {"analyses", [&] { RunAnalyses(doc, settings, fb); }},
      {"trial balance", [&] { ComputeTrialBalance(view, settings.trialBalance, fb); }},
      {"account ledger", [&] { BuildAccountLedger(view, 1, fb); }},
      {"report workbook", [&] { WriteAnalysisWorkbook(path, content, fb); }},
  };
  for (const auto& [name, step] : steps) {
    SCOPED_TRACE(name);
    int n = 0;
    for (;; ++n) {
      SCOPED_TRACE(n);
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
    ui.cancelAfterChecks = -1;
    EXPECT_GE(n, 2) << "a check at the start and one at each step";
  }
  EXPECT_NE(test::ReadAll(path), "the report that was here");
  EXPECT_EQ(test::ListDir(dir.path()), before);
}

TEST_F(HandLedger, PriorYearNeedsTheSameTaxpayer) {
  LoadedDocument last = EmptyDocument(SchemaFamily::V1000);  // in the older form: account numbers are the codes
  LedgerDataModule& prior = *last.Ledger;
  AddRow(prior.tblFkNaplo, {{"KOD", 1}, {"NEV", "Vegyes"}});
  AddRow(prior.tblSzamlaszam, {{"KOD", 311}, {"NEV", "Vevők"}});
  AddRow(prior.tblSzamlaszam, {{"KOD", 381}, {"NEV", "Pénztár"}});
  AddRow(prior.tblFkBiz, {{"BIZID", 1}, {"NAPLO", 1}, {"BIZSZAM", "V-1"}, {"DATUM", Day(2023, 6, 1)}});
  AddRow(prior.tblFkTet, {{"BIZID", 1}, {"TETID", 1}, {"TARTOZIK", 311}, {"KOVETEL", 381}, {"OSSZEG", 150000.25}});
  const TrialBalance lastYear = ComputeTrialBalance(LedgerView(prior, AnalysisSettings{}.opening), {}, fb);
  const AnalysisReport now = Run();

  PriorYearComparison cmp;
  std::string refusal;
  EXPECT_FALSE(ComparePriorYear(now.trialBalance, "12345678-2-41", lastYear, "87654321-2-41", cmp, refusal));
  EXPECT_NE(refusal.find("87654321-2-41"), std::string::npos);
  EXPECT_TRUE(cmp.rows.empty());

  // The VAT code changed over the year: the same company.
  ASSERT_TRUE(ComparePriorYear(now.trialBalance, "12345678-2-41", lastYear, "12345678-1-41", cmp, refusal));
  ASSERT_EQ(cmp.rows.size(), 7u);  // 311, 381, 384, 467, 491, 911, 99
  const PriorYearRow& r311 = cmp.rows[0];
  EXPECT_EQ(r311.account, "311");
  EXPECT_EQ(r311.currentBalance, A("316958.51"));
  EXPECT_EQ(r311.priorBalance, A("150000.25"));
  EXPECT_EQ(r311.Change(), A("166958.26"));
  EXPECT_EQ(r311.OpeningDifference(), A("50000.25"));  // opened with 200000.50
  const PriorYearRow& r381 = cmp.rows[1];
  EXPECT_TRUE(r381.inPrior);
  EXPECT_FALSE(r381.inCurrent);
  EXPECT_EQ(r381.Change(), A("150000.25"));
  EXPECT_EQ(cmp.totals.priorBalance, 0);
}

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
  EXPECT_EQ(MonthEnd(DayOf(Day(2024, 2, 10))), static_cast<int32_t>(Day(2024, 2, 29)));
  EXPECT_EQ(SecondOfDay(At(2024, 2, 10, 23, 59, 59)), 86399);
}

TEST(Amounts, SumsOfTheLargestAmountsStayExact) {
  // A million items of the largest amount a table holds, either sign.
  Amount debit = 0, credit = 0;
  for (int i = 0; i < 1000000; ++i) {
    AddAmount(debit, INT64_MAX);
    AddAmount(credit, INT64_MIN);
  }
  EXPECT_EQ(CurrencyText(debit), "922337203685477580700");
  EXPECT_EQ(CurrencyText(SubAmount(debit, credit)), "1844674407370955161500");
  // Only a sum beyond 128 bits is refused, never cut.
  const Amount largest = static_cast<Amount>(~static_cast<unsigned __int128>(0) >> 1);
  Amount sum = largest - 1;
  EXPECT_THROW(AddAmount(sum, 2), Error);
  EXPECT_THROW(SubAmount(-largest, 2), Error);
}

}  // namespace
}  // namespace varno::analysis
