/*
 * Collects bytes in buf_ and moves them to a temporary file when the next piece would pass kLimit.
 * onDisk_ counts the file part and buf_ holds what follows it, so CopyTo() gives the bytes back in
 * the order they were appended.
 */
#include "export/spill_buffer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/safe_file.h"

namespace varno {

SpillBuffer::SpillBuffer(SpillBuffer&& o) noexcept
    : folder_(o.folder_), target_(o.target_), buf_(std::move(o.buf_)), fd_(o.fd_), onDisk_(o.onDisk_) {
  // The source gives up the descriptor, or its destructor would close the file now used here.
  o.fd_ = -1;
  o.onDisk_ = 0;
}

SpillBuffer::~SpillBuffer() {
  if (fd_ >= 0) ::close(fd_);
}

void SpillBuffer::Clear() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  onDisk_ = 0;
  buf_.clear();
  buf_.shrink_to_fit();
}

void SpillBuffer::Append(const uint8_t* p, size_t n) {
  // A piece above the limit is still buffered whole; the next non-empty Append() then flushes it.
  if (buf_.size() + n > kLimit) Flush();
  buf_.insert(buf_.end(), p, p + n);
}

size_t SpillBuffer::ReadAt(uint64_t pos, uint8_t* p, size_t n) {
  // `pos` must not lie beyond onDisk_, or the unsigned subtraction wraps.
  const size_t want = static_cast<size_t>(std::min<uint64_t>(n, onDisk_ - pos));
  for (;;) {
    const ssize_t got = ::pread(fd_, p, want, static_cast<off_t>(pos));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) ThrowWriteError(*target_, got < 0 ? errno : EIO);
    return static_cast<size_t>(got);
  }
}

void SpillBuffer::Flush() {
  if (buf_.empty()) return;
  if (fd_ < 0) Open();
  const uint8_t* p = buf_.data();
  size_t left = buf_.size();
  while (left > 0) {
    const ssize_t n = ::pwrite(fd_, p, left, static_cast<off_t>(onDisk_));
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowWriteError(*target_, errno);
    }
    p += n;
    left -= static_cast<size_t>(n);
    // Advanced with each partial write, so the next pwrite() continues right behind it.
    onDisk_ += static_cast<uint64_t>(n);
  }
  buf_.clear();
}

void SpillBuffer::Open() {
  fd_ = ::open(folder_->c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ >= 0) return;
  // A file system without unnamed files: a named one, removed at once.
  std::string pattern = *folder_ + "/.varno-spill.XXXXXX";
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) ThrowWriteError(*target_, errno);
  ::unlink(pattern.c_str());
}

}  // namespace varno
