#include "checker/document_lines.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/codepage.h"
#include "common/errors.h"
#include "common/file_errors.h"
#include "common/fileutil.h"

namespace varno::checker {
namespace {

[[noreturn]] void ThrowReadError(const std::string& path, int error) {
  throw FileError(W("A fájl nem olvasható: ") + ShownPath(path) + " (" + ReadErrorReason(error) + ")");
}

struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

// Blocks from this size on are mapped (and offered huge pages); smaller ones
// come from the heap.
constexpr size_t kMapThreshold = size_t{1} << 20;

// A big file is read in slices of this many bytes, with pending events let
// through between them.
constexpr uint64_t kReadSlice = uint64_t{1} << 22;

// Bit masks of the line-break bytes of 16 bytes at `p`.
#if defined(__SSE2__)
inline void BreakMasks(const char* p, unsigned& lf, unsigned& cr) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  lf = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
  cr = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
}
#else
inline void BreakMasks(const char* p, unsigned& lf, unsigned& cr) {
  lf = cr = 0;
  for (unsigned i = 0; i < 16; ++i) {
    lf |= static_cast<unsigned>(p[i] == '\n') << i;
    cr |= static_cast<unsigned>(p[i] == '\r') << i;
  }
}
#endif

// The breaks among the 16 bytes at `p`, one bit each: bit i is set when a break
// ends at p + i. A break is an LF, a CR LF pair (ending at its LF) or a CR alone.
inline unsigned BlockBreaks(const char* data, uint64_t p, uint64_t size) {
  unsigned lf, cr;
  BreakMasks(data + p, lf, cr);
  if ((lf | cr) == 0) return 0;
  // A CR directly followed by an LF is not a break of its own.
  const unsigned nextLf = (lf >> 1) | ((p + 16 < size && data[p + 16] == '\n') ? 0x8000u : 0u);
  return lf | (cr & ~nextLf);
}

// Whether a break ends at byte `p`; for the bytes after the last whole block.
inline bool BreakAt(const char* data, uint64_t p, uint64_t size) {
  return data[p] == '\n' || (data[p] == '\r' && !(p + 1 < size && data[p + 1] == '\n'));
}

// Calls `at(offset)` with the start of every line after the first whose break
// ends in [begin, end): the offset just past each break. `begin` is a multiple
// of 16; `end` is one too, or the end of the file.
template <class At>
void ForEachBreak(const char* data, uint64_t size, uint64_t begin, uint64_t end, At&& at) {
  uint64_t p = begin;
  for (; p + 16 <= end; p += 16) {
    for (unsigned breaks = BlockBreaks(data, p, size); breaks; breaks &= breaks - 1)
      at(p + static_cast<unsigned>(__builtin_ctz(breaks)) + 1);
  }
  for (; p < end; ++p) {
    if (BreakAt(data, p, size)) at(p + 1);
  }
}

// Number of breaks (as ForEachBreak finds them) in [begin, end). Counted apart
// from ForEachBreak: without the bit positions the count is markedly faster.
uint64_t CountBreaks(const char* data, uint64_t size, uint64_t begin, uint64_t end) {
  uint64_t breaks = 0;
  uint64_t p = begin;
  for (; p + 16 <= end; p += 16) {
    // Few bits are set (a break every few dozen characters): count them one by one.
    for (unsigned m = BlockBreaks(data, p, size); m; m &= m - 1) ++breaks;
  }
  for (; p < end; ++p) breaks += BreakAt(data, p, size) ? 1 : 0;
  return breaks;
}

// Both passes over the file go in slices of this many bytes (a multiple of 16),
// with pending events let through between them: a file of hundreds of
// megabytes takes a few hundred milliseconds a pass.
constexpr uint64_t kIndexSlice = uint64_t{1} << 22;

// Calls `scan(begin, end)` for the slices of [0, size) in order.
template <class Scan>
void InSlices(uint64_t size, Feedback* feedback, Scan&& scan) {
  for (uint64_t begin = 0; begin < size; begin += kIndexSlice) {
    scan(begin, size - begin > kIndexSlice ? begin + kIndexSlice : size);
    if (feedback != nullptr) feedback->ProcessPendingEvents();
  }
}

}  // namespace

DocumentLines::Block::Block(size_t bytes) {
  if (bytes == 0) bytes = 1;
  if (bytes >= kMapThreshold) {
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) {
#ifdef MADV_HUGEPAGE
      ::madvise(p, bytes, MADV_HUGEPAGE);
#endif
      data_ = static_cast<char*>(p);
      bytes_ = bytes;
      mapped_ = true;
      return;
    }
  }
  data_ = new char[bytes];
  bytes_ = bytes;
}

DocumentLines::Block& DocumentLines::Block::operator=(Block&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
    mapped_ = std::exchange(other.mapped_, false);
  }
  return *this;
}

DocumentLines::Block::~Block() { Release(); }

void DocumentLines::Block::Release() {
  if (!data_) return;
  if (mapped_)
    ::munmap(data_, bytes_);
  else
    delete[] data_;
  data_ = nullptr;
  bytes_ = 0;
  mapped_ = false;
}

void DocumentLines::Clear() {
  ++generation_;
  data_ = Block();
  offsets_ = Block();
  offsets32_ = nullptr;
  offsets64_ = nullptr;
  size_ = 0;
  count_ = 0;
  wide_ = false;
}

void DocumentLines::Load(const std::string& fileName, Feedback* feedback) {
  Clear();
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowReadError(fileName, errno);
  FdCloser closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) ThrowReadError(fileName, errno);
  if (S_ISDIR(st.st_mode)) ThrowReadError(fileName, EISDIR);

  // A regular file is read into a block of its exact size; should it have grown
  // meanwhile, or for anything else (a pipe, a device), the block grows.
  uint64_t capacity = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  Block buffer(capacity + kLinePadding);
  uint64_t used = 0;
  for (;;) {
    if (used == capacity) {
      char probe;
      const ssize_t got = ::read(fd, &probe, 1);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) ThrowReadError(fileName, errno);
      if (got == 0) break;
      const uint64_t grown = capacity < 65536 ? 65536 : capacity * 2;
      Block bigger(grown + kLinePadding);
      if (used) std::memcpy(bigger.get(), buffer.get(), used);
      bigger.get()[used++] = probe;
      buffer = std::move(bigger);
      capacity = grown;
      continue;
    }
    // Read in slices so that the windows keep painting while a big file comes in.
    const uint64_t want = capacity - used < kReadSlice ? capacity - used : kReadSlice;
    const ssize_t got = ::read(fd, buffer.get() + used, static_cast<size_t>(want));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ThrowReadError(fileName, errno);
    if (got == 0) break;
    used += static_cast<uint64_t>(got);
    if (feedback != nullptr) feedback->ProcessPendingEvents();
  }
  std::memset(buffer.get() + used, 0, kLinePadding);
  data_ = std::move(buffer);
  size_ = used;
  try {
    Index(feedback);
  } catch (...) {
    Clear();  // no half-built index
    throw;
  }
}

void DocumentLines::Assign(std::string_view bytes) {
  Clear();
  data_ = Block(bytes.size() + kLinePadding);
  if (!bytes.empty()) std::memcpy(data_.get(), bytes.data(), bytes.size());
  std::memset(data_.get() + bytes.size(), 0, kLinePadding);
  size_ = bytes.size();
  Index(nullptr);
}

void DocumentLines::Index(Feedback* feedback) {
  const char* const data = data_.get();
  // First pass: count the lines, so that the offsets are allocated once.
  uint64_t breaks = 0;
  InSlices(size_, feedback, [&](uint64_t begin, uint64_t end) { breaks += CountBreaks(data, size_, begin, end); });
  const bool lastUnended = size_ > 0 && data[size_ - 1] != '\n' && data[size_ - 1] != '\r';
  const uint64_t lines = breaks + (lastUnended ? 1 : 0);
  if (lines >= static_cast<uint64_t>(INT_MAX)) {
    Clear();
    throw FileError(W("A fájl túl sok sort tartalmaz."));
  }
  count_ = static_cast<int>(lines);
  wide_ = size_ > UINT32_MAX;

  // Second pass: the start of every line, then the end of the file (a file that
  // ends with a break already has its end as the start of the "next" line).
  auto fill = [&](auto* offsets) {
    using Off = std::remove_pointer_t<decltype(offsets)>;
    size_t k = 0;
    offsets[k++] = 0;
    InSlices(size_, feedback, [&](uint64_t begin, uint64_t end) {
      ForEachBreak(data, size_, begin, end, [&](uint64_t at) { offsets[k++] = static_cast<Off>(at); });
    });
    if (lastUnended) offsets[k++] = static_cast<Off>(size_);
  };
  const size_t entries = static_cast<size_t>(lines) + 1;
  if (wide_) {
    offsets_ = Block(entries * sizeof(uint64_t));
    auto* offsets = reinterpret_cast<uint64_t*>(offsets_.get());
    fill(offsets);
    offsets64_ = offsets;
  } else {
    offsets_ = Block(entries * sizeof(uint32_t));
    auto* offsets = reinterpret_cast<uint32_t*>(offsets_.get());
    fill(offsets);
    offsets32_ = offsets;
  }
}

}  // namespace varno::checker
