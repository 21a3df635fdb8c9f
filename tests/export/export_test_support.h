#pragma once
// Helpers of the export tests: running programs without a shell, and reading
// written workbooks back with an independent reader. The temporary folder is the
// tests' common one.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "testsupport/temp_dir.h"

namespace varno::test {

// Runs a program (argv[0] is looked up on PATH), returns its exit status (-1 when
// it could not be run) and what it wrote to stdout; stderr goes to `err`.
int Run(const std::vector<std::string>& argv, std::string* out = nullptr, std::string* err = nullptr);

std::string ReadAll(const std::string& path);
void WriteAll(const std::string& path, const std::string& content);
std::vector<std::string> ListDir(const std::string& path);  // names, sorted, without . and ..

// One cell as the reader saw it.
struct DumpCell {
  char type = '?';      // n number, d date, s text, b blank
  std::string text;     // UTF-8, for s
  double number = 0;    // for n and d
  int format = -1;      // built-in number format id
  bool bold = false;
};

struct WorkbookDump {
  std::vector<std::string> sheets;                                 // UTF-8, in order
  std::map<std::pair<int, int>, double> widths;                    // (sheet, column)
  std::map<std::tuple<int, int, int>, DumpCell> cells;             // (sheet, row, column)
  const DumpCell* Cell(int sheet, int row, int column) const;
  int CellCount(int sheet) const;
};

// Reads the file with openpyxl (.xlsx) or xlrd (.xls) through /usr/bin/python3.
// Fails the current test (and returns an empty dump) when the reader fails.
WorkbookDump DumpWorkbook(const std::string& path);

// The structural check of an .xls file; returns "" when it passed, else the problems.
std::string CheckBiff(const std::string& path);

// The structural check of the ZIP container of an .xlsx file (zip_check.py), with
// the size from which values must be in ZIP64 fields; "" when it passed.
std::string CheckZip(const std::string& path, uint64_t zip64Threshold = 0xFFFFFFFFu);

}  // namespace varno::test
