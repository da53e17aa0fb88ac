// One X window property, read through Xlib in one call and freed with the
// object. Header-only and needing nothing but Xlib, so the X backends and
// the tests' X stand-ins read properties alike without the stand-ins
// linking the backends.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

class TX11Property {
public:
    // Up to `maxLength` 32-bit units of the property (XGetWindowProperty's
    // long_length), read only when it is of `type`; `remove` deletes it
    // once read, as the receiver of a selection does.
    TX11Property(Display* display, Window window, Atom property, long maxLength,
                 Atom type = AnyPropertyType, bool remove = false)
        : Asked(type) {
        unsigned long remaining = 0;
        if (XGetWindowProperty(display, window, property, 0, maxLength, remove ? True : False, type,
                               &Type, &Format, &Count, &remaining, &Data) != Success) {
            Data = nullptr;
            Type = NoType;
        }
    }
    ~TX11Property() {
        if (Data)
            XFree(Data);
    }
    TX11Property(const TX11Property&) = delete;
    TX11Property& operator=(const TX11Property&) = delete;

    // The window has it (of any type); false when it lacks it or is gone.
    bool Exists() const { return Type != NoType; }
    // Its 8-bit items; empty unless it holds those, of the type asked for.
    std::string Text() const {
        if (!Holds(8))
            return std::string();
        return std::string(reinterpret_cast<const char*>(Data), Count);
    }
    // Its 32-bit items (atoms, cardinals, windows), which Xlib hands out as
    // longs; empty unless it holds those, of the type asked for.
    std::vector<unsigned long> Items() const {
        if (!Holds(32))
            return {};
        const auto* values = reinterpret_cast<const unsigned long*>(Data);
        return std::vector<unsigned long>(values, values + Count);
    }
    // Of `format` bits and the type asked for, with its data read.
    bool Holds(int format) const {
        return Data && Format == format && (Asked == AnyPropertyType || Type == Asked);
    }

private:
    // Xlib's None, which includers may have undefined for its clashes.
    static constexpr Atom NoType = 0;
    Atom Asked;
    Atom Type = NoType;
    int Format = 0;
    unsigned long Count = 0;
    unsigned char* Data = nullptr;
};
