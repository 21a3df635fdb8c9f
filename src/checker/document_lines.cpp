#include "checker/document_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/codepage.h"
#include "common/dialogs.h"
#include "common/errors.h"
#include "common/fileutil.h"

namespace varno::checker {
namespace {

[[noreturn]] void ThrowReadError(const std::string& path, const std::string& reason) {
  // The path as the user gave it, then the reason.
  throw FileError(W("A fájl nem olvasható: ") + path + " (" + reason + ")");
}

[[noreturn]] void ThrowReadError(const std::string& path, int error) {
  ThrowReadError(path, PathFromNative(std::strerror(error)));
}

// What is kept of a line longer than any line is read back: its first
// characters and the padding the line searches may read after them.
constexpr size_t kKeep = DocumentLines::kMaxLineLength + kLinePadding;

// Readable bytes after the end of the buffer's data: the padding of the last
// line, and the 16-byte blocks the break search reads.
constexpr size_t kTail = kLinePadding + 16;

// While counting, pending events are let through after every this many bytes.
constexpr uint64_t kEventBytes = uint64_t{1} << 22;

int64_t ModifiedNs(const struct stat& st) {
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Calls `at(offset)` with the offset just past every break that ends in
// [from, to) of `data`, whose bytes are known up to `end` (to <= end) and
// readable 16 bytes further. A break is an LF, a CR LF pair (ending at its LF)
// or a CR whose next byte is not an LF; a CR at end - 1 counts as one alone.
template <class At>
void ForEachBreak(const char* data, size_t from, size_t to, size_t end, At&& at) {
  size_t p = from;
#if defined(__SSE2__)
  for (; p < to; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + p));
    unsigned lf = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
    unsigned cr = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
    if ((lf | cr) == 0) continue;
    // Bytes from `end` on are left over from earlier reads.
    const unsigned known = end - p >= 16 ? 0xFFFFu : (1u << (end - p)) - 1u;
    lf &= known;
    cr &= known;
    // A CR directly followed by an LF is not a break of its own.
    const unsigned nextLf = (lf >> 1) | ((p + 16 < end && data[p + 16] == '\n') ? 0x8000u : 0u);
    const unsigned wanted = to - p >= 16 ? 0xFFFFu : (1u << (to - p)) - 1u;
    for (unsigned breaks = (lf | (cr & ~nextLf)) & wanted; breaks; breaks &= breaks - 1)
      at(p + static_cast<unsigned>(__builtin_ctz(breaks)) + 1);
  }
#else
  for (; p < to; ++p) {
    if (data[p] == '\n' || (data[p] == '\r' && !(p + 1 < end && data[p + 1] == '\n'))) at(p + 1);
  }
#endif
}

}  // namespace

DocumentLines::DocumentLines() = default;

DocumentLines::~DocumentLines() {
  if (fd_ >= 0) ::close(fd_);
}

void DocumentLines::Clear() {
  ++generation_;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  path_.clear();
  std::string().swap(bytes_);
  size_ = 0;
  modifiedNs_ = 0;
  count_ = 0;
  counted_ = false;
  Rewind();
}

void DocumentLines::SetSliceSize(size_t bytes) {
  sliceSize_ = bytes > 0 ? bytes : 1;
  capacity_ = 0;
  buffer_.reset();
  starts_.reset();
  if (counted_) {
    Allocate();
    Rewind();
  }
}

void DocumentLines::Allocate() {
  if (capacity_ != 0) return;
  // Room for one slice after what a refill keeps: at most one whole line and
  // the start of the next, each cut to kKeep and its last bytes.
  capacity_ = sliceSize_ + 2 * kKeep + 16;
  buffer_.reset(new char[capacity_ + kTail]());
  starts_.reset(new uint32_t[capacity_ + 2]);
}

void DocumentLines::Load(const std::string& fileName) {
  Clear();
  const int fd = ::open(NativePath(fileName).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowReadError(fileName, errno);
  fd_ = fd;
  path_ = fileName;
  try {
    struct stat st {};
    if (::fstat(fd, &st) != 0) ThrowReadError(fileName, errno);
    if (S_ISDIR(st.st_mode)) ThrowReadError(fileName, EISDIR);
    // Every check reads the file again: a pipe or a device cannot be.
    if (!S_ISREG(st.st_mode)) ThrowReadError(fileName, W("nem közönséges fájl"));
    modifiedNs_ = ModifiedNs(st);
    Open(static_cast<uint64_t>(st.st_size));
  } catch (...) {
    Clear();
    throw;
  }
}

void DocumentLines::Assign(std::string_view bytes) {
  Clear();
  bytes_.assign(bytes);
  Open(bytes_.size());
}

void DocumentLines::Open(uint64_t size) {
  size_ = size;
  count_ = 0;
  counted_ = false;
  Allocate();
  Rewind();

  // One pass to count the lines; none is kept.
  uint64_t events = kEventBytes;
  while (!atEnd_) {
    Refill(first_ + ready_);
    if (fileNext_ >= events || atEnd_) {
      ProcessPendingEvents();
      events = fileNext_ + kEventBytes;
    }
  }
  const int64_t lines = first_ + ready_;
  if (lines >= static_cast<int64_t>(INT_MAX)) {
    Clear();
    throw FileError(W("A fájl túl sok sort tartalmaz."));
  }
  count_ = static_cast<int>(lines);
  counted_ = true;
}

void DocumentLines::Rewind() const {
  first_ = 0;
  ready_ = 0;
  end_ = 0;
  scanned_ = 0;
  fileNext_ = 0;
  atEnd_ = false;
  if (starts_) starts_[0] = 0;
}

std::string_view DocumentLines::Fetch(int index) const {
  // The slice begins after the line: from the top again.
  if (index < first_) Rewind();
  while (first_ + ready_ <= index) {
    // The file ended before the lines that were counted in it.
    if (atEnd_) ThrowChanged(index);
    // The line before stays readable (a walk holds it while it looks ahead).
    Refill(std::clamp<int64_t>(int64_t{index} - 1, first_, first_ + ready_));
  }
  return View(static_cast<size_t>(index - first_));
}

void DocumentLines::Refill(int64_t keepLine) const {
  CheckUnchanged(first_ + ready_);
  char* const data = buffer_.get();
  uint32_t* const starts = starts_.get();

  // Moves the kept lines to the front. A line longer than kKeep keeps its first
  // kKeep bytes and its last two (its break); the bytes in between were searched
  // for breaks already and held none.
  size_t out = 0;
  auto move = [&](size_t from, size_t bytes) {
    if (from != out) std::memmove(data + out, data + from, bytes);
    out += bytes;
  };
  size_t kept = 0;
  for (int64_t j = keepLine - first_; j < ready_; ++j) {
    const size_t begin = starts[j];
    const size_t end = starts[j + 1];
    starts[kept++] = static_cast<uint32_t>(out);
    if (end - begin <= kKeep + 2) {
      move(begin, end - begin);
    } else {
      move(begin, kKeep);
      move(end - 2, 2);
    }
  }
  // The line whose end has not come yet.
  const size_t begin = starts[ready_];
  starts[kept] = static_cast<uint32_t>(out);
  size_t scanned;
  if (scanned_ - begin <= kKeep) {
    scanned = out + (scanned_ - begin);
    move(begin, end_ - begin);
  } else {
    move(begin, kKeep);
    scanned = out;
    move(scanned_, end_ - scanned_);
  }
  first_ = keepLine;
  ready_ = static_cast<int64_t>(kept);
  end_ = out;
  scanned_ = scanned;

  const uint64_t left = size_ - fileNext_;
  const size_t want = static_cast<size_t>(std::min<uint64_t>({sliceSize_, capacity_ - end_, left}));
  if (want > 0) {
    const size_t got = ReadAt(fileNext_, data + end_, want);
    if (got == 0) ThrowChanged(first_ + ready_);  // shorter than it was
    end_ += got;
    fileNext_ += got;
  }
  FindBreaks();
}

void DocumentLines::FindBreaks() const {
  const char* const data = buffer_.get();
  uint32_t* const starts = starts_.get();
  const bool end = fileNext_ == size_;
  size_t to = end_;
  // A CR as the last byte read may be the first half of a CR LF pair.
  if (!end && to > scanned_ && data[to - 1] == '\r') --to;
  int64_t ready = ready_;
  ForEachBreak(data, scanned_, to, end_, [&](size_t at) { starts[++ready] = static_cast<uint32_t>(at); });
  scanned_ = to;
  if (end && !atEnd_) {
    // The last line without a break of its own.
    if (starts[ready] < end_) starts[++ready] = static_cast<uint32_t>(end_);
    atEnd_ = true;
  }
  ready_ = ready;
}

size_t DocumentLines::ReadAt(uint64_t offset, char* into, size_t bytes) const {
  if (fd_ < 0) {
    const size_t n = offset < bytes_.size() ? std::min<size_t>(bytes, bytes_.size() - offset) : 0;
    if (n > 0) std::memcpy(into, bytes_.data() + offset, n);
    return n;
  }
  for (;;) {
    const ssize_t got = ::pread(fd_, into, bytes, static_cast<off_t>(offset));
    if (got >= 0) return static_cast<size_t>(got);
    if (errno != EINTR) ThrowReadError(path_, errno);
  }
}

void DocumentLines::CheckUnchanged(int64_t line) const {
  if (fd_ < 0) return;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) ThrowReadError(path_, errno);
  if (static_cast<uint64_t>(st.st_size) != size_ || ModifiedNs(st) != modifiedNs_) ThrowChanged(line);
}

void DocumentLines::ThrowChanged(int64_t line) const {
  throw FileError(W("A fájl az ellenőrzés közben megváltozott (") + std::to_string(line + 1) + W(". sor): ") +
                  path_);
}

}  // namespace varno::checker
