#pragma once
// A ZIP file, the container of an .xlsx package, written front to back into an open
// file while its parts are still being produced.
//
// Each part's bytes are cut into chunks of about a megabyte, and worker threads
// deflate the chunks side by side (ISA-L's igzip). Every chunk but a part's last
// ends with a sync flush (an empty stored block), so the chunks of a part, laid
// end to end, are one ordinary deflate stream; each chunk starts with the 32 KiB
// before it as its dictionary, so the cut costs almost nothing in size. The CRC-32
// of a part is put together from the CRCs of its chunks.
//
// The workers fit the machine: one per core the process may run on, fewer when
// the memory it may still take is short (see PackerWorkers). A worker that cannot
// be started is done without; with none at all the calling thread packs the
// chunks itself. The workers allocate nothing: their buffers come from the
// calling thread, so a memory limit shows as std::bad_alloc there, never in a
// worker.
//
// One part at a time streams its packed chunks straight into the file behind its
// local header; the header's CRC and sizes are filled in when the part ends. The
// packed chunks of other parts wait (in memory, then in an unnamed temporary file)
// until the file is free for them. So memory stays bounded by a few chunks per
// worker, whatever the size of a part.
//
// ZIP64 records are written only where a value needs them: a size or an offset of
// 4 GiB or more, or 65,535 parts or more. A streamed part that grows past 4 GiB
// gets the ZIP64 field in its local header then (the part's bytes so far move 20
// bytes down the file to make room).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/machine_room.h"
#include "export/workbook_writer.h"

namespace varno {

// Sizes that shape the package; tests make them small to reach the ZIP64 records
// and the chunk ends with small workbooks.
struct ZipLimits {
  uint64_t zip64Threshold = 0xFFFFFFFFull;  // values from here on go into ZIP64 fields
  size_t chunkSize = size_t{1} << 20;       // bytes of a part packed as one piece
  // Worker threads to start; 0: as many as the machine has room for
  // (PackerWorkers of MachineRoomNow()).
  unsigned workers = 0;
  // Tests: refuses the start of worker `index` as a system short of threads or
  // memory would (the packer goes on with the workers it has).
  bool (*refuseWorker)(unsigned index) = nullptr;
};

// Bytes a worker costs at most: its stack, its deflate state and its share of
// the chunks in flight (`chunkSize` each).
uint64_t WorkerCost(size_t chunkSize);

// Workers for `room` (WorkersFor, at WorkerCost each).
unsigned PackerWorkers(const MachineRoom& room, size_t chunkSize);

class ZipPackage {
 public:
  // Writes the file through `fd` from offset 0 (not owned, positioned writes only).
  // `target` names the file in error messages; `folder` (native) takes the
  // temporary files of parts that wait. Starts the worker threads (see ZipLimits).
  ZipPackage(int fd, std::string target, std::string folder, const ZipLimits& limits = {});
  ~ZipPackage();
  ZipPackage(const ZipPackage&) = delete;
  ZipPackage& operator=(const ZipPackage&) = delete;

  // Every call throws varno::Error once a write has failed (FileError, naming the
  // target, is what the failing call threw) or the package is closed.

  // A new part at `name` (its path inside the package, ASCII); returns its id.
  int AddPart(std::string name);

  // The part's content goes on with these bytes.
  void Append(int part, std::string_view bytes);
  // Room for at least `n` more bytes at the end of the part's content: write them
  // at the returned pointer, then Commit() the end of what was written.
  char* Reserve(int part, size_t n);
  void Commit(int part, const char* end);

  // The part is complete.
  void EndPart(int part);
  // These parts are complete; the one streaming into the file now ends first, so
  // that the others can follow it straight into the file instead of waiting.
  void EndParts(const std::vector<int>& parts);

  // Bytes appended but not yet packed into the file (for the progress total).
  uint64_t UnpackedBytes() const;

  // Worker threads running (0: the calling thread packs).
  unsigned Workers() const;

  // From now on `progress` hears how many of `total` bytes are packed.
  void StartProgress(SaveProgress* progress, uint64_t total);

  // Ends every part, waits for the workers, writes the central directory. The file
  // is complete afterwards. Throws FileError naming the target.
  void Close();

 private:
  struct Bytes;
  struct Part;
  struct Chunk;
  struct Deflater;
  class Output;

  void StartWorkers(unsigned planned);
  void StopWorkers() noexcept;
  void Submit(Part& p, bool last);
  void Hand(Part& p, bool last);
  void PackHere(Chunk& c);
  void Finish();
  void RetireOldest();
  void Retire(Chunk& c);
  void Place(Part& p);
  void EndEntry(Part& p);
  void MakeRoomForZip64(Part& p);
  void Tick(uint64_t n);
  void Work(Deflater& d);

  struct Shared;
  std::string target_;
  std::string folder_;
  ZipLimits limits_;
  std::unique_ptr<Output> out_;
  std::vector<std::unique_ptr<Part>> parts_;
  std::unique_ptr<Shared> shared_;
  std::unique_ptr<Deflater> here_;  // the calling thread's, made when it packs
  int streaming_ = -1;  // the part whose bytes go into the file now
  bool closed_ = false;
  bool broken_ = false;  // a write failed: the file cannot be completed
  SaveProgress* progress_ = nullptr;
  uint64_t total_ = 0, done_ = 0, nextReport_ = 0;
};

// The records of the ZIP format, as bytes. Values that reach the ZIP64 threshold
// (4 GiB unless the limits say less) go into ZIP64 fields.
namespace zip {

struct Entry {
  std::string name;
  uint32_t crc = 0;
  uint64_t compressed = 0;
  uint64_t size = 0;    // uncompressed
  uint64_t offset = 0;  // of the local header
};

// Whether a size or an offset needs a ZIP64 field.
bool NeedsZip64(uint64_t value, uint64_t threshold);
// The local header; `zip64` gives it the ZIP64 field with both sizes.
std::string LocalHeader(const Entry& e, bool zip64);
// Where the CRC and the sizes lie in a local header made by LocalHeader.
constexpr size_t kLocalCrcOffset = 14;
std::string CentralHeader(const Entry& e, uint64_t threshold = ZipLimits{}.zip64Threshold);
// The end records: the ZIP64 end record and its locator when needed, then the end
// of central directory record.
std::string EndRecords(uint64_t entries, uint64_t directorySize, uint64_t directoryOffset,
                       uint64_t threshold = ZipLimits{}.zip64Threshold);

}  // namespace zip

}  // namespace varno
