// The .xlsx form, written by libxlsxwriter in its constant-memory mode: each
// sheet's rows go to a temporary file as soon as the next row starts, so memory
// stays flat however many rows there are.
#include <xlsxwriter.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "common/codepage.h"
#include "common/errors.h"
#include "export/safe_file.h"
#include "export/workbook_writer_impl.h"

namespace varno {
namespace {

// UTF-8 of every Windows-1250 byte, computed once.
struct Utf8Table {
  char bytes[256][4];
  uint8_t length[256];
  Utf8Table() {
    for (int c = 0; c < 256; ++c) {
      const std::string u = Cp1250ToUtf8(std::string(1, static_cast<char>(c)));
      length[c] = static_cast<uint8_t>(u.size());
      std::memcpy(bytes[c], u.data(), u.size());
    }
  }
};

const Utf8Table& Utf8Of() {
  static const Utf8Table table;
  return table;
}

class XlsxWriter final : public WorkbookWriter {
 public:
  explicit XlsxWriter(const std::string& path) : file_(path), tmpdir_(file_.Folder()) {
    // libxlsxwriter opens the file by its name when the workbook is closed.
    file_.WrittenByName();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // Its temporary files on the target's disk: a disk that fills up then also
    // makes the final write fail, which is checked, instead of only the temporary
    // files, which libxlsxwriter does not check.
    options.tmpdir = tmpdir_.data();
    workbook_ = workbook_new_opt(file_.TempPath().c_str(), &options);
    if (workbook_ == nullptr) ThrowWriteError(path, W("a munkafüzet nem hozható létre"));
    // format_* only fails when memory runs out; then the workbook is dropped.
    bold_ = NewFormat();
    format_set_bold(bold_);
    for (int i = 0; i < 3; ++i) {
      date_[i] = NewFormat();
      format_set_num_format_index(date_[i], static_cast<uint8_t>(kDateFormats[i]));
    }
  }

  ~XlsxWriter() override {
    // Given up before Save: drop everything without writing.
    if (workbook_ != nullptr) lxw_workbook_free(workbook_);
  }

  int AddSheet(std::string_view name) override {
    Usable();
    CheckSheetName(name, names_);
    const std::string utf8 = Cp1250ToUtf8(name);
    lxw_worksheet* ws = workbook_add_worksheet(workbook_, utf8.c_str());
    if (ws == nullptr) throw Error(W("A munkalap nem hozható létre: ") + std::string(name));
    names_.emplace_back(name);
    sheets_.push_back(Sheet{ws, -1});
    return static_cast<int>(sheets_.size()) - 1;
  }

  void SetColumnWidth(int sheet, int column, double characters) override {
    Sheet& s = SheetAt(sheet);
    CheckColumn(column, kXlsxMaxColumns);
    Check(worksheet_set_column(s.ws, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column),
                               characters, nullptr));
  }

  void WriteNumber(int sheet, int row, int column, double value) override {
    Sheet& s = Position(sheet, row, column);
    CheckFinite(value);
    Check(worksheet_write_number(s.ws, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                                 value, nullptr));
  }

  void WriteDate(int sheet, int row, int column, double serial) override {
    Sheet& s = Position(sheet, row, column);
    CheckFinite(serial);
    lxw_format* format = date_[0];
    switch (DateFormatOf(serial)) {
      case DateFormat::Date: format = date_[0]; break;
      case DateFormat::Time: format = date_[1]; break;
      case DateFormat::DateTime: format = date_[2]; break;
    }
    Check(worksheet_write_number(s.ws, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                                 serial, format));
  }

  void WriteText(int sheet, int row, int column, std::string_view text, bool bold) override {
    Sheet& s = Position(sheet, row, column);
    if (text.size() > static_cast<size_t>(kMaxCellTextLength))
      throw Error(W("Túl hosszú szöveg egy cellában (legfeljebb 32767 karakter)."));
    lxw_format* format = bold ? bold_ : nullptr;
    if (text.empty()) {
      if (bold)
        Check(worksheet_write_blank(s.ws, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                                    format));
      return;
    }
    const Utf8Table& t = Utf8Of();
    utf8_.resize(text.size() * 3 + 1);
    char* out = utf8_.data();
    for (unsigned char c : text) {
      if (c < 0x80) {
        *out++ = static_cast<char>(c);
      } else {
        std::memcpy(out, t.bytes[c], 4);
        out += t.length[c];
      }
    }
    *out = '\0';
    Check(worksheet_write_string(s.ws, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                                 utf8_.data(), format));
  }

  void Save(const SaveProgress& progress) override {
    Usable();
    if (sheets_.empty()) AddSheet(W("Munka1"));  // a workbook has at least one sheet
    lxw_workbook* workbook = workbook_;
    workbook_ = nullptr;  // closing frees it, whatever the result
    // libxlsxwriter writes each sheet's last row when it closes the workbook and
    // never checks its temporary files. Write those rows now and check the files
    // here, so that a failed temporary write is reported instead of being packed.
    int writeError = 0;
    for (Sheet& s : sheets_) {
      if (s.ws->optimize_row != nullptr) lxw_worksheet_write_single_row(s.ws);
      FILE* f = s.ws->optimize_tmpfile;
      if (f != nullptr && (std::fflush(f) != 0 || std::ferror(f)) && writeError == 0)
        writeError = errno != 0 ? errno : EIO;
    }
    if (writeError != 0) {
      lxw_workbook_free(workbook);
      ThrowWriteError(file_.Target(), writeError);
    }
    // Packing a big workbook takes a while and happens inside one library call;
    // run it beside the caller, who hears of it through `progress` meanwhile. The
    // library call cannot be stopped halfway: when `progress` gives the save up,
    // the packing runs to its end and its file is then dropped.
    lxw_error result = LXW_NO_ERROR;
    int closeErrno = 0;
    std::atomic<bool> done{false};
    std::thread packer([&] {
      errno = 0;
      result = workbook_close(workbook);
      closeErrno = errno;
      done.store(true, std::memory_order_release);
    });
    std::exception_ptr givenUp;
    while (!done.load(std::memory_order_acquire)) {
      if (progress && !givenUp) {
        try {
          progress(0, 0);
        } catch (...) {
          givenUp = std::current_exception();
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    packer.join();
    if (givenUp) std::rethrow_exception(givenUp);
    if (result != LXW_NO_ERROR) {
      const bool fileProblem = result == LXW_ERROR_CREATING_XLSX_FILE || result == LXW_ERROR_CREATING_TMPFILE ||
                               result == LXW_ERROR_READING_TMPFILE || result == LXW_ERROR_ZIP_FILE_OPERATION ||
                               result == LXW_ERROR_ZIP_FILE_ADD || result == LXW_ERROR_ZIP_CLOSE ||
                               result == LXW_ERROR_ZIP_BAD_ZIP_FILE || result == LXW_ERROR_ZIP_INTERNAL_ERROR;
      if (fileProblem && closeErrno != 0) ThrowWriteError(file_.Target(), closeErrno);
      ThrowWriteError(file_.Target(), Utf8ToCp1250(lxw_strerror(result)));
    }
    file_.Commit();
  }

  int SheetCount() const override { return static_cast<int>(sheets_.size()); }

 private:
  static constexpr DateFormat kDateFormats[3] = {DateFormat::Date, DateFormat::Time, DateFormat::DateTime};

  struct Sheet {
    lxw_worksheet* ws;
    int lastRow;
  };

  lxw_format* NewFormat() {
    lxw_format* f = workbook_add_format(workbook_);
    if (f == nullptr) {
      lxw_workbook_free(workbook_);
      workbook_ = nullptr;
      throw Error(W("Nincs elég memória."));
    }
    return f;
  }

  void Usable() const { CheckUsable(workbook_ != nullptr); }

  Sheet& SheetAt(int sheet) {
    Usable();
    CheckSheetIndex(sheet, sheets_.size());
    return sheets_[static_cast<size_t>(sheet)];
  }

  Sheet& Position(int sheet, int row, int column) {
    Sheet& s = SheetAt(sheet);
    CheckColumn(column, kXlsxMaxColumns);
    CheckRow(row, kXlsxMaxRows, s.lastRow);
    s.lastRow = row;
    return s;
  }

  void Check(lxw_error e) const {
    if (e != LXW_NO_ERROR) throw Error(W("Hiba a munkafüzet írásakor: ") + Utf8ToCp1250(lxw_strerror(e)));
  }

  ReplacingFile file_;
  std::string tmpdir_;  // libxlsxwriter keeps the pointer
  lxw_workbook* workbook_ = nullptr;
  lxw_format* bold_ = nullptr;
  lxw_format* date_[3] = {};
  std::vector<Sheet> sheets_;
  std::vector<std::string> names_;
  std::string utf8_;
};

}  // namespace

std::unique_ptr<WorkbookWriter> NewXlsxWriter(const std::string& path) {
  return std::make_unique<XlsxWriter>(path);
}

}  // namespace varno
