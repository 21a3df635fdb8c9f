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
    if (day == lastDay_) return lastKind_;
    auto it = cache_.find(day);
    if (it == cache_.end()) it = cache_.emplace(day, ClassifyDay(day)).first;
    lastDay_ = day;
    lastKind_ = it->second;
    return lastKind_;
  }

 private:
  std::unordered_map<int32_t, DayKind> cache_;
  int32_t lastDay_ = kNoDay;
  DayKind lastKind_ = DayKind::Workday;
};

bool RecordedAt(const LedgerView& view, int row, double& serial) {
  const MemTable& t = view.Items();
  if (t.IsNull(row, view.F().rogzitve)) return false;
  serial = t.GetFloat(row, view.F().rogzitve);
  return true;
}

uint64_t Mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  h *= 0xff51afd7ed558ccdULL;
  return h ^ (h >> 33);
}

// An integer cell as (null, value) folded into one number for keys.
uint64_t KeyOf(const MemTable& t, int row, int f) {
  if (t.IsNull(row, f)) return uint64_t(1) << 40;
  return static_cast<uint32_t>(t.GetInteger(row, f));
}

}  // namespace

bool IsReversalItem(const LedgerView& view, int row) {
  const MemTable& t = view.Items();
  const auto& f = view.F();
  if (!t.IsNull(row, f.sztTetId) && t.GetInteger(row, f.sztTetId) != 0) return true;
  const std::string_view mark = TrimBlanks(t.GetString(row, f.szt));
  return !mark.empty() && mark != "N" && mark != "n" && mark != "0";
}

WeekendHolidayItems FindWeekendHolidayItems(const LedgerView& view, const JournalTestSettings& s, Progress& progress) {
  WeekendHolidayItems out;
  DayKinds kinds;
  const bool byDocument = s.weekendDate != DateBasis::Recorded;
  const bool byRecorded = s.weekendDate != DateBasis::Document;
  DocumentCursor documents(view);
  const int32_t n = view.ItemCount();
  for (int32_t p = 0; p < n; ++p) {
    progress.Tick();
    const int row = view.RowAt(p);
    DayKind kind = DayKind::Workday;
    bool recorded = false;
    if (byDocument) {
      const DocumentInfo* doc = documents.At(p);
      if (doc != nullptr && doc->day != kNoDay) kind = kinds.Of(doc->day);
    }
    double serial;
    if (kind == DayKind::Workday && byRecorded && RecordedAt(view, row, serial)) {
      kind = kinds.Of(DayOf(serial));
      recorded = kind != DayKind::Workday;
    }
    if (kind == DayKind::Workday) continue;
    out.Add(p, view.ItemAmount(row));
    out.kinds.push_back(kind);
    out.onRecordedDay.push_back(recorded ? 1 : 0);
  }
  return out;
}

AfterHoursItems FindAfterHoursItems(const LedgerView& view, const JournalTestSettings& s, Progress& progress) {
  AfterHoursItems out;
  const int32_t n = view.ItemCount();
  for (int32_t p = 0; p < n; ++p) {
    progress.Tick();
    const int row = view.RowAt(p);
    double serial;
    if (!RecordedAt(view, row, serial)) continue;
    const int32_t second = SecondOfDay(serial);
    if (second >= s.workdayStart && second <= s.workdayEnd) continue;
    out.Add(p, view.ItemAmount(row));
    out.secondOfDay.push_back(second);
  }
  return out;
}

LateRecordedItems FindLateRecordedItems(const LedgerView& view, const JournalTestSettings& s, Progress& progress) {
  LateRecordedItems out;
  // The end of each period: the month in which most of its documents are dated.
  std::map<int32_t, std::map<int32_t, int64_t>> monthsOfPeriod;
  view.ForEachDocument([&](const DocumentInfo& d) {
    if (d.hasPeriod && d.day != kNoDay) ++monthsOfPeriod[d.period][MonthKey(d.day)];
  });
  std::unordered_map<int32_t, int32_t> endOf;
  for (const auto& [period, months] : monthsOfPeriod) {
    int32_t best = 0;
    int64_t bestCount = -1;
    int32_t bestDay = kNoDay;
    for (const auto& [month, count] : months) {
      if (count >= bestCount) {  // months ascend: of equal counts the later wins
        best = month;
        bestCount = count;
      }
    }
    const int year = best / 12, month = best % 12 + 1;
    bestDay = MonthEnd(DayFromCivil(year, month, 1));
    endOf.emplace(period, bestDay);
    out.periodEnds.push_back(PeriodEnd{period, bestDay});
  }

  DocumentCursor documents(view);
  const int32_t n = view.ItemCount();
  for (int32_t p = 0; p < n; ++p) {
    progress.Tick();
    const DocumentInfo* doc = documents.At(p);
    if (doc == nullptr || doc->day == kNoDay) continue;
    const int row = view.RowAt(p);
    double serial;
    if (!RecordedAt(view, row, serial)) continue;
    const int32_t recorded = DayOf(serial);
    int32_t end;
    if (doc->hasPeriod) {
      const auto it = endOf.find(doc->period);
      end = it != endOf.end() ? it->second : MonthEnd(doc->day);
    } else {
      end = MonthEnd(doc->day);
    }
    const int64_t after = static_cast<int64_t>(recorded) - doc->day;
    const bool pastEnd = recorded > end;
    if (!pastEnd && after <= s.lateDays) continue;
    out.Add(p, view.ItemAmount(row));
    out.daysAfterDocument.push_back(static_cast<int32_t>(after));
    out.afterPeriodEnd.push_back(pastEnd ? 1 : 0);
  }
  return out;
}

RoundAmountItems FindRoundAmounts(const LedgerView& view, const JournalTestSettings& s, Progress& progress) {
  RoundAmountItems out;
  const int64_t multiple = std::max<int64_t>(1, s.roundMultiple);
  const int32_t n = view.ItemCount();
  for (int32_t p = 0; p < n; ++p) {
    progress.Tick();
    const int row = view.RowAt(p);
    const Amount a = view.ItemAmount(row);
    if (a == INT64_MIN || AbsAmount(a) < s.roundMinimum || a % kAmountScale != 0) continue;
    int64_t units = AbsAmount(a) / kAmountScale;
    if (units % multiple != 0) continue;
    uint8_t zeros = 0;
    while (units != 0 && units % 10 == 0) {
      units /= 10;
      ++zeros;
    }
    out.Add(p, a);
    out.zeros.push_back(zeros);
  }
  return out;
}

DuplicateItems FindDuplicates(const LedgerView& view, Progress& progress) {
  DuplicateItems out;
  const MemTable& t = view.Items();
  const auto& f = view.F();
  const int32_t n = view.ItemCount();
  auto dayOf = [](const DocumentInfo* doc) { return doc != nullptr ? doc->day : kNoDay; };
  // 32 bits of a hash of the key: a hash that occurs once is an item without a
  // twin; the few that share one by chance are told apart by the whole key below.
  auto hashOf = [&](int row, int32_t day) {
    uint64_t h = 0;
    h = Mix(h, static_cast<uint64_t>(view.ItemAmount(row)));
    h = Mix(h, KeyOf(t, row, f.tartozik));
    h = Mix(h, KeyOf(t, row, f.kovetel));
    h = Mix(h, static_cast<uint32_t>(day));
    h = Mix(h, KeyOf(t, row, f.partner));
    return static_cast<uint32_t>(h >> 32);
  };
  std::vector<uint32_t> hashes(static_cast<size_t>(n));
  {
    DocumentCursor documents(view);
    for (int32_t p = 0; p < n; ++p) {
      progress.Tick();
      hashes[static_cast<size_t>(p)] = hashOf(view.RowAt(p), dayOf(documents.At(p)));
    }
  }
  std::sort(hashes.begin(), hashes.end());
  // The hashes that occur more than once: few, so looking them up stays in the cache.
  std::vector<uint32_t> shared;
  for (size_t i = 1; i < hashes.size(); ++i)
    if (hashes[i] == hashes[i - 1] && (shared.empty() || shared.back() != hashes[i])) shared.push_back(hashes[i]);
  std::vector<uint32_t>().swap(hashes);

  struct Candidate {
    Amount amount;
    uint64_t debit, credit, partner;
    int32_t day;
    int32_t position;
    auto Key() const { return std::tie(amount, debit, credit, day, partner); }
  };
  std::vector<Candidate> candidates;
  DocumentCursor documents(view);
  for (int32_t p = 0; p < n; ++p) {
    progress.Tick();
    const int row = view.RowAt(p);
    const int32_t day = dayOf(documents.At(p));
    if (!std::binary_search(shared.begin(), shared.end(), hashOf(row, day))) continue;
    candidates.push_back(Candidate{view.ItemAmount(row), KeyOf(t, row, f.tartozik), KeyOf(t, row, f.kovetel),
                                   KeyOf(t, row, f.partner), day, p});
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.Key() < b.Key(); });
  // Groups of equal keys with two or more items, ordered by their first item.
  std::vector<std::pair<size_t, size_t>> groups;
  for (size_t i = 0; i < candidates.size();) {
    size_t j = i + 1;
    while (j < candidates.size() && candidates[j].Key() == candidates[i].Key()) ++j;
    if (j - i >= 2) groups.emplace_back(i, j);
    i = j;
  }
  std::sort(groups.begin(), groups.end(), [&](const auto& a, const auto& b) {
    return candidates[a.first].position < candidates[b.first].position;
  });
  for (const auto& [from, to] : groups) {
    ++out.groups;
    for (size_t k = from; k < to; ++k) {
      out.Add(candidates[k].position, candidates[k].amount);
      out.group.push_back(out.groups);
    }
  }
  return out;
}

NumberGapItems FindNumberGaps(const LedgerView& view, const JournalTestSettings& s, Progress& progress) {
  NumberGapItems out;
  struct Numbered {
    int64_t number;
    int32_t document;
  };
  // Series key: journal (or none), then the prefix when series go by prefix.
  std::map<std::tuple<bool, int32_t, std::string>, std::vector<Numbered>> series;
  view.ForEachDocument([&](const DocumentInfo& doc) {
    const std::string_view text = TrimBlanks(view.DocumentNumber(doc));
    size_t start = text.size();
    while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9') --start;
    const std::string_view digits = text.substr(start);
    size_t lead = 0;
    while (lead + 1 < digits.size() && digits[lead] == '0') ++lead;  // leading zeros do not count
    if (digits.empty() || digits.size() - lead > 18) {
      ++out.documentsWithoutNumber;
      return;
    }
    int64_t number = 0;
    for (char c : digits.substr(lead)) number = number * 10 + (c - '0');
    const std::string prefix = s.numberSeriesByPrefix ? std::string(text.substr(0, start)) : std::string();
    series[{doc.hasJournal, doc.hasJournal ? doc.journal : 0, prefix}].push_back(Numbered{number, doc.row});
  });

  auto numberOf = [&](int32_t row) {
    DocumentInfo d;
    d.row = row;
    return std::string(view.DocumentNumber(d));
  };
  std::vector<int32_t> repeatOfDocument(static_cast<size_t>(view.DocumentRowCount()), -1);
  for (auto& [key, list] : series) {
    const auto& [hasJournal, journal, prefix] = key;
    std::stable_sort(list.begin(), list.end(), [](const Numbered& a, const Numbered& b) { return a.number < b.number; });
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
          repeatOfDocument[static_cast<size_t>(list[k].document)] = static_cast<int32_t>(out.repeats.size());
        }
        out.repeats.push_back(std::move(r));
      }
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

  const int32_t n = view.ItemCount();
  if (out.repeats.empty()) {
    progress.Skip(n);
    return out;
  }
  DocumentCursor documents(view);
  for (int32_t p = 0; p < n; ++p) {
    progress.Tick();
    const DocumentInfo* doc = documents.At(p);
    if (doc == nullptr || repeatOfDocument[static_cast<size_t>(doc->row)] < 0) continue;
    out.Add(p, view.ItemAmount(view.RowAt(p)));
    out.repeat.push_back(repeatOfDocument[static_cast<size_t>(doc->row)]);
  }
  return out;
}

ReversalItems FindReversals(const LedgerView& view, Progress& progress) {
  ReversalItems out;
  const MemTable& t = view.Items();
  const auto& f = view.F();
  const int32_t n = view.ItemCount();
  std::unordered_map<int32_t, int32_t> targetPosition;  // TETID -> position (-1 until found)
  for (int32_t p = 0; p < n; ++p) {
    progress.Tick();
    const int row = view.RowAt(p);
    if (!IsReversalItem(view, row)) continue;
    ReversalPair pair;
    pair.reversal = p;
    if (!t.IsNull(row, f.sztTetId)) {
      pair.sztTetId = t.GetInteger(row, f.sztTetId);
      if (pair.sztTetId != 0) targetPosition.emplace(pair.sztTetId, -1);
    }
    out.pairs.push_back(pair);
  }
  if (targetPosition.empty()) {
    progress.Skip(n);
  } else {
    for (int32_t p = 0; p < n; ++p) {
      progress.Tick();
      const int row = view.RowAt(p);
      if (t.IsNull(row, f.tetid)) continue;
      const auto it = targetPosition.find(t.GetInteger(row, f.tetid));
      if (it != targetPosition.end() && it->second < 0) it->second = p;  // the first item of that TETID
    }
  }
  std::vector<std::pair<int32_t, bool>> listed;  // position, is a reversing item
  for (ReversalPair& pair : out.pairs) {
    listed.emplace_back(pair.reversal, true);
    if (pair.sztTetId != 0) pair.reversed = targetPosition[pair.sztTetId];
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
    if (i > 0 && listed[i].first == listed[i - 1].first) continue;
    out.Add(listed[i].first, view.ItemAmount(view.RowAt(listed[i].first)));
    out.isReversal.push_back(listed[i].second ? 1 : 0);
  }
  return out;
}

namespace {

// Counts per debit-credit pair: open addressing on the two sides' keys, since a
// ledger has few distinct pairs and every item looks its pair up twice.
class PairTable {
 public:
  struct Entry {
    uint64_t debit = 0, credit = 0;
    int64_t items = 0;
    Amount total = 0;
    int row = -1;  // a row of the pair, for its accounts
    int32_t rareIndex = -1;
  };

  Entry& Find(uint64_t debit, uint64_t credit) {
    if ((entries_.size() + 1) * 2 > slots_.size()) Grow();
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

}  // namespace

RarePairItems FindRarePairs(const LedgerView& view, const JournalTestSettings& s, Progress& progress) {
  RarePairItems out;
  const MemTable& t = view.Items();
  const auto& f = view.F();
  const int32_t n = view.ItemCount();
  // Both sides with their null flags.
  PairTable pairs;
  for (int32_t p = 0; p < n; ++p) {
    progress.Tick();
    const int row = view.RowAt(p);
    PairTable::Entry& e = pairs.Find(KeyOf(t, row, f.tartozik), KeyOf(t, row, f.kovetel));
    ++e.items;
    AddAmount(e.total, view.ItemAmount(row));
    if (e.row < 0) e.row = row;
  }
  auto& entries = pairs.Entries();
  out.pairCount = static_cast<int64_t>(entries.size());
  std::vector<size_t> rare;
  for (size_t k = 0; k < entries.size(); ++k)
    if (entries[k].items < s.rarePairBelow) rare.push_back(k);
  if (rare.empty()) {
    progress.Skip(n);
    return out;
  }
  for (size_t k : rare) {
    const int row = entries[k].row;
    AccountPair ap;
    ap.debitMissing = view.SideMissing(row, f.tartozik);
    ap.creditMissing = view.SideMissing(row, f.kovetel);
    ap.debit = t.GetInteger(row, f.tartozik);
    ap.credit = t.GetInteger(row, f.kovetel);
    if (!ap.debitMissing) ap.debitAccount = view.AccountNumber(ap.debit);
    if (!ap.creditMissing) ap.creditAccount = view.AccountNumber(ap.credit);
    ap.items = entries[k].items;
    ap.total = entries[k].total;
    out.pairs.push_back(std::move(ap));
  }
  // Rarest first, then by account numbers.
  std::vector<size_t> order(out.pairs.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const AccountPair &x = out.pairs[a], &y = out.pairs[b];
    return std::tie(x.items, x.debitAccount, x.creditAccount) < std::tie(y.items, y.debitAccount, y.creditAccount);
  });
  std::vector<AccountPair> sorted;
  for (size_t k = 0; k < order.size(); ++k) {
    entries[rare[order[k]]].rareIndex = static_cast<int32_t>(k);
    sorted.push_back(std::move(out.pairs[order[k]]));
  }
  out.pairs = std::move(sorted);
  for (int32_t p = 0; p < n; ++p) {
    progress.Tick();
    const int row = view.RowAt(p);
    const PairTable::Entry& e = pairs.Find(KeyOf(t, row, f.tartozik), KeyOf(t, row, f.kovetel));
    if (e.rareIndex < 0) continue;
    out.Add(p, view.ItemAmount(row));
    out.pair.push_back(e.rareIndex);
  }
  return out;
}

LargestItems FindLargest(const LedgerView& view, const JournalTestSettings& s, Progress& progress) {
  LargestItems out;
  const size_t want = static_cast<size_t>(std::max(0, s.largestCount));
  struct Entry {
    Amount abs;
    int32_t position;
    Amount amount;
  };
  // "Better" means larger, then earlier; the heap's top is the worst kept entry.
  auto better = [](const Entry& a, const Entry& b) {
    return a.abs != b.abs ? a.abs > b.abs : a.position < b.position;
  };
  std::priority_queue<Entry, std::vector<Entry>, decltype(better)> heap(better);
  const int32_t n = view.ItemCount();
  for (int32_t p = 0; p < n; ++p) {
    progress.Tick();
    if (want == 0) continue;
    const Amount a = view.ItemAmount(view.RowAt(p));
    const Entry e{a == INT64_MIN ? INT64_MAX : AbsAmount(a), p, a};
    if (heap.size() < want) {
      heap.push(e);
    } else if (better(e, heap.top())) {
      heap.pop();
      heap.push(e);
    }
  }
  std::vector<Entry> kept;
  while (!heap.empty()) {
    kept.push_back(heap.top());
    heap.pop();
  }
  std::sort(kept.begin(), kept.end(), better);
  for (const Entry& e : kept) out.Add(e.position, e.amount);
  return out;
}

namespace {

// The recorder key of an item: the code (1.0.1.x, 2.0.0.0) or the text (1.0.0.0).
struct RecorderKey {
  bool none = true;
  int32_t kod = 0;
  std::string_view text;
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

}  // namespace

RecorderItems CountByRecorder(const LedgerView& view, const JournalTests& found, Progress& progress) {
  RecorderItems out;
  std::unordered_map<int32_t, size_t> byKod;
  std::unordered_map<std::string, size_t> byText;
  size_t noneRow = SIZE_MAX;
  std::vector<RecorderRow> rows;
  auto rowOf = [&](const RecorderKey& k) -> size_t {
    if (k.none) {
      if (noneRow == SIZE_MAX) {
        noneRow = rows.size();
        RecorderRow r;
        r.none = true;
        rows.push_back(std::move(r));
      }
      return noneRow;
    }
    if (view.Family() == SchemaFamily::V1000) {
      auto [it, added] = byText.emplace(std::string(k.text), rows.size());
      if (added) {
        RecorderRow r;
        r.name = std::string(k.text);
        rows.push_back(std::move(r));
      }
      return it->second;
    }
    auto [it, added] = byKod.emplace(k.kod, rows.size());
    if (added) {
      RecorderRow r;
      r.kod = k.kod;
      if (const MemTable* rt = view.Tables().tblRogzito) {
        const int found = rt->FindKey("idxKOD", {k.kod});
        if (found >= 0) {
          r.code = std::string(rt->GetString(found, rt->FieldByName("TKOD")));
          r.name = std::string(rt->GetString(found, rt->FieldByName("NEV")));
        }
      }
      if (r.code.empty()) r.code = std::to_string(k.kod);
      rows.push_back(std::move(r));
    }
    return it->second;
  };

  const int32_t n = view.ItemCount();
  for (int32_t p = 0; p < n; ++p) {
    progress.Tick();
    const int row = view.RowAt(p);
    RecorderRow& rr = rows[rowOf(RecorderOf(view, row))];
    ++rr.items;
    const Amount a = view.ItemAmount(row);
    AddAmount(rr.total, a);
    ++out.count;
    AddAmount(out.total, a);
    double serial;
    if (RecordedAt(view, row, serial)) {
      const int32_t day = DayOf(serial);
      if (rr.firstDay == kNoDay || day < rr.firstDay) rr.firstDay = day;
      if (rr.lastDay == kNoDay || day > rr.lastDay) rr.lastDay = day;
    }
  }
  auto recorderOf = [&](int32_t p) -> RecorderRow& { return rows[rowOf(RecorderOf(view, view.RowAt(p)))]; };
  for (int32_t p : found.weekendHoliday.positions) ++recorderOf(p).weekendHolidayItems;
  for (int32_t p : found.afterHours.positions) ++recorderOf(p).afterHoursItems;
  for (int32_t p : found.lateRecorded.positions) ++recorderOf(p).lateItems;

  std::stable_sort(rows.begin(), rows.end(), [](const RecorderRow& a, const RecorderRow& b) {
    if (a.none != b.none) return b.none;
    if (a.code != b.code) return a.code < b.code;
    if (a.name != b.name) return a.name < b.name;
    return a.kod < b.kod;
  });
  out.rows = std::move(rows);
  return out;
}

std::vector<int32_t> RecorderItemPositions(const LedgerView& view, const RecorderRow& wanted) {
  std::vector<int32_t> positions;
  const int32_t n = view.ItemCount();
  for (int32_t p = 0; p < n; ++p) {
    const RecorderKey k = RecorderOf(view, view.RowAt(p));
    bool match;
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

JournalTests RunJournalTests(const LedgerView& view, const JournalTestSettings& s, Progress& progress) {
  JournalTests r;
  r.weekendHoliday = FindWeekendHolidayItems(view, s, progress);
  r.afterHours = FindAfterHoursItems(view, s, progress);
  r.lateRecorded = FindLateRecordedItems(view, s, progress);
  r.roundAmounts = FindRoundAmounts(view, s, progress);
  r.duplicates = FindDuplicates(view, progress);
  r.numberGaps = FindNumberGaps(view, s, progress);
  r.reversals = FindReversals(view, progress);
  r.rarePairs = FindRarePairs(view, s, progress);
  r.largest = FindLargest(view, s, progress);
  r.byRecorder = CountByRecorder(view, r, progress);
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
  }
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
  }
  return {};
}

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
  }
  return {};
}

namespace {

std::string Clock(int32_t second) {
  char buf[16];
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
  }
  return {};
}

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
  }
  return t.largest;
}

}  // namespace varno::analysis
