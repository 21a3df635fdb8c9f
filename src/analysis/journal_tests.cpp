/*
 * Runs a set of audit tests over a ledger's items and collects what each one catches. Each test is
 * a small pass object fed one item at a time; duplicates, reversals and rare pairs gather keys on
 * a first walk and list or locate items on a second. The Find functions walk the ledger for a
 * single test, while JournalTestRunner feeds all passes from shared walks: Visit, Prepare, Visit2
 * if asked for, then Finish. The counts per recorder read the positions of three other tests, so
 * they are completed after those. The rest gives each test its key, texts and result list.
 */
#include "analysis/journal_tests.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <queue>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "analysis/progress.h"
#include "common/codepage.h"
#include "common/textutil.h"

namespace varno::analysis {
namespace {

// The kind of a day, remembered per day: a ledger holds few distinct days.
class DayKinds {
 public:
  DayKind Of(int32_t day) {
    // A one-day memory in front of the map: a run of items with the same day costs one comparison
    // each instead of a hash lookup.
    if (day == lastDay_) return lastKind_;
    auto it = cache_.find(day);
    if (it == cache_.end()) it = cache_.emplace(day, ClassifyDay(day)).first;
    lastDay_ = day;
    lastKind_ = it->second;
    return lastKind_;
  }

 private:
  std::unordered_map<int32_t, DayKind> cache_;
  // These two starting values belong together: if kNoDay is the first day asked for, the answer is
  // Workday and ClassifyDay is not called.
  int32_t lastDay_ = kNoDay;
  DayKind lastKind_ = DayKind::Workday;
};

// Folds v into the running hash h. The result depends on the order of the calls, so a key's fields
// must be mixed in the same order wherever that key is hashed. The final shift brings high bits
// down, which matters to PairTable, whose mask keeps just the low ones.
uint64_t Mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  h *= 0xff51afd7ed558ccdULL;
  return h ^ (h >> 33);
}

// Sorts 32-bit values by their bytes, least significant first.
void SortHashes(std::vector<uint32_t>& values) {
  std::vector<uint32_t> scratch(values.size());
  for (int shift = 0; shift < 32; shift += 8) {
    // Slot b + 1 counts the values with byte b, so after the running sum count[b] is the first
    // free place for byte b. Bytes 2, 0, 2 give start 0 for byte 0 and start 1 for byte 2.
    size_t count[257] = {};
    for (uint32_t v : values) ++count[((v >> shift) & 0xFF) + 1];
    for (int b = 0; b < 256; ++b) count[b + 1] += count[b];
    // Values are placed in their present order, which keeps each round stable; without that the
    // order reached by the lower bytes would be lost. The swap then makes this round's output the
    // next round's input.
    for (uint32_t v : values) scratch[count[(v >> shift) & 0xFF]++] = v;
    values.swap(scratch);
  }
}

// An integer cell as (null, value) folded into one number for keys.
uint64_t KeyOf(bool isNull, int32_t value) { return isNull ? uint64_t(1) << 40 : static_cast<uint32_t>(value); }
// A null becomes 2^40, which lies above every 32-bit value, so a null side and code 0 make
// different keys. A code of -1 becomes 4294967295 and stays below it.
uint64_t DebitKey(const ItemContext& c) { return KeyOf(c.debitNull, c.debit); }
uint64_t CreditKey(const ItemContext& c) { return KeyOf(c.creditNull, c.credit); }
uint64_t PartnerKey(const ItemContext& c) { return KeyOf(c.partnerNull, c.partner); }

}  // namespace

// An item counts as reversing when it names a non-zero item id, or when its mark, blanks trimmed,
// is something other than empty, N, n or 0. The id is tested first, so an item with an id counts
// whatever its mark says.
bool IsReversalItem(const LedgerView& view, int row) {
  const MemTable& t = view.Items();
  const auto& f = view.F();
  if (!t.IsNull(row, f.sztTetId) && t.GetInteger(row, f.sztTetId) != 0) return true;
  const std::string_view mark = TrimBlanks(t.GetString(row, f.szt));
  return !mark.empty() && mark != "N" && mark != "n" && mark != "0";
}

namespace {

// Each test is a pass object: Visit sees every item of the first walk; the tests
// that need what the first walk found also see a second walk (Visit2) after
// Prepare() said so; Take() hands over the result.

class WeekendPass {
 public:
  // Each flag is switched off only by the opposite single basis, so a basis that is neither
  // Document nor Recorded looks at both days.
  explicit WeekendPass(const JournalTestSettings& s)
      : byDocument_(s.weekendDate != DateBasis::Recorded), byRecorded_(s.weekendDate != DateBasis::Document) {}
  void Visit(const ItemContext& c) {
    DayKind kind = DayKind::Workday;
    bool recorded = false;
    // The document's day goes first and wins. The recording day is tried only when the first check
    // left Workday: the document's day is a workday, is missing or is not asked for. So
    // onRecordedDay is 1 just for items caught by the recording day.
    if (byDocument_ && c.doc != nullptr && c.doc->day != kNoDay) kind = kinds_.Of(c.doc->day);
    if (kind == DayKind::Workday && byRecorded_ && c.recorded) {
      kind = kinds_.Of(DayOf(c.recordedAt));
      recorded = kind != DayKind::Workday;
    }
    if (kind == DayKind::Workday) return;
    // Add and the two vectors must grow together: entry i of kinds and onRecordedDay describes
    // item i of the list. The other passes keep their extra vectors in step in the same way.
    out.Add(c.position, c.amount);
    out.kinds.push_back(kind);
    out.onRecordedDay.push_back(recorded ? 1 : 0);
  }
  WeekendHolidayItems out;

 private:
  bool byDocument_, byRecorded_;
  DayKinds kinds_;
};

class AfterHoursPass {
 public:
  // The settings are held by reference here and in LatePass, so they must outlive the pass.
  explicit AfterHoursPass(const JournalTestSettings& s) : s_(s) {}
  void Visit(const ItemContext& c) {
    if (!c.recorded) return;
    const int32_t second = SecondOfDay(c.recordedAt);
    // Both ends belong to working time: with workdayEnd 61200, an item recorded at 17:00:00 is
    // passed over and one recorded a second later is listed.
    if (second >= s_.workdayStart && second <= s_.workdayEnd) return;
    out.Add(c.position, c.amount);
    out.secondOfDay.push_back(second);
  }
  AfterHoursItems out;

 private:
  const JournalTestSettings& s_;
};

class LatePass {
 public:
  LatePass(const LedgerView& view, const JournalTestSettings& s) : s_(s) {
    // The end of each period: the month in which most of its documents are dated.
    std::map<int32_t, std::map<int32_t, int64_t>> monthsOfPeriod;
    // Documents without a period or a day have no vote on where a period ends.
    view.ForEachDocument([&](const DocumentInfo& d) {
      if (d.hasPeriod && d.day != kNoDay) ++monthsOfPeriod[d.period][MonthKey(d.day)];
    });
    for (const auto& [period, months] : monthsOfPeriod) {
      int32_t best = 0;
      int64_t bestCount = -1;
      for (const auto& [month, count] : months) {
        if (count >= bestCount) {  // months ascend: of equal counts the later wins
          best = month;
          bestCount = count;
        }
      }
      // The month key is read back as year * 12 + month - 1: key 24299 gives year 2024 and month
      // 12, so the period ends with December 2024.
      const int32_t end = MonthEnd(DayFromCivil(best / 12, best % 12 + 1, 1));
      endOf_.emplace(period, end);
      out.periodEnds.push_back(PeriodEnd{period, end});
    }
  }
  void Visit(const ItemContext& c) {
    const DocumentInfo* doc = c.doc;
    if (doc == nullptr || doc->day == kNoDay) return;
    if (!c.recorded) return;
    const int32_t recorded = DayOf(c.recordedAt);
    int32_t end;
    if (doc->hasPeriod) {
      const auto it = endOf_.find(doc->period);
      // A period with no entry in the map falls back to the end of the document's own month, the
      // same rule as for a document without a period.
      end = it != endOf_.end() ? it->second : MonthEnd(doc->day);
    } else {
      end = MonthEnd(doc->day);
    }
    // Subtracted in 64 bits, so the difference of two 32-bit days cannot overflow. It is negative
    // when the item was recorded before the document's date.
    const int64_t after = static_cast<int64_t>(recorded) - doc->day;
    const bool pastEnd = recorded > end;
    // Either reason is enough. With lateDays 8 and a period ending on 31 March, a document of 10
    // March recorded on the 18th passes with 8 days, on the 19th it is listed with 9, and a
    // document of 30 March recorded on 1 April is listed after 2 days.
    if (!pastEnd && after <= s_.lateDays) return;
    out.Add(c.position, c.amount);
    out.daysAfterDocument.push_back(static_cast<int32_t>(after));
    out.afterPeriodEnd.push_back(pastEnd ? 1 : 0);
  }
  LateRecordedItems out;

 private:
  const JournalTestSettings& s_;
  std::unordered_map<int32_t, int32_t> endOf_;
};

class RoundPass {
 public:
  // A multiple below 1 is raised to 1, because Visit takes a remainder by it and zero would be a
  // division by zero.
  explicit RoundPass(const JournalTestSettings& s) : minimum_(s.roundMinimum), multiple_(std::max<int64_t>(1, s.roundMultiple)) {}
  void Visit(const ItemContext& c) {
    const Amount a = c.amount;
    // The minimum is compared with the absolute amount, so credits written as negative amounts are
    // tested too. An amount with a fraction of a unit is not round, whatever the multiple.
    if (AbsAmount(a) < minimum_ || a % kAmountScale != 0) return;
    Amount units = AbsAmount(a) / kAmountScale;
    if (units % multiple_ != 0) return;
    uint8_t zeros = 0;
    // The test for zero ends the loop for an amount of 0, which gets this far when the minimum is
    // 0 and would otherwise be divided for ever. 1500000 units count 5 zeros and stop at 15.
    while (units != 0 && units % 10 == 0) {
      units /= 10;
      ++zeros;
    }
    out.Add(c.position, a);
    out.zeros.push_back(zeros);
  }
  RoundAmountItems out;

 private:
  Amount minimum_;
  int64_t multiple_;
};

class DuplicatesPass {
 public:
  explicit DuplicatesPass(const LedgerView& view) {
    // The first walk holds four bytes per item; whole keys are stored later, and just for the
    // items whose hash is shared.
    hashes_.reserve(static_cast<size_t>(view.ItemCount()));
  }
  // First walk: 32 bits of a hash of every item's key.
  void Visit(const ItemContext& c) { hashes_.push_back(HashOf(c)); }
  // The hashes that occur more than once; false when there are none.
  bool Prepare() {
    // Sorting puts equal hashes side by side, so a comparison with the left neighbour finds the
    // repeats, and the check on the last one added keeps each once. Hashes 3, 5, 5, 5, 9 leave 5.
    // shared_ comes out ascending, which the binary search in Visit2 depends on.
    SortHashes(hashes_);
    for (size_t i = 1; i < hashes_.size(); ++i)
      if (hashes_[i] == hashes_[i - 1] && (shared_.empty() || shared_.back() != hashes_[i])) shared_.push_back(hashes_[i]);
    // The swap with an empty vector gives the memory back before the candidates are gathered;
    // clear() would keep the capacity.
    std::vector<uint32_t>().swap(hashes_);
    return !shared_.empty();
  }
  // Second walk: the items of those hashes, with their whole keys; the few that
  // share a hash by chance are told apart there.
  void Visit2(const ItemContext& c) {
    // An item whose hash occurs once cannot have a duplicate, so it is left out without looking
    // further. This holds as long as both walks see the same items with the same contents.
    if (!std::binary_search(shared_.begin(), shared_.end(), HashOf(c))) return;
    candidates_.push_back(Candidate{c.amount, DebitKey(c), CreditKey(c), PartnerKey(c), DayOfDoc(c), c.position});
  }
  DuplicateItems Take() {
    // Ordering by the whole key brings true duplicates together and separates items that merely
    // share a hash. Being stable, the sort leaves equal items in the order of the walk, so the
    // first of a run stands for the run below.
    std::stable_sort(candidates_.begin(), candidates_.end(),
                     [](const Candidate& a, const Candidate& b) { return a.Key() < b.Key(); });
    // Groups of equal keys with two or more items, ordered by their first item.
    std::vector<std::pair<size_t, size_t>> groups;
    for (size_t i = 0; i < candidates_.size();) {
      size_t j = i + 1;
      while (j < candidates_.size() && candidates_[j].Key() == candidates_[i].Key()) ++j;
      // A run of one matched another item by hash but not by key, and is dropped.
      if (j - i >= 2) groups.emplace_back(i, j);
      i = j;
    }
    std::sort(groups.begin(), groups.end(), [&](const auto& a, const auto& b) {
      return candidates_[a.first].position < candidates_[b.first].position;
    });
    for (const auto& [from, to] : groups) {
      // Group numbers start at 1 and are given after the sort by first position, so group 1 holds
      // the duplicate that comes first in the ledger.
      ++out.groups;
      for (size_t k = from; k < to; ++k) {
        out.Add(candidates_[k].position, candidates_[k].amount);
        out.group.push_back(out.groups);
      }
    }
    // The result is moved out, which leaves the pass spent: Take is for one call, after the walks.
    return std::move(out);
  }

 private:
  struct Candidate {
    Amount amount;
    uint64_t debit, credit, partner;
    int32_t day;
    int32_t position;
    // Must cover the same five fields that HashOf mixes. If HashOf used a field that is not
    // compared here, items equal by Key could get different hashes and would not be found as
    // duplicates.
    std::tuple<Amount, uint64_t, uint64_t, int32_t, uint64_t> Key() const {
      return {amount, debit, credit, day, partner};
    }
  };
  // Items without a document share the day kNoDay, so two of them can still be duplicates of each
  // other.
  static int32_t DayOfDoc(const ItemContext& c) { return c.doc != nullptr ? c.doc->day : kNoDay; }
  uint32_t HashOf(const ItemContext& c) const {
    uint64_t h = 0;
    h = Mix(h, static_cast<uint64_t>(c.amount));
    h = Mix(h, DebitKey(c));
    h = Mix(h, CreditKey(c));
    h = Mix(h, static_cast<uint32_t>(DayOfDoc(c)));
    h = Mix(h, PartnerKey(c));
    return static_cast<uint32_t>(h >> 32);
  }

  std::vector<uint32_t> hashes_, shared_;
  std::vector<Candidate> candidates_;
  DuplicateItems out;
};

class NumberGapsPass {
 public:
  // The search for gaps and repeats is done here, over the documents. Visit then merely lists the
  // items whose document has a repeated number. Each document starts with -1, for no repeat.
  NumberGapsPass(const LedgerView& view, const JournalTestSettings& s)
      : repeatOfDocument_(static_cast<size_t>(view.DocumentRowCount()), -1) {
    struct Numbered {
      int64_t number;
      int32_t document;
    };
    // Series key: journal (or none), then the prefix when series go by prefix.
    std::map<std::tuple<bool, int32_t, std::string>, std::vector<Numbered>> series;
    view.ForEachDocument([&](const DocumentInfo& doc) {
      const std::string_view text = TrimBlanks(view.DocumentNumber(doc));
      // Steps back over the digits at the end of the number: "KB-0012" splits into the prefix
      // "KB-" and the digits "0012", which read as 12.
      size_t start = text.size();
      while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9') --start;
      const std::string_view digits = text.substr(start);
      // Stops before the last digit, so "000" still leaves one digit and reads as the number 0.
      size_t lead = 0;
      while (lead + 1 < digits.size() && digits[lead] == '0') ++lead;  // leading zeros do not count
      // Eighteen digits after the leading zeros surely fit in 64 bits, while some numbers of
      // nineteen do not. Documents with a longer number, or with no digit at the end, are counted
      // apart and belong to no series.
      if (digits.empty() || digits.size() - lead > 18) {
        ++out.documentsWithoutNumber;
        return;
      }
      int64_t number = 0;
      for (char ch : digits.substr(lead)) number = number * 10 + (ch - '0');
      const std::string prefix = s.numberSeriesByPrefix ? std::string(text.substr(0, start)) : std::string();
      // The flag in the key keeps documents without a journal apart from those of a journal coded
      // 0. Without series by prefix the prefix is empty, so numbers with different prefixes
      // continue one another.
      series[{doc.hasJournal, doc.hasJournal ? doc.journal : 0, prefix}].push_back(Numbered{number, doc.row});
    });
    auto numberOf = [&](int32_t row) {
      // Just the row is filled in, so this holds as long as DocumentNumber needs no other field.
      // The text is copied because the results outlive the lookup.
      DocumentInfo d;
      d.row = row;
      return std::string(view.DocumentNumber(d));
    };
    for (auto& [key, list] : series) {
      const auto& [hasJournal, journal, prefix] = key;
      std::stable_sort(list.begin(), list.end(), [](const Numbered& a, const Numbered& b) { return a.number < b.number; });
      // Each turn takes the run from i up to j of documents with one number. A run of two or more
      // is a repeat, and the step to the next run shows a gap. Numbers 11, 12, 12, 15 give one
      // repeat of 12 and one gap from 13 to 14.
      for (size_t i = 0; i < list.size();) {
        size_t j = i + 1;
        while (j < list.size() && list[j].number == list[i].number) ++j;
        if (j - i >= 2) {
          NumberRepeat r;
          r.journal = journal;
          r.hasJournal = hasJournal;
          r.prefix = prefix;
          r.number = list[i].number;
          for (size_t k = i; k < j; ++k) {
            r.documents.push_back(list[k].document);
            r.documentNumbers.push_back(numberOf(list[k].document));
            // Has to come before the push_back below: the present size is the index this repeat is
            // about to get.
            repeatOfDocument_[static_cast<size_t>(list[k].document)] = static_cast<int32_t>(out.repeats.size());
          }
          out.repeats.push_back(std::move(r));
        }
        // A gap needs a document on both sides, so nothing is reported before the first number of
        // a series or after its last.
        if (j < list.size() && list[j].number - list[j - 1].number > 1) {
          NumberGap g;
          g.journal = journal;
          g.hasJournal = hasJournal;
          g.prefix = prefix;
          g.from = list[j - 1].number + 1;
          g.to = list[j].number - 1;
          g.beforeDocument = list[j - 1].document;
          g.afterDocument = list[j].document;
          g.before = numberOf(g.beforeDocument);
          g.after = numberOf(g.afterDocument);
          out.missingNumbers += g.Missing();
          out.gaps.push_back(std::move(g));
        }
        i = j;
      }
    }
    // With no repeats there are no items to list; the emptied vector lets Visit return at once and
    // frees one entry per document.
    if (out.repeats.empty()) std::vector<int32_t>().swap(repeatOfDocument_);
  }
  void Visit(const ItemContext& c) {
    if (repeatOfDocument_.empty() || c.doc == nullptr) return;
    // The row is used as an index directly, so it must lie below the DocumentRowCount the vector
    // was made with.
    const int32_t r = repeatOfDocument_[static_cast<size_t>(c.doc->row)];
    if (r < 0) return;
    out.Add(c.position, c.amount);
    out.repeat.push_back(r);
  }
  NumberGapItems out;

 private:
  std::vector<int32_t> repeatOfDocument_;  // by row of tblFkBiz: index in repeats, -1
};

class ReversalsPass {
 public:
  explicit ReversalsPass(const LedgerView& view) : view_(view), t_(view.Items()), f_(view.F()) {}
  void Visit(const ItemContext& c) {
    if (!IsReversalItem(view_, c.row)) return;
    ReversalPair pair;
    pair.reversal = c.position;
    if (!t_.IsNull(c.row, f_.sztTetId)) {
      pair.sztTetId = t_.GetInteger(c.row, f_.sztTetId);
      // Notes the id as wanted, with position -1 until Visit2 meets the item. Several reversals of
      // one item share the entry, since emplace leaves an existing one alone.
      if (pair.sztTetId != 0) targetPosition_.emplace(pair.sztTetId, -1);
    }
    out.pairs.push_back(pair);
  }
  // A second walk is needed only if some reversal names its target; an item known by its mark
  // alone has nothing to look up.
  bool Prepare() const { return !targetPosition_.empty(); }
  // Second walk: the positions of the reversed items (the first of a TETID).
  void Visit2(const ItemContext& c) {
    if (t_.IsNull(c.row, f_.tetid)) return;
    const auto it = targetPosition_.find(t_.GetInteger(c.row, f_.tetid));
    if (it != targetPosition_.end() && it->second < 0) it->second = c.position;
  }
  ReversalItems Take() {
    std::vector<std::pair<int32_t, bool>> listed;  // position, is a reversing item
    for (ReversalPair& pair : out.pairs) {
      listed.emplace_back(pair.reversal, true);
      // Visit entered this id, so the lookup adds nothing. The value is still -1 if no item
      // carried the id on the second walk, and the pair then counts as a missing target.
      if (pair.sztTetId != 0) pair.reversed = targetPosition_[pair.sztTetId];
      if (pair.reversed >= 0)
        listed.emplace_back(pair.reversed, false);
      else
        ++out.missingTargets;
    }
    // Each item once, in item order; an item that reverses counts as reversing.
    std::sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first < b.first : a.second > b.second;
    });
    for (size_t i = 0; i < listed.size(); ++i) {
      // Equal positions are neighbours after the sort, and the first one is kept. Entries (7,
      // false), (4, false), (7, true) sort to 4, then 7 as reversing, then 7 as reversed; the last
      // is skipped.
      if (i > 0 && listed[i].first == listed[i - 1].first) continue;
      // The amount is fetched again by position, because the target of a reversal was noted
      // without its amount.
      out.Add(listed[i].first, view_.ItemAmount(view_.RowAt(listed[i].first)));
      out.isReversal.push_back(listed[i].second ? 1 : 0);
    }
    return std::move(out);
  }

 private:
  const LedgerView& view_;
  const MemTable& t_;
  const LedgerView::ItemFields& f_;
  std::unordered_map<int32_t, int32_t> targetPosition_;  // TETID -> position (-1 until found)
  ReversalItems out;
};

// Counts per debit-credit pair: open addressing on the two sides' keys, since a
// ledger has few distinct pairs and every item looks its pair up.
class PairTable {
 public:
  struct Entry {
    uint64_t debit = 0, credit = 0;
    int64_t items = 0;
    Amount total = 0;
    int row = -1;  // a row of the pair, for its accounts
    int32_t rareIndex = -1;
  };

  // Returns the entry of the pair and adds an empty one for a new pair. The reference is good
  // until the next call, since adding an entry can move the whole vector.
  Entry& Find(uint64_t debit, uint64_t credit) {
    // At least half of the slots stay free, so the search below always reaches an empty slot and
    // ends. The first call finds no slots and makes 1024; with 512 entries, 513 * 2 exceeds 1024
    // and the table doubles.
    if ((entries_.size() + 1) * 2 > slots_.size()) Grow();
    // The slot count is 1024 doubled some number of times, a power of two, so the mask can stand
    // in for a remainder. It also wraps the probe from the last slot to the first.
    const size_t mask = slots_.size() - 1;
    for (size_t i = Mix(Mix(0, debit), credit) & mask;; i = (i + 1) & mask) {
      int32_t& slot = slots_[i];
      if (slot < 0) {
        slot = static_cast<int32_t>(entries_.size());
        entries_.push_back(Entry{debit, credit});
        return entries_.back();
      }
      Entry& e = entries_[static_cast<size_t>(slot)];
      if (e.debit == debit && e.credit == credit) return e;
    }
  }
  std::vector<Entry>& Entries() { return entries_; }

 private:
  void Grow() {
    // Slots hold indexes into entries_, so growing rebuilds just the slots and the entries keep
    // their order. No keys are compared here because the stored pairs are already distinct.
    std::vector<int32_t> slots(std::max<size_t>(1024, slots_.size() * 2), -1);
    const size_t mask = slots.size() - 1;
    for (size_t k = 0; k < entries_.size(); ++k) {
      size_t i = Mix(Mix(0, entries_[k].debit), entries_[k].credit) & mask;
      while (slots[i] >= 0) i = (i + 1) & mask;
      slots[i] = static_cast<int32_t>(k);
    }
    slots_ = std::move(slots);
  }
  std::vector<int32_t> slots_;
  std::vector<Entry> entries_;
};

class RarePairsPass {
 public:
  RarePairsPass(const LedgerView& view, const JournalTestSettings& s)
      : view_(view), t_(view.Items()), f_(view.F()), below_(s.rarePairBelow) {}
  void Visit(const ItemContext& c) {
    PairTable::Entry& e = pairs_.Find(DebitKey(c), CreditKey(c));
    ++e.items;
    AddAmount(e.total, c.amount);
    // Remembers the first row of the pair; Prepare reads the accounts from it.
    if (e.row < 0) e.row = c.row;
  }
  // The rare pairs, rarest first, then by account numbers; false when there are none.
  bool Prepare() {
    auto& entries = pairs_.Entries();
    // Taken before the filter, so it counts the distinct pairs with the common ones included.
    out.pairCount = static_cast<int64_t>(entries.size());
    // Holds indexes into entries, in the order the pairs first appeared. The vector pairs below
    // runs parallel to it.
    std::vector<size_t> rare;
    for (size_t k = 0; k < entries.size(); ++k)
      if (entries[k].items < below_) rare.push_back(k);
    std::vector<AccountPair> pairs;
    for (size_t k : rare) {
      const int row = entries[k].row;
      AccountPair ap;
      ap.debitMissing = view_.SideMissing(row, f_.tartozik);
      ap.creditMissing = view_.SideMissing(row, f_.kovetel);
      ap.debit = t_.GetInteger(row, f_.tartozik);
      ap.credit = t_.GetInteger(row, f_.kovetel);
      if (!ap.debitMissing) ap.debitAccount = view_.AccountNumber(ap.debit);
      if (!ap.creditMissing) ap.creditAccount = view_.AccountNumber(ap.credit);
      ap.items = entries[k].items;
      ap.total = entries[k].total;
      pairs.push_back(std::move(ap));
    }
    // Sorts indexes rather than the pairs, so the way back from a pair to its entry is kept. With
    // rare {3, 7} and order {1, 0}, entry 7 gets rareIndex 0 and entry 3 gets 1, the same as their
    // places in out.pairs.
    std::vector<size_t> order(pairs.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      const AccountPair &x = pairs[a], &y = pairs[b];
      return std::tie(x.items, x.debitAccount, x.creditAccount) < std::tie(y.items, y.debitAccount, y.creditAccount);
    });
    for (size_t k = 0; k < order.size(); ++k) {
      entries[rare[order[k]]].rareIndex = static_cast<int32_t>(k);
      out.pairs.push_back(std::move(pairs[order[k]]));
    }
    return !out.pairs.empty();
  }
  void Visit2(const ItemContext& c) {
    // The first walk entered this pair, so Find adds nothing. A pair that is not rare still has
    // rareIndex -1, as Prepare numbers just the rare ones.
    const PairTable::Entry& e = pairs_.Find(DebitKey(c), CreditKey(c));
    if (e.rareIndex < 0) return;
    out.Add(c.position, c.amount);
    out.pair.push_back(e.rareIndex);
  }
  RarePairItems out;

 private:
  const LedgerView& view_;
  const MemTable& t_;
  const LedgerView::ItemFields& f_;
  int32_t below_;
  PairTable pairs_;
};

class LargestPass {
 public:
  // A negative count is raised to 0 before the cast; as an unsigned size it would become huge and
  // keep every item.
  explicit LargestPass(const JournalTestSettings& s) : want_(static_cast<size_t>(std::max(0, s.largestCount))) {}
  void Visit(const ItemContext& c) {
    // Needed before the heap is touched: with a count of 0 the heap stays empty, and top() on an
    // empty heap is undefined.
    if (want_ == 0) return;
    const Entry e{AbsAmount(c.amount), c.position, c.amount};
    // Holds at most want_ entries, however long the ledger. With want_ 2 and amounts 50, 70, 60,
    // the heap fills with 50 and 70, and then 60 replaces 50. An equal amount at a later position
    // does not replace an earlier one.
    if (heap_.size() < want_) {
      heap_.push(e);
    } else if (Better(e, heap_.top())) {
      heap_.pop();
      heap_.push(e);
    }
  }
  LargestItems Take() {
    std::vector<Entry> kept;
    // The queue cannot be iterated, so it is emptied from the top, worst entry first; the sort
    // then puts the largest first. The result is in order of size, not of position.
    while (!heap_.empty()) {
      kept.push_back(heap_.top());
      heap_.pop();
    }
    std::sort(kept.begin(), kept.end(), Better);
    LargestItems out;
    for (const Entry& e : kept) out.Add(e.position, e.amount);
    return out;
  }

 private:
  struct Entry {
    Amount abs;
    int32_t position;
    Amount amount;
  };
  // Larger first, then earlier; the heap's top is the worst entry kept.
  static bool Better(const Entry& a, const Entry& b) { return a.abs != b.abs ? a.abs > b.abs : a.position < b.position; }
  size_t want_;
  // The comparator is a function pointer and has to be passed in; the default one would be null
  // and crash on the first comparison.
  std::priority_queue<Entry, std::vector<Entry>, decltype(&Better)> heap_{&Better};
};

// The recorder key of an item: the code (1.0.1.x, 2.0.0.0) or the text (1.0.0.0).
struct RecorderKey {
  bool none = true;
  int32_t kod = 0;
  // Borrowed text, not a copy. Whatever must last longer than the item table's text, such as the
  // map keys and row names in RowOf, makes its own string.
  std::string_view text;
  // Compares all three fields. The one that a schema family does not use keeps its default in both
  // keys and so does not disturb the result.
  bool operator==(const RecorderKey& o) const { return none == o.none && kod == o.kod && text == o.text; }
};

RecorderKey RecorderOf(const LedgerView& view, int row) {
  const MemTable& t = view.Items();
  RecorderKey k;
  if (t.IsNull(row, view.F().rogzito)) return k;
  k.none = false;
  if (view.Family() == SchemaFamily::V1000)
    k.text = t.GetString(row, view.F().rogzito);
  else
    k.kod = t.GetInteger(row, view.F().rogzito);
  return k;
}

class RecorderPass {
 public:
  explicit RecorderPass(const LedgerView& view) : view_(view) {}
  void Visit(const ItemContext& c) {
    // Neighbouring items mostly share their recorder.
    const RecorderKey key = RecorderOf(view_, c.row);
    // The check for SIZE_MAX covers the first item: lastKey_ starts out equal to the key of an
    // item without a recorder, which would match although no row exists yet.
    if (last_ == SIZE_MAX || !(key == lastKey_)) {
      last_ = RowOf(key);
      lastKey_ = key;
    }
    // An index is remembered and not a pointer, because RowOf may add a row and move the others.
    RecorderRow& rr = rows_[last_];
    ++rr.items;
    AddAmount(rr.total, c.amount);
    // Counts directly instead of calling Add, so this pass stores no positions;
    // RecorderItemPositions finds the items of one recorder when they are wanted.
    ++out.count;
    AddAmount(out.total, c.amount);
    if (c.recorded) {
      const int32_t day = DayOf(c.recordedAt);
      // kNoDay means that no day has been seen yet, so the first recorded item sets both ends.
      // Items without a recording time count in the row but leave its days alone.
      if (rr.firstDay == kNoDay || day < rr.firstDay) rr.firstDay = day;
      if (rr.lastDay == kNoDay || day > rr.lastDay) rr.lastDay = day;
    }
  }
  RecorderItems Take(const JournalTests& found) {
    // Has to be used before the sort below: the maps and noneRow_ hold the places of the rows in
    // the order they were first seen. The positions must come from the same view.
    auto recorderOf = [&](int32_t p) -> RecorderRow& { return rows_[RowOf(RecorderOf(view_, view_.RowAt(p)))]; };
    for (int32_t p : found.weekendHoliday.positions) ++recorderOf(p).weekendHolidayItems;
    for (int32_t p : found.afterHours.positions) ++recorderOf(p).afterHoursItems;
    for (int32_t p : found.lateRecorded.positions) ++recorderOf(p).lateItems;
    std::stable_sort(rows_.begin(), rows_.end(), [](const RecorderRow& a, const RecorderRow& b) {
      // Puts the row of items without a recorder last.
      if (a.none != b.none) return b.none;
      if (a.code != b.code) return a.code < b.code;
      if (a.name != b.name) return a.name < b.name;
      return a.kod < b.kod;
    });
    out.rows = std::move(rows_);
    return std::move(out);
  }

 private:
  size_t RowOf(const RecorderKey& k) {
    if (k.none) {
      if (noneRow_ == SIZE_MAX) {
        noneRow_ = rows_.size();
        RecorderRow r;
        r.none = true;
        rows_.push_back(std::move(r));
      }
      return noneRow_;
    }
    if (view_.Family() == SchemaFamily::V1000) {
      // The size passed in is the index of the row pushed just below, if the text is new. For a
      // known text, emplace changes nothing and returns the earlier index. The codes further down
      // work the same way.
      auto [it, added] = byText_.emplace(std::string(k.text), rows_.size());
      if (added) {
        RecorderRow r;
        r.name = std::string(k.text);
        rows_.push_back(std::move(r));
      }
      return it->second;
    }
    auto [it, added] = byKod_.emplace(k.kod, rows_.size());
    if (added) {
      RecorderRow r;
      r.kod = k.kod;
      if (const MemTable* rt = view_.Tables().tblRogzito) {
        const int found = rt->FindKey("idxKOD", {k.kod});
        if (found >= 0) {
          r.code = std::string(rt->GetString(found, rt->FieldByName("TKOD")));
          r.name = std::string(rt->GetString(found, rt->FieldByName("NEV")));
        }
      }
      // A code that the recorder table lacks, or one with an empty TKOD there, is shown by its
      // number, so the row can still be told apart and sorted.
      if (r.code.empty()) r.code = std::to_string(k.kod);
      rows_.push_back(std::move(r));
    }
    return it->second;
  }

  const LedgerView& view_;
  std::unordered_map<int32_t, size_t> byKod_;
  std::unordered_map<std::string, size_t> byText_;
  size_t noneRow_ = SIZE_MAX;
  size_t last_ = SIZE_MAX;
  RecorderKey lastKey_;
  std::vector<RecorderRow> rows_;
  RecorderItems out;
};

// Counts the items of every account the items use, as the trial balance counts
// them (either side, an item once), keeping the first items of each until it has
// too many to be seldom used.
class SeldomPass {
 public:
  // A seldom-used account has at most seldomBelow - 1 items, so keeping that many positions holds
  // all of its items. With seldomBelow 5, four are kept, and a fifth item rules the account out.
  SeldomPass(const LedgerView& view, const JournalTestSettings& s)
      : view_(view), below_(s.seldomBelow), keep_(static_cast<size_t>(std::max(0, s.seldomBelow - 1))),
        known_(view.Accounts().size()) {}
  void Visit(const ItemContext& c) {
    Counter* debit = nullptr;
    if (!c.debitMissing) {
      // The pointer survives the second call of Of: known_ keeps its size, and an unordered_map
      // does not move its elements when it grows.
      debit = &Of(c.debit);
      Count(*debit, c.position, 0);
    }
    if (!c.creditMissing) {
      Counter* credit = &Of(c.credit);
      // The same counter on both sides means that one account is debited and credited by this
      // item, which then counts once.
      if (credit != debit) Count(*credit, c.position, 1);
    }
  }
  SeldomAccountItems Take() {
    // The seldom-used accounts by number, then code; the items of each with the side it is on.
    std::vector<std::pair<SeldomAccount, const Counter*>> seldom;
    // Accounts with no items at all are left out: they are unused, not seldom used, and would have
    // nothing to list.
    auto consider = [&](int32_t kod, std::string number, const Counter& k) {
      if (k.items > 0 && k.items < below_) seldom.push_back({SeldomAccount{kod, std::move(number), k.items}, &k});
    };
    for (size_t i = 0; i < known_.size(); ++i) consider(view_.Accounts()[i].kod, view_.Accounts()[i].number, known_[i]);
    for (const auto& [kod, k] : unknown_) consider(kod, std::to_string(kod), k);
    std::sort(seldom.begin(), seldom.end(), [](const auto& a, const auto& b) {
      return a.first.account != b.first.account ? a.first.account < b.first.account : a.first.kod < b.first.kod;
    });
    struct Listed {
      int32_t position;
      uint8_t side;  // 0 debit, 1 credit: the debit side is named when both are seldom
      int32_t account;
      bool operator<(const Listed& o) const { return position != o.position ? position < o.position : side < o.side; }
    };
    std::vector<Listed> listed;
    // The index a is also the account's place in out.accounts, since both follow the same order.
    // Moving the first half of the entry leaves the counter pointer in the second half intact.
    for (size_t a = 0; a < seldom.size(); ++a) {
      for (const auto& [position, side] : seldom[a].second->first)
        listed.push_back(Listed{position, side, static_cast<int32_t>(a)});
      out.accounts.push_back(std::move(seldom[a].first));
    }
    std::sort(listed.begin(), listed.end());
    for (size_t i = 0; i < listed.size(); ++i) {
      if (i > 0 && listed[i].position == listed[i - 1].position) continue;
      out.Add(listed[i].position, view_.ItemAmount(view_.RowAt(listed[i].position)));
      out.accountOf.push_back(listed[i].account);
    }
    return std::move(out);
  }

 private:
  struct Counter {
    int64_t items = 0;
    std::vector<std::pair<int32_t, uint8_t>> first;  // position, side
  };
  Counter& Of(int32_t kod) {
    const int i = view_.AccountIndex(kod);
    // A code that the accounts table lacks gets a counter of its own at its first use, so its
    // items are not lost.
    return i >= 0 ? known_[static_cast<size_t>(i)] : unknown_[kod];
  }
  void Count(Counter& k, int32_t position, uint8_t side) {
    // Compares the count before this item, so exactly the first keep_ items are stored while the
    // counting goes on.
    if (static_cast<size_t>(k.items++) < keep_) k.first.emplace_back(position, side);
  }
  const LedgerView& view_;
  int64_t below_;
  size_t keep_;
  std::vector<Counter> known_;                   // by index in the accounts table
  std::unordered_map<int32_t, Counter> unknown_;  // codes the table lacks
  SeldomAccountItems out;
};

// Lists the items that post to an account whose number had no items last year.
class NewAccountsPass {
 public:
  NewAccountsPass(const LedgerView& view, const JournalTestInputs& in) : view_(view) {
    // Without the accounts of the prior year there is nothing to compare with: the test is marked
    // as not run, and Visit then lists nothing.
    if (!in.priorYearAccounts) {
      out.ran = false;
      return;
    }
    prior_.insert(in.priorYearAccounts->begin(), in.priorYearAccounts->end());
    slotOfKnown_.resize(view.Accounts().size(), kUnseen);
  }
  void Visit(const ItemContext& c) {
    if (!out.ran) return;
    // The credit account is asked about only if the debit side is missing or old. An item with two
    // new accounts is therefore listed once, under its debit account.
    int32_t slot = c.debitMissing ? kOld : SlotOf(c.debit);
    if (slot == kOld && !c.creditMissing) slot = SlotOf(c.credit);
    if (slot == kOld) return;
    out.Add(c.position, c.amount);
    out.accountOf.push_back(slot);
  }
  NewAccountItems Take() {
    // One entry per number, by number.
    std::vector<std::string> numbers = slotNumbers_;
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    for (int32_t& slot : out.accountOf)
      slot = static_cast<int32_t>(std::lower_bound(numbers.begin(), numbers.end(), slotNumbers_[static_cast<size_t>(slot)]) -
                                  numbers.begin());
    out.accounts = std::move(numbers);
    return std::move(out);
  }

 private:
  // Both marks are negative because values from 0 up are indexes into slotNumbers_.
  static constexpr int32_t kUnseen = -2, kOld = -1;
  // The slot of a new account's code, kOld for an account that had items last year.
  int32_t SlotOf(int32_t kod) {
    const int i = view_.AccountIndex(kod);
    // The answer is written through the reference, so each code is checked against the prior year
    // once. The push to slotNumbers_ below does not touch the containers this reference points
    // into.
    int32_t& slot = i >= 0 ? slotOfKnown_[static_cast<size_t>(i)] : slotOfUnknown_.try_emplace(kod, kUnseen).first->second;
    if (slot == kUnseen) {
      // The years are matched by account number, not by code. A code that the accounts table lacks
      // is compared by its own digits.
      std::string number = i >= 0 ? view_.Accounts()[static_cast<size_t>(i)].number : std::to_string(kod);
      if (prior_.count(number) != 0) {
        slot = kOld;
      } else {
        slot = static_cast<int32_t>(slotNumbers_.size());
        slotNumbers_.push_back(std::move(number));
      }
    }
    return slot;
  }
  const LedgerView& view_;
  std::unordered_set<std::string> prior_;
  std::vector<int32_t> slotOfKnown_;  // by index in the accounts table
  std::unordered_map<int32_t, int32_t> slotOfUnknown_;
  std::vector<std::string> slotNumbers_;
  NewAccountItems out;
};

class OutsideYearPass {
 public:
  explicit OutsideYearPass(const JournalTestInputs& in) {
    out.year = in.year;
    // With an unknown year the test is marked as not run, and Visit returns at once.
    out.ran = in.year.Known();
  }
  void Visit(const ItemContext& c) {
    if (!out.ran || c.doc == nullptr || c.doc->day == kNoDay) return;
    const int32_t day = c.doc->day;
    // The first and the last day both belong to the year. Items without a dated document cannot be
    // judged and were passed over above.
    if (day >= out.year.first && day <= out.year.last) return;
    out.Add(c.position, c.amount);
    // The sign tells the side: 3 days before the first day gives -3, and 5 days after the last
    // gives 5. It is never 0 here.
    out.daysOutside.push_back(day < out.year.first ? day - out.year.first : day - out.year.last);
  }
  OutsideYearItems out;
};

class BelowThresholdPass {
 public:
  explicit BelowThresholdPass(const JournalTestSettings& s) : floor_(s.ThresholdFloor()), threshold_(s.Threshold()) {}
  void Visit(const ItemContext& c) {
    // Grouping goes by partner, so an item without one has no group to join.
    if (c.partnerNull) return;
    const Amount a = AbsAmount(c.amount);
    // The floor belongs to the range and the threshold does not. With a threshold of 1000000 and
    // 500 basis points the floor is 950000: amounts 950000 and 999999 qualify, 1000000 does not.
    if (a >= floor_ && a < threshold_) candidates_.push_back(Candidate{c.partner, c.position, c.amount});
  }
  BelowThresholdItems Take() {
    // Brings each partner's items together; being stable, it leaves them in the order of the walk.
    std::stable_sort(candidates_.begin(), candidates_.end(),
                     [](const Candidate& a, const Candidate& b) { return a.partner < b.partner; });
    for (size_t i = 0; i < candidates_.size();) {
      size_t j = i + 1;
      while (j < candidates_.size() && candidates_[j].partner == candidates_[i].partner) ++j;
      // One item just under the threshold is not enough for a partner to be listed. Groups are
      // numbered from 1, so group n belongs to partners[n - 1].
      if (j - i >= 2) {
        ++out.groups;
        out.partners.push_back(candidates_[i].partner);
        for (size_t k = i; k < j; ++k) {
          out.Add(candidates_[k].position, candidates_[k].amount);
          out.group.push_back(out.groups);
        }
      }
      i = j;
    }
    return std::move(out);
  }

 private:
  struct Candidate {
    int32_t partner, position;
    Amount amount;
  };
  Amount floor_, threshold_;
  std::vector<Candidate> candidates_;
  BelowThresholdItems out;
};

// A test of one walk, on its own.
template <typename Pass>
auto OneWalk(const LedgerView& view, Feedback& feedback, Pass&& pass) {
  ForEachItem(view, feedback, [&](const ItemContext& c) { pass.Visit(c); });
  // Fits passes whose out is finished by Visit alone. A pass that still has to sort or group its
  // findings goes through its Take instead.
  return std::move(pass.out);
}

// A test of two walks, on its own: the second only when Prepare() asks for it.
template <typename Pass>
void TwoWalks(const LedgerView& view, Feedback& feedback, Pass& pass) {
  ForEachItem(view, feedback, [&](const ItemContext& c) { pass.Visit(c); });
  // Prepare has to follow the complete first walk, since it decides from the totals of all items.
  // If it declines, SkipSteps is given the item count of the walk that is not made.
  if (pass.Prepare())
    ForEachItem(view, feedback, [&](const ItemContext& c) { pass.Visit2(c); });
  else
    SkipSteps(feedback, view.ItemCount());
}

}  // namespace

WeekendHolidayItems FindWeekendHolidayItems(const LedgerView& view, const JournalTestSettings& s, Feedback& feedback) {
  return OneWalk(view, feedback, WeekendPass(s));
}

AfterHoursItems FindAfterHoursItems(const LedgerView& view, const JournalTestSettings& s, Feedback& feedback) {
  return OneWalk(view, feedback, AfterHoursPass(s));
}

LateRecordedItems FindLateRecordedItems(const LedgerView& view, const JournalTestSettings& s, Feedback& feedback) {
  // The constructor goes through the documents before the item walk starts, because Visit needs
  // the period ends ready. NumberGapsPass also reads the documents first.
  return OneWalk(view, feedback, LatePass(view, s));
}

RoundAmountItems FindRoundAmounts(const LedgerView& view, const JournalTestSettings& s, Feedback& feedback) {
  return OneWalk(view, feedback, RoundPass(s));
}

DuplicateItems FindDuplicates(const LedgerView& view, Feedback& feedback) {
  DuplicatesPass pass(view);
  TwoWalks(view, feedback, pass);
  // If no hash was shared there was no second walk, and Take returns an empty result from an empty
  // candidate list.
  return pass.Take();
}

NumberGapItems FindNumberGaps(const LedgerView& view, const JournalTestSettings& s, Feedback& feedback) {
  return OneWalk(view, feedback, NumberGapsPass(view, s));
}

ReversalItems FindReversals(const LedgerView& view, Feedback& feedback) {
  ReversalsPass pass(view);
  TwoWalks(view, feedback, pass);
  return pass.Take();
}

RarePairItems FindRarePairs(const LedgerView& view, const JournalTestSettings& s, Feedback& feedback) {
  RarePairsPass pass(view, s);
  TwoWalks(view, feedback, pass);
  // Prepare and Visit2 write to out directly, so no Take is needed. pairCount is set even when no
  // pair is rare.
  return std::move(pass.out);
}

LargestItems FindLargest(const LedgerView& view, const JournalTestSettings& s, Feedback& feedback) {
  LargestPass pass(s);
  ForEachItem(view, feedback, [&](const ItemContext& c) { pass.Visit(c); });
  return pass.Take();
}

// The counts for weekend, after-hours and late items are taken from found, so those three tests
// must have been run on this same view; otherwise the counts stay 0 or land on other recorders.
RecorderItems CountByRecorder(const LedgerView& view, const JournalTests& found, Feedback& feedback) {
  RecorderPass pass(view);
  ForEachItem(view, feedback, [&](const ItemContext& c) { pass.Visit(c); });
  return pass.Take(found);
}

SeldomAccountItems FindSeldomAccountItems(const LedgerView& view, const JournalTestSettings& s, Feedback& feedback) {
  SeldomPass pass(view, s);
  ForEachItem(view, feedback, [&](const ItemContext& c) { pass.Visit(c); });
  return pass.Take();
}

NewAccountItems FindNewAccountItems(const LedgerView& view, const JournalTestInputs& in, Feedback& feedback) {
  NewAccountsPass pass(view, in);
  ForEachItem(view, feedback, [&](const ItemContext& c) { pass.Visit(c); });
  return pass.Take();
}

OutsideYearItems FindOutsideYearItems(const LedgerView& view, const JournalTestInputs& in, Feedback& feedback) {
  return OneWalk(view, feedback, OutsideYearPass(in));
}

BelowThresholdItems FindBelowThresholdItems(const LedgerView& view, const JournalTestSettings& s, Feedback& feedback) {
  BelowThresholdPass pass(s);
  ForEachItem(view, feedback, [&](const ItemContext& c) { pass.Visit(c); });
  return pass.Take();
}

// Finds the items behind one row of the recorder list by the same identity RowOf uses: the text,
// kept in name, for the V1000 family and the code for the others.
std::vector<int32_t> RecorderItemPositions(const LedgerView& view, const RecorderRow& wanted) {
  std::vector<int32_t> positions;
  const int32_t n = view.ItemCount();
  for (int32_t p = 0; p < n; ++p) {
    const RecorderKey k = RecorderOf(view, view.RowAt(p));
    bool match;
    // Missing recorders are settled first: a row without a recorder holds default values, which
    // could otherwise match a real code 0 or an empty text.
    if (wanted.none || k.none)
      match = wanted.none && k.none;
    else if (view.Family() == SchemaFamily::V1000)
      match = k.text == wanted.name;
    else
      match = k.kod == wanted.kod;
    if (match) positions.push_back(p);
  }
  return positions;
}

struct JournalTestRunner::Passes {
  // The constructors of the late and number-gap passes read through the documents, so building a
  // runner already does work before the first Visit.
  Passes(const LedgerView& view, const JournalTestSettings& s, const JournalTestInputs& in)
      : weekend(s), afterHours(s), late(view, s), round(s), duplicates(view), numberGaps(view, s),
        reversals(view), rarePairs(view, s), largest(s), recorders(view), seldom(view, s), newAccounts(view, in),
        outsideYear(in), belowThreshold(s) {}
  WeekendPass weekend;
  AfterHoursPass afterHours;
  LatePass late;
  RoundPass round;
  DuplicatesPass duplicates;
  NumberGapsPass numberGaps;
  ReversalsPass reversals;
  RarePairsPass rarePairs;
  LargestPass largest;
  RecorderPass recorders;
  SeldomPass seldom;
  NewAccountsPass newAccounts;
  OutsideYearPass outsideYear;
  BelowThresholdPass belowThreshold;
  // False until Prepare runs, so a Visit2 before it does nothing.
  bool secondDuplicates = false, secondReversals = false, secondRarePairs = false;
};

// The view and the settings must outlive the runner, because some passes keep references to them.
// The inputs are copied as far as they are needed.
JournalTestRunner::JournalTestRunner(const LedgerView& view, const JournalTestSettings& s,
                                     const JournalTestInputs& in)
    : p_(std::make_unique<Passes>(view, s, in)) {}
// Defined here, after Passes, because unique_ptr needs the complete type to delete it.
JournalTestRunner::~JournalTestRunner() = default;

// To be called for each item of the first walk, before Prepare. The order of the passes is free,
// as none reads the state of another here.
void JournalTestRunner::Visit(const ItemContext& c) {
  Passes& p = *p_;
  p.weekend.Visit(c);
  p.afterHours.Visit(c);
  p.late.Visit(c);
  p.round.Visit(c);
  p.duplicates.Visit(c);
  p.numberGaps.Visit(c);
  p.reversals.Visit(c);
  p.rarePairs.Visit(c);
  p.largest.Visit(c);
  p.recorders.Visit(c);
  p.seldom.Visit(c);
  p.newAccounts.Visit(c);
  p.outsideYear.Visit(c);
  p.belowThreshold.Visit(c);
}

bool JournalTestRunner::Prepare() {
  Passes& p = *p_;
  // Three separate statements, so that each Prepare runs. Joined by || in one expression, the
  // first true would skip the rest, and the rare pairs would not be numbered.
  p.secondDuplicates = p.duplicates.Prepare();
  p.secondReversals = p.reversals.Prepare();
  p.secondRarePairs = p.rarePairs.Prepare();
  return p.secondDuplicates || p.secondReversals || p.secondRarePairs;
}

void JournalTestRunner::Visit2(const ItemContext& c) {
  Passes& p = *p_;
  if (p.secondDuplicates) p.duplicates.Visit2(c);
  if (p.secondReversals) p.reversals.Visit2(c);
  if (p.secondRarePairs) p.rarePairs.Visit2(c);
}

// Moves the findings out of the passes, so it is the last call on a runner and is made once.
JournalTests JournalTestRunner::Finish() {
  Passes& p = *p_;
  JournalTests r;
  r.weekendHoliday = std::move(p.weekend.out);
  r.afterHours = std::move(p.afterHours.out);
  r.lateRecorded = std::move(p.late.out);
  r.roundAmounts = std::move(p.round.out);
  r.duplicates = p.duplicates.Take();
  r.numberGaps = std::move(p.numberGaps.out);
  r.reversals = p.reversals.Take();
  r.rarePairs = std::move(p.rarePairs.out);
  r.largest = p.largest.Take();
  // Has to follow the weekend, after-hours and late results above: the recorder pass reads their
  // positions from r, which would still be empty earlier.
  r.byRecorder = p.recorders.Take(r);
  r.seldomAccounts = p.seldom.Take();
  r.newAccounts = p.newAccounts.Take();
  r.outsideYear = std::move(p.outsideYear.out);
  r.belowThreshold = p.belowThreshold.Take();
  return r;
}

const char* JournalTestKey(JournalTestId id) {
  switch (id) {
    case JournalTestId::WeekendHoliday: return "weekend_holiday";
    case JournalTestId::AfterHours: return "after_hours";
    case JournalTestId::LateRecorded: return "late_recorded";
    case JournalTestId::RoundAmounts: return "round_amounts";
    case JournalTestId::Duplicates: return "duplicates";
    case JournalTestId::NumberGaps: return "number_gaps";
    case JournalTestId::Reversals: return "reversals";
    case JournalTestId::RarePairs: return "rare_pairs";
    case JournalTestId::Largest: return "largest";
    case JournalTestId::ByRecorder: return "by_recorder";
    case JournalTestId::SeldomAccounts: return "seldom_used_accounts";
    case JournalTestId::NewAccounts: return "new_accounts";
    case JournalTestId::OutsideYear: return "outside_year";
    case JournalTestId::BelowThreshold: return "below_threshold";
  }
  // Reached only by a value that is not one of the named tests; the result is then an empty string
  // and not null.
  return "";
}

std::string JournalTestCaption(JournalTestId id) {
  switch (id) {
    case JournalTestId::WeekendHoliday: return W("Hétvégén vagy ünnepnapon kelt tételek");
    case JournalTestId::AfterHours: return W("Munkaidőn kívül rögzített tételek");
    case JournalTestId::LateRecorded: return W("Késve rögzített tételek");
    case JournalTestId::RoundAmounts: return W("Kerek összegű tételek");
    case JournalTestId::Duplicates: return W("Lehetséges duplikált tételek");
    case JournalTestId::NumberGaps: return W("Bizonylatszám-hiányok és -ismétlődések");
    case JournalTestId::Reversals: return W("Sztornó tételek és a sztornózott tételek");
    case JournalTestId::RarePairs: return W("Ritka tartozik-követel számlapárok");
    case JournalTestId::Largest: return W("A legnagyobb tételek");
    case JournalTestId::ByRecorder: return W("Tételek rögzítőnként");
    case JournalTestId::SeldomAccounts: return W("Ritkán használt számlák tételei");
    case JournalTestId::NewAccounts: return W("A tárgyévben új számlák tételei");
    case JournalTestId::OutsideYear: return W("Az üzleti éven kívül kelt tételek");
    case JournalTestId::BelowThreshold: return W("Küszöbérték alatti tételek partnerenként");
  }
  return {};
}

// Shorter names for the same tests as in JournalTestCaption; a new test needs an entry in both, or
// it gets an empty text.
std::string JournalTestSheetName(JournalTestId id) {
  switch (id) {
    case JournalTestId::WeekendHoliday: return W("Hétvége, ünnepnap");
    case JournalTestId::AfterHours: return W("Munkaidőn kívül");
    case JournalTestId::LateRecorded: return W("Késve rögzített");
    case JournalTestId::RoundAmounts: return W("Kerek összegek");
    case JournalTestId::Duplicates: return W("Duplikált tételek");
    case JournalTestId::NumberGaps: return W("Bizonylatszámok");
    case JournalTestId::Reversals: return W("Sztornók");
    case JournalTestId::RarePairs: return W("Ritka számlapárok");
    case JournalTestId::Largest: return W("Legnagyobb tételek");
    case JournalTestId::ByRecorder: return W("Rögzítők");
    case JournalTestId::SeldomAccounts: return W("Ritka számlák");
    case JournalTestId::NewAccounts: return W("Új számlák");
    case JournalTestId::OutsideYear: return W("Üzleti éven kívül");
    case JournalTestId::BelowThreshold: return W("Küszöb alatt");
  }
  return {};
}

namespace {

std::string Clock(int32_t second) {
  char buf[16];
  // Second 27000 becomes 07:30:00: 27000 / 3600 is 7, 450 % 60 is 30, and no seconds remain.
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", second / 3600, second / 60 % 60, second % 60);
  return buf;
}

std::string Grouped(int64_t units) { return GroupThousands(std::to_string(units)); }

}  // namespace

std::string JournalTestSettingsText(JournalTestId id, const JournalTestSettings& s) {
  switch (id) {
    case JournalTestId::WeekendHoliday:
      return s.weekendDate == DateBasis::Document   ? W("a GE dátum szerint")
             : s.weekendDate == DateBasis::Recorded ? W("a rögzítés napja szerint")
                                                    : W("a GE dátum vagy a rögzítés napja szerint");
    case JournalTestId::AfterHours:
      return W("munkaidő: ") + Clock(s.workdayStart) + "-" + Clock(s.workdayEnd);
    case JournalTestId::LateRecorded:
      return W("az időszak vége után, vagy a GE dátum után több mint ") + std::to_string(s.lateDays) +
             W(" nappal");
    case JournalTestId::RoundAmounts:
      // The minimum is stored as a scaled amount and is divided down to whole units for display,
      // while the multiple already counts units.
      return W("legalább ") + Grouped(s.roundMinimum / kAmountScale) + W(", ") + Grouped(s.roundMultiple) +
             W(" egész többszöröse");
    case JournalTestId::Duplicates:
      return W("azonos összeg, tartozik és követel számla, GE dátum és partner");
    case JournalTestId::NumberGaps:
      return s.numberSeriesByPrefix ? W("naplónként és előtagonként, a bizonylatszám végén álló szám szerint")
                                    : W("naplónként, a bizonylatszám végén álló szám szerint");
    case JournalTestId::Reversals:
      return W("sztornó jel vagy sztornózott tétel azonosító");
    case JournalTestId::RarePairs:
      return W("kevesebb mint ") + std::to_string(s.rarePairBelow) + W(" alkalommal előforduló számlapárok");
    case JournalTestId::Largest:
      return W("a ") + std::to_string(s.largestCount) + W(" legnagyobb abszolút összegű tétel");
    case JournalTestId::ByRecorder:
      return W("minden tétel");
    case JournalTestId::SeldomAccounts:
      return W("kevesebb mint ") + std::to_string(s.seldomBelow) + W(" tétellel könyvelt számlák");
    case JournalTestId::NewAccounts:
      return W("az előző évi dokumentumban tétel nélküli számlák");
    case JournalTestId::OutsideYear:
      return W("a GE dátum az üzleti év kezdete előtt vagy vége után");
    case JournalTestId::BelowThreshold:
      // The amounts come from the same two methods that BelowThresholdPass uses, so the text
      // states the limits really applied. PercentText writes a point, which is changed to a
      // decimal comma here.
      return W("egy partner legalább két tétele ") + CurrencyDisplay(s.ThresholdFloor()) + W(" és ") +
             CurrencyDisplay(s.Threshold()) + W(" között (") + ReplaceAll(PercentText(s.belowThresholdBasisPoints), ".", ",") +
             W("% a küszöb alatt)");
  }
  return {};
}

std::string JournalTestNotRunText(const JournalTests& t, JournalTestId id) {
  // An empty text means that the test ran. Here just the new-accounts and outside-year passes
  // clear the flag, each for want of its input, and so they have reasons of their own.
  if (JournalTestItems(t, id).ran) return {};
  switch (id) {
    case JournalTestId::NewAccounts: return W("nem futott: az előző évi dokumentum nélkül készült");
    case JournalTestId::OutsideYear: return W("nem futott: a dokumentum nem adja meg az üzleti évet");
    default: return W("nem futott");
  }
}

std::string PercentText(int32_t bp) {
  std::string text = std::to_string(bp / 100);
  // Whole percents get no decimals, and a trailing zero is dropped: 500 gives 5, 1050 gives 10.5
  // and 1005 gives 10.05. The digits come out right for values of zero or more.
  if (bp % 100 != 0) {
    text += '.';
    text += static_cast<char>('0' + bp % 100 / 10);
    if (bp % 10 != 0) text += static_cast<char>('0' + bp % 10);
  }
  return text;
}

Amount JournalTestSettings::ThresholdFloor() const {
  // Multiplied before dividing, so nothing is lost to rounding early; the product must fit in
  // Amount. A threshold of 1000001 with 500 basis points gives 9500009500, which divides to 950000
  // with a remainder and is raised to 950001.
  const Amount num = Threshold() * (10000 - belowThresholdBasisPoints);
  // Rounded up (division rounds towards zero).
  return num / 10000 + (num % 10000 > 0 ? 1 : 0);
}

// Gives access to what the results have in common, as a reference into t that is valid as long as
// t is.
const ItemList& JournalTestItems(const JournalTests& t, JournalTestId id) {
  switch (id) {
    case JournalTestId::WeekendHoliday: return t.weekendHoliday;
    case JournalTestId::AfterHours: return t.afterHours;
    case JournalTestId::LateRecorded: return t.lateRecorded;
    case JournalTestId::RoundAmounts: return t.roundAmounts;
    case JournalTestId::Duplicates: return t.duplicates;
    case JournalTestId::NumberGaps: return t.numberGaps;
    case JournalTestId::Reversals: return t.reversals;
    case JournalTestId::RarePairs: return t.rarePairs;
    case JournalTestId::Largest: return t.largest;
    case JournalTestId::ByRecorder: return t.byRecorder;
    case JournalTestId::SeldomAccounts: return t.seldomAccounts;
    case JournalTestId::NewAccounts: return t.newAccounts;
    case JournalTestId::OutsideYear: return t.outsideYear;
    case JournalTestId::BelowThreshold: return t.belowThreshold;
  }
  // A reference must refer to something, so a value outside the named tests gets the list of the
  // largest items.
  return t.largest;
}

}  // namespace varno::analysis
