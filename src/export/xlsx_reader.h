#pragma once
// Reading the cells of an .xlsx workbook back, as a spreadsheet program saved
// it: the package through libzip, its parts through libxml2's streaming reader.
//
// What LibreOffice and Excel write is read: shared strings (rich text runs
// joined, phonetic runs left out), inline strings, numbers, formula results,
// booleans and errors; cells and rows with or without their references, rows in
// any order. Formats are not read. A part may unpack to at most kMaxPartBytes; a
// document type declaration is refused, so no entity is ever expanded.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace varno {

struct SheetCell {
  enum class Kind : uint8_t { Number, Text, Boolean, Error };
  int column = 0;  // 0-based
  Kind kind = Kind::Number;
  double number = 0;  // Number, Boolean (0 or 1)
  std::string text;   // Text (Windows-1250), Error (its code, "#N/A")
};

struct SheetRow {
  int row = 0;  // 0-based
  std::vector<SheetCell> cells;  // those with a value, in the order of the file
};

class XlsxReader {
 public:
  static constexpr uint64_t kMaxPartBytes = uint64_t{1} << 30;

  // Opens the workbook at `path` and reads its sheet list and shared strings.
  // Throws FileError when the file cannot be read (the path and the reason in
  // Hungarian) and Error when it is not an .xlsx workbook.
  explicit XlsxReader(const std::string& path);
  ~XlsxReader();
  XlsxReader(const XlsxReader&) = delete;
  XlsxReader& operator=(const XlsxReader&) = delete;

  // The sheet names in workbook order (Windows-1250).
  const std::vector<std::string>& SheetNames() const;
  bool HasSheet(std::string_view name) const;

  // Calls `visit` for every row of the sheet that has a cell with a value, in
  // the order of the file. Throws Error for a sheet it cannot read; whatever
  // `visit` throws passes through.
  void ReadSheet(std::string_view name, const std::function<void(const SheetRow&)>& visit);

  struct Impl;  // the open package, its sheets and shared strings

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace varno
