// The controls of one table: made from its rows, laid out, painted.
#include "win32/forminternal.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "win32/resource_ids.h"

namespace formruntime {

const wchar_t* const FormClass = L"QuillaneForm";
// IsContainer recognises a container by this name, and only such a window gets a TContainerInfo
// pointer in its user data.
const wchar_t* const ContainerClass = L"QuillaneContainer";

HINSTANCE Instance() {
    return GetModuleHandleW(nullptr);
}

// The buffer starts zeroed, so a failed GetClassNameW leaves an empty name and the answer is
// false.
bool IsContainer(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return lstrcmpW(name, ContainerClass) == 0;
}

LRESULT CALLBACK ContainerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The pointer is null for messages sent while the window is still being created, because
    // Create stores it only after CreateWindowExW returns. Each use below therefore tests it.
    auto* info = reinterpret_cast<TContainerInfo*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_ERASEBKGND:
        return 1; // WM_PAINT fills the whole area
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        if (info)
            info->Controls->PaintContainer(window, info->Row, dc);
        else
            FillRect(dc, &paint.rcPaint, GetSysColorBrush(COLOR_BTNFACE));
        EndPaint(window, &paint);
        return 0;
    }
    // A read-only or disabled edit control asks with WM_CTLCOLORSTATIC rather than
    // WM_CTLCOLOREDIT, so memos can arrive through either. When ControlColours declines, the
    // default procedure supplies the system's colours.
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN: {
        HBRUSH brush = nullptr;
        if (info && info->Controls->ControlColours(reinterpret_cast<HWND>(lParam),
                                                   reinterpret_cast<HDC>(wParam), brush))
            return reinterpret_cast<LRESULT>(brush);
        break;
    }
    case WM_SETCURSOR:
        if (info && info->Controls->HandCursorFor(reinterpret_cast<HWND>(wParam))) {
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
        break;
    case WM_COMMAND:
    // Sent rather than posted, because lParam of WM_NOTIFY points to the sender's own structure
    // and the control waits for the result.
    case WM_NOTIFY:
        // The top-level window holds the handlers.
        return SendMessageW(GetAncestor(window, GA_ROOT), message, wParam, lParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The picture at `width` x `height`, resampled smoothly (bilinear) rather
// than stretched pixel by pixel; the picture itself when it has that size.
HBITMAP ScaledBitmap(HBITMAP source, int width, int height) {
    BITMAP info = {};
    GetObjectW(source, sizeof(info), &info);
    const int sw = info.bmWidth, sh = std::abs(info.bmHeight);
    // Getting the source handle back means that no new bitmap was made. This is the answer for
    // empty sizes and for the failures below too, so the caller must compare handles before
    // deleting anything.
    if ((sw == width && sh == height) || sw <= 0 || sh <= 0 || width <= 0 || height <= 0)
        return source;
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = sw;
    format.bmiHeader.biHeight = -sh; // top row first
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    // At 32 bits a pixel fills one element and rows need no padding, so pixel (x, y) is simply
    // element y * sw + x.
    std::vector<std::uint32_t> in(static_cast<size_t>(sw) * static_cast<size_t>(sh));
    HDC screen = GetDC(nullptr);
    const int got =
        GetDIBits(screen, source, 0, static_cast<UINT>(sh), in.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (got != sh)
        return source;
    // The same header now describes the result, again with a negative height, so that both arrays
    // start with the top row.
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;
    void* bits = nullptr;
    HBITMAP out = CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!out)
        return source;
    auto* pixels = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < height; ++y) {
        // Pixel centres are mapped onto each other, hence the halves. Enlarging 2 rows to 4 gives
        // -0.25, 0.25, 0.75 and 1.25, clamped to 0, 0.25, 0.75 and 1; the second row is thus three
        // parts of source row 0 and one part of row 1.
        const double fy = std::clamp((y + 0.5) * sh / height - 0.5, 0.0, sh - 1.0);
        // At the last source row y1 stays equal to y0, so nothing is read past the end of the
        // array.
        const int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, sh - 1);
        const double wy = fy - y0;
        for (int x = 0; x < width; ++x) {
            const double fx = std::clamp((x + 0.5) * sw / width - 0.5, 0.0, sw - 1.0);
            const int x0 = static_cast<int>(fx), x1 = std::min(x0 + 1, sw - 1);
            const double wx = fx - x0;
            const auto at = [&](int px, int py) { return in[static_cast<size_t>(py) * sw + px]; };
            std::uint32_t value = 0;
            // The three colour bytes are mixed separately; the top byte stays 0.
            for (int shift = 0; shift < 24; shift += 8) {
                const auto c = [&](std::uint32_t p) {
                    return static_cast<double>((p >> shift) & 0xFF);
                };
                const double top = c(at(x0, y0)) * (1 - wx) + c(at(x1, y0)) * wx;
                const double bottom = c(at(x0, y1)) * (1 - wx) + c(at(x1, y1)) * wx;
                // Adding 0.5 rounds to the nearest value. A weighted mean of bytes is at most 255,
                // so the sum is cut back to 255 at most and cannot spill into the next colour.
                value |= static_cast<std::uint32_t>(top * (1 - wy) + bottom * wy + 0.5) << shift;
            }
            pixels[static_cast<size_t>(y) * width + x] = value;
        }
    }
    // A new bitmap belongs to the caller, who must release it with DeleteObject.
    return out;
}

} // namespace formruntime

using namespace formruntime;

int PictureResourceId(const char* name) {
    // A new picture needs an entry here besides its resource. A null name is looked up as an empty
    // one, and a name that is not listed throws.
    static const std::map<std::string, int> pictures = {{"logo", IDB_LOGO},
                                                        {"invitation", IDB_INVITATION}};
    auto found = pictures.find(name ? name : "");
    if (found == pictures.end())
        throw std::runtime_error(std::string("No picture resource is named ") + (name ? name : ""));
    return found->second;
}

// ---- TFormControls

TFormControls::TFormControls(const TFormTable& table, HWND host, HWND toolTip, int dpi)
    : Table(table), Host(host), Windows(static_cast<size_t>(table.RowCount), nullptr),
      Boxes(static_cast<size_t>(table.RowCount)),
      Bitmaps(static_cast<size_t>(table.RowCount), nullptr), CurrentDpi(dpi), ToolTip(toolTip) {
    // Boxes holds places in layout units, not pixels. SetBounds changes them later, while the
    // table keeps the places as drawn.
    for (int row = 0; row < table.RowCount; ++row)
        Boxes[static_cast<size_t>(row)] = {Row(row).X, Row(row).Y, Row(row).W, Row(row).H};
    if (IsContainer(host)) {
        // Row -1 stands for the host itself, so PaintContainer draws the shapes and lines whose
        // Parent is -1. The unique_ptr keeps the info at a fixed address while Infos grows, which
        // the raw pointer in the window's user data depends on.
        Infos.push_back(std::make_unique<TContainerInfo>(TContainerInfo{this, -1}));
        SetWindowLongPtrW(host, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Infos.back().get()));
    }
    // Windows are made in table order, so a parent's row must come before those of its children:
    // ParentWindow would otherwise return null, and a child window cannot be created without a
    // parent.
    for (int row = 0; row < table.RowCount; ++row)
        Create(row);
    // Texts are measured once every control has its font and its parent its size.
    for (int row = 0; row < table.RowCount; ++row)
        Place(row);
    // Focusable controls lie above the others, in tab order, so the system's
    // own order of the controls (the z-order) agrees with the table's.
    std::map<HWND, std::vector<int>> stops;
    // Grouped by parent, because the z-order only ranks siblings.
    for (int row = 0; row < table.RowCount; ++row)
        if (Row(row).TabIndex >= 0 && Windows[static_cast<size_t>(row)])
            stops[ParentWindow(row)].push_back(row);
    for (auto& parent : stops) {
        std::sort(parent.second.begin(), parent.second.end(),
                  [this](int a, int b) { return Row(a).TabIndex < Row(b).TabIndex; });
        // The first control goes to the top and each next one directly below it. Rows 4, 5 and 6
        // with TabIndex 2, 0 and 1 end up as 5, 6, 4 from the top.
        HWND after = HWND_TOP;
        for (int row : parent.second) {
            HWND window = (*this)[row];
            SetWindowPos(window, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            after = window;
        }
    }
}

// A static control does not free a bitmap it was given with STM_SETIMAGE, so the pictures are
// released here. The control windows are not destroyed here.
TFormControls::~TFormControls() {
    for (HBITMAP bitmap : Bitmaps)
        if (bitmap)
            DeleteObject(bitmap);
}

int TFormControls::RowOf(HWND control) const {
    // Shapes and lines have a null entry in Windows; without this test a null handle would match
    // the first of them.
    if (!control)
        return -1;
    for (size_t row = 0; row < Windows.size(); ++row)
        if (Windows[row] == control)
            return static_cast<int>(row);
    return -1;
}

// A negative parent means the host. The parent's window must already exist when this is used to
// create a child.
HWND TFormControls::ParentWindow(int row) const {
    const int parent = Row(row).Parent;
    return parent < 0 ? Host : Windows.at(static_cast<size_t>(parent));
}

// Works in two halves: the first switch picks class and styles, which have to be known at
// creation, and the second sends the messages that need a finished window. A kind without a case
// leaves the class name null, so creation fails and throws.
void TFormControls::Create(int row) {
    const TControlRow& r = Row(row);
    HWND parent = ParentWindow(row);
    // Controls that overlap (the main window's page control over the
    // instructions) paint only where no sibling above them lies.
    DWORD style =
        WS_CHILD | WS_CLIPSIBLINGS | (r.Visible ? WS_VISIBLE : 0) | (r.Enabled ? 0 : WS_DISABLED);
    if (r.TabIndex >= 0)
        style |= WS_TABSTOP;
    DWORD exStyle = 0;
    const wchar_t* className = nullptr;
    switch (r.Kind) {
    case TControlKind::Shape:
    case TControlKind::Line:
        return; // painted by the parent
    case TControlKind::Panel:
        className = ContainerClass;
        // PaintContainer fills the whole client area; without this style it would paint over the
        // controls inside.
        style |= WS_CLIPCHILDREN;
        // Lets keyboard navigation go into the container and reach the controls inside it.
        exStyle |= WS_EX_CONTROLPARENT;
        break;
    case TControlKind::Page: {
        // A page is a container on its tab control, placed by LayoutPages.
        className = ContainerClass;
        style |= WS_CLIPCHILDREN;
        exStyle |= WS_EX_CONTROLPARENT;
        break;
    }
    case TControlKind::Label:
        className = WC_STATICW;
        // Labels show "&" as itself and, unless wrapped, stay on one line.
        style |= SS_NOPREFIX;
        // These styles are values of one field, not separate bits, so only one may be set:
        // SS_CENTER (1) and SS_RIGHT (2) together would read as 3, SS_ICON.
        if (r.Flags & cfAlignRight)
            style |= SS_RIGHT;
        else if (r.Flags & cfAlignCenter)
            style |= SS_CENTER;
        else if (!(r.Flags & cfWordWrap))
            style |= SS_LEFTNOWORDWRAP;
        // Without SS_NOTIFY a static control is transparent to the mouse: it would report no
        // clicks, and WM_SETCURSOR would name the parent instead of the label.
        if (r.Flags & cfHandCursor)
            style |= SS_NOTIFY;
        break;
    case TControlKind::Picture:
        className = WC_STATICW;
        // SS_REALSIZECONTROL keeps the control at its laid-out size; a plain SS_BITMAP control
        // would resize itself to the picture.
        style |= SS_BITMAP | SS_REALSIZECONTROL;
        if (r.Flags & cfHandCursor)
            style |= SS_NOTIFY;
        break;
    case TControlKind::Button:
        className = WC_BUTTONW;
        style |= (r.Flags & cfDefaultButton) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        break;
    case TControlKind::CheckBox:
        className = WC_BUTTONW;
        style |= BS_AUTOCHECKBOX;
        break;
    case TControlKind::ComboBox:
        className = WC_COMBOBOXW;
        style |= WS_VSCROLL |
                 ((r.Flags & cfEditable) ? CBS_DROPDOWN | CBS_AUTOHSCROLL : CBS_DROPDOWNLIST);
        break;
    case TControlKind::Memo:
        className = WC_EDITW;
        style |= ES_MULTILINE | ES_AUTOVSCROLL;
        // In a multiline edit control this style turns word wrapping off.
        if (!(r.Flags & cfWordWrap))
            style |= ES_AUTOHSCROLL;
        // With ES_WANTRETURN, Enter starts a new line in an editable memo instead of pressing the
        // dialog's default button.
        style |= (r.Flags & cfReadOnly) ? ES_READONLY : ES_WANTRETURN;
        if (r.Flags & cfHScroll)
            style |= WS_HSCROLL;
        if (r.Flags & cfVScroll)
            style |= WS_VSCROLL;
        if (!(r.Flags & cfNoFrame))
            exStyle |= WS_EX_CLIENTEDGE;
        break;
    case TControlKind::ProgressBar:
        className = PROGRESS_CLASSW;
        break;
    case TControlKind::TabControl:
        className = WC_TABCONTROLW;
        style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
        exStyle |= WS_EX_CONTROLPARENT;
        break;
    }
    // Place() puts it where it belongs, at the DPI, once all controls exist.
    const RECT place = ScaledRect(Bounds(row));
    // For a child window the menu argument carries the control's id, here FirstControlId plus the
    // row.
    HWND window = CreateWindowExW(
        exStyle, className, r.Text ? r.Text : L"", style, place.left, place.top,
        place.right - place.left, place.bottom - place.top, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(FirstControlId + row)), Instance(), nullptr);
    if (!window)
        throw std::runtime_error(std::string("Cannot create the control ") + r.Name);
    // Stored before the second switch, because LayoutPages and LoadPicture fetch the window by its
    // row.
    Windows[static_cast<size_t>(row)] = window;
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(SharedFont(r.Font, CurrentDpi)),
                 FALSE);

    switch (r.Kind) {
    case TControlKind::Panel:
    case TControlKind::Page:
        Infos.push_back(std::make_unique<TContainerInfo>(TContainerInfo{this, row}));
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Infos.back().get()));
        if (r.Kind == TControlKind::Page) {
            // The tab's index is the page's position among its siblings in the table, the same
            // numbering that SelectPage and ActivePage use.
            const std::vector<int> pages = PageRows(r.Parent);
            const int index =
                static_cast<int>(std::find(pages.begin(), pages.end(), row) - pages.begin());
            TCITEMW item = {};
            item.mask = TCIF_TEXT;
            item.pszText = const_cast<wchar_t*>(r.Text);
            SendMessageW(parent, TCM_INSERTITEMW, static_cast<WPARAM>(index),
                         reinterpret_cast<LPARAM>(&item));
            // TCM_SETCURSEL sends no TCN_SELCHANGE, so this only marks the tab; the page itself
            // shows through its own WS_VISIBLE. Tab and page agree when just one page of the
            // control is marked visible.
            if (r.Visible)
                SendMessageW(parent, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
            // Done after the tab is inserted, since the strip of tabs takes room from the display
            // area.
            LayoutPages(r.Parent);
        }
        break;
    case TControlKind::Picture:
        LoadPicture(row);
        break;
    case TControlKind::CheckBox:
        if (r.Flags & cfChecked)
            SendMessageW(window, BM_SETCHECK, BST_CHECKED, 0);
        break;
    case TControlKind::ComboBox:
        // The list is unsorted, so an entry's index in the box is its index in Items.
        for (int i = 0; i < r.ItemCount; ++i)
            SendMessageW(window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(r.Items[i]));
        // For a combo box, Maximum is the number of entries the open list shows, at least one;
        // Place reserves height by the same count.
        SendMessageW(window, CB_SETMINVISIBLE, static_cast<WPARAM>(std::max(r.Maximum, 1)), 0);
        SendMessageW(window, CB_SETCURSEL, static_cast<WPARAM>(r.Value), 0);
        break;
    case TControlKind::ProgressBar:
        SendMessageW(window, PBM_SETRANGE32, static_cast<WPARAM>(r.Minimum), r.Maximum);
        SendMessageW(window, PBM_SETPOS, static_cast<WPARAM>(r.Value), 0);
        break;
    default:
        break;
    }
    if (r.Hint && *r.Hint) {
        TTTOOLINFOW tool = {};
        tool.cbSize = sizeof(tool);
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        // The tooltip knows a tool by the pair of hwnd and uId, so SetHint and Hint must fill in
        // the same two handles. A row with no hint in the table is not registered at all.
        tool.hwnd = parent;
        tool.uId = reinterpret_cast<UINT_PTR>(window);
        tool.lpszText = const_cast<wchar_t*>(r.Hint);
        SendMessageW(ToolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

// Table order decides the order of the pages, and with it the tab index of each.
std::vector<int> TFormControls::PageRows(int tabRow) const {
    std::vector<int> pages;
    for (int row = 0; row < Table.RowCount; ++row)
        if (Row(row).Parent == tabRow && Row(row).Kind == TControlKind::Page)
            pages.push_back(row);
    return pages;
}

void TFormControls::LayoutPages(int tabRow) {
    HWND tab = (*this)[tabRow];
    RECT area;
    GetClientRect(tab, &area);
    // Turns the tab control's client area into the part left for pages. These are its children, so
    // the result serves directly as their position.
    SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    for (int page : PageRows(tabRow)) {
        HWND window = (*this)[page];
        // Create calls this after each new page, when later pages of the same control have no
        // window yet.
        if (!window)
            continue;
        SetWindowPos(window, nullptr, area.left, area.top, area.right - area.left,
                     area.bottom - area.top, SWP_NOZORDER | SWP_NOACTIVATE);
        // The host of an attached table covers the whole page, so it is placed at the page's
        // origin with the page's size.
        auto attached = Attached.find(page);
        if (attached != Attached.end())
            SetWindowPos(attached->second->Host, nullptr, 0, 0, area.right - area.left,
                         area.bottom - area.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Only the address is kept, so the attached controls must outlive their use here. A second call
// for the same page replaces the first, and the layout runs at once to give the attached host its
// size.
void TFormControls::AttachToPage(int pageRow, TFormControls& controls) {
    Attached[pageRow] = &controls;
    LayoutPages(Row(pageRow).Parent);
}

void TFormControls::AppendTabChain(std::vector<HWND>& chain) const {
    std::vector<int> rows;
    for (int row = 0; row < Table.RowCount; ++row)
        if (Row(row).TabIndex >= 0)
            rows.push_back(row);
    std::sort(rows.begin(), rows.end(),
              [this](int a, int b) { return Row(a).TabIndex < Row(b).TabIndex; });
    // The controls attached to a tab control's pages follow directly after it. With A, the tab
    // control and B at 0, 1 and 2, and C on an attached page, the chain is A, tab control, C, B.
    // Controls of hidden pages are included.
    for (int row : rows) {
        chain.push_back((*this)[row]);
        if (Row(row).Kind != TControlKind::TabControl)
            continue;
        for (int page : PageRows(row)) {
            auto attached = Attached.find(page);
            if (attached != Attached.end())
                attached->second->AppendTabChain(chain);
        }
    }
}

// Takes layout units. The box is stored unscaled, so it still holds after a change of DPI.
void TFormControls::SetBounds(int row, int x, int y, int w, int h) {
    Boxes.at(static_cast<size_t>(row)) = {x, y, w, h};
    Place(row);
}

// Fitting starts again from the stored box, so a short text after a long one does not inherit the
// wider place.
void TFormControls::SetText(int row, const std::wstring& text) {
    SetControlText((*this)[row], text);
    Place(row);
}

// Overrides the alignment flags for fitting only; the window's own text style is unchanged.
void TFormControls::SetTextAnchor(int row, TTextAnchor anchor) {
    Anchors[row] = anchor;
    Place(row);
}

// At 150 %, with halves rounded up, a box from 1 to 2 covers pixels 2 to 3. Its width scaled by
// itself would be 2 and reach into a neighbour that starts at pixel 3.
RECT TFormControls::ScaledRect(const TTextBox& box) const {
    // Edges are scaled, not sizes, so boxes that touch in the layout still do.
    return {Scaled(box.X), Scaled(box.Y), Scaled(box.X + box.W), Scaled(box.Y + box.H)};
}

// Computes the place from the stored box, not from where the window is now, so repeated calls do
// not add up.
void TFormControls::Place(int row) {
    const TControlRow& r = Row(row);
    HWND window = Windows.at(static_cast<size_t>(row));
    // Pages fill their tab control (LayoutPages); shapes and lines have no window.
    if (!window || r.Kind == TControlKind::Page)
        return;
    const RECT place = ScaledRect(Bounds(row));
    TTextBox box = {place.left, place.top, place.right - place.left, place.bottom - place.top};
    const bool label = r.Kind == TControlKind::Label;
    if (label || r.Kind == TControlKind::CheckBox || r.Kind == TControlKind::Button)
        box = FitText(row, box);
    // The height given to a combo box includes its open list.
    if (r.Kind == TControlKind::ComboBox)
        box.H += Scaled(16) * std::max(r.Maximum, 1);
    // SWP_NOZORDER keeps the tab order that the constructor put into the z-order.
    SetWindowPos(window, nullptr, box.X, box.Y, box.W, box.H, SWP_NOZORDER | SWP_NOACTIVATE);
    if (r.Kind == TControlKind::TabControl)
        LayoutPages(row);
}

TTextBox TFormControls::FitText(int row, const TTextBox& drawn) {
    const TControlRow& r = Row(row);
    HWND window = (*this)[row];
    RECT parent;
    GetClientRect(ParentWindow(row), &parent);
    TTextFit fit;
    fit.Anchor = r.Kind == TControlKind::Button ? TTextAnchor::Centre
                 : (r.Flags & cfAlignRight)     ? TTextAnchor::Right
                 : (r.Flags & cfAlignCenter)    ? TTextAnchor::Centre
                                                : TTextAnchor::Left;
    if (auto anchor = Anchors.find(row); anchor != Anchors.end())
        fit.Anchor = anchor->second;
    fit.Wraps = r.Kind == TControlKind::Label && (r.Flags & cfWordWrap);
    fit.ParentWidth = parent.right;
    fit.ParentHeight = parent.bottom;
    for (int other = 0; other < Table.RowCount; ++other)
        if (other != row && Row(other).Parent == r.Parent && Windows[static_cast<size_t>(other)] &&
            Row(other).Kind != TControlKind::Page) {
            const RECT place = ScaledRect(Bounds(other));
            fit.Siblings.push_back(
                {place.left, place.top, place.right - place.left, place.bottom - place.top});
        }
    // The row's own size first; where even the grown box is short of room
    // (the faces of a system need not scale exactly with the DPI), the text
    // takes a pixel or two less, down to nine tenths of its size, rather
    // than lose its end.
    const int size =
        ScaleToDpi(r.Font.PixelSize ? r.Font.PixelSize : DefaultFormFont.PixelSize, CurrentDpi);
    TTextBox box = drawn;
    for (int shrink = 0; shrink <= size / 10; ++shrink) {
        HFONT font = SharedFont(r.Font, CurrentDpi, shrink);
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        box = drawn;
        fit.Needed = fit.Wraps ? WrappedTextHeight(window, box.W) : CaptionWidth(window);
        // What the control really draws, where that reaches further.
        if (fit.Wraps) {
            fit.Needed = std::max<int>(
                fit.Needed, DrawnTextExtent(window, box.W, 2 * fit.Needed + box.H).bottom);
        } else if (r.Kind != TControlKind::Button) {
            const int wide = 2 * fit.Needed + box.W;
            const RECT ink = DrawnTextExtent(window, wide, box.H);
            const int drawn = fit.Anchor == TTextAnchor::Left    ? ink.right
                              : fit.Anchor == TTextAnchor::Right ? wide - ink.left
                                                                 : ink.right - ink.left;
            fit.Needed = std::max(fit.Needed, drawn);
        }
        box = FitTextBox(drawn, fit);
        if (fit.Needed <= (fit.Wraps ? box.H : box.W))
            break;
    }
    return box;
}

// Loads the resource afresh on each call, so repeated changes of DPI do not resample an already
// resampled picture.
void TFormControls::LoadPicture(int row) {
    const TControlRow& r = Row(row);
    const int id = PictureResourceId(r.Picture);
    auto source = static_cast<HBITMAP>(
        LoadImageW(Instance(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!source)
        throw std::runtime_error(std::string("The picture ") + r.Picture + " is missing");
    const RECT place = ScaledRect(Bounds(row));
    HBITMAP bitmap = ScaledBitmap(source, place.right - place.left, place.bottom - place.top);
    // After scaling only the new bitmap is needed; if the source came back unchanged, it is the
    // one to keep.
    if (bitmap != source)
        DeleteObject(source);
    HBITMAP& kept = Bitmaps.at(static_cast<size_t>(row));
    // The control gets the new bitmap before the old one is deleted, so it does not hold a deleted
    // handle.
    SendMessageW((*this)[row], STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
    if (kept)
        DeleteObject(kept);
    kept = bitmap;
}

void TFormControls::SetDpi(int dpi) {
    if (dpi == CurrentDpi)
        return;
    // Set before the loops, because fonts, pictures and places are all computed from it.
    CurrentDpi = dpi;
    for (int row = 0; row < Table.RowCount; ++row) {
        HWND window = Windows[static_cast<size_t>(row)];
        if (!window)
            continue;
        SendMessageW(window, WM_SETFONT,
                     reinterpret_cast<WPARAM>(SharedFont(Row(row).Font, CurrentDpi)), TRUE);
        if (Row(row).Kind == TControlKind::Picture)
            LoadPicture(row);
    }
    // Parents come before their children in the table, so a parent already has its new size when
    // FitText measures the room in it.
    for (int row = 0; row < Table.RowCount; ++row)
        Place(row);
    // Shapes and lines have no window that could repaint itself, so the host must be drawn again
    // at the new scale.
    InvalidateRect(Host, nullptr, TRUE);
}

// Returns the page's index among the tabs, not its row, or -1 when no tab is selected.
int TFormControls::ActivePage(int tabRow) const {
    return static_cast<int>(SendMessageW((*this)[tabRow], TCM_GETCURSEL, 0, 0));
}

// Selecting a tab by message gives no notification, so the pages are shown and hidden here. After
// a click by the user HandleNotify comes here too, with the tab already selected. An index without
// a page hides them all.
void TFormControls::SelectPage(int tabRow, int pageIndex) {
    HWND tab = (*this)[tabRow];
    SendMessageW(tab, TCM_SETCURSEL, static_cast<WPARAM>(pageIndex), 0);
    const std::vector<int> pages = PageRows(tabRow);
    HWND focus = GetFocus();
    for (size_t i = 0; i < pages.size(); ++i) {
        HWND page = (*this)[pages[i]];
        const bool show = static_cast<int>(i) == pageIndex;
        // The focus leaves a page that hides; the tab control keeps it.
        if (!show && focus && IsChild(page, focus))
            SetFocus(tab);
        ShowWindow(page, show ? SW_SHOWNA : SW_HIDE);
    }
}

// Answers true only for a tab change in one of this table's own tab controls, so the caller can
// offer other notifications elsewhere.
bool TFormControls::HandleNotify(const NMHDR& header) {
    const int row = RowOf(header.hwndFrom);
    if (row < 0 || Row(row).Kind != TControlKind::TabControl)
        return false;
    if (header.code == TCN_SELCHANGE) {
        SelectPage(row, ActivePage(row));
        return true;
    }
    return false;
}

void TFormControls::SetHint(int row, const std::wstring& hint) {
    TTTOOLINFOW tool = {};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = ParentWindow(row);
    tool.uId = reinterpret_cast<UINT_PTR>((*this)[row]);
    tool.lpszText = const_cast<wchar_t*>(hint.c_str());
    SendMessageW(ToolTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

std::wstring TFormControls::Hint(int row) const {
    // Zeroed, so a control without a registered hint yields an empty string.
    wchar_t text[512] = {};
    TTTOOLINFOW tool = {};
    tool.cbSize = sizeof(tool);
    tool.hwnd = ParentWindow(row);
    tool.uId = reinterpret_cast<UINT_PTR>((*this)[row]);
    tool.lpszText = text;
    SendMessageW(ToolTip, TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&tool));
    return text;
}

COLORREF TFormControls::ContainerBackground(int containerRow) const {
    // The nearest colour up the chain of parents wins, starting with the container itself. Row -1,
    // the host, skips the loop and gets the system's face colour.
    for (int row = containerRow; row >= 0; row = Row(row).Parent)
        if (Row(row).Background != NoColour)
            return ToColorRef(Row(row).Background);
    return GetSysColor(COLOR_BTNFACE);
}

void TFormControls::PaintContainer(HWND container, int containerRow, HDC dc) {
    RECT client;
    GetClientRect(container, &client);
    FillRect(dc, &client, SharedBrush(ContainerBackground(containerRow)));
    // Only direct children are drawn, in table order, so a later shape covers an earlier one where
    // they overlap.
    for (int row = 0; row < Table.RowCount; ++row) {
        const TControlRow& r = Row(row);
        if (r.Parent != containerRow)
            continue;
        const RECT place = ScaledRect(Bounds(row));
        if (r.Kind == TControlKind::Shape && r.Background != NoColour) {
            FillRect(dc, &place, SharedBrush(ToColorRef(r.Background)));
        } else if (r.Kind == TControlKind::Line) {
            // A rule runs along the middle of its rectangle, or along its bottom.
            const int height = place.bottom - place.top;
            // In a rectangle from 10 to 20 the middle rule starts at 10 + (10 - 2) / 2 = 14, the
            // bottom one at 18.
            const int top =
                (r.Flags & cfBottomLine) ? place.bottom - 2 : place.top + (height - 2) / 2;
            RECT line = {place.left, top, place.right, top + 2};
            if (r.Flags & cfSunken) {
                DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
            } else {
                // A plain line is one pixel thick; only the etched edge uses both.
                line.bottom = line.top + 1;
                FillRect(dc, &line,
                         SharedBrush(r.Colour != NoColour ? ToColorRef(r.Colour) : RGB(0, 0, 0)));
            }
        }
    }
}

// Returning false leaves the brush unset and the colours to the system, which also happens for
// windows that are not in this table.
bool TFormControls::ControlColours(HWND control, HDC dc, HBRUSH& brush) {
    const int row = RowOf(control);
    if (row < 0)
        return false;
    const TControlRow& r = Row(row);
    COLORREF background;
    if (r.Background != NoColour) {
        background = ToColorRef(r.Background);
    } else if (r.Kind == TControlKind::Memo || r.Kind == TControlKind::ComboBox) {
        return false; // the system's own colours
    } else {
        background = ContainerBackground(r.Parent);
        // A control drawn over a filled shape takes the shape's colour.
        for (int other = 0; other < row; ++other) {
            // Only shapes earlier in the table count, and the last match wins, as in painting. The
            // control's top left corner decides: a shape at 10, 10 of 100 by 50 takes in a control
            // at 10, 10 but not one at 110, 10.
            const TControlRow& s = Row(other);
            if (s.Kind == TControlKind::Shape && s.Parent == r.Parent && s.Background != NoColour &&
                r.X >= s.X && r.Y >= s.Y && r.X < s.X + s.W && r.Y < s.Y + s.H)
                background = ToColorRef(s.Background);
        }
    }
    SetTextColor(dc, r.Colour != NoColour ? ToColorRef(r.Colour) : GetSysColor(COLOR_WINDOWTEXT));
    // This colour lies behind the letters and the brush fills the rest, so both must be the same
    // or the text would stand in a visible box.
    SetBkColor(dc, background);
    brush = SharedBrush(background);
    return true;
}

// The container's own handle is not in the table, so it gives false and the default cursor
// applies.
bool TFormControls::HandCursorFor(HWND control) const {
    const int row = RowOf(control);
    return row >= 0 && (Row(row).Flags & cfHandCursor);
}
