// Format detection, by the BOF record that starts every BIFF stream.
#pragma once

#include <cstddef>
#include <cstdint>

// True when the bytes start with one of the four BOF ids; two bytes are
// enough.
bool StartsWithBof(const uint8_t* data, size_t size);
// A bare worksheet stream (no compound file): the level its BOF names, 1 to
// 4 (1 to 3 for BIFF2 to BIFF4, 4 for BIFF5; the BIFF5 id with a 4-byte BOF
// is BIFF2's, with 6 BIFF3's, and a BIFF8 BOF of 16 bytes passes for BIFF4).
// 0 when the stream does not start with a whole BOF header.
int BareStreamLevel(const uint8_t* data, size_t size);
// The level a compound file's workbook stream names in its BOF's version
// field: 6 for BIFF8, 5 for BIFF5/7; 0 when it does not say.
int WorkbookStreamLevel(const uint8_t* data, size_t size);
