#include "common/memtable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <random>
#include <thread>

#include "common/codepage.h"
#include "common/errors.h"
#include "common/textutil.h"

using namespace varno;

namespace {

// Items keyed by BIZID then TETID, like the ledger item table.
void DefineItems(MemTable& t) {
  t.AddField({"BIZID", FieldType::Integer, 0, W("Bizonylat azo.")});
  t.AddField({"TETID", FieldType::Integer, 0, W("Tétel azo.")});
  t.AddField({"SZOVEG", FieldType::String, 5, W("Szöveg")});
  t.AddField({"OSSZEG", FieldType::Currency});
  t.AddField({"DATUM", FieldType::Date});
  t.AddField({"ROGZITVE", FieldType::DateTime});
  t.AddIndex("idxBIZID_TETID", {"BIZID", "TETID"});
  t.AddIndex("idxBIZID", {"BIZID"});
  t.AddIndex("idxTETID", {"TETID"});
  t.SetActiveIndex("idxBIZID_TETID");
}

void AddItem(MemTable& t, int biz, int tet, const std::string& text) {
  t.Append();
  t.FieldSetInteger(0, biz);
  t.FieldSetInteger(1, tet);
  t.FieldSetString(2, text);
  t.Post();
}

std::vector<int> Column(MemTable& t, int f) {
  std::vector<int> out;
  for (t.First(); !t.Eof(); t.Next()) out.push_back(t.FieldAsInteger(f));
  return out;
}

}  // namespace

TEST(MemTable, FieldTypesStoreAsDeclared) {
  MemTable t("t");
  DefineItems(t);
  t.AddIndex("dummy", {"SZOVEG"});  // definitions may come in any order before rows
  t.Append();
  t.FieldSetString(2, "abcdefgh");                   // cut to 5
  t.FieldSetFloat(3, 1234.5);
  t.FieldSetDateTime(4, EncodeDate(2010, 12, 31) + 0.75);  // time dropped
  double dt;
  ASSERT_TRUE(TryParseDisplayDateTime("2010.12.31 10:20:30", dt));
  t.FieldSetDateTime(5, dt);
  t.Post();
  const int r = t.CurrentRow();
  EXPECT_EQ(t.GetString(r, 2), "abcde");
  EXPECT_EQ(t.AsText(r, 3), "1234.5");
  EXPECT_EQ(t.AsText(r, 4), "2010.12.31");
  EXPECT_EQ(t.AsText(r, 5), "2010.12.31 10:20:30");
  EXPECT_TRUE(t.IsNull(r, 0));
  EXPECT_EQ(t.GetInteger(r, 0), 0);
  EXPECT_EQ(t.AsText(r, 0), "");
  EXPECT_THROW(t.FieldByName("NOPE"), Error);
}

TEST(MemTable, TextsLongerThanAStorageChunk) {
  MemTable t("t");
  t.AddField({"S", FieldType::String, 3 << 20});
  const std::string big(3 << 20, 'b'), cut((3 << 20) + 5, 'c');
  for (const std::string* v : {&big, &cut}) {
    t.Append();
    t.FieldSetString(0, "small");
    t.Post();
    t.Append();
    t.FieldSetString(0, *v);
    t.Post();
  }
  ASSERT_EQ(t.RecordCount(), 4);
  EXPECT_EQ(t.GetString(0, 0), "small");
  EXPECT_EQ(t.GetString(1, 0), big);
  EXPECT_EQ(t.GetString(2, 0), "small");
  EXPECT_EQ(t.GetString(3, 0), cut.substr(0, 3 << 20));
}

TEST(MemTable, IntegerFieldRoundsAmountsHalfToEven) {
  MemTable t("afa");
  t.AddField({"MERTEK", FieldType::Integer});
  // As a double and as ten-thousandths, the way the reader stores an amount.
  const std::pair<double, int> cases[] = {{27.5, 28}, {26.5, 26}, {27.4999, 27}, {-0.5, 0}, {-27.5, -28}, {5, 5}};
  for (const auto& [in, out] : cases) {
    t.Append();
    t.FieldSetFloat(0, in);
    t.Post();
    EXPECT_EQ(t.FieldAsInteger(0), out) << in;
    t.Append();
    t.FieldSetCurrency(0, std::llround(in * 10000));
    t.Post();
    EXPECT_EQ(t.FieldAsInteger(0), out) << in;
  }
  t.Append();
  EXPECT_THROW(t.FieldSetFloat(0, 1e12), ConvertError);
  EXPECT_THROW(t.FieldSetCurrency(0, int64_t(2147483648) * 10000), ConvertError);
  t.Cancel();
  EXPECT_EQ(t.RecordCount(), 12);
}

// Every amount a document can hold is kept to its last decimal: read and written
// as text, ordered, searched, copied and shown; a value beyond them is refused.
TEST(MemTable, CurrencyValuesAreExact) {
  MemTable t("t");
  t.AddField({"KOD", FieldType::Integer});
  t.AddField({"OSSZEG", FieldType::Currency});
  t.AddIndex("idxOSSZEG", {"OSSZEG"});
  t.SetActiveIndex("idxOSSZEG");
  // In the order added; as doubles the two middle values would be one.
  const char* const texts[] = {"922337203685477.5807", "100000000000000.0002", "100000000000000.0001",
                               "-922337203685477.5808", "-0.0001"};
  int kod = 0;
  for (const char* text : texts) {
    t.Append();
    t.FieldSetInteger(0, ++kod);
    t.FieldSetString(1, text);
    t.Post();
  }
  EXPECT_EQ(t.GetCurrency(0, 1), INT64_MAX);
  EXPECT_EQ(t.GetCurrency(3, 1), INT64_MIN);
  std::vector<std::string> ordered;
  for (t.First(); !t.Eof(); t.Next()) ordered.push_back(t.FieldAsText(1));
  EXPECT_EQ(ordered, (std::vector<std::string>{"-922337203685477.5808", "-0.0001", "100000000000000.0001",
                                               "100000000000000.0002", "922337203685477.5807"}));
  EXPECT_TRUE(t.Locate(1, "100000000000000,0002"));
  EXPECT_EQ(t.FieldAsInteger(0), 2);
  EXPECT_TRUE(t.Locate(1, "1000000000000000001E-4"));
  EXPECT_EQ(t.FieldAsInteger(0), 3);
  EXPECT_FALSE(t.Locate(1, "1e20"));  // a number, but no table holds it
  EXPECT_THROW(t.Locate(1, "12a"), ConvertError);
  t.Append();
  EXPECT_THROW(t.FieldSetString(1, "922337203685477.5808"), ConvertError);
  EXPECT_THROW(t.FieldSetFloat(1, 1e15), ConvertError);
  t.Cancel();

  // Copied and shown fields keep every decimal.
  MemTable copy("copy");
  copy.AddField({"OSSZEG", FieldType::Currency});
  copy.LoadFrom(t);
  MemTable shown("shown");
  shown.AddField({"OSSZEG", FieldType::Currency});
  shown.ResetShownRows(t.RecordCount());
  auto rows = std::make_shared<MemTable::RowMap>();
  for (int p = 0; p < t.RecordCount(); ++p) rows->push_back(t.RowAt(p));
  shown.ShowFrom(0, t, 1, rows);
  for (int p = 0; p < t.RecordCount(); ++p) {
    EXPECT_EQ(copy.GetCurrency(p, 0), t.GetCurrency(t.RowAt(p), 1));
    EXPECT_EQ(shown.AsText(p, 0), ordered[static_cast<size_t>(p)]);
  }
}

TEST(MemTable, ActiveIndexOrdersRowsStably) {
  MemTable t("t");
  DefineItems(t);
  AddItem(t, 2, 5, "a");
  AddItem(t, 1, 9, "b");
  AddItem(t, 2, 1, "c");
  AddItem(t, 1, 3, "d");
  EXPECT_EQ(Column(t, 1), (std::vector<int>{3, 9, 1, 5}));
  // Equal keys keep insertion order.
  t.SetActiveIndex("idxBIZID");
  EXPECT_EQ(Column(t, 1), (std::vector<int>{9, 3, 5, 1}));
  t.SetActiveIndex("");
  EXPECT_EQ(Column(t, 1), (std::vector<int>{5, 9, 1, 3}));
  t.SetActiveIndex("idxTETID");
  EXPECT_EQ(Column(t, 1), (std::vector<int>{1, 3, 5, 9}));
  EXPECT_EQ(t.RowAt(0), 2);
  EXPECT_EQ(t.PositionOf(2), 0);
}

TEST(MemTable, LargeOrdersAreStableWithNullsFirst) {
  // Integer keys over the whole range, many duplicates, nulls in places: every
  // index order equals a stable sort of the insertion order by the key, nulls
  // first, whichever way the table sorts internally.
  MemTable t("t");
  t.AddField({"A", FieldType::Integer});
  t.AddField({"B", FieldType::Integer});
  t.AddField({"S", FieldType::String, 4});
  t.AddIndex("idxA", {"A"});
  t.AddIndex("idxA_B", {"A", "B"});
  t.AddIndex("idxS", {"S"});
  std::mt19937 rng(11);
  const int32_t pool[] = {INT32_MIN, -7, -1, 0, 1, 7, INT32_MAX};
  struct R {
    bool aNull, bNull;
    int32_t a, b;
    std::string s;
  };
  std::vector<R> rows;
  for (int i = 0; i < 3000; ++i) {
    R r{rng() % 10 == 0, i >= 2000 && rng() % 10 == 0, pool[rng() % 7], pool[rng() % 7],
        std::string(1, static_cast<char>('a' + rng() % 5))};
    rows.push_back(r);
    t.Append();
    if (!r.aNull) t.FieldSetInteger(0, r.a);
    if (!r.bNull) t.FieldSetInteger(1, r.b);
    t.FieldSetString(2, r.s);
    t.Post();
  }
  auto expect = [&](const char* index, auto less) {
    std::vector<int> want(rows.size());
    for (size_t i = 0; i < want.size(); ++i) want[i] = static_cast<int>(i);
    std::stable_sort(want.begin(), want.end(), [&](int x, int y) { return less(rows[x], rows[y]); });
    t.SetActiveIndex(index);
    std::vector<int> got;
    for (int p = 0; p < t.RecordCount(); ++p) got.push_back(t.RowAt(p));
    EXPECT_EQ(got, want) << index;
  };
  auto lessA = [](const R& x, const R& y) {
    if (x.aNull != y.aNull) return x.aNull;
    return !x.aNull && x.a < y.a;
  };
  auto lessAB = [&](const R& x, const R& y) {
    if (lessA(x, y) || lessA(y, x)) return lessA(x, y);
    if (x.bNull != y.bNull) return x.bNull;
    return !x.bNull && x.b < y.b;
  };
  expect("idxA", lessA);
  expect("idxA_B", lessAB);  // nulls in B: the general sort
  expect("idxS", [](const R& x, const R& y) { return x.s < y.s; });
  // Without nulls in the two-field key.
  t.SetActiveIndex("");
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].bNull || rows[i].aNull) {
      t.SetInteger(static_cast<int>(i), 0, 3);
      t.SetInteger(static_cast<int>(i), 1, 3);
      rows[i].aNull = rows[i].bNull = false;
      rows[i].a = rows[i].b = 3;
    }
  expect("idxA_B", lessAB);
  expect("idxA", lessA);
}

// Readers on several threads at once, right after a change: each sees the one
// order, built once under the table's lock.
TEST(MemTable, ConstReadersShareOneOrder) {
  MemTable t("t");
  DefineItems(t);  // ordered by BIZID, then TETID
  std::mt19937 rng(5);
  std::vector<std::pair<int, int>> keys;
  for (int i = 0; i < 20000; ++i) {
    keys.push_back({static_cast<int>(rng() % 500), i});
    AddItem(t, keys.back().first, i, "");
  }
  ASSERT_GE(t.RowAt(0), 0);  // the order is built once here ...
  keys.push_back({250, 20000});
  AddItem(t, 250, 20000, "");  // ... and is to be built again
  std::sort(keys.begin(), keys.end());
  std::vector<int> want;
  for (const auto& k : keys) want.push_back(k.second);
  const MemTable& shared = t;
  std::vector<std::vector<int>> seen(4);
  std::vector<int> found(4, -2);
  {
    std::vector<std::thread> readers;
    for (size_t k = 0; k < seen.size(); ++k)
      readers.emplace_back([&, k] {
        found[k] = shared.FindKey("idxTETID", {20000});
        for (int p = 0; p < shared.RecordCount(); ++p) {
          const int row = shared.RowAt(p);
          if (shared.PositionOf(row) != p) return;
          seen[k].push_back(shared.GetInteger(row, 1));
        }
      });
    for (auto& r : readers) r.join();
  }
  for (size_t k = 0; k < seen.size(); ++k) {
    EXPECT_EQ(seen[k], want) << k;
    EXPECT_EQ(found[k], 20000) << k;
  }
}

TEST(MemTable, CursorEditingAndCancel) {
  MemTable t("t");
  DefineItems(t);
  AddItem(t, 1, 1, "one");
  AddItem(t, 2, 2, "two");
  // Cancel of an appended row drops it.
  t.Append();
  t.FieldSetInteger(0, 0);
  t.Cancel();
  EXPECT_EQ(t.RecordCount(), 2);
  // An edit is kept or nothing: it cannot be cancelled.
  t.First();
  t.Edit();
  EXPECT_THROW(t.Cancel(), Error);
  t.Post();
  EXPECT_EQ(t.FieldAsString(2), "one");
  // A posted key change re-sorts; the cursor stays on the edited row.
  t.Edit();
  t.FieldSetInteger(0, 9);
  t.Post();
  EXPECT_EQ(t.RecNo(), 2);
  EXPECT_EQ(Column(t, 0), (std::vector<int>{2, 9}));
  // Navigation edges.
  t.SetRecNo(2);
  t.Next();
  EXPECT_TRUE(t.Eof());
  t.SetRecNo(99);
  EXPECT_EQ(t.RecNo(), 2);
  // Close then open empties but keeps fields and indexes.
  t.Close();
  t.Open();
  EXPECT_EQ(t.RecordCount(), 0);
  t.First();
  EXPECT_TRUE(t.Eof());
  EXPECT_EQ(t.RecNo(), 0);
  AddItem(t, 5, 5, "x");
  EXPECT_EQ(t.FindKey("idxTETID", {5}), 0);
}

TEST(MemTable, FindKeyMatchesExactKeysOnly) {
  MemTable t("t");
  DefineItems(t);
  std::mt19937 rng(7);
  std::vector<std::pair<int, int>> keys;
  for (int i = 0; i < 5000; ++i) keys.push_back({static_cast<int>(rng() % 700), i});
  for (const auto& [b, k] : keys) AddItem(t, b, k, "");
  for (int probe : {0, 1, 350, 699}) {
    const int row = t.FindKey("idxBIZID", {probe});
    int expected = -1;  // first inserted row with that key
    for (size_t i = 0; i < keys.size() && expected < 0; ++i)
      if (keys[i].first == probe) expected = static_cast<int>(i);
    EXPECT_EQ(row, expected) << probe;
  }
  EXPECT_EQ(t.FindKey("idxBIZID", {700}), -1);
  EXPECT_EQ(t.FindKey("idxBIZID", {-1}), -1);
  const int r = t.FindKey("idxBIZID_TETID", {keys[1234].first, 1234});
  EXPECT_EQ(r, 1234);
  EXPECT_EQ(t.FindKey("idxBIZID_TETID", {keys[1234].first, 1233}), keys[1233].first == keys[1234].first ? 1233 : -1);
  // Rows with a null key are never found.
  t.Append();
  t.Post();
  EXPECT_EQ(t.FindKey("idxTETID", {0}), 0);
  EXPECT_THROW(t.FindKey("nope", {1}), Error);
}

TEST(MemTable, LocateLikeTheRecordBrowser) {
  MemTable t("sz");
  t.AddField({"KOD", FieldType::Integer});
  t.AddField({"NEV", FieldType::String, 50});
  t.AddField({"OSSZEG", FieldType::Currency});
  t.AddField({"DATUM", FieldType::Date});
  t.AddIndex("idxKOD", {"KOD"});
  t.SetActiveIndex("idxKOD");
  const struct {
    int kod;
    const char* nev;
  } rows[] = {{30, "bankkártya"}, {10, "Pénztár"}, {20, "Bankköltség"}};
  for (const auto& r : rows) {
    t.Append();
    t.FieldSetInteger(0, r.kod);
    t.FieldSetString(1, W(r.nev));
    t.FieldSetFloat(2, r.kod * 1.5);
    t.FieldSetDateTime(3, EncodeDate(2020, 1, r.kod / 10));
    t.Post();
  }
  // Text: case-insensitive prefix, first in index order.
  EXPECT_TRUE(t.Locate(1, "bank"));
  EXPECT_EQ(t.FieldAsInteger(0), 20);
  EXPECT_TRUE(t.Locate(1, W("PÉNZ")));
  EXPECT_EQ(t.FieldAsInteger(0), 10);
  // A miss leaves the cursor where it was; every search starts from the first row.
  EXPECT_FALSE(t.Locate(1, "xyz"));
  EXPECT_EQ(t.FieldAsInteger(0), 10);
  EXPECT_TRUE(t.Locate(0, "30"));
  EXPECT_EQ(t.RecNo(), 3);
  EXPECT_TRUE(t.Locate(2, "45"));
  EXPECT_TRUE(t.Locate(2, "30.0"));
  EXPECT_EQ(t.FieldAsInteger(0), 20);
  EXPECT_TRUE(t.Locate(3, "2020.01.03"));
  EXPECT_EQ(t.FieldAsInteger(0), 30);
  EXPECT_TRUE(t.Locate(3, "2020-01-01"));
  EXPECT_EQ(t.FieldAsInteger(0), 10);
  // Numbers that cannot be converted are errors.
  EXPECT_THROW(t.Locate(0, "abc"), ConvertError);
  EXPECT_THROW(t.Locate(3, "abc"), ConvertError);
  EXPECT_EQ(t.FieldAsInteger(0), 10);
}

TEST(MemTable, LoadFromCopiesByNameInSourceOrder) {
  MemTable src("src");
  DefineItems(src);
  AddItem(src, 2, 1, "hello");
  AddItem(src, 1, 2, "world");
  MemTable dst("dst");
  dst.AddField({"BIZID", FieldType::Integer});
  dst.AddField({"EXTRA", FieldType::String, 10});
  dst.AddField({"SZOVEG", FieldType::String, 3});
  dst.AddField({"TETID", FieldType::Integer});
  dst.AddIndex("idxBIZID", {"BIZID"});
  dst.SetActiveIndex("idxBIZID");
  AddItem(dst, 99, 99, "old");  // replaced by the load
  dst.LoadFrom(src);
  ASSERT_EQ(dst.RecordCount(), 2);
  EXPECT_EQ(dst.RowAt(0), 0);  // rows arrive in the source's order
  EXPECT_EQ(dst.GetInteger(0, 0), 1);
  EXPECT_EQ(dst.GetString(0, 2), "wor");
  EXPECT_TRUE(dst.IsNull(0, 1));
  EXPECT_EQ(dst.GetInteger(1, 3), 1);
}

namespace {

// A lookup table: KOD, NEV (10 wide), IDEGEN (integer, may be null), ROGZITVE.
void DefineLookup(MemTable& t) {
  t.AddField({"KOD", FieldType::Integer});
  t.AddField({"NEV", FieldType::String, 10});
  t.AddField({"IDEGEN", FieldType::Integer});
  t.AddField({"ROGZITVE", FieldType::DateTime});
}

// Every cell as the grid and the exports read it: null flag, integer, float, text,
// and the one-call read of the export.
std::vector<std::string> Cells(const MemTable& t) {
  std::vector<std::string> out;
  for (int p = 0; p < t.RecordCount(); ++p) {
    const int r = t.RowAt(p);
    for (int f = 0; f < t.FieldCount(); ++f) {
      double number = -1;
      std::string_view text = "-";
      const bool read = t.ReadCell(r, f, number, text);
      out.push_back(std::string(t.IsNull(r, f) ? "null " : "") + std::to_string(t.GetInteger(r, f)) + " " +
                    std::to_string(t.GetFloat(r, f)) + " [" + std::string(t.GetString(r, f)) + "] " + t.AsText(r, f) +
                    " | " + (read ? "" : "null ") + std::to_string(number) + " [" + std::string(text) + "]");
    }
  }
  return out;
}

}  // namespace

// A table whose fields show other tables' fields reads exactly like one the same
// values were written into: texts cut, dates without time, a later source over an
// earlier one, null integers as 0 where asked, misses null; orders, lookups and
// the record browser's search work on the shown values.
TEST(MemTable, ShownFieldsReadLikeWrittenOnes) {
  MemTable items("items");
  DefineItems(items);
  double stamp;
  ASSERT_TRUE(TryParseDisplayDateTime("2012.03.15 14:30:00", stamp));
  const struct {
    int biz, tet;
    const char* text;
    int lookup;  // row of the lookup table, -1: none
  } rows[] = {{3, 1, "harmadik", 1}, {1, 2, "", -1}, {2, 3, "masodik", 0}, {1, 4, "elso", 2}};
  for (const auto& r : rows) {
    AddItem(items, r.biz, r.tet, r.text);
    items.Edit();
    items.FieldSetDateTime(5, stamp + r.tet);
    items.Post();
  }
  items.Append();  // a row of nulls
  items.Post();
  MemTable lookup("lookup");
  DefineLookup(lookup);
  const struct {
    int kod;
    const char* nev;  // null: none
    bool idegen;
  } looked[] = {{10, "Vevők", true}, {20, nullptr, false}, {30, "Szállítók és más", true}};
  for (const auto& l : looked) {
    lookup.Append();
    lookup.FieldSetInteger(0, l.kod);
    if (l.nev) lookup.FieldSetString(1, W(l.nev));
    if (l.idegen) lookup.FieldSetInteger(2, l.kod + 1);
    lookup.FieldSetDateTime(3, stamp);
    lookup.Post();
  }

  // The same definition filled both ways.
  auto define = [](MemTable& t) {
    t.AddField({"BIZID", FieldType::Integer});
    t.AddField({"TETID", FieldType::Integer});
    t.AddField({"SZOVEG", FieldType::String, 4});
    t.AddField({"DATUM", FieldType::Date});      // from a DateTime
    t.AddField({"ROGZITVE", FieldType::DateTime});
    t.AddField({"NEV", FieldType::String, 6});   // item text, then the looked-up name over it
    t.AddField({"IDEGEN", FieldType::Integer});  // looked up, null as 0
    t.AddField({"OSSZEG", FieldType::Currency});  // no source at all
    t.AddIndex("idxBIZID", {"BIZID"});
    t.AddIndex("idxSZOVEG", {"SZOVEG"});
    t.SetActiveIndex("idxBIZID");
  };
  MemTable written("written"), shown("shown");
  define(written);
  define(shown);
  const int n = items.RecordCount();
  auto order = std::make_shared<MemTable::RowMap>();
  for (int p = 0; p < n; ++p) order->push_back(items.RowAt(p));
  auto found = std::make_shared<MemTable::RowMap>();
  for (int p = 0; p < n; ++p) found->push_back(items.IsNull((*order)[p], 0) ? -1 : rows[(*order)[p]].lookup);

  for (int p = 0; p < n; ++p) {
    const int sr = (*order)[p];
    written.Append();
    if (!items.IsNull(sr, 0)) {
      written.FieldSetInteger(0, items.GetInteger(sr, 0));
      written.FieldSetInteger(1, items.GetInteger(sr, 1));
      written.FieldSetString(2, items.GetString(sr, 2));
      written.FieldSetDateTime(3, items.GetFloat(sr, 5));
      written.FieldSetDateTime(4, items.GetFloat(sr, 5));
      written.FieldSetString(5, items.GetString(sr, 2));
    }
    const int hit = (*found)[p];
    if (hit >= 0) {
      if (lookup.IsNull(hit, 1)) written.FieldSetNull(5);
      else written.FieldSetString(5, lookup.GetString(hit, 1));
      written.FieldSetInteger(6, lookup.GetInteger(hit, 2));
    }
    written.Post();
  }
  shown.ResetShownRows(n);
  const std::pair<int, int> fromItems[] = {{0, 0}, {1, 1}, {2, 2}, {3, 5}, {4, 5}, {5, 2}};
  for (const auto& [to, from] : fromItems) shown.ShowFrom(to, items, from, order);
  shown.ShowFrom(5, lookup, 1, found);
  shown.ShowFrom(6, lookup, 2, found, true);

  EXPECT_EQ(Cells(shown), Cells(written));
  EXPECT_EQ(shown.GetString(2, 5), W("Szállí"));  // item 4, cut to the field
  for (const char* index : {"idxSZOVEG", "idxBIZID"}) {
    shown.SetActiveIndex(index);
    written.SetActiveIndex(index);
    EXPECT_EQ(Cells(shown), Cells(written)) << index;
  }
  EXPECT_EQ(shown.FindKey("idxBIZID", {2}), written.FindKey("idxBIZID", {2}));
  ASSERT_TRUE(shown.Locate(5, "VEV"));
  EXPECT_EQ(shown.FieldAsInteger(1), 3);
  ASSERT_TRUE(shown.Locate(3, "2012.03.18"));
  EXPECT_EQ(shown.FieldAsInteger(1), 3);
  for (int f = 0; f < 7; ++f) EXPECT_TRUE(shown.IsShown(f)) << f;

  // A copy of a shown table holds the same values.
  MemTable copy("copy");
  define(copy);
  copy.LoadFrom(shown);
  copy.SetActiveIndex("idxBIZID");
  EXPECT_EQ(Cells(copy), Cells(written));
}

// Writing into a shown field, or appending a row, first copies the shown values
// into the table: the source stays as it was, and the
// definitions a field cannot show are refused.
TEST(MemTable, WritingIntoShownFieldsCopiesThemFirst) {
  MemTable src("src");
  DefineItems(src);
  AddItem(src, 1, 1, "egy");
  AddItem(src, 2, 2, "ketto");
  auto rows = std::make_shared<MemTable::RowMap>(MemTable::RowMap{1, 0});
  MemTable t("t");
  DefineItems(t);
  t.ResetShownRows(2);
  for (int f = 0; f < 3; ++f) t.ShowFrom(f, src, f, rows);

  t.First();
  EXPECT_EQ(t.FieldAsInteger(0), 1);
  t.Edit();
  t.FieldSetString(2, "uj");
  EXPECT_FALSE(t.IsShown(2));
  EXPECT_TRUE(t.IsShown(0));
  t.FieldSetString(2, "uj");
  t.FieldSetInteger(0, 9);  // a key: the order follows
  t.Post();
  EXPECT_EQ(Column(t, 0), (std::vector<int>{2, 9}));
  EXPECT_EQ(src.GetString(0, 2), "egy");
  EXPECT_EQ(src.GetInteger(0, 0), 1);

  AddItem(t, 0, 3, "harom");
  EXPECT_FALSE(t.IsShown(1));
  EXPECT_EQ(Column(t, 0), (std::vector<int>{0, 2, 9}));
  EXPECT_EQ(Column(t, 1), (std::vector<int>{3, 2, 1}));
  EXPECT_TRUE(t.IsNull(2, 3));

  MemTable u("u");
  DefineItems(u);
  EXPECT_THROW(u.ShowFrom(0, src, 0, rows), Error) << "a field holding values";
  u.ResetShownRows(3);
  EXPECT_THROW(u.ShowFrom(0, src, 0, rows), Error) << "a map shorter than the table";
  u.ResetShownRows(2);
  EXPECT_THROW(u.ShowFrom(0, src, 2, rows), Error) << "a text into an integer";
  MemTable v("v");
  DefineItems(v);
  v.ResetShownRows(2);
  v.ShowFrom(0, src, 0, rows);
  EXPECT_THROW(u.ShowFrom(0, v, 0, rows), Error) << "a field that is itself shown";
  EXPECT_THROW(u.ShowFrom(0, u, 1, rows), Error) << "itself";
  u.ShowFrom(3, src, 5, rows);  // Currency from DateTime: both floating
  auto wrong = std::make_shared<MemTable::RowMap>(MemTable::RowMap{0, 7});
  u.ShowFrom(1, src, 1, wrong);
  EXPECT_THROW(u.GetInteger(1, 1), Error) << "a row the source does not have";
}
