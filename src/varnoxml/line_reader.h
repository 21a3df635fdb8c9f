#pragma once
// Fast line-by-line reading of a document. The file is read in large blocks; a
// line is handed out as a view into the block (or into one reused buffer when it
// spans two blocks), so reading allocates nothing per line.
//
// A line ends at LF; a CR right before the LF (or at the very end of the file) is
// not part of the line. The last line needs no line end. Lines may be of any
// length; a lone CR inside a line is an ordinary character.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace varno {

class LineReader {
 public:
  static constexpr size_t kBlockSize = size_t{1} << 20;

  LineReader();
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Opens the file at the Windows-1250 path. Throws FileError when it cannot be
  // opened. An open file is closed first.
  void Open(const std::string& path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  // The next line, without its line end. Returns false at the end of the file,
  // and `line` is then empty. The view stays valid until the next call or Close.
  // Throws FileError when reading fails.
  bool ReadLine(std::string_view& line);

  // Lines handed out so far (the number of the line read last).
  int64_t LineNumber() const { return lineNumber_; }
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
};

}  // namespace varno
