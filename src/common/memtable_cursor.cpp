// The cursor: dataset-style editing, navigation in the active order, Locate.
#include <algorithm>

#include "common/codepage.h"
#include "common/currency.h"
#include "common/errors.h"
#include "common/memtable.h"
#include "common/memtable_storage.h"
#include "common/textutil.h"

namespace varno {

// ---- editing

int MemTable::CurrentRowChecked() const {
  // Covers both -1 (no row) and -2 (past the end).
  if (cursorRow_ < 0) throw Error(name_ + ": no current record");
  return cursorRow_;
}

void MemTable::Append() {
  if (state_ != State::Browse) Post();
  for (int f = 0; f < FieldCount(); ++f) {
    // Materialize fills rows_ cells, so it must run before rows_ grows; PushNull then adds the
    // cell of the new row.
    if (columns_[static_cast<size_t>(f)]->shown) Materialize(f);  // a new row is written: values of its own
    columns_[static_cast<size_t>(f)]->PushNull();
  }
  // Only rows_ grows. Until Post raises committedRows_, the new row has no position and
  // RecordCount leaves it out.
  ++rows_;
  state_ = State::Insert;
  editRow_ = cursorRow_ = rows_ - 1;
}

void MemTable::Edit() {
  // Repeating Edit on the row being edited does nothing; from any other pending state the earlier
  // work is posted first.
  if (state_ == State::Edit && editRow_ == cursorRow_) return;
  if (state_ != State::Browse) Post();
  // Called for its exception, so that without a current row the state stays Browse.
  CurrentRowChecked();
  state_ = State::Edit;
  editRow_ = cursorRow_;
}

void MemTable::Post() {
  // Set calls write straight into the columns, so ending an edit has nothing left to store. Only a
  // new row changes the row count and the orders.
  if (state_ == State::Insert) {
    committedRows_ = rows_;
    RowsChanged();
  }
  state_ = State::Browse;
  editRow_ = -1;
}

void MemTable::Cancel() {
  if (state_ == State::Insert) {
    // Takes back the one cell per column that Append pushed. The orders never included this row,
    // so they need no rebuild.
    for (auto& c : columns_) c->PopBack();
    --rows_;
    state_ = State::Browse;
    editRow_ = -1;
    // The cursor goes to the last row of the active order, not to the row it was on before Append.
    cursorRow_ = committedRows_ > 0 ? RowAt(committedRows_ - 1) : -1;
    return;
  }
  // An edit is not undone: nothing edits a row it might have to restore.
  if (state_ == State::Edit) throw Error(name_ + ": an edit cannot be cancelled");
}

// ---- navigation

void MemTable::First() {
  if (state_ != State::Browse) Post();
  cursorRow_ = committedRows_ > 0 ? RowAt(0) : -1;
}

void MemTable::Next() {
  if (state_ != State::Browse) Post();
  if (cursorRow_ < 0) return;
  const int pos = PositionOf(cursorRow_);
  // With three rows, leaving position 2 gives 3, which is not below committedRows_, so the cursor
  // becomes -2 and further calls return early.
  cursorRow_ = pos + 1 < committedRows_ ? RowAt(pos + 1) : -2;  // -2: past the end
}

bool MemTable::Eof() const { return cursorRow_ == -2 || committedRows_ == 0 || cursorRow_ == -1; }

int MemTable::RecNo() const {
  // The second test catches a pending new row, whose number equals committedRows_ and which has no
  // position yet.
  if (cursorRow_ < 0 || cursorRow_ >= committedRows_) return 0;
  return PositionOf(cursorRow_) + 1;
}

void MemTable::SetRecNo(int recNo) {
  if (state_ != State::Browse) Post();
  // The empty table is handled first because std::clamp requires a lower bound no greater than the
  // upper one.
  if (committedRows_ == 0) {
    cursorRow_ = -1;
    return;
  }
  recNo = std::clamp(recNo, 1, committedRows_);
  cursorRow_ = RowAt(recNo - 1);
}

int MemTable::CurrentRow() const { return cursorRow_ >= 0 ? cursorRow_ : -1; }

// ---- locate

bool MemTable::Locate(int f, std::string_view text) {
  // The text is converted before anything else, so a ConvertError leaves the pending row and the
  // cursor as they were.
  const std::function<bool(int)> matches = LocateTest(f, text);
  if (state_ != State::Browse) Post();
  for (int pos = 0; pos < committedRows_; ++pos) {
    const int row = RowAt(pos);
    if (matches(row)) {
      cursorRow_ = row;
      return true;
    }
  }
  return false;
}

std::function<bool(int row)> MemTable::LocateTest(int f, std::string_view text) const {
  if (f < 0 || f >= FieldCount()) throw Error(name_ + ": no such field");
  const FieldType type = columns_[static_cast<size_t>(f)]->type;
  int32_t wantInt = 0;
  int64_t wantAmount = 0;
  bool amountExists = true;  // the text names an amount a table can hold
  double wantReal = 0;
  switch (type) {
    case FieldType::String: break;
    case FieldType::Integer: wantInt = StrToInt(text); break;
    case FieldType::Currency:
      StrToFloat(ReplaceAll(text, ".", ","));  // not a number: its own message
      // A valid number beyond the range of Currency is no error; it clears amountExists and the
      // test then matches no row.
      amountExists = TryParseAmount4(text, wantAmount);
      break;
    case FieldType::Date:
    case FieldType::DateTime: {
      // Accepts the ISO form too: "2024-03-05T10:00" becomes "2024.03.05 10:00".
      const std::string t = ReplaceAll(ReplaceAll(text, "-", "."), "T", " ");
      if (!TryParseDisplayDateTime(t, wantReal))
        throw ConvertError("'" + std::string(text) + W("' nem érvényes dátum és időpont"));
      if (type == FieldType::Date) wantReal = std::floor(wantReal);
      break;
    }
  }
  // The text is copied into the test, since the caller's view may end sooner. The table is held by
  // pointer and must outlive the test.
  return [this, f, type, wantInt, wantAmount, amountExists, wantReal, prefix = std::string(text)](int row) {
    const Slot s = CellSlot(f, static_cast<size_t>(row));
    if (s.Null()) return false;
    switch (type) {
      case FieldType::String: return StartsWithNoCase(s.Str(), prefix);
      case FieldType::Integer: return s.Int() == wantInt;
      case FieldType::Currency: return amountExists && s.Cur() == wantAmount;
      // Serials count days, so this allows a difference of less than half a second, as equal times
      // may differ in their last bits.
      case FieldType::DateTime: return std::fabs(s.Real() - wantReal) < 0.5 / 86400.0;
      case FieldType::Date: return s.Real() == wantReal;
    }
    return false;
  };
}

}  // namespace varno
