#pragma once
// A small loaded document for the join and export tests: the ledger tables of a
// schema version filled in code, and the header records.
#include <initializer_list>
#include <string>
#include <utility>
#include <variant>

#include "common/memtable.h"
#include "varnoxml/document.h"

namespace varno::test {

struct Null {};
// A cell value: Null, an integer, a double (currency, date serial) or UTF-8 text.
using Val = std::variant<Null, int, double, const char*>;

// Appends a row; fields not named stay null.
void AddRow(MemTable* table, std::initializer_list<std::pair<const char*, Val>> cells);

// A document of `version` whose ledger tables hold the fixture below and whose
// header records hold recognisable texts; no flat item table yet.
//
// Documents: BIZID 10 (journal 1, period 1, 2012-03-15) and 20 (journal 2, 2012-03-16).
// Items, added out of order: (20,7), (20,3), (10,1), (99,1) - document 99 does not
// exist. Partner KOD 0 exists; item (20,3) has no PARTNER. Debit account of item
// (10,1) has no foreign code. PUAZO of (20,7) has 30 characters.
LoadedDocument LoadFixture(const std::string& version);

constexpr double kMarch15 = 40983;                    // 2012-03-15
constexpr double kMarch15At1430 = 40983 + 14.5 / 24;  // 2012-03-15 14:30
extern const char* const kLongPuazo;                  // 30 characters

}  // namespace varno::test
