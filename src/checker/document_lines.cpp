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
#include "common/errors.h"
#include "common/file_errors.h"
#include "common/fileutil.h"

namespace varno::checker {
namespace {

[[noreturn]] void ThrowReadError(const std::string& path, const std::string& reason) {
  // The path as the user gave it, then the reason.
  throw FileError(W("A fájl nem olvasható: ") + ShownPath(path) + " (" + reason + ")");
}

[[noreturn]] void ThrowReadError(const std::string& path, int error) {
  ThrowReadError(path, ReadErrorReason(error));
}

// What is kept of a line longer than any line is read back: its first
// characters and the padding the line searches may read after them.
constexpr size_t kKeep = DocumentLines::kMaxLineLength + kLinePadding;

// Readable bytes after the end of the buffer's data: the padding of the last
// line, and the 16-byte blocks the break search reads.
constexpr size_t kTail = kLinePadding + 16;

// The first read after a move to another place of the file.
constexpr size_t kFirstRead = size_t{1} << 14;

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
  lengths_.clear();
  blockStarts_.clear();
  longLines_.clear();
  Rewind();
}

void DocumentLines::SetSliceSize(size_t bytes) {
  sliceSize_ = bytes > 0 ? bytes : 1;
  if (size_ > 0 || !bytes_.empty() || fd_ >= 0) {
    Allocate();
    Rewind();
  }
}

void DocumentLines::Allocate() {
  // Room for one slice after what a refill keeps: at most one whole line and
  // the start of the next, each at most kKeep and two bytes. A small file needs
  // no more than its size.
  const size_t slice = static_cast<size_t>(std::min<uint64_t>(sliceSize_, std::max<uint64_t>(size_, 1)));
  const size_t capacity = slice + 2 * kKeep + 16;
  if (capacity_ == capacity) return;
  capacity_ = capacity;
  for (auto& buffer : buffers_) buffer.reset(new char[capacity_ + kTail]());
  starts_.reset(new uint32_t[capacity_ + 2]);
}

void DocumentLines::Load(const std::string& fileName, Feedback* feedback) {
  Clear();
  // Every check reads the file again: a pipe or a device cannot be, and is
  // refused before anything is read from it.
  const OpenedForReading file = OpenRegularFile(fileName);
  if (file.Refused()) throw FileError(NotRegularFileText(fileName, file.kind));
  if (!file.Opened()) ThrowReadError(fileName, file.error);
  fd_ = file.fd;
  path_ = fileName;
  try {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) ThrowReadError(fileName, errno);
    modifiedNs_ = ModifiedNs(st);
    Count(static_cast<uint64_t>(st.st_size), feedback);
  } catch (...) {
    Clear();  // no half-counted lines
    throw;
  }
}

void DocumentLines::Assign(std::string_view bytes) {
  Clear();
  bytes_.assign(bytes);
  try {
    Count(bytes_.size(), nullptr);
  } catch (...) {
    Clear();
    throw;
  }
}

uint64_t DocumentLines::LongLength(int64_t line) const {
  const auto it = std::lower_bound(longLines_.begin(), longLines_.end(), line,
                                   [](const std::pair<int64_t, uint64_t>& a, int64_t b) { return a.first < b; });
  return it != longLines_.end() && it->first == line ? it->second : 0;
}

void DocumentLines::Count(uint64_t size, Feedback* feedback) {
  size_ = size;
  count_ = 0;
  Allocate();
  Rewind();
  // The length of every line, into blocks of lengths_.
  constexpr size_t kBlock = size_t{1} << kLengthBlockBits;
  int64_t lines = 0;
  uint8_t* block = nullptr;
  size_t inBlock = kBlock;
  auto add = [&](uint64_t start, uint64_t bytes) {
    if (inBlock == kBlock) {
      lengths_.emplace_back(new uint8_t[kBlock]);
      blockStarts_.push_back(start);
      block = lengths_.back().get();
      inBlock = 0;
    }
    if (bytes < kLongLine) {
      block[inBlock] = static_cast<uint8_t>(bytes);
    } else {
      block[inBlock] = kLongLine;
      longLines_.emplace_back(lines, bytes);
    }
    ++inBlock;
    ++lines;
  };

  char* const data = buffers_[current_].get();
  // The slices go through the buffer one after the other; a CR as the last
  // byte of a slice waits at the front of the buffer for the byte after it.
  uint64_t base = 0;       // the file offset of data[0]
  uint64_t lineStart = 0;  // the file offset of the line being counted
  size_t carried = 0;
  uint64_t events = kEventBytes;
  uint64_t next = 0;
  while (next < size_ && lines < INT_MAX) {
    CheckUnchanged(lines);
    const size_t want = static_cast<size_t>(std::min<uint64_t>({sliceSize_, capacity_ - carried, size_ - next}));
    const size_t got = ReadAt(next, data + carried, want);
    if (got == 0) ThrowChanged(lines);  // shorter than it was
    next += got;
    const size_t end = carried + got;
    const size_t to = next < size_ && data[end - 1] == '\r' ? end - 1 : end;
    ForEachBreak(data, 0, to, end, [&](size_t at) {
      const uint64_t bytes = base + at - lineStart;
      if (bytes > kMaxDocumentLineLength) {
        // The break is in the buffer: a CR before an LF at its front would have
        // been carried there.
        const uint64_t breakBytes = data[at - 1] == '\n' && at >= 2 && data[at - 2] == '\r' ? 2 : 1;
        if (bytes - breakBytes > kMaxDocumentLineLength) throw FileError(LineTooLongText(path_, lines + 1));
      }
      add(lineStart, bytes);
      lineStart = base + at;
    });
    carried = end - to;
    if (carried) data[0] = '\r';
    base = next - carried;
    // A line that is already too long (without its break, which may be the CR
    // carried) ends the count at once: the rest of it is never read.
    if (next - lineStart > kMaxDocumentLineLength + 1) throw FileError(LineTooLongText(path_, lines + 1));
    if (next >= events) {
      if (feedback != nullptr) feedback->ProcessPendingEvents();
      events = next + kEventBytes;
    }
  }
  // The last line without a break of its own.
  if (lineStart < size_ && lines < INT_MAX) {
    if (size_ - lineStart > kMaxDocumentLineLength) throw FileError(LineTooLongText(path_, lines + 1));
    add(lineStart, size_ - lineStart);
  }
  if (feedback != nullptr) feedback->ProcessPendingEvents();
  if (lines >= INT_MAX) {
    Clear();
    throw FileError(W("A fájl túl sok sort tartalmaz."));
  }
  count_ = static_cast<int>(lines);
  Rewind();
}

void DocumentLines::Rewind() const { MoveTo(0, 0); }

void DocumentLines::MoveTo(int64_t line, uint64_t offset) const {
  first_ = line;
  ready_ = 0;
  end_ = 0;
  fileNext_ = offset;
  readSize_ = std::min(kFirstRead, sliceSize_);
  if (starts_) starts_[0] = 0;
}

uint64_t DocumentLines::Offset(int64_t line) const {
  // From the end of the lines in the slice, or from the start of the line's
  // block, whichever is nearer.
  constexpr int64_t kBlock = int64_t{1} << kLengthBlockBits;
  int64_t from = first_ + ready_;
  uint64_t offset = fileNext_ - (end_ - starts_[ready_]);
  if (line < from || line - from > (line & (kBlock - 1))) {
    from = line & ~(kBlock - 1);
    offset = blockStarts_[static_cast<size_t>(from >> kLengthBlockBits)];
  }
  for (; from < line; ++from) offset += Length(from);
  return offset;
}

std::string_view DocumentLines::Fetch(int index) const {
  // A line before the slice, or far after it: straight to it, its offset
  // summed from the lengths.
  if (index < first_ || index - (first_ + ready_) > kSkipLines) MoveTo(index, Offset(index));
  // The line before stays readable (a walk holds it while it looks ahead).
  bool fresh = true;
  while (first_ + ready_ <= index) {
    Refill(std::clamp<int64_t>(int64_t{index} - 1, first_, first_ + ready_), fresh);
    fresh = false;
  }
  return View(static_cast<size_t>(index - first_));
}

// The kept lines and the first bytes of the line after them to the front of the
// buffer (of the other one when `fresh`).
void DocumentLines::MoveKeptLines(int64_t keepLine, bool fresh) const {
  const char* const old = buffers_[current_].get();
  if (fresh) current_ ^= 1;
  char* const data = buffers_[current_].get();
  uint32_t* const starts = starts_.get();
  const size_t drop = static_cast<size_t>(keepLine - first_);
  const uint32_t from = starts[drop];
  if (data != old)
    std::memcpy(data, old + from, end_ - from);
  else if (from > 0)
    std::memmove(data, data + from, end_ - from);
  if (from > 0) {
    for (size_t j = drop; j <= static_cast<size_t>(ready_); ++j) starts[j - drop] = starts[j] - from;
  }
  end_ -= from;
  first_ = keepLine;
  ready_ -= static_cast<int64_t>(drop);
}

void DocumentLines::Refill(int64_t keepLine, bool fresh) const {
  const int64_t line = first_ + ready_;  // the line to complete
  if (line >= count_) ThrowChanged(line);
  CheckUnchanged(line);
  MoveKeptLines(keepLine, fresh);
  char* const data = buffers_[current_].get();
  uint32_t* const starts = starts_.get();

  size_t pos = starts[ready_];
  const size_t have = end_ - pos;
  const uint64_t lineAt = fileNext_ - have;  // where the line starts in the file
  const uint64_t length = Length(line);
  if (length > kKeep + 2) {
    // A long line: its first kKeep bytes, then its last two.
    if (have < kKeep) ReadWhole(fileNext_, data + end_, kKeep - have, line);
    end_ = pos + kKeep;
    ReadWhole(lineAt + length - 2, data + end_, 2, line);
    end_ += 2;
    fileNext_ = lineAt + length;
    starts[++ready_] = static_cast<uint32_t>(end_);
    return;
  }

  // After a move the reads grow from a few kilobytes to a whole slice: a line
  // looked at alone costs no slice of its own.
  const size_t want = static_cast<size_t>(std::min<uint64_t>({readSize_, capacity_ - end_, size_ - fileNext_}));
  readSize_ = std::min(readSize_ * 2, sliceSize_);
  const size_t got = want > 0 ? ReadAt(fileNext_, data + end_, want) : 0;
  if (got == 0) ThrowChanged(line);  // shorter than it was
  end_ += got;
  fileNext_ += got;
  // The lines that came in whole, up to a long one: the bytes read after its
  // first kKeep are read again with its end. The lengths are taken a block at a
  // time.
  const size_t end = end_;
  int64_t ready = ready_;
  int64_t l = line;
  constexpr size_t kBlock = size_t{1} << kLengthBlockBits;
  for (bool more = true; more && l < count_;) {
    const uint8_t* const block = lengths_[static_cast<size_t>(l >> kLengthBlockBits)].get();
    const size_t first = static_cast<size_t>(l) & (kBlock - 1);
    const size_t last = static_cast<size_t>(std::min<int64_t>(kBlock, static_cast<int64_t>(first) + count_ - l));
    size_t k = first;
    for (; k < last; ++k) {
      uint64_t bytes = block[k];
      if (bytes == kLongLine) {
        bytes = LongLength(l + static_cast<int64_t>(k - first));
        if (bytes > kKeep + 2) {
          const size_t keep = std::min(end - pos, kKeep);
          fileNext_ -= end - pos - keep;
          end_ = pos + keep;
          more = false;
          break;
        }
      }
      if (pos + bytes > end) {
        more = false;
        break;
      }
      pos += static_cast<size_t>(bytes);
      starts[++ready] = static_cast<uint32_t>(pos);
    }
    l += static_cast<int64_t>(k - first);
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

void DocumentLines::ReadWhole(uint64_t offset, char* into, size_t bytes, int64_t line) const {
  while (bytes > 0) {
    const size_t got = ReadAt(offset, into, bytes);
    if (got == 0) ThrowChanged(line);
    offset += got;
    into += got;
    bytes -= got;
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
                  ShownPath(path_));
}

}  // namespace varno::checker
