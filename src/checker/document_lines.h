#pragma once
// The lines of the document being checked, read from the file a slice at a time:
// never the whole document in memory, only one slice of it, the lines read last
// and the length of every line (one byte a line, noted when the lines are
// counted). The bytes stay as they are in the file (no code page conversion).
//
// A line ends at CR LF, at a CR alone or at an LF alone. A single line break at
// the very end of the file does not make an extra empty last line; any further
// empty lines at the end are lines. A line is read back with at most its first
// 4096 characters; the rest of a longer line is never seen, and never read
// after the count either: only its first characters come into memory. A line
// longer than kMaxDocumentLineLength (1 MiB, as for every reader of documents)
// ends the count with an error.
//
// Reading goes forward best: the line after the one read last, or a line a
// little further on, comes from the slice in memory or the next one; a line far
// ahead or behind is read from its place in the file, found from the noted
// lengths (a re-read from the system's file cache costs far less than holding
// the document). Every slice is read from the file as
// Load found it: a file that is truncated, grows or is rewritten meanwhile stops
// the reading with a FileError instead of giving lines of another file.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "checker/short_search.h"
#include "common/feedback.h"
#include "common/fileutil.h"

namespace varno::checker {

class DocumentLines {
 public:
  static constexpr size_t kMaxLineLength = 4096;
  // Bytes read from the file at a time.
  static constexpr size_t kDefaultSliceSize = size_t{1} << 20;

  DocumentLines();
  ~DocumentLines();
  DocumentLines(const DocumentLines&) = delete;
  DocumentLines& operator=(const DocumentLines&) = delete;

  // Opens the file at `path` (the file system's bytes, as every path in the
  // program) and
  // counts its lines, reading it once; replaces the previous contents. The file
  // stays open until the next Load, Assign or Clear. Throws FileError when the
  // file cannot be read (the text names the file and the cause), when it is not
  // a regular file (a folder, a device, a FIFO: refused before anything is
  // read, as every check reads it again) and when a line is too long (the count
  // stops at the line). With a `feedback`, events are let through every few
  // megabytes of the count, and a cancel throws Cancelled. The lines are empty
  // after any of these.
  void Load(const std::string& path, Feedback* feedback = nullptr);
  // Takes the given bytes as the file's contents (used by tests).
  void Assign(std::string_view bytes);
  void Clear();
  // Bytes read from the file at a time, at least 1 (small values let tests put
  // slice ends anywhere). The next line read comes from the top again.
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
    const char* const data = buffers_[current_].get();
    if (end > begin && data[end - 1] == '\n') --end;
    if (end > begin && data[end - 1] == '\r') --end;
    uint32_t length = end - begin;
    if (length > kMaxLineLength) length = kMaxLineLength;
    return std::string_view(data + begin, length);
  }
  std::string_view Fetch(int index) const;
  // Keeps the lines from keepLine on, reads what follows them and finds the
  // lines that came in whole. `fresh`: into the other buffer, so that the lines
  // handed out from this one stay where they are.
  void Refill(int64_t keepLine, bool fresh) const;
  void MoveKeptLines(int64_t keepLine, bool fresh) const;
  void Rewind() const;
  // Makes `line`, which starts at `offset` in the file, the first of an empty
  // slice.
  void MoveTo(int64_t line, uint64_t offset) const;
  // Where a line starts in the file.
  uint64_t Offset(int64_t line) const;
  // Reading a line more than this many lines after the slice goes straight to
  // it rather than through the lines between.
  static constexpr int64_t kSkipLines = 256;
  size_t ReadAt(uint64_t offset, char* into, size_t bytes) const;
  void ReadWhole(uint64_t offset, char* into, size_t bytes, int64_t line) const;
  // Compares the file's size and time with the counted ones (before every
  // slice: a few hundred times a pass); a file cut shorter is also noticed by the
  // read that finds its end early.
  void CheckUnchanged(int64_t line) const;
  [[noreturn]] void ThrowChanged(int64_t line) const;
  void Allocate();
  // Reads the whole file once: counts its lines and notes their lengths.
  void Count(uint64_t size, Feedback* feedback);
  // Bytes of a line with its break.
  uint64_t Length(int64_t line) const {
    const uint8_t short_ = lengths_[static_cast<size_t>(line >> kLengthBlockBits)]
                                   [static_cast<size_t>(line) & ((size_t{1} << kLengthBlockBits) - 1)];
    return short_ != kLongLine ? short_ : LongLength(line);
  }
  uint64_t LongLength(int64_t line) const;

  // Where the bytes come from: the open file, or the bytes given to Assign.
  int fd_ = -1;
  std::string path_;
  std::string bytes_;
  uint64_t size_ = 0;
  int64_t modifiedNs_ = 0;  // the file's modification time when counted
  uint64_t generation_ = 0;
  int count_ = 0;
  size_t sliceSize_ = kDefaultSliceSize;

  // The length of every line with its break, in blocks of 64 Ki lines: one byte
  // a line, kLongLine for a line of kLongLine bytes or more, whose length is
  // then in longLines_ (line, bytes; in line order).
  static constexpr int kLengthBlockBits = 16;
  static constexpr uint8_t kLongLine = 255;
  std::vector<std::unique_ptr<uint8_t[]>> lengths_;
  std::vector<uint64_t> blockStarts_;  // where the first line of each block starts
  std::vector<std::pair<int64_t, uint64_t>> longLines_;

  // The slice in memory: buffers_[current_][0, end_) holds the lines first_ ..
  // first_ + ready_ - 1, which starts_[0, ready_] delimit, and the first bytes
  // of the line after them; end_ stands for fileNext_ in the file. A line longer
  // than its first characters and the padding the searches read after them is
  // held as those and its last two bytes (its break). The next slice goes into
  // the other buffer, with a copy of the line read last: the text handed out
  // for that line stays valid where it is. Mutable: reading a line moves the
  // slice, not the document.
  size_t capacity_ = 0;
  mutable std::unique_ptr<char[]> buffers_[2];
  mutable int current_ = 0;
  mutable std::unique_ptr<uint32_t[]> starts_;
  mutable size_t end_ = 0;
  mutable int64_t first_ = 0;
  mutable int64_t ready_ = 0;
  mutable uint64_t fileNext_ = 0;
  mutable size_t readSize_ = 0;  // bytes the next read asks for
};

// A line of the document named by its index, read only when its text is asked
// for: an action that looks at few of the lines it is given takes them as
// `auto` and leaves the others unread.
class LazyLine {
 public:
  LazyLine(const DocumentLines& lines, int index) : lines_(&lines), index_(index) {}
  operator std::string_view() const { return (*lines_)[index_]; }

 private:
  const DocumentLines* lines_;
  int index_;
};

}  // namespace varno::checker
