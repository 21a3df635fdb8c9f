// The relation checks: primary keys, foreign keys and control numbers.
#include <array>

#include "checker/document_checks.h"
#include "checker/short_search.h"
#include "common/codepage.h"

namespace varno::checker {
namespace {

// The seven tables with keys and control numbers, in control-number order, with
// their record elements.
constexpr std::array<const char*, 7> kTables = {"Naplok",   "Idoszakok", "Szamlaszamok", "Partnerek",
                                                "Rogzitok", "FkBizonylatok", "FkTetelek"};
constexpr std::array<const char*, 7> kRecords = {"Naplo", "Idoszak", "Szamlaszam", "Partner", "Rogzito", "Biz", "Tet"};

int TableIndex(std::string_view name) {
  for (size_t t = 0; t < kTables.size(); ++t)
    if (name == kTables[t]) return static_cast<int>(t);
  return -1;
}

int RecordIndex(std::string_view name) {
  for (size_t t = 0; t < kRecords.size(); ++t)
    if (name == kRecords[t]) return static_cast<int>(t);
  return -1;
}

}  // namespace

void DocumentChecks::CheckPK() {
  AddInfo(W("Egyedi kulcsok (PK) ellenőrzése"), true);
  TPrimaryKeys keys;
  // The key values come from the walk notes: a line is read only to be quoted,
  // or where a table's records end.
  auto onOpen = [&](int i, auto line, int n) {
    const TXMLCimkeRecord& row = rules_[i];
    if (!row.OccursOnce && row.Closing) {
      // After the last record of a table the current line is the one after it:
      // the next table collects its own keys. (The line of a record's opening
      // row has the record's own tag.)
      const std::string& recordTag = rules_[walk_.recordRuleIndex].OpenForm;
      if (!Contains(TagOfLine(line, aheadBuffer_), recordTag)) keys.Clear();
    }
    if (row.Key != KeyRole::PK) return;
    int32_t key = 0;
    switch (walk_.KeyOf(line, key)) {
      case KeyText::Empty:
        AddError(n, line, W("Hiányos egyedi kulcs"));
        return;
      case KeyText::Other:
        key = ReadInteger(ValueOfLinePadded(line), n);  // names the value
        break;
      case KeyText::Integer:
        break;
    }
    if (!keys.Insert(key)) AddError(n, line, W("Már létező egyedi azonosító (") + RecordName() + ")");
  };
  auto onEmpty = [](int, auto, int) {};
  walk_.Walk(onOpen, onEmpty);
}

TPrimaryKeys DocumentChecks::CollectKeys(std::string_view tableName) {
  TPrimaryKeys keys;
  const int section = FindSectionRule(rules_, tableName);
  if (section < 0) return keys;  // not a table of the rule table
  walk_.ruleIndex = section;
  std::string tag(1, '<');
  tag.append(tableName).push_back('>');
  PaddedForm open;
  open.Assign(tag);
  const int count = lines_.Count();
  int start = -1;
  for (int i = 0; i < count; ++i) {
    steps_.Pass();
    const std::string_view line = lines_[i];
    if (TagIsPadded(line, open) && FindPair(line, '<', '/') == kNotFound) {
      start = i;
      break;
    }
  }
  if (start < 0) return keys;
  // The key values come from the walk notes when they hold them.
  auto onKey = [&](auto line, int n) {
    int32_t key = 0;
    switch (walk_.KeyOf(line, key)) {
      case KeyText::Empty:
        break;
      case KeyText::Other:
        keys.Insert(ReadInteger(ValueOfLinePadded(line), n));  // throws, naming the value
        break;
      case KeyText::Integer:
        keys.Insert(key);
        break;
    }
  };
  if (walk_.UsesNotes() && walk_.ReplayTable(start, section, onKey)) return keys;
  keys.Clear();
  walk_.WalkTable(start, section, onKey);
  return keys;
}

void DocumentChecks::CheckFK() {
  AddInfo(W("Idegen kulcsok (FK) ellenőrzése"), true);
  // Collected in this order; held by control-number order.
  std::array<TPrimaryKeys, 7> lists;
  for (const char* table : {"Naplok", "Idoszakok", "FkBizonylatok", "Szamlaszamok", "Partnerek", "Rogzitok",
                            "FkTetelek"})
    lists[static_cast<size_t>(TableIndex(table))] = CollectKeys(table);
  const TPrimaryKeys& naplok = lists[0];
  const TPrimaryKeys& idoszakok = lists[1];

  // The key values come from the walk notes: a line is read only to be quoted.
  auto onOpen = [&](int i, auto line, int n) {
    const TXMLCimkeRecord& row = rules_[i];
    if (row.Key != KeyRole::FK) return;
    int32_t key = 0;
    const KeyText text = walk_.KeyOf(line, key);
    if (text == KeyText::Empty) {
      if (row.Mandatory) AddError(n, line, W("Hiányos idegen kulcs"));
      return;
    }
    const int t = TableIndex(row.RefTable);
    static const TPrimaryKeys kNone;
    const TPrimaryKeys& list = t >= 0 ? lists[static_cast<size_t>(t)] : kNone;
    // A table without keys: the value is not read as a number.
    if (!list.Empty() && text == KeyText::Other) key = ReadInteger(ValueOfLinePadded(line), n);
    if (list.Empty() || !list.Contains(key))
      AddError(n, line, W("Nem létező egyedi azonosító (") + RecordName() + ")");
  };
  auto onEmpty = [&](int i, auto line, int n) {
    const std::string& name = rules_[i].TagName;
    if (name == "Naplo" && !naplok.Empty())
      AddError(n, line, W("Hiányos kitöltés, miközben létezik Napló azonosító"));
    else if (name == "Idoszak" && !idoszakok.Empty())
      AddError(n, line, W("Hiányos kitöltés, miközben létezik Időszak azonosító"));
  };
  walk_.Walk(onOpen, onEmpty);
}

void DocumentChecks::CheckControlNumbers() {
  AddInfo(W("A megadott ellenőrző számok ellenőrzése"), true);
  std::array<int, 7> controlLine{};
  std::array<int32_t, 7> control{};
  std::array<int64_t, 7> records{};
  bool inside = false;
  bool counting = false;
  // Per row: the table its name names (-1 none), the table whose records a
  // level-3 row of that name counts (-1 none), and whether it is Ellenorzes.
  std::array<int8_t, TagRuleTable::kCapacity> tableOf{}, recordOf{};
  std::array<bool, TagRuleTable::kCapacity> ellenorzes{};
  for (int i = 0; i < rules_.Count; ++i) {
    const TXMLCimkeRecord& row = rules_[i];
    tableOf[static_cast<size_t>(i)] = static_cast<int8_t>(TableIndex(row.TagName));
    recordOf[static_cast<size_t>(i)] = static_cast<int8_t>(row.Level == 3 ? RecordIndex(row.TagName) : -1);
    ellenorzes[static_cast<size_t>(i)] = row.TagName == "Ellenorzes";
  }
  // Only the lines of the control numbers are looked at: the walk reads no other.
  auto onOpen = [&](int i, auto line, int n) {
    const size_t r = static_cast<size_t>(i);
    if (ellenorzes[r] || inside) {
      inside = true;
      const std::string_view v = ValueOfLinePadded(line);
      const int t = tableOf[r];
      if (!v.empty() && t >= 0) {
        controlLine[static_cast<size_t>(t)] = n;
        control[static_cast<size_t>(t)] = ReadInteger(v, n);
        if (t == 6) {  // FkTetelek: the last control number
          inside = false;
          counting = true;
        }
      }
      for (const int32_t c : control) {
        if (c < 0) {
          AddError(n, line, W("Az ellenőrző számok nem lehetnek 0-nál kisebbek."));
          break;
        }
      }
    }
    if (counting && recordOf[r] >= 0) ++records[static_cast<size_t>(recordOf[r])];
  };
  auto onEmpty = [](int, std::string_view, int) {};
  walk_.Walk(onOpen, onEmpty);

  for (size_t t = 0; t < kTables.size(); ++t) {
    if (control[t] == records[t]) continue;
    AddError(0, {},
             W("A következő ellenőrző szám nem valós: <") + kTables[t] + "> (" + std::to_string(controlLine[t]) +
                 W(". sor):  ellenőrző szám: ") + std::to_string(control[t]) + W(", valós rekordszám: ") +
                 std::to_string(records[t]));
  }
}

}  // namespace varno::checker
