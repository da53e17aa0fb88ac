// One window's controls as data, one row per control, written at build time
// by tools/ui2win32.py from the window's .ui file, so the Win32 windows and the
// Qt windows share one layout. Plain C++: the rows can be checked anywhere.
#pragma once

#include <cstdint>

enum class TControlKind : std::uint8_t {
    Panel,       // a plain container with its own background (QFrame with children)
    Shape,       // a filled rectangle, painted by its parent
    Line,        // a horizontal rule, painted by its parent
    Label,       // static text
    Picture,     // a bitmap from the program's resources
    Button,      // push button
    CheckBox,    // check box
    ComboBox,    // drop-down list, or drop-down box when cfEditable
    Memo,        // multi-line edit
    ProgressBar, // progress bar
    TabControl,  // tab control; its pages are the rows of kind Page below it
    Page,        // one page of a tab control: Text is the tab's caption
};

// The font of a row. Family null and PixelSize 0 mean the window's font.
struct TControlFont {
    const wchar_t* Family;
    int PixelSize;
    bool Bold;
    bool Underline;
};

// Colours are 0xRRGGBB.
constexpr std::int32_t NoColour = -1;

enum TControlFlags : std::uint32_t {
    cfWordWrap = 1u << 0,     // labels and memos break long lines
    cfReadOnly = 1u << 1,     // memos
    cfHScroll = 1u << 2,      // memos: horizontal scroll bar always shown
    cfVScroll = 1u << 3,      // memos: vertical scroll bar always shown
    cfNoFrame = 1u << 4,      // memos without a border
    cfEditable = 1u << 5,     // combo boxes that take typing
    cfHandCursor = 1u << 6,   // clickable labels and pictures
    cfBottomLine = 1u << 7,   // lines drawn along the rectangle's bottom edge
    cfSunken = 1u << 8,       // lines drawn as an etched (sunken) rule
    cfAlignRight = 1u << 9,   // labels
    cfAlignCenter = 1u << 10, // labels
    cfDefaultButton = 1u << 11,
    cfChecked = 1u << 12, // check boxes checked at start
};

struct TControlRow {
    TControlKind Kind;
    const char* Name;
    const wchar_t* Text;
    const wchar_t* Hint; // tool tip, or null
    int X, Y, W, H;      // in the parent's client area
    TControlFont Font;
    std::int32_t Colour;     // text colour
    std::int32_t Background; // background colour
    bool Enabled;
    bool Visible;
    int Parent;   // the row holding this control; -1: the window itself
    int TabIndex; // place in the window's tab order; -1: not a tab stop
    std::uint32_t Flags;
    const wchar_t* const* Items; // combo box entries
    int ItemCount;
    const char* Picture; // pictures: the picture's name ("logo")
    // Progress bars: range and position. Combo boxes: Maximum is the number of
    // entries the open list shows, Value the entry chosen at start (-1: none).
    // Tab controls: Value is the page shown at start.
    int Minimum, Maximum, Value;
};

struct TFormTable {
    const char* ClassName;
    const wchar_t* Caption;
    int Width, Height; // client area
    const TControlRow* Rows;
    int RowCount;
};
