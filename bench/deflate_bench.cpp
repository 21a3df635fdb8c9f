// Deflate candidates for the .xlsx packer, on one thread: the input (a sheet's XML,
// e.g. `unzip -p export.xlsx xl/worksheets/sheet2.xml`) is cut into chunks of
// CHUNK bytes the way the packer cuts a part, each chunk packed with the 32 KiB
// before it as its dictionary and ended on a byte boundary (all but the last
// without ending the stream). The chunks laid end to end must be one deflate
// stream: each candidate's output is inflated back with zlib and compared.
// libdeflate cannot continue a stream (it always ends it, and takes no
// dictionary): it is measured on independent chunks, for comparison only.
//
//   varno-deflate-bench FILE [--chunk BYTES] [--repeat N]
//
// One line per candidate: name, MB/s of input per core, packed size, ratio.
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <zlib.h>
#ifdef VARNO_WITH_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr size_t kWindow = 32 * 1024;

using Chunker = std::function<bool(const unsigned char* in, size_t n, const unsigned char* dict, size_t dictLen,
                                   bool last, std::vector<unsigned char>& out)>;

bool Zlib(int level, const unsigned char* in, size_t n, const unsigned char* dict, size_t dictLen, bool last,
          std::vector<unsigned char>& out) {
  static thread_local z_stream zs{};
  static thread_local int ready = -1;
  if (ready != level) {
    if (ready >= 0) deflateEnd(&zs);
    zs = z_stream{};
    if (deflateInit2(&zs, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    ready = level;
  }
  deflateReset(&zs);
  if (dictLen > 0) deflateSetDictionary(&zs, dict, static_cast<uInt>(dictLen));
  out.resize(deflateBound(&zs, n) + 64);
  zs.next_in = const_cast<Bytef*>(in);
  zs.avail_in = static_cast<uInt>(n);
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  const int r = deflate(&zs, last ? Z_FINISH : Z_SYNC_FLUSH);
  if (last ? r != Z_STREAM_END : (r != Z_OK || zs.avail_in != 0)) return false;
  out.resize(out.size() - zs.avail_out);
  return true;
}

// ISA-L's igzip in its streaming form (SYNC_FLUSH ends a chunk on a byte
// boundary) or its stateless form (a chunk in one call; FULL_FLUSH does that).
bool IsalChunk(bool stateless, int level, const unsigned char* in, size_t n, const unsigned char* dict, size_t dictLen,
               bool last, std::vector<unsigned char>& out) {
  static thread_local std::vector<unsigned char> levelBuf(ISAL_DEF_LVL3_DEFAULT);
  isal_zstream s;
  if (stateless)
    isal_deflate_stateless_init(&s);
  else
    isal_deflate_init(&s);
  s.level = static_cast<uint32_t>(level);
  s.level_buf = levelBuf.data();
  s.level_buf_size = static_cast<uint32_t>(levelBuf.size());
  s.flush = stateless ? (last ? NO_FLUSH : FULL_FLUSH) : SYNC_FLUSH;
  s.end_of_stream = last ? 1 : 0;
  if (dictLen > 0 &&
      isal_deflate_set_dict(&s, const_cast<unsigned char*>(dict), static_cast<uint32_t>(dictLen)) != COMP_OK)
    return false;
  out.resize(n + n / 8 + 1024);
  s.next_in = const_cast<unsigned char*>(in);
  s.avail_in = static_cast<uint32_t>(n);
  s.next_out = out.data();
  s.avail_out = static_cast<uint32_t>(out.size());
  const int r = stateless ? isal_deflate_stateless(&s) : isal_deflate(&s);
  if (r != COMP_OK || s.avail_in != 0) return false;
  if (!stateless && last && s.internal_state.state != ZSTATE_END) return false;
  out.resize(out.size() - s.avail_out);
  return true;
}

#ifdef VARNO_WITH_LIBDEFLATE
bool Libdeflate(int level, const unsigned char* in, size_t n, const unsigned char*, size_t, bool,
                std::vector<unsigned char>& out) {
  static thread_local libdeflate_compressor* c = nullptr;
  static thread_local int made = -1;
  if (made != level) {
    if (c != nullptr) libdeflate_free_compressor(c);
    c = libdeflate_alloc_compressor(level);
    made = level;
  }
  out.resize(libdeflate_deflate_compress_bound(c, n));
  const size_t m = libdeflate_deflate_compress(c, in, n, out.data(), out.size());
  out.resize(m);
  return m > 0;
}
#endif

// Inflates the concatenated chunks and compares them with the input.
bool RoundTrip(const std::vector<unsigned char>& packed, const std::string& input) {
  z_stream zs{};
  if (inflateInit2(&zs, -15) != Z_OK) return false;
  std::vector<unsigned char> buf(1 << 20);
  size_t at = 0;
  bool ok = true;
  zs.next_in = const_cast<Bytef*>(packed.data());
  zs.avail_in = static_cast<uInt>(packed.size());
  int r = Z_OK;
  while (ok && r != Z_STREAM_END) {
    zs.next_out = buf.data();
    zs.avail_out = static_cast<uInt>(buf.size());
    r = inflate(&zs, Z_NO_FLUSH);
    if (r != Z_OK && r != Z_STREAM_END) ok = false;
    const size_t got = buf.size() - zs.avail_out;
    if (ok && (at + got > input.size() || std::memcmp(buf.data(), input.data() + at, got) != 0)) ok = false;
    at += got;
    if (r == Z_OK && got == 0 && zs.avail_in == 0) ok = false;
  }
  inflateEnd(&zs);
  return ok && at == input.size() && zs.avail_in == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [--chunk BYTES] [--repeat N]\n", argv[0]);
    return 2;
  }
  size_t chunk = size_t{1} << 20;
  int repeat = 3;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--chunk") == 0) chunk = std::strtoull(argv[i + 1], nullptr, 10);
    if (std::strcmp(argv[i], "--repeat") == 0) repeat = std::atoi(argv[i + 1]);
  }
  std::ifstream f(argv[1], std::ios::binary);
  const std::string input((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (input.empty()) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  const auto* data = reinterpret_cast<const unsigned char*>(input.data());

  struct Candidate {
    std::string name;
    Chunker pack;
    bool oneStream;
  };
  std::vector<Candidate> candidates;
  for (int level : {1, 2, 3})
    candidates.push_back({"zlib-" + std::to_string(level), [level](auto&&... a) { return Zlib(level, a...); }, true});
  for (int level : {0, 1, 2, 3})
    candidates.push_back(
        {"isal-" + std::to_string(level), [level](auto&&... a) { return IsalChunk(false, level, a...); }, true});
  for (int level : {0, 1, 2, 3})
    candidates.push_back({"isal-stateless-" + std::to_string(level),
                          [level](auto&&... a) { return IsalChunk(true, level, a...); }, true});
#ifdef VARNO_WITH_LIBDEFLATE
  for (int level : {1, 2, 4, 6})
    candidates.push_back({"libdeflate-" + std::to_string(level) + " (independent chunks)",
                          [level](auto&&... a) { return Libdeflate(level, a...); }, false});
#endif

  // The CRC of the part, as the packer takes it per chunk.
  for (const char* name : {"crc32 zlib", "crc32 isal"}) {
    double best = 1e9;
    uint32_t crc = 0;
    for (int r = 0; r < repeat; ++r) {
      const auto t0 = std::chrono::steady_clock::now();
      crc = 0;
      if (name[6] == 'z')
        crc = static_cast<uint32_t>(crc32_z(0, data, input.size()));
      else
        crc = crc32_gzip_refl(0, data, input.size());
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    std::printf("%-40s %8.0f MB/s  crc %08x\n", name, static_cast<double>(input.size()) / best / 1e6, crc);
  }

  std::vector<unsigned char> out, packed;
  for (const Candidate& c : candidates) {
    double best = 1e9;
    bool ok = true;
    for (int r = 0; r < repeat && ok; ++r) {
      packed.clear();
      const auto t0 = std::chrono::steady_clock::now();
      for (size_t at = 0; at < input.size() && ok; at += chunk) {
        const size_t n = std::min(chunk, input.size() - at);
        const size_t dictLen = std::min(at, kWindow);
        ok = c.pack(data + at, n, data + at - dictLen, dictLen, at + n == input.size(), out);
        packed.insert(packed.end(), out.begin(), out.end());
      }
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    const bool readable = ok && (!c.oneStream || RoundTrip(packed, input));
    std::printf("%-40s %8.0f MB/s  %11zu bytes  %6.2f %%  %s\n", c.name.c_str(),
                static_cast<double>(input.size()) / best / 1e6, packed.size(),
                100.0 * static_cast<double>(packed.size()) / static_cast<double>(input.size()),
                !ok           ? "FAILED"
                : c.oneStream ? (readable ? "one stream, inflates back" : "DOES NOT INFLATE BACK")
                              : "not one stream");
  }
  return 0;
}
