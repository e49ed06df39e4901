// Counting heap bytes in use in a benchmark executable: the executable's operator new and
// delete are replaced (bench/HeapCounter.cpp) to keep the bytes in use and their peak.
#pragma once

#include <cstddef>

namespace qoz::bench {

std::size_t HeapInUse();
// The most bytes in use since the last ResetHeapPeak.
std::size_t HeapPeak();
void ResetHeapPeak();

}  // namespace qoz::bench
