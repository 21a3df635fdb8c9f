#pragma once
// The items of an analysis's list in a table of their own: what the record
// browser shows of a test's items, a digit's items or a recorder's items.
#include <cstdint>
#include <memory>
#include <vector>

#include "common/feedback.h"
#include "common/memtable.h"
#include "varnoxml/document.h"

namespace varno::analysis {

// The table whose positions name the items: the flat item table once it is
// built, else the item table itself (the same order).
const MemTable& ItemTableOf(const LoadedDocument& document);

// A copy of the rows of `table` at the given positions (in its active order),
// in that order, with the table's fields. Opens the wait window "A tételek
// összegyűjtése" with a bar over the positions; throws Cancelled when the user
// stops it. Positions outside the table are passed over.
std::unique_ptr<MemTable> CopyItems(const MemTable& table, const std::vector<int32_t>& positions, Feedback& feedback);

}  // namespace varno::analysis
