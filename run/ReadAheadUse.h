#pragma once

namespace run {

// Whether the files about to be loaded are read ahead by a thread.
enum class ReadAheadUse { ReadAhead, LoadOnly };

}  // namespace run
