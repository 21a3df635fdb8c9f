/*
 * Cuts a file into lines by searching one reused block for line feeds. ReadLine works on the
 * unread bytes between pos_ and len_, calls Fill when they run out, and gathers a line cut by the
 * end of a block in carry_. Offset and line number move along with it, so a caller can note both
 * and return there later through Seek. Open has to succeed before lines can be read.
 */
#include "varnoxml/line_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/codepage.h"
#include "common/errors.h"
#include "common/file_errors.h"
#include "common/fileutil.h"

namespace varno {
namespace {

[[noreturn]] void ThrowFileError(const char* what, const std::string& path, int err) {
  throw FileError(W(what) + ShownPath(path) + " (" + ReadErrorReason(err) + ")");
}

std::string_view WithoutCr(std::string_view s) {
  if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
  return s;
}

[[noreturn]] void ThrowLineTooLong(const std::string& path, int64_t lineNumber) {
  throw FileError(LineTooLongText(path, lineNumber));
}

}  // namespace

LineReader::LineReader() = default;

LineReader::~LineReader() { Close(); }

void LineReader::Open(const std::string& path) {
  Close();
  // fd_ and path_ change only after both checks, so a failed Open leaves the reader closed.
  const OpenedForReading file = OpenRegularFile(path);
  if (file.Refused()) throw FileError(NotRegularFileText(path, file.kind));
  if (!file.Opened()) ThrowFileError("A fájl nem nyitható meg olvasásra: ", path, file.error);
  fd_ = file.fd;
  path_ = path;
  if (!block_) block_ = std::make_unique<char[]>(kBlockSize);
  pos_ = len_ = 0;
  eof_ = false;
  carry_.clear();
  carryPending_ = false;
  lineNumber_ = 0;
  blockStart_ = fileOffset_ = 0;
}

void LineReader::Seek(int64_t offset, int64_t lineNumber) {
  carry_.clear();
  carryPending_ = false;
  lineNumber_ = lineNumber;
  // With blockStart_ 1048576 and len_ 1000, offset 1048600 just sets pos_ to 24. After the read
  // that found the end of the file len_ is 0, so this branch is skipped and eof_ is cleared below.
  if (len_ > 0 && offset >= blockStart_ && offset < blockStart_ + static_cast<int64_t>(len_)) {
    pos_ = static_cast<size_t>(offset - blockStart_);  // in the block read last
    return;
  }
  if (fd_ < 0 || ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0)
    ThrowFileError("A fájl olvasása nem sikerült: ", path_, fd_ < 0 ? EBADF : errno);
  pos_ = len_ = 0;
  eof_ = false;
  blockStart_ = fileOffset_ = offset;
}

void LineReader::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  pos_ = len_ = 0;
  eof_ = true;
  carry_.clear();
  carryPending_ = false;
}

bool LineReader::Fill() {
  if (eof_ || fd_ < 0) return false;
  ssize_t n;
  do {
    n = ::read(fd_, block_.get(), kBlockSize);
  } while (n < 0 && errno == EINTR);
  if (n < 0) ThrowFileError("A fájl olvasása nem sikerült: ", path_, errno);
  pos_ = 0;
  len_ = static_cast<size_t>(n);
  // Taken before fileOffset_ advances, so that blockStart_ + pos_ stays the file offset of the
  // next unread byte.
  blockStart_ = fileOffset_;
  fileOffset_ += n;
  if (n == 0) eof_ = true;
  return n > 0;
}

bool LineReader::ReadLine(std::string_view& line) {
  // Cleared only now, because the view returned by the previous call may point into carry_.
  if (!carryPending_) carry_.clear();
  for (;;) {
    if (pos_ < len_) {
      const char* start = block_.get() + pos_;
      const size_t avail = len_ - pos_;
      const char* nl = static_cast<const char*>(std::memchr(start, '\n', avail));
      if (nl != nullptr) {
        const size_t n = static_cast<size_t>(nl - start);
        // For "ab\r\n" n is 3: pos_ moves past the LF by 4 and the view becomes "ab".
        pos_ += n + 1;
        ++lineNumber_;
        if (!carryPending_) {
          line = WithoutCr(std::string_view(start, n));
        } else {
          // The extra byte leaves room for a CR; if that byte is no CR, the check after the
          // trimming rejects the line.
          if (carry_.size() + n > kMaxLineLength + 1) ThrowLineTooLong(path_, lineNumber_);
          carry_.append(start, n);
          carryPending_ = false;
          line = WithoutCr(carry_);
        }
        if (line.size() > kMaxLineLength) ThrowLineTooLong(path_, lineNumber_);
        return true;
      }
      // The line goes on in the next block; more than the longest line allowed
      // (and its CR) is never kept.
      if (carry_.size() + avail > kMaxLineLength + 1) ThrowLineTooLong(path_, lineNumber_ + 1);
      carry_.append(start, avail);
      carryPending_ = true;
      pos_ = len_;
    }
    if (!Fill()) {
      // The last line had no LF. A file ending in LF has nothing pending here, so no empty line is
      // added.
      if (carryPending_) {
        carryPending_ = false;
        ++lineNumber_;
        line = WithoutCr(carry_);
        if (line.size() > kMaxLineLength) ThrowLineTooLong(path_, lineNumber_);
        return true;
      }
      line = {};
      return false;
    }
  }
}

}  // namespace varno
