#pragma once
// The journal-entry tests: each finds the items that deserve a look and lists
// them by position, with their count and the total of their amounts.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/amount.h"
#include "analysis/calendar.h"
#include "analysis/ledger_view.h"

namespace varno::analysis {


enum class DateBasis : uint8_t {
  Document,  // the document date (GEDATUM)
  Recorded,  // the day of recording (ROGZITVE)
  Both,      // either of the two
};

struct JournalTestSettings {
  // Weekend and holiday items: which date is looked at.
  DateBasis weekendDate = DateBasis::Document;
  // Working hours: recorded before `workdayStart` or after `workdayEnd` (seconds
  // since midnight, both ends inside) counts as after hours.
  int32_t workdayStart = 6 * 3600;
  int32_t workdayEnd = 20 * 3600;
  // Late recording: recorded after the end of its period, or more than this many
  // days after its document date.
  int32_t lateDays = 30;
  // Round amounts: at least `roundMinimum` in absolute value and a whole multiple
  // of `roundMultiple` units.
  Amount roundMinimum = Units(100000);
  int64_t roundMultiple = 1000;
  // Document numbers: one number series per journal, or per journal and the text
  // before the numeric tail.
  bool numberSeriesByPrefix = false;
  // Rare account pairs: debit-credit pairs seen fewer than this many times.
  int32_t rarePairBelow = 3;
  // Largest items: this many.
  int32_t largestCount = 25;
  // Seldom-used accounts: accounts with fewer than this many items.
  int32_t seldomBelow = 5;
  // Items just below a threshold: absolute amounts in [T * (1 - p), T), with T the
  // threshold (none: the round-amount minimum) and p in hundredths of a percent.
  std::optional<Amount> threshold;
  int32_t belowThresholdBasisPoints = 500;

  Amount Threshold() const { return threshold ? *threshold : roundMinimum; }
  // T * (1 - p), rounded up to the ten-thousandth: the smallest amount of the band.
  Amount ThresholdFloor() const;
};

// Hundredths of a percent as a percentage with "." as the point: "5", "2.5", "2.05".
std::string PercentText(int32_t hundredths);

// What some tests take from outside the ledger tables.
struct JournalTestInputs {
  // From the company data: the items dated outside it. Unknown: that test is not run.
  BusinessYear year;
  // The account numbers (as shown) that had items last year: the accounts new this
  // year. None without last year's document: that test is not run.
  std::optional<std::vector<std::string>> priorYearAccounts;
};

// The items a test lists: positions in the order shown, their count and the total
// of their amounts.
struct ItemList {
  std::vector<int32_t> positions;
  int64_t count = 0;
  Amount total = 0;
  bool ran = true;  // false: the test lacked its input and found nothing (JournalTestNotRunText)
  void Add(int32_t position, Amount amount) {
    positions.push_back(position);
    ++count;
    AddAmount(total, amount);
  }
};

struct WeekendHolidayItems : ItemList {
  std::vector<DayKind> kinds;          // per listed item: the kind of the day found
  std::vector<uint8_t> onRecordedDay;  // 1 when that day is the day of recording
};

struct AfterHoursItems : ItemList {
  std::vector<int32_t> secondOfDay;    // per listed item: time of recording
};

struct PeriodEnd {
  int32_t period = 0;
  int32_t endDay = kNoDay;
};

struct LateRecordedItems : ItemList {
  std::vector<int32_t> daysAfterDocument;  // per listed item
  std::vector<uint8_t> afterPeriodEnd;     // per listed item: recorded after its period's end
  // The end taken for each period: the last day of the calendar month in which
  // most of its documents are dated (of two such months the later). Documents
  // without a period end with the month of their own date.
  std::vector<PeriodEnd> periodEnds;
};

struct RoundAmountItems : ItemList {
  std::vector<uint8_t> zeros;  // per listed item: trailing zeros of the amount in units
};

struct DuplicateItems : ItemList {
  std::vector<int32_t> group;  // per listed item: 1-based group; the groups are listed one after the other
  int32_t groups = 0;
};

struct NumberGap {
  int32_t journal = 0;
  bool hasJournal = false;
  std::string prefix;               // with series by prefix
  int64_t from = 0, to = 0;         // the missing numbers from..to
  std::string before, after;        // the document numbers around the gap
  int32_t beforeDocument = -1, afterDocument = -1;  // rows of tblFkBiz
  int64_t Missing() const { return to - from + 1; }
};

struct NumberRepeat {
  int32_t journal = 0;
  bool hasJournal = false;
  std::string prefix;
  int64_t number = 0;
  std::vector<int32_t> documents;   // rows of tblFkBiz
  std::vector<std::string> documentNumbers;
};

// Lists the items of the documents whose number repeats in its series.
struct NumberGapItems : ItemList {
  std::vector<int32_t> repeat;      // per listed item: index in repeats
  std::vector<NumberGap> gaps;
  std::vector<NumberRepeat> repeats;
  int64_t missingNumbers = 0;
  int64_t documentsWithoutNumber = 0;  // no numeric tail: in no series
};

struct ReversalPair {
  int32_t reversal = 0;     // position of the reversing item
  int32_t sztTetId = 0;     // the item it names (0: none named)
  int32_t reversed = -1;    // its position; -1 when there is no such item
};

// Lists the reversing items and the items they reverse, in item order.
struct ReversalItems : ItemList {
  std::vector<uint8_t> isReversal;  // per listed item
  std::vector<ReversalPair> pairs;
  int64_t missingTargets = 0;
};

struct AccountPair {
  int32_t debit = 0, credit = 0;
  bool debitMissing = false, creditMissing = false;
  std::string debitAccount, creditAccount;  // numbers as shown
  int64_t items = 0;
  Amount total = 0;
};

struct RarePairItems : ItemList {
  std::vector<int32_t> pair;  // per listed item: index in pairs
  std::vector<AccountPair> pairs;  // the rare pairs, rarest first
  int64_t pairCount = 0;           // distinct pairs in the ledger
};

struct LargestItems : ItemList {};  // largest absolute amount first

struct RecorderRow {
  bool none = false;        // items without a recorder
  int32_t kod = 0;          // 1.0.1.x, 2.0.0.0
  std::string code, name;   // TKOD and NEV; 1.0.0.0: the text as name
  int64_t items = 0;
  Amount total = 0;
  int64_t weekendHolidayItems = 0, afterHoursItems = 0, lateItems = 0;
  int32_t firstDay = kNoDay, lastDay = kNoDay;  // days of recording
};

// Every item, counted per recorder; the items of one recorder come from
// RecorderItemPositions.
struct RecorderItems : ItemList {
  std::vector<RecorderRow> rows;  // by code
};

struct SeldomAccount {
  int32_t kod = 0;
  std::string account;  // number as shown
  int64_t items = 0;    // as TrialBalanceRow::items
};

// The items of the accounts with fewer than JournalTestSettings::seldomBelow items.
struct SeldomAccountItems : ItemList {
  std::vector<SeldomAccount> accounts;  // by number
  std::vector<int32_t> accountOf;       // per listed item: index in accounts (its debit side when both are)
};

// The items that post to an account that had none last year.
struct NewAccountItems : ItemList {
  std::vector<std::string> accounts;  // the new accounts, by number
  std::vector<int32_t> accountOf;     // per listed item: index in accounts (its debit side when both are)
};

// The items whose document date lies outside the business year.
struct OutsideYearItems : ItemList {
  BusinessYear year;
  std::vector<int32_t> daysOutside;  // per listed item: days before the start (negative) or after the end
};

// The items of a partner, two or more, whose absolute amounts lie just below the
// threshold: a sum split to stay below it. Listed partner by partner.
struct BelowThresholdItems : ItemList {
  std::vector<int32_t> group;  // per listed item: 1-based partner group
  std::vector<int32_t> partners;  // per group: the partner code
  int32_t groups = 0;
};

struct JournalTests {
  WeekendHolidayItems weekendHoliday;
  AfterHoursItems afterHours;
  LateRecordedItems lateRecorded;
  RoundAmountItems roundAmounts;
  DuplicateItems duplicates;
  NumberGapItems numberGaps;
  ReversalItems reversals;
  RarePairItems rarePairs;
  LargestItems largest;
  RecorderItems byRecorder;
  SeldomAccountItems seldomAccounts;
  NewAccountItems newAccounts;
  OutsideYearItems outsideYear;
  BelowThresholdItems belowThreshold;
};

// Each test on its own, in one walk over the items (two for the duplicates,
// reversals and rare pairs); the walks move the bar of a wait window the caller
// opened (progress.h) and throw Cancelled when the user asked to stop.
WeekendHolidayItems FindWeekendHolidayItems(const LedgerView& view, const JournalTestSettings& s, Feedback& feedback);
AfterHoursItems FindAfterHoursItems(const LedgerView& view, const JournalTestSettings& s, Feedback& feedback);
LateRecordedItems FindLateRecordedItems(const LedgerView& view, const JournalTestSettings& s, Feedback& feedback);
RoundAmountItems FindRoundAmounts(const LedgerView& view, const JournalTestSettings& s, Feedback& feedback);
DuplicateItems FindDuplicates(const LedgerView& view, Feedback& feedback);
NumberGapItems FindNumberGaps(const LedgerView& view, const JournalTestSettings& s, Feedback& feedback);
ReversalItems FindReversals(const LedgerView& view, Feedback& feedback);
RarePairItems FindRarePairs(const LedgerView& view, const JournalTestSettings& s, Feedback& feedback);
LargestItems FindLargest(const LedgerView& view, const JournalTestSettings& s, Feedback& feedback);
// Uses the lists of the weekend, after-hours and late tests for the per-recorder counts.
RecorderItems CountByRecorder(const LedgerView& view, const JournalTests& found, Feedback& feedback);
// The positions of the items of one row of RecorderItems.
std::vector<int32_t> RecorderItemPositions(const LedgerView& view, const RecorderRow& row);

SeldomAccountItems FindSeldomAccountItems(const LedgerView& view, const JournalTestSettings& s, Feedback& feedback);
NewAccountItems FindNewAccountItems(const LedgerView& view, const JournalTestInputs& in, Feedback& feedback);
OutsideYearItems FindOutsideYearItems(const LedgerView& view, const JournalTestInputs& in, Feedback& feedback);
BelowThresholdItems FindBelowThresholdItems(const LedgerView& view, const JournalTestSettings& s, Feedback& feedback);

// All together, item by item: a first walk over the items, then a second one
// for the tests that need what the first found (duplicates, reversed items, rare
// pairs) when Prepare() says so.
class JournalTestRunner {
 public:
  JournalTestRunner(const LedgerView& view, const JournalTestSettings& s, const JournalTestInputs& in);
  ~JournalTestRunner();
  void Visit(const ItemContext& item);
  bool Prepare();
  void Visit2(const ItemContext& item);
  JournalTests Finish();

 private:
  struct Passes;
  std::unique_ptr<Passes> p_;
};

// The tests by name, for front ends that show them as a list.
enum class JournalTestId {
  WeekendHoliday,
  AfterHours,
  LateRecorded,
  RoundAmounts,
  Duplicates,
  NumberGaps,
  Reversals,
  RarePairs,
  Largest,
  ByRecorder,
  SeldomAccounts,
  NewAccounts,
  OutsideYear,
  BelowThreshold,
};
constexpr int kJournalTestCount = 14;
constexpr JournalTestId kJournalTestIds[kJournalTestCount] = {
    JournalTestId::WeekendHoliday, JournalTestId::AfterHours,     JournalTestId::LateRecorded,
    JournalTestId::RoundAmounts,   JournalTestId::Duplicates,     JournalTestId::NumberGaps,
    JournalTestId::Reversals,      JournalTestId::RarePairs,      JournalTestId::Largest,
    JournalTestId::ByRecorder,     JournalTestId::SeldomAccounts, JournalTestId::NewAccounts,
    JournalTestId::OutsideYear,    JournalTestId::BelowThreshold};

// "weekend_holiday", "after_hours", ...: the name in the JSON output.
const char* JournalTestKey(JournalTestId id);
// Hungarian caption (Windows-1250): "Hétvégén vagy ünnepnapon kelt tételek", ...
std::string JournalTestCaption(JournalTestId id);
// Hungarian sheet name (Windows-1250, at most 31 characters).
std::string JournalTestSheetName(JournalTestId id);
// The settings a test used, in words (Windows-1250).
std::string JournalTestSettingsText(JournalTestId id, const JournalTestSettings& s);
const ItemList& JournalTestItems(const JournalTests& tests, JournalTestId id);
// Why a test did not run (Windows-1250): "nem futott: ..."; empty when it ran.
std::string JournalTestNotRunText(const JournalTests& tests, JournalTestId id);

// True when an item is marked as reversing another: SZTTETID names an item
// (not null, not 0), or SZT holds a mark other than "N" or "0".
bool IsReversalItem(const LedgerView& view, int row);

}  // namespace varno::analysis
