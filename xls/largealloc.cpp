#include "xls/largealloc.h"

#include <cstdint>
#include <cstdlib>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

// Below this, a huge page would mostly hold untouched memory that still
// counts as used.
constexpr size_t kLargeBytes = size_t{4} << 20;
constexpr size_t kHugePage = size_t{2} << 20;

[[maybe_unused]] size_t MappedSize(size_t bytes) {
    return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

} // namespace

bool UsesHugePages(size_t bytes) {
#ifdef __linux__
    return bytes >= kLargeBytes && bytes <= SIZE_MAX - 2 * kHugePage;
#else
    (void)bytes;
    return false;
#endif
}

void* AllocateLarge(size_t bytes) {
#ifdef __linux__
    if (UsesHugePages(bytes)) {
        // Map a huge page more than needed and trim both ends, so that the
        // block starts on a huge-page boundary.
        const size_t size = MappedSize(bytes);
        void* raw = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED)
            throw std::bad_alloc();
        const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
        const uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
        if (aligned > start)
            munmap(raw, aligned - start);
        const size_t tail = start + size + kHugePage - (aligned + size);
        if (tail > 0)
            munmap(reinterpret_cast<void*>(aligned + size), tail);
        void* block = reinterpret_cast<void*>(aligned);
        madvise(block, size, MADV_HUGEPAGE); // a hint; fine to fail
        return block;
    }
#endif
    if (void* block = std::malloc(bytes ? bytes : 1))
        return block;
    throw std::bad_alloc();
}

void FreeLarge(void* block, size_t bytes) noexcept {
    if (!block)
        return;
#ifdef __linux__
    if (UsesHugePages(bytes)) {
        munmap(block, MappedSize(bytes));
        return;
    }
#else
    (void)bytes;
#endif
    std::free(block);
}
