/*
 * Freed global-memory buffers are kept in a small pool on each thread, so that a GlobalBlock of a
 * size seen before can reuse one instead of allocating. A new GlobalBlock takes a buffer of
 * exactly its size from the pool, or else allocates a zeroed one. On destruction or
 * move-assignment it offers its buffer back through GiveBack. A moved-from block holds an empty
 * vector, which the pool refuses. Waiting buffers are poisoned for AddressSanitizer and unpoisoned
 * when they are taken or when the pool is destroyed.
 */
#include "emu/windows/global_block.h"

#include <cstring>
#include <utility>

#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif

#ifndef ASAN_POISON_MEMORY_REGION
// Without AddressSanitizer's header, these macros do nothing.
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace kelvaro::emu {
namespace {

// Enough for the blocks either start-up of the Win32 edition takes (three
// for the pass-through, five for ASPI), and no more.
constexpr std::size_t kPooledBlocks = 8;
// The pool holds at most 8 blocks and 32 MiB together; a block that would exceed either limit is
// freed as usual.
constexpr std::size_t kPooledBytes = 32u << 20;

class Pool {
 public:
  ~Pool() {
    for (std::vector<std::uint8_t>& bytes : blocks_) {
      ASAN_UNPOISON_MEMORY_REGION(bytes.data(), bytes.size());
    }
  }

  // A waiting block of exactly `size` bytes, zero-filled, or an empty one.
  std::vector<std::uint8_t> Take(std::size_t size) {
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
      // Only an exact size matches, so a 4 MiB request never takes a waiting 8 MiB block.
      if (blocks_[i].size() != size) continue;
      std::vector<std::uint8_t> bytes = std::move(blocks_[i]);
      blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(i));
      held_ -= size;
      ASAN_UNPOISON_MEMORY_REGION(bytes.data(), bytes.size());
      // The buffer is zeroed again, because the program wrote to it before freeing it.
      std::memset(bytes.data(), 0, bytes.size());
      return bytes;
    }
    return {};
  }

  void Keep(std::vector<std::uint8_t>& bytes) {
    if (bytes.empty() || blocks_.size() == kPooledBlocks || held_ + bytes.size() > kPooledBytes) {
      return;
    }
    held_ += bytes.size();
    ASAN_POISON_MEMORY_REGION(bytes.data(), bytes.size());
    blocks_.push_back(std::move(bytes));
  }

 private:
  std::vector<std::vector<std::uint8_t>> blocks_;
  std::size_t held_ = 0;
};

Pool& ThisThreadsPool() {
  // A block given back on another thread joins that thread's own pool, so the pool needs no
  // locking.
  thread_local Pool pool;
  return pool;
}

}  // namespace

GlobalBlock::GlobalBlock(std::size_t bytes) : bytes_(ThisThreadsPool().Take(bytes)) {
  // When Take finds no match it returns an empty vector, and a fresh zero-initialized one is made
  // in its place.
  if (bytes_.size() != bytes) bytes_ = std::vector<std::uint8_t>(bytes);
}

GlobalBlock::GlobalBlock(GlobalBlock&& other) noexcept
    : bytes_(std::exchange(other.bytes_, std::vector<std::uint8_t>())) {}

GlobalBlock::~GlobalBlock() {
  GiveBack();
}

GlobalBlock& GlobalBlock::operator=(GlobalBlock&& other) noexcept {
  if (this != &other) {
    GiveBack();
    bytes_ = std::exchange(other.bytes_, std::vector<std::uint8_t>());
  }
  return *this;
}

void GlobalBlock::GiveBack() {
  ThisThreadsPool().Keep(bytes_);
  // Keep moves the bytes only when it accepts them. If it refuses, this assignment frees them.
  bytes_ = std::vector<std::uint8_t>();
}

}  // namespace kelvaro::emu
