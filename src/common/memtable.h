#pragma once
// Typed in-memory table with named indexes, the storage of the ledger tables and
// of the flat item tables.
//
// Rows are stored column by column in the order they were added (the physical row
// number). One named index can be active: it fixes the order in which rows are
// visited and shown (the position). Index orders are stable: rows with equal keys
// keep their insertion order. Orders are rebuilt lazily after rows were added or a
// key field changed, so bulk loading costs one sort at the end; afterwards
// position -> row access is O(1).
//
// Numbers are stored unboxed; texts of a column live in one pooled buffer, so a
// million rows need no per-cell allocation. All texts are Windows-1250. A
// Currency value is held exactly, as a whole number of ten-thousandths in 64 bits
// (common/currency.h): every amount a document can hold keeps its four decimals.
//
// A field can also show a field of other tables instead of holding values (see
// ShowFrom): a table built from others then keeps each repeated text once, in the
// table it comes from.
//
// Threads. Every non-const method writes the table (the cursor's moves, Locate and
// the definition included): a thread that calls one must be the only one using
// the table. Const methods only read, and any number of threads may call them at
// once while nobody writes: the orders that RowAt, PositionOf, RecNo and FindKey
// rebuild after a change are rebuilt once, under the table's own lock, and then
// read without it. A table whose fields show another table's reads that table
// too, so the source must not be written while it is read.
//
// The code: memtable.cpp the definition, the storage and the cells;
// memtable_index.cpp the orders and FindKey; memtable_cursor.cpp the cursor, the
// editing and Locate; memtable_bulk.cpp LoadFrom and the shown fields;
// memtable_storage.h how a column holds its cells.
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varno {

class Feedback;

enum class FieldType { Integer, String, Currency, Date, DateTime };

struct FieldDef {
  std::string name;          // field name (upper-case element name)
  FieldType type = FieldType::Integer;
  int size = 0;              // String(n): at most n bytes are kept
  std::string displayLabel;  // column caption (Windows-1250); empty: the name is shown
  bool visible = true;       // shown in grids and exported
  int displayWidth = 0;      // grid display width in characters; 0: default

  FieldDef() = default;
  FieldDef(std::string name_, FieldType type_, int size_ = 0, std::string displayLabel_ = {}, bool visible_ = true,
           int displayWidth_ = 0)
      : name(std::move(name_)), type(type_), size(size_), displayLabel(std::move(displayLabel_)),
        visible(visible_), displayWidth(displayWidth_) {}
};

class MemTable {
 public:
  explicit MemTable(std::string name = {});
  ~MemTable();
  MemTable(const MemTable&) = delete;
  MemTable& operator=(const MemTable&) = delete;

  const std::string& Name() const { return name_; }

  // ---- Definition (while the table has no rows).
  int AddField(FieldDef def);                      // returns the field number
  void AddIndex(const std::string& indexName, const std::vector<std::string>& fieldNames);
  void SetActiveIndex(const std::string& indexName);  // empty: insertion order
  const std::string& ActiveIndexName() const { return activeIndexName_; }
  std::vector<std::string> IndexNames() const;
  // The fields of an index in key order; empty when there is no such index.
  std::vector<int> IndexFields(const std::string& indexName) const;

  int FieldCount() const { return static_cast<int>(fields_.size()); }
  const FieldDef& Field(int f) const { return fields_[static_cast<size_t>(f)]; }
  int FieldIndex(std::string_view fieldName) const;   // -1 when there is none
  int FieldByName(std::string_view fieldName) const;  // throws Error when there is none
  std::string DisplayName(int f) const;               // label, or the name when it has none

  // ---- Lifecycle. Close drops every row; Open makes the (empty) table usable.
  void Close();
  void Open();
  bool IsOpen() const { return open_; }

  // ---- Size and order.
  int RecordCount() const { return committedRows_; }
  int RowAt(int position) const;        // physical row at a 0-based position of the active order
  int PositionOf(int row) const;        // inverse of RowAt
  // Changes whenever rows are added or removed or the order changes; views use it to
  // know that they must reset.
  uint64_t Generation() const { return generation_; }

  // ---- Cells by physical row.
  bool IsNull(int row, int f) const;
  int32_t GetInteger(int row, int f) const;          // Integer field (Currency/Date: truncated); null: 0
  // Currency, Date, DateTime (day serial), Integer. A Currency value as the
  // nearest double (CurrencyToDouble): exact only up to about 9 * 10^11 units.
  double GetFloat(int row, int f) const;
  // A Currency field's value in ten-thousandths, exact; an Integer field's value
  // times 10000, a Date or DateTime field's serial times 10000 rounded; null and
  // String: 0.
  int64_t GetCurrency(int row, int f) const;
  std::string_view GetString(int row, int f) const;  // String field; other types: empty view
  // A cell for readers that walk many: false when it is null; otherwise a String
  // field's text in `text`, any other field's GetFloat value in `number`.
  bool ReadCell(int row, int f, double& number, std::string_view& text) const;
  // Any field as text: Integer in decimal, Currency exactly with "." and up to four
  // decimals, Date "yyyy.mm.dd", DateTime "yyyy.mm.dd hh:nn:ss", String as stored,
  // null "".
  std::string AsText(int row, int f) const;

  void SetNull(int row, int f);
  void SetInteger(int row, int f, int32_t value);   // String field: decimal text; other fields: the value
  // Integer field: rounded half to even (ConvertError if out of range); Currency:
  // rounded half to even at the fourth decimal (ConvertError beyond the range of
  // Currency); Date: time dropped.
  void SetFloat(int row, int f, double value);
  // A value in ten-thousandths: Currency holds it as it is; Integer: rounded half
  // to even to a whole number (ConvertError if out of range); String: the
  // CurrencyText; Date, DateTime: the value in units as a day serial.
  void SetCurrency(int row, int f, int64_t tenThousandths);
  // String: cut to size; others: converted (ConvertError); Currency exactly, by
  // TryParseAmount4.
  void SetString(int row, int f, std::string_view value);
  void SetDateTime(int row, int f, double serial);  // Date: time dropped

  // ---- Dataset-style editing through the cursor.
  // Append starts a new row at the end (all fields null) and puts the cursor on it;
  // Edit starts editing the current row. Set* on the current row (below) write into
  // it. Post keeps the changes (and ends either); Cancel drops the new row (an edit
  // cannot be cancelled: Error).
  void Append();
  void Edit();
  void Post();
  void Cancel();

  void FieldSetNull(int f) { SetNull(CurrentRowChecked(), f); }
  void FieldSetInteger(int f, int32_t v) { SetInteger(CurrentRowChecked(), f, v); }
  void FieldSetFloat(int f, double v) { SetFloat(CurrentRowChecked(), f, v); }
  void FieldSetCurrency(int f, int64_t v) { SetCurrency(CurrentRowChecked(), f, v); }
  void FieldSetString(int f, std::string_view v) { SetString(CurrentRowChecked(), f, v); }
  void FieldSetDateTime(int f, double v) { SetDateTime(CurrentRowChecked(), f, v); }

  // ---- Navigation in the active order.
  void First();
  void Next();
  bool Eof() const;
  int RecNo() const;            // 1-based position of the current row; 0 when there is none
  void SetRecNo(int recNo);     // clamps into 1..RecordCount
  int CurrentRow() const;       // physical row under the cursor, -1 when none

  bool FieldIsNull(int f) const { return IsNull(CurrentRowChecked(), f); }
  int32_t FieldAsInteger(int f) const { return GetInteger(CurrentRowChecked(), f); }
  std::string_view FieldAsString(int f) const { return GetString(CurrentRowChecked(), f); }
  std::string FieldAsText(int f) const { return AsText(CurrentRowChecked(), f); }

  // ---- Lookups.
  // Exact-key lookup through a named index on integer fields, O(log n). Returns the
  // first matching physical row in that index's order, or -1. A null key field never
  // matches.
  int FindKey(const std::string& indexName, std::initializer_list<int32_t> key) const;
  // Record-browser locate, from the first row in the active order: a String field
  // matches when its value begins with `text`, ignoring case; other fields match when
  // their value equals `text` converted to the field's type (ConvertError when it
  // cannot be converted; a Currency value exactly, the text rounded at the fourth
  // decimal). Moves the cursor to the match and returns true; on no match nothing
  // changes.
  bool Locate(int f, std::string_view text);
  // Locate's test of a cell, for callers that walk the rows in an order of their
  // own: true when field `f` of a physical row matches `text`. Throws ConvertError
  // as Locate does.
  std::function<bool(int row)> LocateTest(int f, std::string_view text) const;

  // ---- Bulk.
  // Empties this table and appends every row of `source`, in the source's active
  // order, copying each field into the field of the same name (fields missing from
  // the source stay null). Texts are cut to this table's sizes. With a `feedback`,
  // a big copy lets events through now and then; a cancel there throws Cancelled
  // and leaves this table empty.
  void LoadFrom(const MemTable& source, Feedback* feedback = nullptr);
  // Reserves room for `rows` rows (a hint).
  void Reserve(int rows);
  // Moves every row of `part` behind the rows of this table, in their order;
  // `part` is left empty. Both tables have the same fields (names and types),
  // neither shows other tables, and neither has a pending row (Error otherwise).
  void AppendRows(MemTable& part);

  // ---- Fields shown from other tables.
  // For each row of this table, a physical row of a source table, or -1 for none.
  using RowMap = std::vector<int32_t>;
  // Empties this table and gives it `rows` rows in which every field is null and
  // holds no storage; ShowFrom then fills fields without copying their values.
  void ResetShownRows(int rows);
  // Whether a field of type `field` can show a field of type `source`: both of
  // one type, or both of the fractional types (Currency, Date, DateTime).
  static bool CanShow(FieldType field, FieldType source);
  // Makes field `f` show field `sourceField` of `source`: row r reads the source's
  // row (*rows)[r]. Sources are tried from the last one added: the first whose map
  // has a row for r gives the value, as if it had been written over the earlier
  // ones; a row no source maps reads null. Values read as if copied into this
  // field: texts cut to its size, a Date field drops the time, and with
  // `nullAsZero` a null Integer reads 0. The types must pass CanShow, and the
  // source field must hold its values (Error otherwise). `source` must outlive
  // this table and keep its rows and values, and the map must have a row entry
  // for every row of this table; entries may be filled in after this call.
  // Writing into a shown field (or appending a row) first copies its values into
  // this table.
  void ShowFrom(int f, const MemTable& source, int sourceField, std::shared_ptr<const RowMap> rows,
                bool nullAsZero = false);
  bool IsShown(int f) const;

 private:
  struct Column;
  struct Index;

  struct Slot;

  void CopyRowsFrom(const MemTable& source, Feedback* feedback);  // into the empty table
  // Where the value of a cell is held; the row is checked.
  Slot CellSlot(int f, size_t row) const;
  // Copies the values of a shown field into this table.
  void Materialize(int f);
  [[noreturn]] void ShownRowMissing(const MemTable& source) const;
  int CurrentRowChecked() const;
  void CheckRow(int row, int f) const;
  // The column of a cell, after CheckRow.
  const Column& CellColumn(int row, int f) const;
  Column& CellColumn(int row, int f);
  void TouchField(int f);          // a value of field f changed
  void RowsChanged();              // rows added/removed
  void OrdersChanged();            // every index order and the inverse are to be rebuilt
  const Index* ActiveIndex() const;
  // The order of an index, built if it is out of date (under cacheMutex_).
  void EnsureOrder(const Index& index) const;
  void BuildOrder(const Index& index) const;  // cacheMutex_ held
  bool SortByPackedKeys(const Index& index) const;
  void EnsureInverse() const;
  int CompareRows(const Index& index, int a, int b) const;

  enum class State { Browse, Insert, Edit };

  std::string name_;
  std::vector<FieldDef> fields_;
  std::vector<std::unique_ptr<Column>> columns_;
  std::vector<std::unique_ptr<Index>> indexes_;
  std::string activeIndexName_;
  int activeIndex_ = -1;
  bool open_ = true;
  int rows_ = 0;            // physical rows, the pending new row included
  int committedRows_ = 0;   // rows without a pending appended row
  State state_ = State::Browse;
  int cursorRow_ = -1;
  int editRow_ = -1;
  uint64_t generation_ = 1;
  // The caches that const methods rebuild: the index orders (in Index) and the
  // inverse of the active order. A set flag, read with acquire, says that the
  // cache is built and stays unchanged until the next write.
  mutable std::mutex cacheMutex_;
  mutable std::vector<int> inverse_;
  mutable std::atomic<bool> inverseReady_{false};
};

}  // namespace varno
