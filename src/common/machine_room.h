#pragma once
// What the machine leaves a step that works on several threads: the cores the
// process may run on and the memory it may still take. A step sizes its workers
// by it instead of by the cores alone, so that a memory limit (an address-space
// limit, a small machine) gets fewer workers rather than a failure.
#include <cstdint>

namespace varno {

struct MachineRoom {
  unsigned cores = 1;   // the process may run on
  uint64_t memory = 0;  // bytes it may still take
};

// The cores of the process's affinity mask; the memory is the least of the
// address-space and data limits less what the process has mapped, and of the
// memory the system has available.
MachineRoom MachineRoomNow();

// Workers for `room` at `cost` bytes each: one per core, as many as a quarter of
// the memory pays for (the rest of the work needs the rest), one at the least.
unsigned WorkersFor(const MachineRoom& room, uint64_t cost);

}  // namespace varno
