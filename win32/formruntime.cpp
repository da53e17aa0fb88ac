/*
 * Builds top-level windows and their child controls from tables of rows, and runs their messages,
 * keys, focus and painting. TWin32Window creates the frame, and TFormControls then makes a child
 * window per row, except for shapes and lines, which the parent paints. More tables can be placed
 * on tab pages, with a TFormControls of their own. Containers send commands and notifications up
 * to the top-level window, which looks handlers up by control handle. Fonts and brushes come from
 * shared caches that DoneFormRuntime empties. The message loops offer messages to
 * TranslateFormKeys before dispatch, because Tab, Escape, Enter and Alt with a letter are handled
 * there.
 */
#include "win32/formruntime.h"

#include <commctrl.h>

#include <algorithm>
#include <cwctype>
#include <stdexcept>
#include <tuple>

#include "platform/platform_win.h"
#include "win32/resource_ids.h"

namespace {

// TranslateFormKeys compares a window's class with this name before it reads the user data as a
// TWin32Window.
const wchar_t* const FormClass = L"QuillaneForm";
// Windows of this class keep a TContainerInfo in their user data, not a TWin32Window, so the two
// class names must stay different.
const wchar_t* const ContainerClass = L"QuillaneContainer";
// Control IDs start here, so none collides with IDOK, IDCANCEL and friends.
constexpr int FirstControlId = 1000;

using TFontKey = std::tuple<std::wstring, int, bool, bool>;
// Keyed by the face and size after defaults are filled in, so a row that names the default font
// and one that leaves it out share a handle.
std::map<TFontKey, HFONT>& Fonts() {
    static std::map<TFontKey, HFONT> fonts;
    return fonts;
}
// Keyed by COLORREF, so a colour from a table goes through ToColorRef first. The map owns the
// brushes; callers only borrow them.
std::map<COLORREF, HBRUSH>& Brushes() {
    static std::map<COLORREF, HBRUSH> brushes;
    return brushes;
}

HINSTANCE Instance() {
    return GetModuleHandleW(nullptr);
}

// A failed GetClassNameW leaves the name empty, which gives false.
bool IsContainer(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return lstrcmpW(name, ContainerClass) == 0;
}

LRESULT CALLBACK ContainerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until TFormControls stores it, which happens after CreateWindowExW has returned.
    // Messages sent during creation therefore take the fallback paths below.
    auto* info = reinterpret_cast<TContainerInfo*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_ERASEBKGND:
        return 1; // WM_PAINT fills the whole area
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        // The row says which container of the table this is; -1 stands for the host that holds the
        // whole table.
        if (info)
            info->Controls->PaintContainer(window, info->Row, dc);
        else
            FillRect(dc, &paint.rcPaint, GetSysColorBrush(COLOR_BTNFACE));
        EndPaint(window, &paint);
        return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN: {
        HBRUSH brush = nullptr;
        // The brush stays in the shared cache, so the control that receives it must not delete it.
        // When ControlColours declines, the system picks the colours.
        if (info && info->Controls->ControlColours(reinterpret_cast<HWND>(lParam),
                                                   reinterpret_cast<HDC>(wParam), brush))
            return reinterpret_cast<LRESULT>(brush);
        break;
    }
    case WM_SETCURSOR:
        // A child control offers WM_SETCURSOR to its parent first, with its own handle in wParam.
        // Returning TRUE ends the matter, so the child does not put its class cursor back.
        if (info && info->Controls->HandCursorFor(reinterpret_cast<HWND>(wParam))) {
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
        break;
    // A control notifies only its direct parent, which may be a panel or a page several levels
    // down. GA_ROOT climbs past all the levels at once, and the handler's result goes back to the
    // control.
    case WM_COMMAND:
    case WM_NOTIFY:
        // The top-level window holds the handlers.
        return SendMessageW(GetAncestor(window, GA_ROOT), message, wParam, lParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int PictureResourceId(const char* name) {
    static const std::map<std::string, int> pictures = {{"logo", IDB_LOGO},
                                                        {"invitation", IDB_INVITATION}};
    // A null name is looked up as the empty string, which is not in the map, so it ends in the
    // exception like an unknown name.
    auto found = pictures.find(name ? name : "");
    if (found == pictures.end())
        throw std::runtime_error(std::string("No picture resource is named ") + (name ? name : ""));
    return found->second;
}

void ShowErrorBox(HWND owner, const std::string& message) {
    MessageBoxW(owner, ToWide(ErrorBoxText(message)).c_str(), L"Quillane", MB_OK | MB_ICONERROR);
}

// SharedFont takes the family from here when a row's is null, and the size when a row's is 0. Bold
// and underline always come from the row itself.
const TControlFont DefaultFormFont = {L"MS Sans Serif", 11, false, false};

LRESULT CALLBACK FormWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE arrives while CreateWindowExW is still running and carries the object passed as
    // its last argument. Storing Handle here lets the messages that follow during creation use it.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* form = static_cast<TWin32Window*>(create->lpCreateParams);
        form->Handle = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<TWin32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Messages that come before WM_NCCREATE find no object yet and get the default handling.
    if (!form)
        return DefWindowProcW(window, message, wParam, lParam);
    // An exception must not cross the system's dispatch: it ends here, in the
    // error box, and the program goes on.
    try {
        return form->HandleMessage(message, wParam, lParam);
    } catch (const std::exception& e) {
        TWin32Window::ShowException(e.what());
    } catch (...) {
        TWin32Window::ShowException("Unknown error");
    }
    // After an exception the message counts as handled; it is not passed on to DefWindowProcW.
    return 0;
}

// The TWin32Window constructor calls this for every window, so calls after the first return at
// once.
void InitFormRuntime() {
    static bool done = false;
    if (done)
        return;
    done = true;
    // ICC_TAB_CLASSES covers the tooltip class as well as the tab control; both are used here.
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_STANDARD_CLASSES | ICC_TAB_CLASSES |
                                                           ICC_PROGRESS_CLASS | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    WNDCLASSEXW form = {};
    form.cbSize = sizeof(form);
    form.lpfnWndProc = FormWindowProc;
    form.hInstance = Instance();
    form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    form.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    form.hIcon = LoadIconW(Instance(), MAKEINTRESOURCEW(1)); // the program's icon, when linked in
    form.lpszClassName = FormClass;
    RegisterClassExW(&form);

    // The copy keeps the instance, cursor and background of the form class; only the procedure,
    // icon and name differ.
    WNDCLASSEXW container = form;
    container.lpfnWndProc = ContainerProc;
    container.hIcon = nullptr;
    container.lpszClassName = ContainerClass;
    RegisterClassExW(&container);
}

// Call this when no window uses the fonts or brushes any more: controls hold the font handles
// without owning them. The maps are emptied too, so a later request makes a new object instead of
// returning a deleted one.
void DoneFormRuntime() {
    for (auto& font : Fonts())
        DeleteObject(font.second);
    Fonts().clear();
    for (auto& brush : Brushes())
        DeleteObject(brush.second);
    Brushes().clear();
}

// The handle belongs to the cache and must not be deleted by the caller. A font with no family and
// size 0 becomes the key MS Sans Serif, 11, and is created with height -11; the next such request
// gets the same handle.
HFONT SharedFont(const TControlFont& font) {
    TFontKey key{font.Family ? font.Family : DefaultFormFont.Family,
                 font.PixelSize ? font.PixelSize : DefaultFormFont.PixelSize, font.Bold,
                 font.Underline};
    auto found = Fonts().find(key);
    if (found != Fonts().end())
        return found->second;
    // A negative height asks for the character height in pixels, as the
    // layouts give it.
    HFONT handle =
        CreateFontW(-std::get<1>(key), 0, 0, 0, font.Bold ? FW_BOLD : FW_NORMAL, FALSE,
                    font.Underline, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, std::get<0>(key).c_str());
    Fonts()[key] = handle;
    return handle;
}

HBRUSH SharedBrush(COLORREF colour) {
    auto found = Brushes().find(colour);
    if (found != Brushes().end())
        return found->second;
    HBRUSH brush = CreateSolidBrush(colour);
    Brushes()[colour] = brush;
    return brush;
}

// Tables store red in the high byte, while COLORREF keeps it in the low one: 0xFF8000 gives red
// 0xFF, green 0x80, blue 0, which is the COLORREF 0x000080FF. NoColour has to be dealt with before
// the call, since any value is converted.
COLORREF ToColorRef(std::int32_t rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

std::wstring ToWide(const std::string& text) {
    return AnsiToWide(text);
}

std::string FromWide(const std::wstring& text) {
    return WideToAnsi(text);
}

// Edit controls break lines at CR LF; the program's texts at LF.
std::wstring ToEditText(const std::string& text) {
    const std::wstring wide = ToWide(text);
    std::wstring out;
    out.reserve(wide.size());
    for (size_t i = 0; i < wide.size(); ++i) {
        // Looks back in the source, not in the output: "a\nb" becomes "a\r\nb", while an existing
        // "\r\n" passes unchanged. A line feed at index 0 has nothing before it and gets its
        // carriage return too.
        if (wide[i] == L'\n' && (i == 0 || wide[i - 1] != L'\r'))
            out += L'\r';
        out += wide[i];
    }
    return out;
}

// Adds `text` as new lines at the end of a memo.
void AppendLines(HWND memo, const std::string& text) {
    const int end = GetWindowTextLengthW(memo);
    // An empty selection at the very end makes EM_REPLACESEL insert there instead of replacing
    // text.
    SendMessageW(memo, EM_SETSEL, static_cast<WPARAM>(end), end);
    // An empty memo gets no leading break, so its first text starts on the first line.
    const std::wstring lines = (end > 0 ? L"\r\n" : L"") + ToEditText(text);
    SendMessageW(memo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(lines.c_str()));
}

std::wstring GetControlText(HWND control) {
    const int length = GetWindowTextLengthW(control);
    // One character more than the length, because GetWindowTextW also writes a terminator: a
    // length of 5 needs a buffer of 6. The text is then cut to what was really copied, as the
    // reported length can be larger.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(control, text.data(), length + 1);
    text.resize(static_cast<size_t>(std::max(got, 0)));
    return text;
}

void SetControlText(HWND control, const std::wstring& text) {
    SetWindowTextW(control, text.c_str());
}

// Measures the caption in the control's own font on a memory DC. DT_CALCRECT draws nothing and
// only sets the rectangle.
int CaptionWidth(HWND control) {
    const std::wstring text = GetControlText(control);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    RECT area = {0, 0, 0, 0};
    wchar_t name[32] = {};
    GetClassNameW(control, name, 32);
    // Check boxes are of the button class too, so this holds for both. The comparison ignores
    // case, as window class names do.
    const bool button = lstrcmpiW(name, WC_BUTTONW) == 0;
    // Buttons show "&" as the mark of their key; labels here show it as itself.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area,
              DT_CALCRECT | DT_SINGLELINE | (button ? 0 : DT_NOPREFIX));
    // The font must leave the DC before the DC is deleted; it belongs to the cache and lives on.
    SelectObject(dc, old);
    DeleteDC(dc);
    int width = area.right - area.left;
    // With a 15-pixel check mark and 2-pixel edges this adds 15 + 4 + 2 = 21 pixels.
    if (button) // the box and the gap before the caption
        width += GetSystemMetrics(SM_CXMENUCHECK) + 2 * GetSystemMetrics(SM_CXEDGE) + 2;
    return width;
}

// ---- TFormControls

TFormControls::TFormControls(const TFormTable& table, HWND host, HWND toolTip)
    : Table(table), Host(host), Windows(static_cast<size_t>(table.RowCount), nullptr),
      ToolTip(toolTip) {
    // A top-level form keeps its TWin32Window in the user data, which must not be overwritten, so
    // only a container host gets an info here. Its row is -1, the parent number of the table's
    // outermost rows.
    if (IsContainer(host)) {
        Infos.push_back(std::make_unique<TContainerInfo>(TContainerInfo{this, -1}));
        SetWindowLongPtrW(host, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Infos.back().get()));
    }
    // A row must come after its parent in the table, because Create needs the parent's window to
    // exist already.
    for (int row = 0; row < table.RowCount; ++row)
        Create(row);
    // Focusable controls lie above the others, in tab order, so the system's
    // own order of the controls (the z-order) agrees with the table's.
    std::map<HWND, std::vector<int>> stops;
    // Grouped by parent, since the z-order only ranks siblings. Shapes and lines have no window
    // and are left out.
    for (int row = 0; row < table.RowCount; ++row)
        if (Row(row).TabIndex >= 0 && Windows[static_cast<size_t>(row)])
            stops[ParentWindow(row)].push_back(row);
    for (auto& parent : stops) {
        std::sort(parent.second.begin(), parent.second.end(),
                  [this](int a, int b) { return Row(a).TabIndex < Row(b).TabIndex; });
        // The first control goes to the top and each later one directly below the one before, so
        // tab indexes 2, 0, 1 end up as 0, 1, 2 from the top down.
        HWND after = HWND_TOP;
        for (int row : parent.second) {
            HWND window = (*this)[row];
            SetWindowPos(window, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            after = window;
        }
    }
}

// STM_SETIMAGE leaves a bitmap with its sender, so the bitmaps that Create loaded are freed here.
TFormControls::~TFormControls() {
    for (HBITMAP bitmap : Bitmaps)
        DeleteObject(bitmap);
}

int TFormControls::RowOf(HWND control) const {
    // Shapes and lines have null entries in Windows, so a null handle would otherwise match the
    // first of them.
    if (!control)
        return -1;
    for (size_t row = 0; row < Windows.size(); ++row)
        if (Windows[row] == control)
            return static_cast<int>(row);
    return -1;
}

HWND TFormControls::ParentWindow(int row) const {
    // A negative parent means the row lies directly on the host. The result can be null when the
    // parent has no window.
    const int parent = Row(row).Parent;
    return parent < 0 ? Host : Windows.at(static_cast<size_t>(parent));
}

// Works in two steps: the kind first decides the class and styles, then, once the window exists,
// the kind decides what is put into it. A window or picture that cannot be made throws.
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
    int height = r.H;
    switch (r.Kind) {
    case TControlKind::Shape:
    case TControlKind::Line:
        // The row's entry in Windows stays null.
        return; // painted by the parent
    case TControlKind::Panel:
        className = ContainerClass;
        // The container fills its whole client area when it paints; clipping keeps that fill off
        // its child windows.
        style |= WS_CLIPCHILDREN;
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
        // Right alignment wins over centring, and cfWordWrap is looked at only when neither is
        // set.
        if (r.Flags & cfAlignRight)
            style |= SS_RIGHT;
        else if (r.Flags & cfAlignCenter)
            style |= SS_CENTER;
        else if (!(r.Flags & cfWordWrap))
            style |= SS_LEFTNOWORDWRAP;
        // A static control lets the mouse through to its parent unless it has SS_NOTIFY; with it,
        // the control is found under the cursor and reports clicks.
        if (r.Flags & cfHandCursor)
            style |= SS_NOTIFY;
        break;
    case TControlKind::Picture:
        className = WC_STATICW;
        // SS_REALSIZECONTROL stretches or shrinks the bitmap to the control's size.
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
        // The open list gets 16 pixels per line: a height of 21 and a Maximum of 8 give 21 + 128 =
        // 149. A Maximum below 1 counts as one line.
        style |= WS_VSCROLL |
                 ((r.Flags & cfEditable) ? CBS_DROPDOWN | CBS_AUTOHSCROLL : CBS_DROPDOWNLIST);
        // The height given to a combo box includes its open list.
        height = r.H + 16 * std::max(r.Maximum, 1);
        break;
    case TControlKind::Memo:
        className = WC_EDITW;
        style |= ES_MULTILINE | ES_AUTOVSCROLL;
        // A multiline edit wraps its lines unless it can scroll sideways, so leaving this style
        // out is what turns wrapping on.
        if (!(r.Flags & cfWordWrap))
            style |= ES_AUTOHSCROLL;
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
    // For a child window the menu argument is the control ID, so row 12 gets 1012. Each table on a
    // tab page counts from 1000 again, which is why handlers are found by window handle and not by
    // ID.
    HWND window = CreateWindowExW(
        exStyle, className, r.Text ? r.Text : L"", style, r.X, r.Y, r.W, height, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(FirstControlId + row)), Instance(), nullptr);
    if (!window)
        throw std::runtime_error(std::string("Cannot create the control ") + r.Name);
    // Stored before the steps below, because LayoutPages has to find the page being created.
    Windows[static_cast<size_t>(row)] = window;
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(SharedFont(r.Font)), FALSE);

    switch (r.Kind) {
    case TControlKind::Panel:
    case TControlKind::Page:
        // The user data holds a plain pointer to the info. Each info is allocated on its own, so
        // its address stays valid when the vector grows.
        Infos.push_back(std::make_unique<TContainerInfo>(TContainerInfo{this, row}));
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Infos.back().get()));
        if (r.Kind == TControlKind::Page) {
            // Pages get their tab index from their order in the table: with pages in rows 4 and 9,
            // row 9 gets index 1. Rows are created in ascending order, so the tabs before it are
            // already there.
            const std::vector<int> pages = PageRows(r.Parent);
            const int index =
                static_cast<int>(std::find(pages.begin(), pages.end(), row) - pages.begin());
            TCITEMW item = {};
            item.mask = TCIF_TEXT;
            item.pszText = const_cast<wchar_t*>(r.Text);
            SendMessageW(parent, TCM_INSERTITEMW, static_cast<WPARAM>(index),
                         reinterpret_cast<LPARAM>(&item));
            // Keeps the selected tab in step with the page that was created visible.
            if (r.Visible)
                SendMessageW(parent, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
            // The room left for pages depends on the tabs present, so it is worked out again after
            // each insertion.
            LayoutPages(r.Parent);
        }
        break;
    case TControlKind::Picture: {
        const int id = PictureResourceId(r.Picture);
        auto bitmap = static_cast<HBITMAP>(
            LoadImageW(Instance(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
        if (!bitmap)
            throw std::runtime_error(std::string("The picture ") + r.Picture + " is missing");
        // From here on the destructor frees the bitmap.
        Bitmaps.push_back(bitmap);
        SendMessageW(window, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
        // Sets the table's size again, in case the control resized itself to the image.
        SetWindowPos(window, nullptr, r.X, r.Y, r.W, r.H, SWP_NOZORDER | SWP_NOACTIVATE);
        break;
    }
    case TControlKind::CheckBox:
        if (r.Flags & cfChecked)
            SendMessageW(window, BM_SETCHECK, BST_CHECKED, 0);
        break;
    case TControlKind::ComboBox:
        // The items must be in the list before the selection is set below.
        for (int i = 0; i < r.ItemCount; ++i)
            SendMessageW(window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(r.Items[i]));
        SendMessageW(window, CB_SETMINVISIBLE, static_cast<WPARAM>(std::max(r.Maximum, 1)), 0);
        SendMessageW(window, CB_SETCURSEL, static_cast<WPARAM>(r.Value), 0);
        break;
    case TControlKind::ProgressBar:
        // The range comes before the position, since the control limits a position to its current
        // range.
        SendMessageW(window, PBM_SETRANGE32, static_cast<WPARAM>(r.Minimum), r.Maximum);
        SendMessageW(window, PBM_SETPOS, static_cast<WPARAM>(r.Value), 0);
        break;
    default:
        break;
    }
    // TTF_SUBCLASS lets the tooltip watch the control's mouse messages by itself. The parent and
    // the control's handle together identify the tool, and SetHint and Hint must pass the same
    // pair.
    if (r.Hint && *r.Hint) {
        TTTOOLINFOW tool = {};
        tool.cbSize = sizeof(tool);
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = parent;
        tool.uId = reinterpret_cast<UINT_PTR>(window);
        tool.lpszText = const_cast<wchar_t*>(r.Hint);
        SendMessageW(ToolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

// The result is in row order, so a page's place in it equals its tab index.
std::vector<int> TFormControls::PageRows(int tabRow) const {
    std::vector<int> pages;
    for (int row = 0; row < Table.RowCount; ++row)
        if (Row(row).Parent == tabRow && Row(row).Kind == TControlKind::Page)
            pages.push_back(row);
    return pages;
}

// TCM_ADJUSTRECT turns the tab control's client area into the area below its tabs. If that is (4,
// 24) to (396, 296), the pages go to (4, 24) with a size of 392 by 272, and an attached host gets
// the same size at (0, 0) of its page.
void TFormControls::LayoutPages(int tabRow) {
    HWND tab = (*this)[tabRow];
    RECT area;
    GetClientRect(tab, &area);
    SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    for (int page : PageRows(tabRow)) {
        HWND window = (*this)[page];
        // While the table is being created, later pages have no window yet.
        if (!window)
            continue;
        SetWindowPos(window, nullptr, area.left, area.top, area.right - area.left,
                     area.bottom - area.top, SWP_NOZORDER | SWP_NOACTIVATE);
        auto attached = Attached.find(page);
        if (attached != Attached.end())
            SetWindowPos(attached->second->Host, nullptr, 0, 0, area.right - area.left,
                         area.bottom - area.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Keeps only the address, so `controls` must neither move nor go away while this object uses it.
void TFormControls::AttachToPage(int pageRow, TFormControls& controls) {
    Attached[pageRow] = &controls;
    LayoutPages(Row(pageRow).Parent);
}

// Puts the controls of attached pages right after their tab control, by recursion: a tab control,
// then a button, with a and b on its page, give tab, a, b, button. Hidden pages are included here;
// TabChain filters them out.
void TFormControls::AppendTabChain(std::vector<HWND>& chain) const {
    std::vector<int> rows;
    for (int row = 0; row < Table.RowCount; ++row)
        if (Row(row).TabIndex >= 0)
            rows.push_back(row);
    std::sort(rows.begin(), rows.end(),
              [this](int a, int b) { return Row(a).TabIndex < Row(b).TabIndex; });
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

void TFormControls::SetBounds(int row, int x, int y, int w, int h) {
    SetWindowPos((*this)[row], nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    // Pages do not follow a resized tab control by themselves.
    if (Row(row).Kind == TControlKind::TabControl)
        LayoutPages(row);
}

int TFormControls::ActivePage(int tabRow) const {
    return static_cast<int>(SendMessageW((*this)[tabRow], TCM_GETCURSEL, 0, 0));
}

// TCM_SETCURSEL sends no TCN_SELCHANGE, so pages are switched here and no OnChange handler runs. A
// caller that wants one must call it itself, as HandleKey does.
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
        // SW_SHOWNA shows the page without activating it.
        ShowWindow(page, show ? SW_SHOWNA : SW_HIDE);
    }
}

// True only for a changed selection on a tab control of this table. For anything else the caller
// can go on to the next set of controls.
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

// Needs a row with a hint in the table, since Create registers a tool only for those.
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
    // Zeroed, so a control without a tool reads as an empty hint.
    wchar_t text[512] = {};
    TTTOOLINFOW tool = {};
    tool.cbSize = sizeof(tool);
    tool.hwnd = ParentWindow(row);
    tool.uId = reinterpret_cast<UINT_PTR>((*this)[row]);
    tool.lpszText = text;
    SendMessageW(ToolTip, TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&tool));
    return text;
}

// The nearest colour up the chain of parents wins. Row -1 skips the loop and gives the system's
// button face colour.
COLORREF TFormControls::ContainerBackground(int containerRow) const {
    for (int row = containerRow; row >= 0; row = Row(row).Parent)
        if (Row(row).Background != NoColour)
            return ToColorRef(Row(row).Background);
    return GetSysColor(COLOR_BTNFACE);
}

void TFormControls::PaintContainer(HWND container, int containerRow, HDC dc) {
    RECT client;
    GetClientRect(container, &client);
    FillRect(dc, &client, SharedBrush(ContainerBackground(containerRow)));
    // Table order decides what lies on top: a later shape covers an earlier one.
    for (int row = 0; row < Table.RowCount; ++row) {
        const TControlRow& r = Row(row);
        if (r.Parent != containerRow)
            continue;
        RECT place = {r.X, r.Y, r.X + r.W, r.Y + r.H};
        if (r.Kind == TControlKind::Shape && r.Background != NoColour) {
            FillRect(dc, &place, SharedBrush(ToColorRef(r.Background)));
        } else if (r.Kind == TControlKind::Line) {
            // A rule runs along the middle of its rectangle, or along its bottom.
            const int top = (r.Flags & cfBottomLine) ? r.Y + r.H - 2 : r.Y + (r.H - 2) / 2;
            // The rule is two pixels high. For Y 10 and H 20 it runs from 10 + 9 = 19 to 21, or
            // from 28 to 30 with cfBottomLine.
            RECT line = {r.X, top, r.X + r.W, top + 2};
            if (r.Flags & cfSunken) {
                DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
            } else {
                // A flat rule uses only the upper of the two pixels.
                line.bottom = line.top + 1;
                FillRect(dc, &line,
                         SharedBrush(r.Colour != NoColour ? ToColorRef(r.Colour) : RGB(0, 0, 0)));
            }
        }
    }
}

// Picks a control's colours in this order: its own background, the system's for memos and combo
// boxes, then whatever lies behind it. `brush` is set only when the result is true.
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
            // Only the control's top left corner is tested, with the shape's right and bottom
            // edges left out: a shape at (0, 0) of 100 by 50 covers (99, 10) but not (100, 10).
            // The last match wins, as in painting.
            const TControlRow& s = Row(other);
            if (s.Kind == TControlKind::Shape && s.Parent == r.Parent && s.Background != NoColour &&
                r.X >= s.X && r.Y >= s.Y && r.X < s.X + s.W && r.Y < s.Y + s.H)
                background = ToColorRef(s.Background);
        }
    }
    SetTextColor(dc, r.Colour != NoColour ? ToColorRef(r.Colour) : GetSysColor(COLOR_WINDOWTEXT));
    // The same colour as the brush, so the cells behind the text do not stand out from the rest of
    // the control.
    SetBkColor(dc, background);
    brush = SharedBrush(background);
    return true;
}

bool TFormControls::HandCursorFor(HWND control) const {
    const int row = RowOf(control);
    return row >= 0 && (Row(row).Flags & cfHandCursor);
}

// ---- TWin32Window

std::function<void(const std::string&)> TWin32Window::ErrorSink = [](const std::string& message) {
    // With no active window on this thread the box has no owner.
    ShowErrorBox(GetActiveWindow(), message);
};

void TWin32Window::ShowException(const char* message) {
    // With an empty sink the message is dropped, not shown.
    if (ErrorSink)
        ErrorSink(message);
}

TWin32Window::TWin32Window(const TFormTable& table, HWND owner, DWORD style, DWORD exStyle) {
    InitFormRuntime();
    // The table gives the size of the client area. With borders of 8 and a caption that makes the
    // top 31, 400 by 300 becomes (-8, -31) to (408, 308), a window of 416 by 339.
    RECT frame = {0, 0, table.Width, table.Height};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    // The last argument reaches FormWindowProc, which sets Handle during this call. Controls is
    // still null then, so HandleMessage tests it before use.
    CreateWindowExW(exStyle, FormClass, table.Caption, style | WS_CLIPCHILDREN, CW_USEDEFAULT,
                    CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, owner,
                    nullptr, Instance(), this);
    if (!Handle)
        throw std::runtime_error("Cannot create the window");
    // Must exist before the controls, which register their hints with it. The form owns it, so it
    // is destroyed along with the form.
    ToolTip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                              WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, Handle, nullptr, Instance(), nullptr);
    // Long hints wrap instead of running off the screen.
    SendMessageW(ToolTip, TTM_SETMAXTIPWIDTH, 0, 400);
    Controls = std::make_unique<TFormControls>(table, Handle, ToolTip);
}

TWin32Window::~TWin32Window() {
    // Done in the destructor's body, while Controls and PageForms still exist, because messages
    // sent during destruction still reach HandleMessage and the containers.
    if (Handle) {
        DestroyWindow(Handle);
        Handle = nullptr;
    }
}

TFormControls& TWin32Window::AddPageForm(int pageRow, const TFormTable& table) {
    HWND page = (*Controls)[pageRow];
    RECT area;
    GetClientRect(page, &area);
    // The host is an extra container inside the page: the page's user data already belongs to the
    // outer table, while the host's is free for the new one.
    HWND host = CreateWindowExW(WS_EX_CONTROLPARENT, ContainerClass, L"",
                                WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, area.right,
                                area.bottom, page, nullptr, Instance(), nullptr);
    if (!host)
        throw std::runtime_error(std::string("Cannot create the page ") + table.ClassName);
    // Allocated singly, so its address holds when PageForms grows; the host's info and the outer
    // table both keep it.
    PageForms.push_back(std::make_unique<TFormControls>(table, host, ToolTip));
    Controls->AttachToPage(pageRow, *PageForms.back());
    return *PageForms.back();
}

// IsWindowVisible also looks at the parents, so controls on a hidden page drop out of the order.
std::vector<HWND> TWin32Window::TabChain() const {
    std::vector<HWND> all;
    Controls->AppendTabChain(all);
    std::vector<HWND> chain;
    for (HWND control : all)
        if (control && IsWindowVisible(control) && IsWindowEnabled(control))
            chain.push_back(control);
    return chain;
}

void TWin32Window::FocusNext(bool backwards) {
    const std::vector<HWND> chain = TabChain();
    if (chain.empty())
        return;
    HWND focus = GetFocus();
    int at = -1;
    // The last match counts, so there is no break. Controls on a page are descendants of the tab
    // control and match it first, then match themselves further on. IsChild also finds a combo box
    // whose inner edit field has the focus.
    for (size_t i = 0; i < chain.size(); ++i)
        if (chain[i] == focus || (focus && IsChild(chain[i], focus)))
            at = static_cast<int>(i);
    // Stepping back adds count - 1 instead of subtracting, so the remainder stays positive: from 0
    // of 4, (0 + 3) % 4 = 3.
    const int count = static_cast<int>(chain.size());
    int next;
    if (at < 0)
        next = backwards ? count - 1 : 0;
    else
        next = (at + (backwards ? count - 1 : 1)) % count;
    SetFocus(chain[static_cast<size_t>(next)]);
}

void TWin32Window::CentreOn(HWND over) {
    RECT area;
    // A hidden or minimised window has no useful place on the screen, so the work area is used
    // instead.
    if (over && IsWindowVisible(over) && !IsIconic(over))
        GetWindowRect(over, &area);
    else
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    RECT own;
    GetWindowRect(Handle, &own);
    const int w = own.right - own.left;
    const int h = own.bottom - own.top;
    // An area from 100 to 900 and a width of 400 give 100 + 400 / 2 = 300. A window larger than
    // the area can come out negative, which is raised to 0 below.
    const int x = area.left + (area.right - area.left - w) / 2;
    const int y = area.top + (area.bottom - area.top - h) / 2;
    SetWindowPos(Handle, nullptr, std::max<int>(x, 0), std::max<int>(y, 0), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int TWin32Window::ShowModal() {
    HWND owner = GetWindow(Handle, GW_OWNER);
    // An owner that was already disabled, for example by another modal window, must stay so
    // afterwards.
    const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (owner)
        EnableWindow(owner, FALSE);
    // Makes WM_CLOSE end the loop below instead of destroying the window.
    IsModal = true;
    ModalResult = mrNone;
    ShowWindow(Handle, SW_SHOW);
    SetForegroundWindow(Handle);
    const std::vector<HWND> chain = TabChain();
    if (!chain.empty())
        SetFocus(chain.front());
    MSG message;
    // Tested after every message, so a handler ends the dialog by setting ModalResult to anything
    // but mrNone.
    while (ModalResult == mrNone) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {
            // The program is ending: hand the quit on to the outer loop.
            PostQuitMessage(static_cast<int>(message.wParam));
            ModalResult = mrCancel;
            break;
        }
        if (!TranslateFormKeys(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    // The owner comes back before this window hides, so it gets the activation.
    if (owner && ownerWasEnabled)
        EnableWindow(owner, TRUE);
    // The window is hidden, not destroyed, so its controls can still be read after the call.
    ShowWindow(Handle, SW_HIDE);
    IsModal = false;
    return ModalResult;
}

// Messages that are dealt with return from the switch; those that break out of it get the default
// handling.
LRESULT TWin32Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND: {
        HWND control = reinterpret_cast<HWND>(lParam);
        // Commands from menus and accelerators carry no control handle.
        if (!control)
            break;
        const WORD code = HIWORD(wParam);
        // BN_CLICKED and STN_CLICKED are both 0.
        auto& handlers = code == BN_CLICKED ? OnClick : OnChange;
        // Besides clicks, only a new choice in a combo box reaches a handler; other codes get the
        // default handling.
        if (code != BN_CLICKED && code != CBN_SELCHANGE)
            break;
        auto found = handlers.find(control);
        if (found != handlers.end() && found->second) {
            auto handler = found->second; // the handler may replace itself
            handler();
        }
        return 0;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // The window's own table is asked first, then the tables on its pages, until one knows the
        // tab control.
        bool handled = Controls && Controls->HandleNotify(*header);
        for (size_t i = 0; !handled && i < PageForms.size(); ++i)
            handled = PageForms[i]->HandleNotify(*header);
        // HandleNotify has already switched the pages, so the OnChange handler sees the new page.
        if (handled && header->code == TCN_SELCHANGE) {
            auto found = OnChange.find(header->hwndFrom);
            if (found != OnChange.end() && found->second) {
                auto handler = found->second;
                handler();
            }
            return 0;
        }
        break;
    }
    case WM_ERASEBKGND:
        // PaintContainer fills the whole client area, so erasing first would only cause flicker.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(Handle, &paint);
        // Even without controls, BeginPaint and EndPaint must run, or the area stays invalid and
        // WM_PAINT keeps coming.
        if (Controls)
            Controls->PaintContainer(Handle, -1, dc);
        EndPaint(Handle, &paint);
        return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN: {
        HBRUSH brush = nullptr;
        if (Controls && Controls->ControlColours(reinterpret_cast<HWND>(lParam),
                                                 reinterpret_cast<HDC>(wParam), brush))
            return reinterpret_cast<LRESULT>(brush);
        break;
    }
    case WM_SETCURSOR:
        if (Controls && Controls->HandCursorFor(reinterpret_cast<HWND>(wParam))) {
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
        break;
    case WM_ACTIVATE:
        // Plain windows do not keep their focused control across activation:
        // remember it, and give it back.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            // The focus can also be on the window itself, which is not worth remembering.
            if (focus && IsChild(Handle, focus))
                LastFocus = focus;
        } else if (!HIWORD(wParam)) {
            // The remembered control may have been destroyed, hidden or disabled since; the first
            // control in the tab order then takes its place.
            if (LastFocus && IsWindow(LastFocus) && IsWindowVisible(LastFocus) &&
                IsWindowEnabled(LastFocus)) {
                SetFocus(LastFocus);
            } else {
                const std::vector<HWND> chain = TabChain();
                if (!chain.empty())
                    SetFocus(chain.front());
            }
            // The default handling would move the focus to the window itself.
            return 0;
        }
        break;
    case WM_CLOSE:
        if (IsModal) {
            // ShowModal sees this after the current message and hides the window itself.
            ModalResult = mrCancel;
            return 0;
        }
        break;
    }
    return DefWindowProcW(Handle, message, wParam, lParam);
}

// Returns true when the key was used; the caller then must not dispatch it.
bool TWin32Window::HandleKey(MSG& message) {
    HWND focus = GetFocus();
    // In an editable combo box the focus is on the inner edit field, so its parent is asked.
    // Escape has to reach an open list to close it.
    auto comboDropped = [focus]() {
        HWND combo = focus;
        wchar_t name[32] = {};
        GetClassNameW(GetParent(focus), name, 32);
        if (lstrcmpiW(name, WC_COMBOBOXW) == 0)
            combo = GetParent(focus);
        return SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0;
    };
    if (message.message == WM_KEYDOWN) {
        const bool control = GetKeyState(VK_CONTROL) < 0;
        const bool shift = GetKeyState(VK_SHIFT) < 0;
        switch (message.wParam) {
        case VK_TAB:
            if (control) {
                // Ctrl+Tab turns the pages of the window's first tab control.
                for (int row = 0; row < Controls->Table.RowCount; ++row) {
                    if (Controls->Row(row).Kind != TControlKind::TabControl)
                        continue;
                    const int count = static_cast<int>(Controls->PageRows(row).size());
                    // Wraps at both ends: with 3 pages and the first one active, Shift gives (0 +
                    // 2) % 3 = 2.
                    const int next = (Controls->ActivePage(row) + (shift ? count - 1 : 1)) % count;
                    Controls->SelectPage(row, next);
                    // SelectPage runs no handler, so the one a click on the tab would have run is
                    // called here.
                    auto found = OnChange.find((*Controls)[row]);
                    if (found != OnChange.end() && found->second) {
                        auto handler = found->second;
                        handler();
                    }
                    return true;
                }
                return false;
            }
            FocusNext(shift);
            return true;
        case VK_ESCAPE:
            if (OnEscape && !comboDropped()) {
                auto handler = OnEscape;
                handler();
                return true;
            }
            return false;
        case VK_RETURN: {
            wchar_t name[32] = {};
            GetClassNameW(focus, name, 32);
            // Enter presses the button or check box that has the focus. Anywhere else it is left
            // for the control, so a memo can start a new line.
            if (focus && lstrcmpiW(name, WC_BUTTONW) == 0 && IsChild(Handle, focus)) {
                SendMessageW(focus, BM_CLICK, 0, 0);
                return true;
            }
            return false;
        }
        }
        return false;
    }
    if (message.message == WM_SYSCHAR) {
        // Alt and a letter press the button whose caption marks that letter with "&".
        const wchar_t key =
            static_cast<wchar_t>(std::towupper(static_cast<wint_t>(message.wParam)));
        // The window's own controls come before those on its pages, and the first match is
        // pressed.
        std::vector<TFormControls*> sets{Controls.get()};
        for (auto& form : PageForms)
            sets.push_back(form.get());
        for (TFormControls* set : sets) {
            for (int row = 0; row < set->Table.RowCount; ++row) {
                const TControlRow& r = set->Row(row);
                if (r.Kind != TControlKind::Button && r.Kind != TControlKind::CheckBox)
                    continue;
                HWND button = (*set)[row];
                // Controls on hidden pages are skipped, so different pages can use the same
                // letter.
                if (!IsWindowVisible(button) || !IsWindowEnabled(button))
                    continue;
                const std::wstring text = GetControlText(button);
                const size_t amp = text.find(L'&');
                // An "&" at the very end marks no letter. In "&Save" the mark is at 0 and the
                // letter is S; both sides are made upper case, so Alt+s presses it.
                if (amp != std::wstring::npos && amp + 1 < text.size() &&
                    static_cast<wchar_t>(std::towupper(static_cast<wint_t>(text[amp + 1]))) ==
                        key) {
                    SetFocus(button);
                    SendMessageW(button, BM_CLICK, 0, 0);
                    return true;
                }
            }
        }
    }
    return false;
}

// Every message loop here calls this before TranslateMessage and skips the dispatch when it
// returns true.
bool TranslateFormKeys(MSG& message) {
    if (message.message != WM_KEYDOWN && message.message != WM_SYSCHAR)
        return false;
    if (!message.hwnd)
        return false;
    // A key message goes to the control with the focus, so the form is found through its root
    // window.
    HWND root = GetAncestor(message.hwnd, GA_ROOT);
    wchar_t name[64] = {};
    GetClassNameW(root, name, 64);
    // Must come before the user data is read: another class may keep something else there.
    if (lstrcmpW(name, FormClass) != 0)
        return false;
    auto* form = reinterpret_cast<TWin32Window*>(GetWindowLongPtrW(root, GWLP_USERDATA));
    if (!form || !form->Controls)
        return false;
    try {
        return form->HandleKey(message);
    } catch (const std::exception& e) {
        TWin32Window::ShowException(e.what());
    } catch (...) {
        TWin32Window::ShowException("Unknown error");
    }
    // A key whose handler threw counts as used, so the control does not get it as well.
    return true;
}

// Works through what is waiting and returns without blocking. Handlers can run inside this call,
// so the caller's state must allow for that.
void ProcessPendingMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // PM_REMOVE has taken WM_QUIT off the queue, so returning alone would lose it.
        if (message.message == WM_QUIT) {
            // Left for the loop that owns the program's end.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        if (!TranslateFormKeys(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

int RunMessageLoop() {
    MSG message;
    BOOL got;
    while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) {
        if (!TranslateFormKeys(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    // The exit code given to PostQuitMessage, or 1 when GetMessageW failed.
    return got < 0 ? 1 : static_cast<int>(message.wParam);
}
