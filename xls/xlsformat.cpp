#include "xls/xlsformat.h"

#include "xls/lebytes.h"
#include "xls/xlsrecord.h"

bool StartsWithBof(const uint8_t* data, size_t size) {
    uint16_t id = 0;
    return LoadLE(data, size, 0, id) &&
           (id == kIdBof2 || id == kIdBof3 || id == kIdBof4 || id == kIdBof);
}

int BareStreamLevel(const uint8_t* data, size_t size) {
    uint16_t id = 0, length = 0;
    if (!LoadLE(data, size, 0, id) || !LoadLE(data, size, 2, length))
        return 0;
    switch (id) {
    case kIdBof2:
        return 1;
    case kIdBof3:
        return 2;
    case kIdBof4:
        return 3;
    case kIdBof:
        return length == 4 ? 1 : length == 8 ? 4 : 3;
    default:
        return 0;
    }
}

int WorkbookStreamLevel(const uint8_t* data, size_t size) {
    uint16_t id = 0, length = 0, version = 0;
    if (!LoadLE(data, size, 0, id) || !LoadLE(data, size, 2, length) || id != kIdBof ||
        length < 2 || !LoadLE(data, size, 4, version))
        return 0;
    return version == 0x0600 ? 6 : version == 0x0500 ? 5 : 0;
}
