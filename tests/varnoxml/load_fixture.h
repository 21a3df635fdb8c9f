#pragma once
// The load tests' documents (the shared test documents) and a look at the
// loaded tables.
#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/memtable.h"
#include "testsupport/temp_dir.h"
#include "testsupport/test_document.h"

namespace varno::loadtest {

using test::TempDir;
using testdoc::DataFile;
using testdoc::DataFileDocument;
using testdoc::Doc;
using testdoc::Document;
using testdoc::Header;
using testdoc::Row;
using testdoc::Section;
using testdoc::Splice;
using testdoc::With;
using testdoc::Without;

// The rows of a table in the order of its active index, one text per row: the
// fields as text, "|" between them, "~" for null; UTF-8.
inline std::vector<std::string> Dump(MemTable& t) {
  std::vector<std::string> out;
  for (int pos = 0; pos < t.RecordCount(); ++pos) {
    const int row = t.RowAt(pos);
    std::string s;
    for (int f = 0; f < t.FieldCount(); ++f) {
      if (f) s += "|";
      s += t.IsNull(row, f) ? "~" : Cp1250ToUtf8(t.AsText(row, f));
    }
    out.push_back(s);
  }
  return out;
}

}  // namespace varno::loadtest
