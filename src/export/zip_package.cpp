#include "export/zip_package.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <pthread.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <thread>

#include "common/codepage.h"
#include "common/errors.h"
#include "common/safe_file.h"
#include "export/spill_buffer.h"
#include "export/workbook_writer_impl.h"

namespace varno {
namespace {

// Measured on the item sheet of a million ledger items, one core, 1 MiB chunks
// (bench/deflate.sh): igzip's level 1 packs it at about 1.1 GB/s into 11.0 %, its
// level 2 no faster and hardly smaller, level 3 at a third of the speed for
// 10.5 %, level 0 no faster for 13.5 %; zlib's level 2, used before, manages
// about 150 MB/s for 11.2 %.
constexpr uint32_t kLevel = 1;
constexpr uint32_t kLevelBuffer = ISAL_DEF_LVL1_DEFAULT;  // the level's working memory
constexpr size_t kWindow = 32 * 1024;  // deflate's dictionary
constexpr uint64_t kProgressStep = 4 << 20;
// Deflating needs little stack; the default stacks (8 MiB each) would take the
// address space that a limit allows long before the memory.
constexpr size_t kWorkerStack = 512 * 1024;

// Room for the packed bytes of a chunk of `n`: the sheets' XML packs to an eighth
// and less; what does not fit is packed again with more room.
size_t FirstRoom(size_t n) { return n / 2 + 4096; }
size_t MoreRoom(size_t n, size_t room) { return std::max(2 * room, n + n / 16 + 4096); }

void Put16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, static_cast<uint16_t>(v & 0xFFFF));
  Put16(s, static_cast<uint16_t>(v >> 16));
}
void Put64(std::string& s, uint64_t v) {
  Put32(s, static_cast<uint32_t>(v & 0xFFFFFFFFu));
  Put32(s, static_cast<uint32_t>(v >> 32));
}

// The 32-bit field of a value: the value, or all ones when it is in a ZIP64 field.
uint32_t Field32(uint64_t v, bool zip64) { return zip64 ? 0xFFFFFFFFu : static_cast<uint32_t>(v); }

constexpr uint16_t kVersion = 20;       // deflate
constexpr uint16_t kVersionZip64 = 45;
constexpr uint16_t kDosDate = 0x0021;   // 1 January 1980, as Excel writes it
constexpr uint16_t kZip64Field = 0x0001;

}  // namespace

namespace zip {

bool NeedsZip64(uint64_t value, uint64_t threshold) { return value >= threshold; }

std::string LocalHeader(const Entry& e, bool zip64) {
  std::string h;
  Put32(h, 0x04034b50);
  Put16(h, zip64 ? kVersionZip64 : kVersion);
  Put16(h, 0);  // flags
  Put16(h, 8);  // deflate
  Put16(h, 0);  // time
  Put16(h, kDosDate);
  Put32(h, e.crc);
  Put32(h, Field32(e.compressed, zip64));
  Put32(h, Field32(e.size, zip64));
  Put16(h, static_cast<uint16_t>(e.name.size()));
  Put16(h, zip64 ? 20 : 0);
  h += e.name;
  if (zip64) {  // a local header's ZIP64 field holds both sizes
    Put16(h, kZip64Field);
    Put16(h, 16);
    Put64(h, e.size);
    Put64(h, e.compressed);
  }
  return h;
}

std::string CentralHeader(const Entry& e, uint64_t threshold) {
  const bool bigSize = NeedsZip64(e.size, threshold), bigPacked = NeedsZip64(e.compressed, threshold),
             bigOffset = NeedsZip64(e.offset, threshold);
  const int fields = bigSize + bigPacked + bigOffset;
  std::string h;
  Put32(h, 0x02014b50);
  Put16(h, fields > 0 ? kVersionZip64 : kVersion);  // made by
  Put16(h, fields > 0 ? kVersionZip64 : kVersion);  // needed
  Put16(h, 0);
  Put16(h, 8);
  Put16(h, 0);
  Put16(h, kDosDate);
  Put32(h, e.crc);
  Put32(h, Field32(e.compressed, bigPacked));
  Put32(h, Field32(e.size, bigSize));
  Put16(h, static_cast<uint16_t>(e.name.size()));
  Put16(h, static_cast<uint16_t>(fields > 0 ? 4 + 8 * fields : 0));
  Put16(h, 0);  // comment
  Put16(h, 0);  // disk
  Put16(h, 0);  // internal attributes
  Put32(h, 0);  // external attributes
  Put32(h, Field32(e.offset, bigOffset));
  h += e.name;
  if (fields > 0) {  // only the values whose 32-bit field overflowed, in this order
    Put16(h, kZip64Field);
    Put16(h, static_cast<uint16_t>(8 * fields));
    if (bigSize) Put64(h, e.size);
    if (bigPacked) Put64(h, e.compressed);
    if (bigOffset) Put64(h, e.offset);
  }
  return h;
}

std::string EndRecords(uint64_t entries, uint64_t directorySize, uint64_t directoryOffset, uint64_t threshold) {
  const bool manyEntries = entries >= 0xFFFF;
  const bool bigSize = NeedsZip64(directorySize, threshold), bigOffset = NeedsZip64(directoryOffset, threshold);
  std::string h;
  if (manyEntries || bigSize || bigOffset) {
    Put32(h, 0x06064b50);  // ZIP64 end of central directory
    Put64(h, 44);          // size of the rest of this record
    Put16(h, kVersionZip64);
    Put16(h, kVersionZip64);
    Put32(h, 0);
    Put32(h, 0);
    Put64(h, entries);
    Put64(h, entries);
    Put64(h, directorySize);
    Put64(h, directoryOffset);
    Put32(h, 0x07064b50);  // its locator
    Put32(h, 0);
    Put64(h, directoryOffset + directorySize);
    Put32(h, 1);  // disks
  }
  Put32(h, 0x06054b50);
  Put16(h, 0);
  Put16(h, 0);
  Put16(h, static_cast<uint16_t>(manyEntries ? 0xFFFF : entries));
  Put16(h, static_cast<uint16_t>(manyEntries ? 0xFFFF : entries));
  Put32(h, Field32(directorySize, bigSize));
  Put32(h, Field32(directoryOffset, bigOffset));
  Put16(h, 0);
  return h;
}

}  // namespace zip

// The file, written through a buffer at known offsets.
class ZipPackage::Output {
 public:
  Output(int fd, const std::string* target) : fd_(fd), target_(target) { buf_.reserve(kBufferSize); }

  uint64_t Offset() const { return flushed_ + buf_.size(); }

  void Write(const void* p, size_t n) {
    if (buf_.size() + n > kBufferSize) {
      Flush();
      if (n >= kBufferSize) {
        WriteAt(flushed_, p, n);
        flushed_ += n;
        return;
      }
    }
    const char* c = static_cast<const char*>(p);
    buf_.insert(buf_.end(), c, c + n);
  }

  void Flush() {
    WriteAt(flushed_, buf_.data(), buf_.size());
    flushed_ += buf_.size();
    buf_.clear();
  }

  // Overwrites bytes written before (some may still wait in the buffer).
  void Patch(uint64_t offset, const std::string& bytes) {
    size_t n = bytes.size();
    const char* p = bytes.data();
    if (offset < flushed_) {
      const size_t onDisk = static_cast<size_t>(std::min<uint64_t>(n, flushed_ - offset));
      WriteAt(offset, p, onDisk);
      p += onDisk;
      n -= onDisk;
      offset += onDisk;
    }
    if (n > 0) std::memcpy(buf_.data() + (offset - flushed_), p, n);
  }

  // Moves the bytes from `from` to the end `by` bytes further down the file.
  void MoveDown(uint64_t from, uint64_t by) {
    Flush();
    std::vector<char> block(1 << 20);
    uint64_t end = flushed_;
    while (end > from) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(block.size(), end - from));
      end -= n;
      ReadAt(end, block.data(), n);
      WriteAt(end + by, block.data(), n);
    }
    flushed_ += by;
  }

 private:
  static constexpr size_t kBufferSize = 1 << 20;

  void WriteAt(uint64_t offset, const void* p, size_t n) {
    const char* c = static_cast<const char*>(p);
    while (n > 0) {
      const ssize_t w = ::pwrite(fd_, c, n, static_cast<off_t>(offset));
      if (w < 0) {
        if (errno == EINTR) continue;
        ThrowWriteError(*target_, errno);
      }
      c += w;
      n -= static_cast<size_t>(w);
      offset += static_cast<uint64_t>(w);
    }
  }

  void ReadAt(uint64_t offset, char* p, size_t n) {
    while (n > 0) {
      const ssize_t r = ::pread(fd_, p, n, static_cast<off_t>(offset));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) ThrowWriteError(*target_, r < 0 ? errno : EIO);
      p += r;
      n -= static_cast<size_t>(r);
      offset += static_cast<uint64_t>(r);
    }
  }

  int fd_;
  const std::string* target_;
  std::vector<char> buf_;
  uint64_t flushed_ = 0;
};

// Bytes that grow without being cleared first.
struct ZipPackage::Bytes {
  std::unique_ptr<char[]> data;
  size_t size = 0, capacity = 0;

  void Reserve(size_t n) {
    if (n <= capacity) return;
    std::unique_ptr<char[]> d(new char[n]);
    if (size > 0) std::memcpy(d.get(), data.get(), size);
    data = std::move(d);
    capacity = n;
  }
  void Swap(Bytes& o) {
    data.swap(o.data);
    std::swap(size, o.size);
    std::swap(capacity, o.capacity);
  }
  const char* begin() const { return data.get(); }
  const char* end() const { return data.get() + size; }
};

// A packer's deflate state; made by the thread that owns the package.
struct ZipPackage::Deflater {
  isal_zstream stream{};
  std::unique_ptr<uint8_t[]> levelBuffer{new uint8_t[kLevelBuffer]};
  pthread_t thread{};
  ZipPackage* package = nullptr;
};

struct ZipPackage::Chunk {
  int part = -1;
  Bytes in;
  std::vector<unsigned char> dictionary;
  bool last = false;
  Bytes out;  // its capacity is the room the deflater may fill
  uint32_t crc = 0;
  // kShort: the room was too small; the owner packs it again with more.
  enum State { kQueued, kDone, kShort, kFailed } state = kQueued;

  // Packs `in` into `out` (without allocating).
  State Pack(Deflater& d);
};

ZipPackage::Chunk::State ZipPackage::Chunk::Pack(Deflater& d) {
  auto* const src = reinterpret_cast<uint8_t*>(in.data.get());
  crc = crc32_gzip_refl(0, src, in.size);
  isal_zstream& s = d.stream;
  isal_deflate_init(&s);
  s.level = kLevel;
  s.level_buf = d.levelBuffer.get();
  s.level_buf_size = kLevelBuffer;
  s.flush = SYNC_FLUSH;
  s.end_of_stream = last ? 1 : 0;
  if (!dictionary.empty() &&
      isal_deflate_set_dict(&s, dictionary.data(), static_cast<uint32_t>(dictionary.size())) != COMP_OK)
    return kFailed;
  s.next_in = src;
  s.avail_in = static_cast<uint32_t>(in.size);
  s.next_out = reinterpret_cast<uint8_t*>(out.data.get());
  s.avail_out = static_cast<uint32_t>(out.capacity);
  if (isal_deflate(&s) != COMP_OK) return kFailed;
  // Complete when all of it went in and the stream stands at the chunk's end:
  // before a new block (after the sync flush), or at the end of the stream.
  if (s.avail_in != 0 || s.internal_state.state != (last ? ZSTATE_END : ZSTATE_NEW_HDR)) return kShort;
  out.size = out.capacity - s.avail_out;
  return kDone;
}

struct ZipPackage::Part {
  int id;
  zip::Entry entry;               // sizes and CRC of what was packed so far
  Bytes pending;                  // appended, not yet handed to a worker
  std::vector<unsigned char> tail;  // the last 32 KiB handed over: the next chunk's dictionary
  uint64_t queued = 0;            // bytes with the workers
  bool ended = false;             // the last chunk is handed over
  bool complete = false;          // ... and packed
  enum Where { kWaiting, kStreaming, kWritten } where = kWaiting;
  bool localZip64 = false;
  SpillBuffer spill;              // packed bytes waiting for their place in the file
  uint64_t spilled = 0;           // their unpacked size

  Part(int i, std::string name, const std::string* folder, const std::string* target)
      : id(i), spill(folder, target) {
    entry.name = std::move(name);
  }
};

namespace {

// Items waiting for a worker, oldest first. Only the owner's thread makes it grow:
// a worker that freed memory would get an allocator arena of its own (64 MiB of
// address space each).
template <typename T>
class Ring {
 public:
  bool Empty() const { return count_ == 0; }
  void Push(T item) {
    if (count_ == slots_.size()) {
      std::vector<T> more(std::max<size_t>(8, 2 * slots_.size()));
      for (size_t i = 0; i < count_; ++i) more[i] = slots_[(head_ + i) % slots_.size()];
      slots_.swap(more);
      head_ = 0;
    }
    slots_[(head_ + count_++) % slots_.size()] = item;
  }
  T Pop() {
    T item = slots_[head_];
    head_ = (head_ + 1) % slots_.size();
    --count_;
    return item;
  }

 private:
  std::vector<T> slots_;
  size_t head_ = 0, count_ = 0;
};

}  // namespace

struct ZipPackage::Shared {
  std::mutex mu;
  std::condition_variable work;  // a chunk was queued, or stop
  std::condition_variable done;  // a chunk was packed
  Ring<Chunk*> queue;
  bool stop = false;
  std::vector<std::unique_ptr<Deflater>> workers;  // one per running thread
  // Main thread only: the chunks handed over, oldest first, and spare ones.
  std::deque<std::unique_ptr<Chunk>> inflight;
  std::vector<std::unique_ptr<Chunk>> spare;
  size_t maxInflight = 4;
};

uint64_t WorkerCost(size_t chunkSize) {
  const uint64_t chunk = chunkSize + chunkSize / 4 + FirstRoom(chunkSize + chunkSize / 4) + kWindow;
  return kWorkerStack + sizeof(isal_zstream) + kLevelBuffer + 2 * chunk;  // two chunks in flight each
}

unsigned PackerWorkers(const MachineRoom& room, size_t chunkSize) { return WorkersFor(room, WorkerCost(chunkSize)); }

ZipPackage::ZipPackage(int fd, std::string target, std::string folder, const ZipLimits& limits)
    : target_(std::move(target)), folder_(std::move(folder)), limits_(limits), shared_(std::make_unique<Shared>()) {
  out_ = std::make_unique<Output>(fd, &target_);
  StartWorkers(limits_.workers > 0 ? limits_.workers : PackerWorkers(MachineRoomNow(), limits_.chunkSize));
  shared_->maxInflight = 2 * shared_->workers.size() + 2;
}

ZipPackage::~ZipPackage() { StopWorkers(); }

// Starts up to `planned` workers; where the system refuses one (no memory for
// its state or its stack, no more threads), the ones started so far do the work.
void ZipPackage::StartWorkers(unsigned planned) {
  std::vector<std::unique_ptr<Deflater>>& workers = shared_->workers;
  pthread_attr_t attr;
  if (::pthread_attr_init(&attr) != 0) return;
  ::pthread_attr_setstacksize(&attr, kWorkerStack);
  try {
    workers.reserve(planned);
    for (unsigned i = 0; i < planned; ++i) {
      if (limits_.refuseWorker != nullptr && limits_.refuseWorker(i)) break;
      workers.push_back(std::make_unique<Deflater>());
      Deflater& d = *workers.back();
      d.package = this;
      auto run = [](void* arg) -> void* {
        Deflater* self = static_cast<Deflater*>(arg);
        self->package->Work(*self);
        return nullptr;
      };
      if (::pthread_create(&d.thread, &attr, run, &d) != 0) {
        workers.pop_back();
        break;
      }
    }
  } catch (const std::bad_alloc&) {
    // The workers started so far do the work.
  }
  ::pthread_attr_destroy(&attr);
}

void ZipPackage::StopWorkers() noexcept {
  {
    std::lock_guard<std::mutex> lock(shared_->mu);
    shared_->stop = true;
  }
  shared_->work.notify_all();
  for (const auto& d : shared_->workers) ::pthread_join(d->thread, nullptr);
  shared_->workers.clear();
}

unsigned ZipPackage::Workers() const { return static_cast<unsigned>(shared_->workers.size()); }

void ZipPackage::Work(Deflater& d) {
  for (;;) {
    Chunk* c = nullptr;
    {
      std::unique_lock<std::mutex> lock(shared_->mu);
      shared_->work.wait(lock, [&] { return shared_->stop || !shared_->queue.Empty(); });
      if (shared_->stop) break;
      c = shared_->queue.Pop();
    }
    const Chunk::State state = c->Pack(d);
    {
      std::lock_guard<std::mutex> lock(shared_->mu);
      c->state = state;
    }
    shared_->done.notify_all();
  }
}

// Packs the chunk on this thread, with more room until it fits.
void ZipPackage::PackHere(Chunk& c) {
  if (here_ == nullptr) here_ = std::make_unique<Deflater>();
  for (;;) {
    c.state = c.Pack(*here_);
    if (c.state != Chunk::kShort) return;
    c.out.size = 0;
    c.out.Reserve(MoreRoom(c.in.size, c.out.capacity));
  }
}

int ZipPackage::AddPart(std::string name) {
  CheckUsable(!closed_);
  parts_.push_back(std::make_unique<Part>(static_cast<int>(parts_.size()), std::move(name), &folder_, &target_));
  return static_cast<int>(parts_.size()) - 1;
}

char* ZipPackage::Reserve(int part, size_t n) {
  CheckUsable(!broken_ && !closed_);
  Bytes& b = parts_[static_cast<size_t>(part)]->pending;
  if (b.capacity < b.size + n) b.Reserve(std::max(b.size + n, limits_.chunkSize + (limits_.chunkSize >> 2)));
  return b.data.get() + b.size;
}

void ZipPackage::Commit(int part, const char* end) {
  Part& p = *parts_[static_cast<size_t>(part)];
  p.pending.size = static_cast<size_t>(end - p.pending.data.get());
  if (p.pending.size >= limits_.chunkSize) Submit(p, false);
}

void ZipPackage::Append(int part, std::string_view bytes) {
  while (!bytes.empty()) {
    const size_t n = std::min(bytes.size(), limits_.chunkSize);
    char* at = Reserve(part, n);
    std::memcpy(at, bytes.data(), n);
    Commit(part, at + n);
    bytes.remove_prefix(n);
  }
}

void ZipPackage::EndPart(int part) {
  Part& p = *parts_[static_cast<size_t>(part)];
  if (p.ended) return;
  p.ended = true;
  Submit(p, true);
  Bytes().Swap(p.pending);  // nothing more comes
  std::vector<unsigned char>().swap(p.tail);
}

void ZipPackage::EndParts(const std::vector<int>& parts) {
  if (std::find(parts.begin(), parts.end(), streaming_) != parts.end()) EndPart(streaming_);
  for (int part : parts) EndPart(part);
}

void ZipPackage::Submit(Part& p, bool last) {
  CheckUsable(!broken_);
  try {
    Hand(p, last);
  } catch (...) {
    broken_ = true;  // a part of the file may be missing now
    throw;
  }
}

void ZipPackage::Hand(Part& p, bool last) {
  Shared& s = *shared_;
  std::unique_ptr<Chunk> c;
  if (!s.spare.empty()) {
    c = std::move(s.spare.back());
    s.spare.pop_back();
  } else {
    c = std::make_unique<Chunk>();
  }
  c->part = p.id;
  c->in.Swap(p.pending);
  p.pending.size = 0;
  // The dictionary of this chunk is the tail before it; the new tail is the last
  // 32 KiB of the two together.
  c->dictionary = p.tail;
  if (c->in.size >= kWindow) {
    p.tail.assign(c->in.end() - kWindow, c->in.end());
  } else {
    p.tail.insert(p.tail.end(), c->in.begin(), c->in.end());
    if (p.tail.size() > kWindow) p.tail.erase(p.tail.begin(), p.tail.end() - static_cast<ptrdiff_t>(kWindow));
  }
  c->last = last;
  c->state = Chunk::kQueued;
  c->out.size = 0;
  c->out.Reserve(FirstRoom(c->in.size));
  p.queued += c->in.size;
  Chunk* raw = c.get();
  s.inflight.push_back(std::move(c));
  if (s.workers.empty()) {
    PackHere(*raw);
  } else {
    {
      std::lock_guard<std::mutex> lock(s.mu);
      s.queue.Push(raw);
    }
    s.work.notify_one();
  }
  // Hand packed chunks on, in order: the ones that are ready, and more when too
  // many are out (that bounds the memory).
  while (!s.inflight.empty()) {
    bool ready;
    {
      std::lock_guard<std::mutex> lock(s.mu);
      ready = s.inflight.front()->state != Chunk::kQueued;
    }
    if (!ready && s.inflight.size() <= s.maxInflight) break;
    RetireOldest();
  }
}

void ZipPackage::RetireOldest() {
  Shared& s = *shared_;
  Chunk* c = s.inflight.front().get();
  {
    std::unique_lock<std::mutex> lock(s.mu);
    s.done.wait(lock, [&] { return c->state != Chunk::kQueued; });
  }
  std::unique_ptr<Chunk> owned = std::move(s.inflight.front());
  s.inflight.pop_front();
  Retire(*owned);
  s.spare.push_back(std::move(owned));
}

void ZipPackage::Retire(Chunk& c) {
  if (c.state == Chunk::kShort) PackHere(c);
  if (c.state == Chunk::kFailed) ThrowWriteError(target_, W("belső hiba: a tömörítés nem sikerült"));
  Part& p = *parts_[static_cast<size_t>(c.part)];
  p.queued -= c.in.size;
  if (p.where == Part::kWaiting && streaming_ < 0) {
    Place(p);
    if (p.where == Part::kStreaming) streaming_ = c.part;
  }
  if (p.where == Part::kStreaming) {
    if (!p.localZip64 && (zip::NeedsZip64(p.entry.size + c.in.size, limits_.zip64Threshold) ||
                          zip::NeedsZip64(p.entry.compressed + c.out.size, limits_.zip64Threshold)))
      MakeRoomForZip64(p);
    out_->Write(c.out.begin(), c.out.size);
    Tick(c.in.size);
  } else {
    p.spill.Append(reinterpret_cast<const uint8_t*>(c.out.begin()), c.out.size);
    p.spilled += c.in.size;
  }
  p.entry.crc = static_cast<uint32_t>(crc32_combine(p.entry.crc, c.crc, static_cast<z_off_t>(c.in.size)));
  p.entry.size += c.in.size;
  p.entry.compressed += c.out.size;
  if (c.last) {
    p.complete = true;
    if (p.where == Part::kStreaming) {
      EndEntry(p);
      streaming_ = -1;
    }
  }
}

// Puts the part's local header at the end of the file, and what it packed so far
// behind it. A complete part is then written; any other streams from here on.
void ZipPackage::Place(Part& p) {
  p.entry.offset = out_->Offset();
  p.localZip64 =
      zip::NeedsZip64(p.entry.size, limits_.zip64Threshold) || zip::NeedsZip64(p.entry.compressed, limits_.zip64Threshold);
  const std::string header = zip::LocalHeader(p.entry, p.localZip64);
  out_->Write(header.data(), header.size());
  const uint64_t packed = p.spill.Size();
  uint64_t copied = 0, ticked = 0;
  p.spill.CopyTo([&](const uint8_t* b, size_t n) {
    out_->Write(b, n);
    copied += n;
    const uint64_t share = packed > 0 ? p.spilled * copied / packed : 0;
    Tick(share - ticked);
    ticked = share;
  });
  Tick(p.spilled - ticked);
  p.spill.Clear();
  p.spilled = 0;
  p.where = p.complete ? Part::kWritten : Part::kStreaming;
}

// The streamed part is complete: its local header gets the CRC and the sizes.
void ZipPackage::EndEntry(Part& p) {
  out_->Patch(p.entry.offset, zip::LocalHeader(p.entry, p.localZip64));
  p.where = Part::kWritten;
}

void ZipPackage::MakeRoomForZip64(Part& p) {
  const uint64_t data = p.entry.offset + zip::LocalHeader(p.entry, false).size();
  out_->MoveDown(data, 20);
  p.localZip64 = true;
  out_->Patch(p.entry.offset, zip::LocalHeader(p.entry, true));
}

uint64_t ZipPackage::UnpackedBytes() const {
  uint64_t n = 0;
  for (const auto& p : parts_) n += p->pending.size + p->queued + p->spilled;
  return n;
}

void ZipPackage::StartProgress(SaveProgress* progress, uint64_t total) {
  progress_ = progress;
  total_ = total;
  done_ = 0;
  nextReport_ = kProgressStep;
  if (progress_ != nullptr) progress_->Packed(0, total_);
}

void ZipPackage::Tick(uint64_t n) {
  done_ += n;
  if (progress_ != nullptr && done_ >= nextReport_ && done_ < total_) {
    nextReport_ = done_ + kProgressStep;
    progress_->Packed(done_, total_);
  }
}

void ZipPackage::Close() {
  CheckUsable(!closed_ && !broken_);
  closed_ = true;
  try {
    Finish();
  } catch (...) {
    broken_ = true;
    throw;
  }
  if (progress_ != nullptr) progress_->Packed(total_, total_);
}

void ZipPackage::Finish() {
  std::vector<int> all;
  for (size_t i = 0; i < parts_.size(); ++i) all.push_back(static_cast<int>(i));
  EndParts(all);
  while (!shared_->inflight.empty()) RetireOldest();
  uint64_t expected = 0;
  for (auto& p : parts_) {
    if (p->where == Part::kWaiting) Place(*p);
    expected += zip::LocalHeader(p->entry, p->localZip64).size() + p->entry.compressed;
  }
  const uint64_t directory = out_->Offset();
  // Every part's bytes were counted into its sizes and landed in the file.
  if (directory != expected) ThrowWriteError(target_, W("belső hiba: a tömörített részek mérete nem egyezik"));
  for (const auto& p : parts_) {
    const std::string h = zip::CentralHeader(p->entry, limits_.zip64Threshold);
    out_->Write(h.data(), h.size());
  }
  const uint64_t directorySize = out_->Offset() - directory;
  const std::string end = zip::EndRecords(parts_.size(), directorySize, directory, limits_.zip64Threshold);
  out_->Write(end.data(), end.size());
  out_->Flush();
}

}  // namespace varno
