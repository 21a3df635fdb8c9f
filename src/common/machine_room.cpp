/*
 * Measures the cores and memory open to the process and turns them into a number of threads.
 * MachineRoomNow starts from the system's available memory and lets UnderLimit lower it for each
 * resource limit; WorkersFor then works on that snapshot alone.
 */
#include "common/machine_room.h"

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <thread>

namespace varno {
namespace {

// A "Key:   123 kB" line of a /proc file, in bytes; `fallback` when there is none.
uint64_t ProcBytes(const char* file, const char* key, uint64_t fallback) {
  std::ifstream in(file);
  std::string line;
  const size_t keyLength = std::strlen(key);
  while (std::getline(in, line)) {
    // The colon must follow directly, so a longer key with the same beginning does not match.
    if (line.compare(0, keyLength, key) == 0 && line.size() > keyLength && line[keyLength] == ':')
      return std::strtoull(line.c_str() + keyLength + 1, nullptr, 10) * 1024;
  }
  return fallback;
}

// What a resource limit leaves of `used` bytes; `room` when it is unlimited.
uint64_t UnderLimit(int resource, uint64_t used, uint64_t room) {
  rlimit lim{};
  if (::getrlimit(resource, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY) return room;
  const uint64_t cap = static_cast<uint64_t>(lim.rlim_cur);
  // A limit already exceeded leaves 0 rather than wrapping round to a huge unsigned number.
  return std::min(room, cap > used ? cap - used : 0);
}

}  // namespace

MachineRoom MachineRoomNow() {
  MachineRoom room;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    room.cores = static_cast<unsigned>(CPU_COUNT(&set));
  else
    room.cores = std::max(1u, std::thread::hardware_concurrency());
  // Without the line the maximum stands for "no bound known", so the limits below decide.
  uint64_t memory = ProcBytes("/proc/meminfo", "MemAvailable", std::numeric_limits<uint64_t>::max());
  memory = UnderLimit(RLIMIT_AS, ProcBytes("/proc/self/status", "VmSize", 0), memory);
  memory = UnderLimit(RLIMIT_DATA, ProcBytes("/proc/self/status", "VmData", 0), memory);
  room.memory = memory;
  return room;
}

unsigned WorkersFor(const MachineRoom& room, uint64_t cost) {
  // With 8 GiB free and 512 MiB a worker, a quarter pays for 4, even on 16 cores. A cost of 0
  // counts as 1 to avoid dividing by zero.
  const uint64_t affordable = room.memory / 4 / std::max<uint64_t>(1, cost);
  return static_cast<unsigned>(std::max<uint64_t>(1, std::min<uint64_t>(std::max(1u, room.cores), affordable)));
}

}  // namespace varno
