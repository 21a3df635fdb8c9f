#pragma once
// Fast line-by-line reading of a document. The file is read in large blocks; a
// line is handed out as a view into the block (or into one reused buffer when it
// spans two blocks), so reading allocates nothing per line.
//
// A line ends at LF; a CR right before the LF (or at the very end of the file) is
// not part of the line. The last line needs no line end. A lone CR inside a line
// is an ordinary character.
//
// A line may be up to kMaxLineLength bytes long. The longest line a document
// needs is far shorter: the longest value the format gives a length for has 255
// characters, which is at most 1530 bytes even with every character written as
// "&quot;", plus its two tags and the indentation, about 1.6 KB; the checker
// reads no more than 4096 characters of a line. A longer line is reported as an
// error as soon as its first kMaxLineLength + 1 bytes have been read, so the
// reader never holds more than two blocks and one line, whatever the file holds
// (a file of zeros without a line break, a value of hundreds of megabytes).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/fileutil.h"

namespace varno {

class LineReader {
 public:
  static constexpr size_t kBlockSize = size_t{1} << 20;
  static constexpr size_t kMaxLineLength = kMaxDocumentLineLength;  // bytes, the line end not counted

  LineReader();
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Opens the file at the path. Throws FileError when it cannot be
  // opened or is not a regular file (a folder, a device, a FIFO: refused without
  // waiting or reading). An open file is closed first.
  void Open(const std::string& path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  // The next line, without its line end. Returns false at the end of the file,
  // and `line` is then empty. The view stays valid until the next call or Close.
  // Throws FileError when reading fails and when the line is longer than
  // kMaxLineLength (the message names the line's number, not its content).
  bool ReadLine(std::string_view& line);

  // Lines handed out so far (the number of the line read last).
  int64_t LineNumber() const { return lineNumber_; }

  // The file offset where the next line starts.
  int64_t Offset() const { return blockStart_ + static_cast<int64_t>(pos_); }
  // Goes on reading from `offset` (a line start), counting the lines as if
  // `lineNumber` lines came before it. Throws FileError when the file cannot be
  // positioned.
  void Seek(int64_t offset, int64_t lineNumber);
  const std::string& Path() const { return path_; }

 private:
  bool Fill();  // next block; false at the end of the file

  int fd_ = -1;
  std::string path_;
  std::unique_ptr<char[]> block_;
  size_t pos_ = 0;
  size_t len_ = 0;
  bool eof_ = false;
  std::string carry_;        // a line that spans blocks
  bool carryPending_ = false;  // carry_ holds the start of an unfinished line
  int64_t lineNumber_ = 0;
  int64_t blockStart_ = 0;  // the file offset of block_[0]
  int64_t fileOffset_ = 0;  // of the next block to read
};

}  // namespace varno
