// An allocator for the reader's large blocks (a large file's bytes, a
// scattered stream's copy, the index). On Linux, blocks of 4 MB or more are
// mapped on their own and marked for transparent huge pages: with 4 KB pages,
// touching the megabytes that a big workbook needs can cost more than
// reading it.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

void* AllocateLarge(size_t bytes);
// True when AllocateLarge gives blocks of this size huge pages.
bool UsesHugePages(size_t bytes);
void FreeLarge(void* block, size_t bytes) noexcept;

template <class T> struct TLargeAllocator {
    using value_type = T;
    TLargeAllocator() = default;
    template <class U> TLargeAllocator(const TLargeAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        if (n > static_cast<size_t>(-1) / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(AllocateLarge(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { FreeLarge(p, n * sizeof(T)); }
    // resize() leaves new elements uninitialised: every table is filled right
    // after, and zeroing tens of megabytes first would cost as much again.
    template <class U> void construct(U* p) noexcept(noexcept(U())) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A> void construct(U* p, A&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
    }
    template <class U> bool operator==(const TLargeAllocator<U>&) const noexcept { return true; }
    template <class U> bool operator!=(const TLargeAllocator<U>&) const noexcept { return false; }
};

#include <vector>

template <class T> using TLargeVector = std::vector<T, TLargeAllocator<T>>;
