#pragma once
// The lines of the document being checked, read from the file a slice at a time:
// never the whole document in memory, only one slice of it and the lines read
// last. The bytes stay as they are in the file (no code page conversion).
//
// A line ends at CR LF, at a CR alone or at an LF alone. A single line break at
// the very end of the file does not make an extra empty last line; any further
// empty lines at the end are lines. A line is read back with at most its first
// 4096 characters; the rest of a longer line is never seen, and is never held
// either: however long a line is, only its first characters stay in memory.
//
// Reading goes forward. Reading the line after the one read last, or a line a
// little further on, is cheap; reading a line before the slice in memory starts
// over from the top of the file (a re-read from the system's file cache costs
// far less than holding the document). Every pass over the file compares it with
// what Load found: a file that is truncated, grows or is rewritten meanwhile
// stops the reading with a FileError instead of giving lines of another file.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "checker/line_scan.h"

namespace varno::checker {

class DocumentLines {
 public:
  static constexpr size_t kMaxLineLength = 4096;
  // Bytes read from the file at a time.
  static constexpr size_t kDefaultSliceSize = size_t{1} << 18;

  DocumentLines();
  ~DocumentLines();
  DocumentLines(const DocumentLines&) = delete;
  DocumentLines& operator=(const DocumentLines&) = delete;

  // Opens the file at `path` (Windows-1250, as every path in the program) and
  // counts its lines, reading it once; replaces the previous contents. The file
  // stays open until the next Load, Assign or Clear. Throws FileError when the
  // file cannot be read (the text names the file and the cause); only a regular
  // file can be read again for every pass.
  void Load(const std::string& path);
  // Takes the given bytes as the file's contents (used by tests).
  void Assign(std::string_view bytes);
  void Clear();
  // Bytes read from the file at a time, at least 1 (small values let tests put
  // slice ends anywhere). Takes effect at the next read from the top.
  void SetSliceSize(size_t bytes);

  int Count() const { return count_; }
  // The line at a 0-based index, at most kMaxLineLength characters; the empty
  // text at or past the end (and before the start). A line is followed by at
  // least kLinePadding readable bytes.
  //
  // The text stays valid while the lines read after it are at most the one line
  // that follows it: reading line i keeps line i - 1 readable, so a walk can look
  // one line ahead and still hold the current line. Throws FileError when the
  // file cannot be read or is no longer the file that Load counted.
  std::string_view operator[](int index) const {
    if (index < 0 || index >= count_) return {};
    const int64_t j = static_cast<int64_t>(index) - first_;
    if (j >= 0 && j < ready_) return View(static_cast<size_t>(j));
    return Fetch(index);
  }
  // Bytes of the file.
  uint64_t Size() const { return size_; }
  // Changes whenever the contents are replaced.
  uint64_t Generation() const { return generation_; }

 private:
  // The line at index first_ + j of the slice (j < ready_).
  std::string_view View(size_t j) const {
    const uint32_t begin = starts_[j];
    uint32_t end = starts_[j + 1];
    // The line's own break: LF, CR or CR LF (a line never holds CR or LF itself).
    const char* const data = buffer_.get();
    if (end > begin && data[end - 1] == '\n') --end;
    if (end > begin && data[end - 1] == '\r') --end;
    uint32_t length = end - begin;
    if (length > kMaxLineLength) length = kMaxLineLength;
    return std::string_view(data + begin, length);
  }
  std::string_view Fetch(int index) const;
  // Reads on until line `index` is complete in the buffer. Counting (index past
  // every line), it keeps no line and stops at the end of the file.
  void Fill(int64_t index, bool counting) const;
  // Moves what must stay to the front of the buffer and reads the next slice
  // after it; then finds the breaks in what came in.
  void Refill(int64_t keepLine) const;
  void FindBreaks() const;
  void Rewind() const;
  size_t ReadAt(uint64_t offset, char* into, size_t bytes) const;
  void CheckUnchanged(int64_t line) const;
  [[noreturn]] void ThrowChanged(int64_t line) const;
  void Allocate();
  void Open(uint64_t size);  // the count of a new file of `size` bytes

  // Where the bytes come from: the open file, or the bytes given to Assign.
  int fd_ = -1;
  std::string path_;
  std::string bytes_;
  uint64_t size_ = 0;
  int64_t modifiedNs_ = 0;  // the file's modification time when counted
  uint64_t generation_ = 0;
  int count_ = 0;
  bool counted_ = false;
  size_t sliceSize_ = kDefaultSliceSize;

  // The slice in memory: buffer_[0, end_) holds the kept part of the lines from
  // first_ on and what was read after them; starts_[0, ready_] are the starts of
  // the complete lines first_ .. first_ + ready_ - 1 and of the line after them.
  // Breaks have been looked for up to scanned_. Mutable: reading a line moves the
  // slice, not the document.
  size_t capacity_ = 0;
  mutable std::unique_ptr<char[]> buffer_;
  mutable std::unique_ptr<uint32_t[]> starts_;
  mutable size_t end_ = 0;
  mutable size_t scanned_ = 0;
  mutable int64_t first_ = 0;
  mutable int64_t ready_ = 0;
  mutable uint64_t fileNext_ = 0;  // the next byte of the file to read
  mutable bool atEnd_ = false;     // the whole file read and its breaks found
};

}  // namespace varno::checker
