/*
 * Replaces the global operator new and delete so that each block stores its size in a header in
 * front of it. The bytes in use and their peak are kept as atomic totals, which the benchmarks
 * read and reset through the functions below.
 */
#include "bench/HeapCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> gInUse{0};
std::atomic<std::size_t> gPeak{0};

// Each block carries its size in a header of the strictest alignment.
constexpr std::size_t kHeader = alignof(std::max_align_t);

}  // namespace

void* operator new(std::size_t size) {
  auto* block = static_cast<char*>(std::malloc(size + kHeader));
  if (block == nullptr) throw std::bad_alloc();
  *reinterpret_cast<std::size_t*>(block) = size;
  const std::size_t now = gInUse += size;
  std::size_t peak = gPeak.load();
  // Raises the peak only while this total exceeds it; a failed exchange reloads the current peak,
  // so a larger value set by another thread is kept.
  while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
  }
  return block + kHeader;
}

void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  char* block = static_cast<char*>(p) - kHeader;
  gInUse -= *reinterpret_cast<std::size_t*>(block);
  std::free(block);
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace qoz::bench {

std::size_t HeapInUse() { return gInUse.load(); }
std::size_t HeapPeak() { return gPeak.load(); }
void ResetHeapPeak() { gPeak = gInUse.load(); }

}  // namespace qoz::bench
