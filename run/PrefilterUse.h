#pragma once

namespace run {

// Whether a file whose raw bytes cannot hold an occurrence is passed over
// without being made text (tests compare both ways).
enum class PrefilterUse { Prefilter, LoadEvery };

}  // namespace run
