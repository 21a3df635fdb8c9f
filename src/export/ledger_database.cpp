#include "export/ledger_database.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "common/codepage.h"
#include "common/currency.h"
#include "common/errors.h"
#include "common/json_output.h"
#include "common/safe_file.h"
#include "common/textutil.h"
#include "export/mem_to_xls.h"
#include "varnoxml/header_json.h"

namespace varno {
namespace {

// An SQL name in double quotes.
std::string Quoted(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

const char* SqlType(FieldType type) {
  switch (type) {
    case FieldType::Integer: return "INTEGER";
    case FieldType::Currency: return "REAL";
    case FieldType::String:
    case FieldType::Date:
    case FieldType::DateTime: return "TEXT";
  }
  return "TEXT";
}

// The database being written into the temporary file: the connection, closed
// before the file is put in place or thrown away.
class Database {
 public:
  Database(ReplacingFile& file, Feedback& feedback) : file_(file), feedback_(feedback) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.TempPath().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    db_.reset(db);  // closed also when the open failed, or a pragma below does
    if (rc != SQLITE_OK) Fail(rc);
    // A long statement (an index over a million rows) lets the events through and
    // stops when the user asks: the statement then ends with SQLITE_INTERRUPT.
    sqlite3_progress_handler(db, 100000, &Database::Progress, this);
    // The file is new and private until it is put in place, which also syncs it:
    // no journal, no syncs of its own, nobody else to lock out. Pages of 16 KiB
    // make the indexes of a million rows about a third faster to build.
    Exec("PRAGMA page_size = 16384; PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; "
         "PRAGMA locking_mode = EXCLUSIVE; PRAGMA cache_size = -65536");
  }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  sqlite3* Handle() const { return db_.get(); }

  void Exec(const std::string& sql) {
    const int rc = sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) Fail(rc);
  }

  // The FileError of a failed step, in the words of a failed write; Cancelled
  // when the progress handler stopped it.
  [[noreturn]] void Fail(int rc) const {
    if (rc == SQLITE_INTERRUPT) throw Cancelled();
    const int system = db_ ? sqlite3_system_errno(db_.get()) : 0;
    switch (rc & 0xFF) {
      case SQLITE_FULL: file_.Fail(ENOSPC);
      case SQLITE_NOMEM: file_.Fail(ENOMEM);
      case SQLITE_IOERR:
      case SQLITE_CANTOPEN:
        if (system != 0) file_.Fail(system);
        break;
      default: break;
    }
    file_.Fail(W("adatbázishiba: ") + Utf8ToCp1250(db_ ? sqlite3_errmsg(db_.get()) : sqlite3_errstr(rc)));
  }

 private:
  static int Progress(void* self) {
    Database& d = *static_cast<Database*>(self);
    d.feedback_.LetEventsThrough();
    return d.feedback_.CancelRequested() ? 1 : 0;
  }

  struct Close {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
  };

  ReplacingFile& file_;
  Feedback& feedback_;
  std::unique_ptr<sqlite3, Close> db_;
};

// A prepared statement, finalized when it goes.
class Statement {
 public:
  Statement(Database& db, const std::string& sql) : db_(db) {
    const int rc = sqlite3_prepare_v2(db.Handle(), sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) db.Fail(rc);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void Null(int column) { Check(sqlite3_bind_null(stmt_, column)); }
  void Integer(int column, int64_t value) { Check(sqlite3_bind_int64(stmt_, column, value)); }
  void Real(int column, double value) { Check(sqlite3_bind_double(stmt_, column, value)); }
  // The text must stay unchanged until Run().
  void Text(int column, std::string_view utf8) {
    Check(sqlite3_bind_text(stmt_, column, utf8.data(), static_cast<int>(utf8.size()), SQLITE_STATIC));
  }
  void Run() {
    const int rc = sqlite3_step(stmt_);
    if (rc != SQLITE_DONE) db_.Fail(rc);
    Check(sqlite3_reset(stmt_));
  }

 private:
  void Check(int rc) const {
    if (rc != SQLITE_OK) db_.Fail(rc);
  }

  Database& db_;
  sqlite3_stmt* stmt_ = nullptr;
};

void CreateTable(Database& db, const MemTable& table) {
  std::string sql = "CREATE TABLE " + Quoted(table.Name()) + " (";
  for (int f = 0; f < table.FieldCount(); ++f) {
    if (f > 0) sql += ", ";
    sql += Quoted(table.Field(f).name) + " " + SqlType(table.Field(f).type);
  }
  db.Exec(sql + ")");
}

// Every row of `table` in its order; one wait step per row.
// The statement that inserts `rows` rows of `fields` values each.
std::string InsertSql(const MemTable& table, int rows) {
  std::string sql = "INSERT INTO " + Quoted(table.Name()) + " VALUES ";
  for (int r = 0; r < rows; ++r) {
    sql += r > 0 ? ", (" : "(";
    for (int f = 0; f < table.FieldCount(); ++f) sql += f > 0 ? ", ?" : "?";
    sql += ")";
  }
  return sql;
}

// Every row of `table` in its order, kRowsPerInsert rows a statement (one
// statement a row spends a third of the time on stepping it); one wait step
// per row.
void InsertRows(Database& db, const MemTable& table, Feedback& feedback) {
  constexpr int kRowsPerInsert = 32;
  const int fields = table.FieldCount();
  const int n = table.RecordCount();
  Statement full(db, InsertSql(table, std::min(kRowsPerInsert, std::max(n, 1))));
  // Bound until their statement has run.
  std::vector<std::string> texts(static_cast<size_t>(fields) * kRowsPerInsert);
  for (int first = 0; first < n; first += kRowsPerInsert) {
    const int rows = std::min(kRowsPerInsert, n - first);
    std::optional<Statement> tail;
    if (rows < kRowsPerInsert) tail.emplace(db, InsertSql(table, rows));
    Statement& insert = tail ? *tail : full;
    for (int k = 0; k < rows; ++k) {
      const int row = table.RowAt(first + k);
      for (int f = 0; f < fields; ++f) {
        const int column = k * fields + f + 1;
        if (table.IsNull(row, f)) {
          insert.Null(column);
          continue;
        }
        std::string& text = texts[static_cast<size_t>(k * fields + f)];
        switch (table.Field(f).type) {
          case FieldType::Integer: insert.Integer(column, table.GetInteger(row, f)); break;
          case FieldType::Currency: insert.Real(column, CurrencyToDouble(table.GetCurrency(row, f))); break;
          case FieldType::String:
            text.clear();
            AppendCp1250AsUtf8(text, table.GetString(row, f));
            insert.Text(column, text);
            break;
          case FieldType::Date:
          case FieldType::DateTime:
            text.clear();
            AppendIsoDateTime(text, table.GetFloat(row, f), table.Field(f).type == FieldType::DateTime);
            insert.Text(column, text);
            break;
        }
      }
      feedback.WaitStep();
    }
    insert.Run();
  }
}

// One index of the database: a table and its key fields.
struct IndexDef {
  const MemTable* table;
  std::vector<std::string> fields;
};

// The indexes: each table's key (the fields of its active index), each lookup's
// key and every foreign key the join follows: the item or document field that
// gives a lookup its key. A field that an index already starts with gets none
// of its own.
std::vector<IndexDef> Indexes(const LedgerDataModule& ledger) {
  std::vector<IndexDef> indexes;
  auto add = [&](const MemTable* table, std::vector<std::string> fields) {
    for (const IndexDef& i : indexes)
      if (i.table == table && i.fields.size() >= fields.size() &&
          std::equal(fields.begin(), fields.end(), i.fields.begin()))
        return;
    indexes.push_back({table, std::move(fields)});
  };
  for (const MemTable* t : ledger.Tables()) {
    std::vector<std::string> key;
    for (int f : t->IndexFields(t->ActiveIndexName())) key.push_back(t->Field(f).name);
    if (!key.empty()) add(t, std::move(key));
  }
  const std::vector<JoinLookup> lookups = JoinLookups(ledger.Family());
  for (size_t n = 0; n < lookups.size(); ++n) {
    const JoinLookup& j = lookups[n];
    add(ledger.Table(j.Table), {j.Key});
    if (ledger.tblFkTet->FieldIndex(j.FlatKey) >= 0) {
      add(ledger.tblFkTet, {j.FlatKey});
      continue;
    }
    for (size_t m = 0; m < n; ++m)
      for (const auto& [from, to] : lookups[m].Fields)
        if (std::string_view(to) == j.FlatKey) add(ledger.Table(lookups[m].Table), {from});
  }
  return indexes;
}

void CreateIndexes(Database& db, const LedgerDataModule& ledger) {
  for (const IndexDef& i : Indexes(ledger)) {
    std::string name = i.table->Name(), columns;
    for (const std::string& f : i.fields) {
      name += "_" + f;
      columns += (columns.empty() ? "" : ", ") + Quoted(f);
    }
    db.Exec("CREATE INDEX " + Quoted(name) + " ON " + Quoted(i.table->Name()) + " (" + columns + ")");
  }
}

// A field's value in the view: column `column` of a ledger table read as the
// flat field `target` would receive it (texts cut to its size, a date without
// its time; with `nullAsZero` an empty integer as 0).
std::string ViewValue(const std::string& column, const FieldDef& source, const FieldDef& target, bool nullAsZero) {
  if (source.type == target.type || MemTable::CanShow(target.type, source.type)) {
    switch (target.type) {
      case FieldType::Integer: return nullAsZero ? "coalesce(" + column + ", 0)" : column;
      case FieldType::String:
        return source.size > target.size ? "substr(" + column + ", 1, " + std::to_string(target.size) + ")" : column;
      case FieldType::Date: return source.type == FieldType::Date ? column : "substr(" + column + ", 1, 10)";
      case FieldType::Currency:
      case FieldType::DateTime: return column;
    }
  }
  if (target.type == FieldType::String && source.type == FieldType::Integer)
    return "substr(CAST(" + column + " AS TEXT), 1, " + std::to_string(target.size) + ")";
  throw Error("No view column of type " + std::to_string(static_cast<int>(target.type)) + " for field " +
              source.name);
}

// The join of JoinLedgerItems in SQL. Every flat field starts as the item's
// field of the same name (NULL when the items have none); each lookup, in the
// join's order, is a LEFT JOIN on the first row (the lowest rowid: the tables
// are written in their order) with the key, and a found row's fields take the
// place of what the flat fields held. The items are written in their order, so
// the view keeps it by rowid.
std::string ItemViewSql(const LedgerDataModule& ledger) {
  const std::unique_ptr<MemTable> flat = NewFlatItemTable(ledger.Family());
  const MemTable& items = *ledger.tblFkTet;
  std::vector<std::string> value(static_cast<size_t>(flat->FieldCount()));  // empty: NULL
  for (int f = 0; f < flat->FieldCount(); ++f) {
    const int sf = items.FieldIndex(flat->Field(f).name);
    if (sf >= 0)
      value[static_cast<size_t>(f)] =
          ViewValue("t." + Quoted(items.Field(sf).name), items.Field(sf), flat->Field(f), false);
  }
  std::string joins;
  int n = 0;
  for (const JoinLookup& j : JoinLookups(ledger.Family())) {
    const MemTable& table = *ledger.Table(j.Table);
    // Appended, not "l" + ...: GCC 12 warns falsely (-Wrestrict) about the latter.
    std::string alias(1, 'l');
    alias += std::to_string(n++);
    const std::string& keyValue = value[static_cast<size_t>(flat->FieldByName(j.FlatKey))];
    const std::string key = keyValue.empty() ? "0" : "coalesce(" + keyValue + ", 0)";
    joins += "\n  LEFT JOIN " + Quoted(table.Name()) + " " + alias + " ON " + alias + ".rowid = (SELECT min(rowid) FROM " +
             Quoted(table.Name()) + " WHERE " + Quoted(j.Key) + " = " + key + ")";
    for (const auto& [from, to] : j.Fields) {
      const FieldDef& source = table.Field(table.FieldByName(from));
      std::string& target = value[static_cast<size_t>(flat->FieldByName(to))];
      const std::string found =
          ViewValue(alias + "." + Quoted(source.name), source, flat->Field(flat->FieldByName(to)), true);
      target = "CASE WHEN " + alias + ".rowid IS NOT NULL THEN " + found + (target.empty() ? "" : " ELSE " + target) +
               " END";
    }
  }
  std::string columns;
  for (int f = 0; f < flat->FieldCount(); ++f) {
    if (!flat->Field(f).visible) continue;
    const std::string& v = value[static_cast<size_t>(f)];
    columns += std::string(columns.empty() ? "\n  " : ",\n  ") + (v.empty() ? "NULL" : v) + " AS " +
               Quoted(Cp1250ToUtf8(flat->DisplayName(f)));
  }
  return "CREATE VIEW tetelek AS SELECT" + columns + "\nFROM " + Quoted(items.Name()) + " t" + joins +
         "\nORDER BY t.rowid";
}

// The header records as (section, field, value) rows: the records of
// AddHeaderRecords, each data file entry as the section "Fajlok/Fajl[n]".
void InsertHeader(Database& db, const DocumentHeader& header) {
  Json records = Json::object();
  AddHeaderRecords(records, header);
  Statement insert(db, "INSERT INTO fejlec VALUES (?, ?, ?)");
  auto fields = [&](const std::string& section, const Json& record) {
    for (const auto& [name, value] : record.items()) {
      if (value.is_boolean() || value.is_array()) continue;  // Found; the data files come one by one
      const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
      insert.Text(1, section);
      insert.Text(2, name);
      insert.Text(3, text);
      insert.Run();
    }
  };
  for (const auto& [section, record] : records.items()) {
    fields(section, record);
    if (!record.contains("Items")) continue;
    int n = 0;
    for (const Json& item : record["Items"]) fields(section + "/Fajl[" + std::to_string(++n) + "]", item);
  }
}

void InsertControlNumbers(Database& db, const LedgerDataModule& ledger, const DocumentHeader& header) {
  Statement insert(db, "INSERT INTO ellenorzo_szamok VALUES (?, ?, ?, ?)");
  for (const LedgerTableInfo& info : LedgerTableInfos()) {
    const MemTable* table = ledger.Table(info.Id);
    if (table == nullptr) continue;
    insert.Text(1, info.TableName);
    insert.Text(2, info.Section);  // the control number's name
    const std::string declared = Cp1250ToUtf8(header.EllenorzesRec.*info.Control);
    int32_t number = 0;
    if (TryStrToInt(declared, number))
      insert.Integer(3, number);
    else
      insert.Text(3, declared);
    insert.Integer(4, table->RecordCount());
    insert.Run();
  }
}

}  // namespace

void WriteLedgerDatabase(const LoadedDocument& document, const WriteTarget& target, Feedback& feedback) {
  if (!document.Ledger) throw Error(W("A főkönyvi táblák nincsenek betöltve."));
  const LedgerDataModule& ledger = *document.Ledger;
  ReplacingFile file(target);
  file.WrittenByName();
  {
    Database db(file, feedback);
    int rows = 0;
    for (const MemTable* t : ledger.Tables()) rows += t->RecordCount();
    feedback.WaitShow(W("A főkönyvi táblák írása az adatbázisba"), "", rows, true);
    db.Exec("BEGIN");
    for (const MemTable* t : ledger.Tables()) {
      CreateTable(db, *t);
      InsertRows(db, *t, feedback);
    }
    feedback.WaitShow(W("Az adatbázis indexeinek létrehozása"), "", 0, true);
    // An index is sorted in parts of a few MB on helper threads and merged (a
    // small cache lets the sorter split the work; it spills into temporary files
    // of its own, which the system removes however the export ends): about twice
    // as fast as one sort in memory.
    const unsigned cores = std::thread::hardware_concurrency();
    db.Exec("PRAGMA cache_size = -4096; PRAGMA threads = " + std::to_string(std::min(8u, cores > 1 ? cores - 1 : 0u)));
    CreateIndexes(db, ledger);
    db.Exec(ItemViewSql(ledger));
    db.Exec("CREATE TABLE fejlec (szakasz TEXT, mezo TEXT, ertek TEXT)");
    InsertHeader(db, document.Header);
    db.Exec("CREATE TABLE ellenorzo_szamok (tabla TEXT, nev TEXT, ellenorzo_szam INTEGER, beolvasott INTEGER)");
    InsertControlNumbers(db, ledger, document.Header);
    feedback.WaitShow(W("Az adatbázis mentése folyamatban"), "", 0, true);
    db.Exec("COMMIT");
  }
  feedback.CheckCancel();
  file.Commit();
}

}  // namespace varno
