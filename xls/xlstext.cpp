#include "xls/xlstext.h"

#include "xls/lebytes.h"

void TTextBuilder::Add8(const uint8_t* bytes, size_t count, bool windows1252) {
    Finish();
    if (!Target.TargetIsUtf8()) {
        Out.append(reinterpret_cast<const char*>(bytes), count);
        return;
    }
    // Most text is ASCII: one test over all of it, eight bytes at a time,
    // then it goes in whole.
    uint64_t bits = 0;
    size_t k = 0;
    // Unchecked: the loop's condition keeps each 8-byte read inside `count`.
    for (; count - k >= 8; k += 8)
        bits |= LoadLEUnchecked<uint64_t>(bytes + k);
    for (; k < count; ++k)
        bits |= bytes[k];
    if ((bits & 0x8080808080808080u) == 0) {
        Out.append(reinterpret_cast<const char*>(bytes), count);
        return;
    }
    size_t i = 0;
    while (i < count) {
        // Runs of ASCII go in whole; eight bytes are tested at a time.
        size_t run = i;
        uint64_t word;
        while (LoadLE(bytes, count, run, word) && (word & 0x8080808080808080u) == 0)
            run += 8;
        while (run < count && bytes[run] < 0x80)
            ++run;
        Out.append(reinterpret_cast<const char*>(bytes + i), run - i);
        if (run == count)
            break;
        const uint8_t b = bytes[run];
        AppendCodePointAsUtf8(Out, windows1252 && b < 0xA0 ? kWindows1252High[b - 0x80] : b);
        i = run + 1;
    }
}

void TTextBuilder::Add16(const uint8_t* bytes, size_t units) {
    for (size_t i = 0; i < units; ++i) {
        uint16_t unit = 0;
        LoadLE(bytes, 2 * units, 2 * i, unit);
        Pending += static_cast<char16_t>(unit);
    }
}

void TTextBuilder::Finish() {
    if (Pending.empty())
        return;
    Target.AppendUtf16(Out, Pending.data(), Pending.size());
    Pending.clear();
}
