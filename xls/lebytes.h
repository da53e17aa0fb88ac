// The one place where multi-byte values are taken out of file data. Every
// read is bounds-checked with arithmetic that cannot wrap. Little-endian hosts
// copy the bytes; others assemble them byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// True when `count` bytes starting at `offset` lie inside a buffer of `size`
// bytes. Written so that no sum can overflow.
inline bool RangeInside(size_t size, size_t offset, size_t count) {
    return offset <= size && count <= size - offset;
}

// Reads an unsigned little-endian value of sizeof(T) bytes; false, and `out`
// untouched, when the value does not lie wholly inside the buffer.
template <class T> bool LoadLE(const uint8_t* data, size_t size, size_t offset, T& out) {
    static_assert(sizeof(T) <= 8, "LoadLE reads at most 8 bytes");
    if (!RangeInside(size, offset, sizeof(T)))
        return false;
#if defined(_WIN32) || (defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__)
    std::memcpy(&out, data + offset, sizeof(T));
#else
    uint64_t value = 0;
    for (size_t i = sizeof(T); i-- > 0;)
        value = (value << 8) | data[offset + i];
    if constexpr (std::is_floating_point_v<T>) {
        std::memcpy(&out, &value, sizeof(T));
    } else {
        out = static_cast<T>(value);
    }
#endif
    return true;
}

// The same read without the bounds check, for callers that have already
// checked the whole record holding the value.
template <class T> T LoadLEUnchecked(const uint8_t* at) {
    T value{};
    LoadLE(at, sizeof(T), 0, value);
    return value;
}
