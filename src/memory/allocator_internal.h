// Internals of the library allocator, for its tests and for code that needs
// to know the block layout.
#ifndef LATTIX_SRC_MEMORY_ALLOCATOR_INTERNAL_H
#define LATTIX_SRC_MEMORY_ALLOCATOR_INTERNAL_H

#include <cstddef>
#include <cstdint>

namespace Lattix::AllocatorInternal {

// Every block starts with this header; the caller gets the address behind it.
struct BlockHeader {
  std::uint32_t size;   // class size (header included), 0 for a large block
  std::uint32_t magic;  // kBlockMagic while handed out, 0 once freed or cached
};
static_assert(sizeof(BlockHeader) == 8);

inline constexpr std::uint32_t kBlockMagic = 0xdeafbcefu;
inline constexpr std::size_t kHeaderSize = sizeof(BlockHeader);
inline constexpr std::size_t kClassCount = 34;
// Largest class block, header included.
inline constexpr std::size_t kMaxClassSize = 16384;
// Largest request served from a class.
inline constexpr std::size_t kMaxClassRequest = kMaxClassSize - kHeaderSize;

// Class sizes in bytes, header included: steps of 16 from 48 to 128, then
// four equal steps within every doubling up to 16384.
inline constexpr std::uint32_t kSizeClassSizes[kClassCount] = {
    48,   64,   80,   96,   112,  128,  160,   192,   224,   256,   320,   384,
    448,  512,  640,  768,  896,  1024, 1280,  1536,  1792,  2048,  2560,  3072,
    3584, 4096, 5120, 6144, 7168, 8192, 10240, 12288, 14336, 16384};

// The class index of a block of total size (header included) s <= 16384.
std::uint32_t SizeClassIndex(std::size_t s) noexcept;

inline const BlockHeader* HeaderOf(const void* p) noexcept {
  return reinterpret_cast<const BlockHeader*>(static_cast<const unsigned char*>(p) -
                                              kHeaderSize);
}

// Observers of the block cache (each takes the lock).
std::uint64_t CachedBytes() noexcept;
std::size_t CachedBlockCount() noexcept;
std::uint64_t CacheLimit() noexcept;
// The limit computed from physical memory: max(1 MiB, 5 * (physical >> 8)).
std::uint64_t DefaultCacheLimit() noexcept;
// Sets the limit (trimming at once down to it); returns the old one.
std::uint64_t SetCacheLimit(std::uint64_t limit) noexcept;
// Returns cached blocks to the heap, oldest first, until at most target bytes
// stay cached.
void TrimBlockCache(std::uint64_t target) noexcept;
// Whether the block whose user address is p is in the cache.
bool IsCached(const void* p) noexcept;
// Up to max user addresses of cached blocks, oldest first; returns how many
// were written.
std::size_t CacheAgeOrder(const void** out, std::size_t max) noexcept;
// Checks the links of both lists and the byte count; false on any mismatch.
bool ValidateCache() noexcept;
// Blocks currently handed out (class and large).
std::uint64_t LiveBlockCount() noexcept;

}  // namespace Lattix::AllocatorInternal

#endif  // LATTIX_SRC_MEMORY_ALLOCATOR_INTERNAL_H
