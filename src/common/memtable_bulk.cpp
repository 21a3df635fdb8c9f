// Whole-table work: the copy of another table, and the fields shown from other
// tables.
#include "common/errors.h"
#include "common/feedback.h"
#include "common/memtable.h"
#include "common/memtable_storage.h"

namespace varno {

namespace {

// Date, DateTime and Currency can read one another's values directly; Integer and String match
// only their own type.
bool IsFractional(FieldType t) {
  return t == FieldType::Currency || t == FieldType::Date || t == FieldType::DateTime;
}

}  // namespace

// CopyRowsFrom asks this too: a pair that passes is copied value by value, any other pair goes
// through text.
bool MemTable::CanShow(FieldType field, FieldType source) {
  return field == source || (IsFractional(field) && IsFractional(source));
}

// ---- copy

void MemTable::AppendRows(MemTable& part) {
  if (state_ != State::Browse || part.state_ != State::Browse || part.fields_.size() != fields_.size())
    throw Error(name_ + ": rows of another kind of table cannot be appended");
  // Every field is checked before the first cell moves, so a mismatch throws with both tables
  // unchanged. Fields are compared by number, so the same fields in another order are refused.
  for (size_t f = 0; f < fields_.size(); ++f) {
    const Column& dst = *columns_[f];
    const Column& src = *part.columns_[f];
    if (dst.shown || src.shown || dst.type != src.type || fields_[f].name != part.fields_[f].name)
      throw Error(name_ + ": rows of another kind of table cannot be appended");
  }
  // Neither table has a pending row here, so committedRows_ covers all the cells the columns hold.
  const int n = part.committedRows_;
  // The limit is written as a subtraction because the sum itself could overflow int.
  if (n > INT32_MAX - committedRows_) throw Error(name_ + ": too many rows");
  for (size_t f = 0; f < fields_.size(); ++f) {
    Column& dst = *columns_[f];
    Column& src = *part.columns_[f];
    dst.isNull.insert(dst.isNull.end(), src.isNull.begin(), src.isNull.end());
    switch (dst.type) {
      case FieldType::Integer: dst.ints.insert(dst.ints.end(), src.ints.begin(), src.ints.end()); break;
      case FieldType::Currency: dst.curs.insert(dst.curs.end(), src.curs.begin(), src.curs.end()); break;
      case FieldType::Date:
      case FieldType::DateTime: dst.reals.insert(dst.reals.end(), src.reals.begin(), src.reals.end()); break;
      // A text cell has meaning only in the column that stored it, so each text is read with the
      // part's View and stored again here. Cell 0 carries over as it is.
      case FieldType::String:
        // Copied into this column's chunks: a part's chunks are mostly empty.
        for (const uint64_t cell : src.strs) dst.strs.push_back(cell == 0 ? 0 : dst.Store(src.View(cell)));
        break;
    }
  }
  // Rows are counted once all columns have grown; RowsChanged then marks the orders, which are
  // rebuilt for the new count.
  rows_ = committedRows_ = committedRows_ + n;
  part.Close();
  part.Open();
  RowsChanged();
}

void MemTable::LoadFrom(const MemTable& source, Feedback* feedback) {
  Close();
  Open();
  // Besides a cancel, a text that SetString cannot convert can end the copy halfway. Either way
  // the half-filled rows are dropped, the table stays open and the caller gets the exception.
  try {
    CopyRowsFrom(source, feedback);
  } catch (...) {
    Close();
    Open();
    throw;
  }
}

void MemTable::CopyRowsFrom(const MemTable& source, Feedback* feedback) {
  auto letEventsThrough = [feedback] {
    if (feedback != nullptr) feedback->ProcessPendingEvents();
  };
  const int n = source.RecordCount();
  Reserve(n);
  std::vector<int> map(fields_.size(), -1);
  for (size_t f = 0; f < fields_.size(); ++f) map[f] = source.FieldIndex(fields_[f].name);
  // All cells start as null, so the loop below writes only those that have a value, and fields
  // without a namesake need no further work.
  for (auto& c : columns_) {
    c->FillNull(static_cast<size_t>(n));
    letEventsThrough();
  }
  // The rows must count before the loop, because SetString addresses them by row number.
  rows_ = committedRows_ = n;
  for (size_t f = 0; f < fields_.size(); ++f) {
    if (map[f] < 0) continue;
    Column& dst = *columns_[f];
    const FieldType srcType = source.columns_[static_cast<size_t>(map[f])]->type;
    for (int pos = 0; pos < n; ++pos) {
      // True at positions 0, 4096, 8192 and so on, for each copied field.
      if ((pos & 0xFFF) == 0) letEventsThrough();  // a big copy keeps the windows painting
      // The source is read by position and written by physical row, so the source's active order
      // becomes the insertion order here.
      const size_t sr = static_cast<size_t>(source.RowAt(pos));
      const size_t dr = static_cast<size_t>(pos);
      const Slot src = source.CellSlot(map[f], sr);
      if (src.Null()) continue;
      // Types that cannot be read directly take the text path: an Integer 12 reaches a Currency
      // field as "12" and is parsed there.
      if (CanShow(dst.type, srcType)) {
        dst.isNull[dr] = 0;
        switch (dst.type) {
          case FieldType::Integer: dst.ints[dr] = src.Int(); break;
          case FieldType::String: {
            std::string_view v = src.Str();
            if (v.size() > static_cast<size_t>(dst.size)) v = v.substr(0, static_cast<size_t>(dst.size));
            dst.strs[dr] = dst.Store(v);
            break;
          }
          case FieldType::Currency: dst.curs[dr] = src.Cur(); break;
          // A DateTime serial of 45000.75 becomes the Date 45000.
          case FieldType::Date: dst.reals[dr] = std::floor(src.Real()); break;
          case FieldType::DateTime: dst.reals[dr] = src.Real(); break;
        }
      } else {
        SetString(pos, static_cast<int>(f), source.AsText(static_cast<int>(sr), map[f]));
      }
    }
  }
  RowsChanged();
  // RowAt needs the new row count and the orders marked out of date, so the cursor is set last.
  cursorRow_ = n > 0 ? RowAt(0) : -1;
}

// ---- shown fields

void MemTable::ResetShownRows(int rows) {
  if (rows < 0) throw Error(name_ + ": negative row count");
  Close();
  Open();
  // A shown column without a source reads null; ShowFrom accepts only columns marked here.
  for (auto& c : columns_) c->shown = true;
  rows_ = committedRows_ = rows;
  RowsChanged();
}

void MemTable::ShowFrom(int f, const MemTable& source, int sourceField, std::shared_ptr<const RowMap> rows,
                        bool nullAsZero) {
  if (f < 0 || f >= FieldCount() || sourceField < 0 || sourceField >= source.FieldCount())
    throw Error(name_ + ": no such field to show");
  Column& c = *columns_[static_cast<size_t>(f)];
  const Column& sc = *source.columns_[static_cast<size_t>(sourceField)];
  // The source field must hold its own values, so a read takes one step and never follows a chain.
  // A field that Materialize has turned into stored values is refused as well.
  if (!c.shown || sc.shown || &source == this)
    throw Error(name_ + ": field " + fields_[static_cast<size_t>(f)].name + " cannot show " + source.name_ + "." +
                source.fields_[static_cast<size_t>(sourceField)].name);
  if (!CanShow(c.type, sc.type))
    throw Error(name_ + ": field " + fields_[static_cast<size_t>(f)].name + " is of another type than " +
                source.name_ + "." + source.fields_[static_cast<size_t>(sourceField)].name);
  // Only the length is checked here, since the entries may still change.
  if (!rows || rows->size() < static_cast<size_t>(rows_)) throw Error(name_ + ": the row map is too short");
  c.sources.push_back({&source, sourceField, std::move(rows), nullAsZero});
  // The field's values change with the new source, so orders that have it as a key are out of
  // date.
  TouchField(f);
}

bool MemTable::IsShown(int f) const {
  if (f < 0 || f >= FieldCount()) throw Error(name_ + ": no such field");
  return columns_[static_cast<size_t>(f)]->shown;
}

void MemTable::Materialize(int f) {
  const Column& c = *columns_[static_cast<size_t>(f)];
  if (!c.shown) return;
  // The copy is built beside the old column because CellSlot still reads through the old one. If
  // something throws, the field simply goes on showing its sources.
  auto owned = std::make_unique<Column>(c.type, c.size);
  const size_t n = static_cast<size_t>(rows_);
  owned->FillNull(n);
  for (size_t r = 0; r < n; ++r) {
    const Slot s = CellSlot(f, r);
    if (s.Null()) continue;
    owned->isNull[r] = 0;
    switch (c.type) {
      case FieldType::Integer: owned->ints[r] = s.Int(); break;
      // No cutting to size or dropping of time is needed here: a shown value already reads as this
      // field would hold it.
      case FieldType::String: owned->strs[r] = owned->Store(s.Str()); break;
      case FieldType::Currency: owned->curs[r] = s.Cur(); break;
      case FieldType::Date:
      case FieldType::DateTime: owned->reals[r] = s.Real(); break;
    }
  }
  // This frees the column that c refers to, so c must not be used afterwards. The values stay
  // equal, so the orders remain valid and nothing is marked.
  columns_[static_cast<size_t>(f)] = std::move(owned);
}

void MemTable::ShownRowMissing(const MemTable& source) const {
  throw Error(name_ + ": a shown row is missing from " + source.name_);
}

}  // namespace varno
