// The table's definition, its lifecycle and its cells.
#include "common/memtable.h"

#include <climits>
#include <cstdio>

#include "common/codepage.h"
#include "common/currency.h"
#include "common/errors.h"
#include "common/memtable_storage.h"
#include "common/textutil.h"

namespace varno {

MemTable::MemTable(std::string name) : name_(std::move(name)) {}
MemTable::~MemTable() = default;

// `columns_` and `fields_` grow in step, so the returned number indexes both. Rows must not exist
// yet, because the new column would have no cells for them.
int MemTable::AddField(FieldDef def) {
  if (rows_ > 0) throw Error("Cannot add a field to table " + name_ + " while it holds rows");
  // A string field without a size gets 255 bytes; SetString later cuts values to this size.
  if (def.type == FieldType::String && def.size <= 0) def.size = 255;
  if (def.size > 0xFFFFFF) def.size = 0xFFFFFF;
  // Built before the next line moves `def` away.
  columns_.push_back(std::make_unique<Column>(def.type, def.size));
  fields_.push_back(std::move(def));
  return static_cast<int>(fields_.size()) - 1;
}

void MemTable::AddIndex(const std::string& indexName, const std::vector<std::string>& fieldNames) {
  auto idx = std::make_unique<Index>();
  idx->name = indexName;
  // Names are resolved to field numbers here, so the fields must have been added first; an unknown
  // name throws before the index joins the table.
  for (const auto& fn : fieldNames) idx->fields.push_back(FieldByName(fn));
  indexes_.push_back(std::move(idx));
}

void MemTable::SetActiveIndex(const std::string& indexName) {
  // Cleared before the search: an empty name therefore selects no index, and an unknown one throws
  // with none selected.
  activeIndex_ = -1;
  activeIndexName_.clear();
  if (!indexName.empty()) {
    for (size_t i = 0; i < indexes_.size(); ++i)
      if (indexes_[i]->name == indexName) activeIndex_ = static_cast<int>(i);
    if (activeIndex_ < 0) throw Error("Index '" + indexName + "' not found in " + name_);
    activeIndexName_ = indexName;
  }
  inverseReady_.store(false, std::memory_order_relaxed);
  ++generation_;
}

std::vector<std::string> MemTable::IndexNames() const {
  std::vector<std::string> out;
  for (const auto& i : indexes_) out.push_back(i->name);
  return out;
}

std::vector<int> MemTable::IndexFields(const std::string& indexName) const {
  for (const auto& i : indexes_)
    if (i->name == indexName) return i->fields;
  // An unknown index gives an empty list here, whereas SetActiveIndex throws.
  return {};
}

// Compares names exactly, case included, by a scan from the first field. Code that visits many
// rows does better to look a number up once and keep it.
int MemTable::FieldIndex(std::string_view fieldName) const {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].name == fieldName) return static_cast<int>(i);
  return -1;
}

int MemTable::FieldByName(std::string_view fieldName) const {
  const int f = FieldIndex(fieldName);
  if (f < 0) throw Error(name_ + ": Field '" + std::string(fieldName) + "' not found");
  return f;
}

std::string MemTable::DisplayName(int f) const {
  const auto& d = Field(f);
  return d.displayLabel.empty() ? d.name : d.displayLabel;
}

// Drops the contents but keeps the definition: fields, columns and indexes stay, so the table can
// be opened and filled again without being defined anew.
void MemTable::Close() {
  for (auto& c : columns_) c->Clear();
  for (auto& i : indexes_) {
    i->order.clear();
    // clear() alone would keep the capacity allocated.
    i->order.shrink_to_fit();
  }
  OrdersChanged();
  // With no rows left, CheckRow turns down every cell access from here on.
  rows_ = committedRows_ = 0;
  state_ = State::Browse;
  cursorRow_ = editRow_ = -1;
  inverse_.clear();
  open_ = false;
  ++generation_;
}

void MemTable::Open() { open_ = true; }

void MemTable::Reserve(int rows) {
  // Columns marked `shown` are passed over; a setter that reaches one materializes it first, in
  // CellColumn.
  for (auto& c : columns_)
    if (!c->shown) c->Reserve(static_cast<size_t>(rows));
}

// ---- cells

void MemTable::CheckRow(int row, int f) const {
  if (row < 0 || row >= rows_ || f < 0 || f >= FieldCount())
    throw Error(name_ + ": no such row or field");
}

const MemTable::Column& MemTable::CellColumn(int row, int f) const {
  CheckRow(row, f);
  return *columns_[static_cast<size_t>(f)];
}

MemTable::Column& MemTable::CellColumn(int row, int f) {
  CheckRow(row, f);
  // The setters get their column here, so a `shown` column is materialized before anything is
  // written to it. The const overload leaves it as it is.
  if (columns_[static_cast<size_t>(f)]->shown) Materialize(f);
  return *columns_[static_cast<size_t>(f)];
}

bool MemTable::IsNull(int row, int f) const {
  // The check has to come before the cast: a negative row turned into size_t would be an enormous
  // offset.
  CheckRow(row, f);
  return CellSlot(f, static_cast<size_t>(row)).Null();
}

int32_t MemTable::GetInteger(int row, int f) const {
  CheckRow(row, f);
  return CellSlot(f, static_cast<size_t>(row)).Int();
}

double MemTable::GetFloat(int row, int f) const {
  CheckRow(row, f);
  return CellSlot(f, static_cast<size_t>(row)).Real();
}

int64_t MemTable::GetCurrency(int row, int f) const {
  CheckRow(row, f);
  return CellSlot(f, static_cast<size_t>(row)).Cur();
}

std::string_view MemTable::GetString(int row, int f) const {
  const Column& c = CellColumn(row, f);
  // A field of another type gives an empty view and no conversion; AsText is the one that formats
  // any type.
  if (c.type != FieldType::String) return {};
  return CellSlot(f, static_cast<size_t>(row)).Str();
}

// Fills just one of the two outputs, `text` for a string field and `number` for the others. For a
// null cell it returns false and touches neither, so old values in the caller's variables remain.
bool MemTable::ReadCell(int row, int f, double& number, std::string_view& text) const {
  CheckRow(row, f);
  const Slot s = CellSlot(f, static_cast<size_t>(row));
  if (s.Null()) return false;
  if (columns_[static_cast<size_t>(f)]->type == FieldType::String) text = s.Str();
  else number = s.Real();
  return true;
}

std::string MemTable::AsText(int row, int f) const {
  const Column& c = CellColumn(row, f);
  const Slot s = CellSlot(f, static_cast<size_t>(row));
  // Null and an empty string both come out as "", so a caller who must tell them apart asks
  // IsNull.
  if (s.Null()) return {};
  switch (c.type) {
    case FieldType::Integer: return std::to_string(s.Int());
    case FieldType::String: return std::string(s.Str());
    case FieldType::Currency: return CurrencyText(s.Cur());
    case FieldType::Date: return FormatDisplayDate(s.Real());
    case FieldType::DateTime: return FormatDisplayDateTime(s.Real());
  }
  return {};
}

void MemTable::SetNull(int row, int f) {
  Column& c = CellColumn(row, f);
  // Only the flag changes; the old value stays in its array until a setter overwrites it and
  // resets the flag.
  c.isNull[static_cast<size_t>(row)] = 1;
  TouchField(f);
}

// The pattern of all the typed setters: a value of the column's own type is stored, its null flag
// reset and the field touched; any other is converted and passed to the setter for that type. A
// conversion that throws therefore leaves the cell unchanged.
void MemTable::SetInteger(int row, int f, int32_t value) {
  Column& c = CellColumn(row, f);
  const size_t r = static_cast<size_t>(row);
  switch (c.type) {
    case FieldType::Integer:
      c.ints[r] = value;
      c.isNull[r] = 0;
      TouchField(f);
      return;
    case FieldType::String: SetString(row, f, std::to_string(value)); return;
    // Widened before the multiplication, so the product is formed in 64 bits.
    case FieldType::Currency: SetCurrency(row, f, int64_t(value) * kCurrencyScale); return;
    default: SetFloat(row, f, value); return;
  }
}

namespace {

[[noreturn]] void ThrowTooLargeForAnInteger() { throw ConvertError(W("Az érték túl nagy egy egész számhoz")); }
[[noreturn]] void ThrowTooLargeForAnAmount() { throw ConvertError(W("Az érték túl nagy egy összeghez")); }

}  // namespace

void MemTable::SetFloat(int row, int f, double value) {
  Column& c = CellColumn(row, f);
  const size_t r = static_cast<size_t>(row);
  switch (c.type) {
    case FieldType::Integer: {
      const double v = RoundHalfEven(value);
      // Tested after rounding, so 2147483647.4 still fits. The negated form also catches NaN, for
      // which both comparisons are false; casting such a value to int32_t would be undefined.
      if (!(v >= -2147483648.0 && v <= 2147483647.0)) ThrowTooLargeForAnInteger();
      SetInteger(row, f, static_cast<int32_t>(v));
      return;
    }
    case FieldType::String: {
      char buf[64];
      // Fifteen significant digits hide binary noise: the sum 0.1 + 0.2 is stored as "0.3".
      std::snprintf(buf, sizeof buf, "%.15g", value);
      SetString(row, f, buf);
      return;
    }
    case FieldType::Currency: {
      int64_t amount;
      if (!TryCurrencyFromDouble(value, amount)) ThrowTooLargeForAnAmount();
      SetCurrency(row, f, amount);
      return;
    }
    // A date keeps whole days, so 45000.75 becomes 45000. Rounding goes down and not towards zero:
    // -1.25 becomes -2.
    case FieldType::Date: value = std::floor(value); [[fallthrough]];
    case FieldType::DateTime:
      c.reals[r] = value;
      c.isNull[r] = 0;
      TouchField(f);
      return;
  }
}

void MemTable::SetCurrency(int row, int f, int64_t value) {
  Column& c = CellColumn(row, f);
  const size_t r = static_cast<size_t>(row);
  switch (c.type) {
    case FieldType::Currency:
      c.curs[r] = value;
      c.isNull[r] = 0;
      TouchField(f);
      return;
    case FieldType::Integer: {
      // Whole units, halves to the even neighbour.
      int64_t units = value / kCurrencyScale;
      // Division truncates towards zero, so `rest` has the sign of `value` and tells which way to
      // round.
      const int64_t rest = value % kCurrencyScale;
      const int64_t twice = 2 * (rest < 0 ? -rest : rest);
      // Doubling the remainder compares it with one half without fractions. An amount of 2.5 has
      // units 2, which is even, and stays 2; 3.5 goes to 4 and -3.5 to -4.
      if (twice > kCurrencyScale || (twice == kCurrencyScale && units % 2 != 0)) units += rest < 0 ? -1 : 1;
      // Checked in 64 bits before the cast, which would otherwise lose the upper bits.
      if (units < INT32_MIN || units > INT32_MAX) ThrowTooLargeForAnInteger();
      SetInteger(row, f, static_cast<int32_t>(units));
      return;
    }
    case FieldType::String: SetString(row, f, CurrencyText(value)); return;
    case FieldType::Date:
    case FieldType::DateTime: SetFloat(row, f, CurrencyToDouble(value)); return;
  }
}

// Follows SetFloat's rules for every field type, so a Date field drops the time of day.
void MemTable::SetDateTime(int row, int f, double serial) { SetFloat(row, f, serial); }

void MemTable::SetString(int row, int f, std::string_view value) {
  Column& c = CellColumn(row, f);
  const size_t r = static_cast<size_t>(row);
  switch (c.type) {
    case FieldType::String:
      // Excess bytes are dropped without an error: with a size of 5, "abcdefg" is stored as
      // "abcde".
      if (value.size() > static_cast<size_t>(c.size)) value = value.substr(0, static_cast<size_t>(c.size));
      c.strs[r] = c.Store(value);
      c.isNull[r] = 0;
      TouchField(f);
      return;
    case FieldType::Integer: SetInteger(row, f, StrToInt(value)); return;
    case FieldType::Currency: {
      int64_t amount;
      if (!TryParseAmount4(value, amount)) {
        // Called only for the exception it throws on unreadable text. If it returns, the text was
        // a number after all, and its size is what failed.
        StrToFloat(ReplaceAll(value, ".", ","));  // not a number: its own message
        ThrowTooLargeForAnAmount();
      }
      SetCurrency(row, f, amount);
      return;
    }
    case FieldType::Date:
    case FieldType::DateTime: {
      double s;
      if (!TryParseDisplayDateTime(value, s))
        throw ConvertError("'" + std::string(value) + W("' nem érvényes dátum és időpont"));
      // Goes through SetFloat so that a Date field loses the time part of the text.
      SetFloat(row, f, s);
      return;
    }
  }
}

}  // namespace varno
