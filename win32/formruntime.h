// A small form runtime for the Win32 windows (formtext, formgdi, formcontrols and
// formwindow.cpp): creates a window's child controls
// from its generated table (win32/formtable.h), shares fonts and brushes,
// paints shapes and rules, shows hints as tool tips, walks the tab order, and
// runs modal dialogs in a loop of their own.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frontend/boxes.h"
#include "frontend/textfit.h"
#include "win32/formtable.h"

// Registers the window classes and the common controls (version 6 through the
// executable's manifest). Called once before the first window.
void InitFormRuntime();
// Frees the shared fonts and brushes; after the last window is gone.
void DoneFormRuntime();

// The layouts are drawn at 96 dots per inch; a window shows them at its own
// DPI (per monitor), every position, size and font scaled by DPI / 96.
constexpr int LayoutDpi = 96;
int ScaleToDpi(int value, int dpi);
// The DPI the window is drawn at now (the system's where Windows cannot tell).
int WindowDpi(HWND window);
// A system metric (SM_CXEDGE...) at the given DPI.
int MetricForDpi(int index, int dpi);

// The window font of every form: "MS Sans Serif", 11 pixels.
extern const TControlFont DefaultFormFont;
// One font per distinct description and DPI, created on first use and kept
// until DoneFormRuntime. A null family or a zero size take DefaultFormFont's.
// `smaller` takes that many pixels off the scaled size.
HFONT SharedFont(const TControlFont& font, int dpi = LayoutDpi, int smaller = 0);
HBRUSH SharedBrush(COLORREF colour);
// 0xRRGGBB as a Windows colour.
COLORREF ToColorRef(std::int32_t rgb);

// The application's standard error box over `owner`: ErrorBoxText's text,
// the title "Quillane", an error icon and OK.
void ShowErrorBox(HWND owner, const std::string& message);

// Texts of the program (8-bit, the ANSI code page) to and from the controls.
std::wstring ToWide(const std::string& text);
std::string FromWide(const std::wstring& text);
// Edit controls break lines at CR LF; the program's texts at LF.
std::wstring ToEditText(const std::string& text);
// Adds `text` as new lines at the end of a memo.
void AppendLines(HWND memo, const std::string& text);
std::wstring GetControlText(HWND control);
void SetControlText(HWND control, const std::wstring& text);
// The width a label's, check box's or button's caption needs on one line in the
// control's font, with the box of a check box and the border of a button.
int CaptionWidth(HWND control);
// The height a label's text needs when it wraps at `width` pixels.
int WrappedTextHeight(HWND control, int width);
// How far the control's own drawing of its text reaches when it is `width` x
// `height`: the right edge and the bottom of its ink. Wine draws some faces
// wider than they measure; what the control draws is what the user sees.
// An empty rectangle when it draws nothing.
RECT DrawnTextExtent(HWND control, int width, int height);

// The resource ID of a picture named in a table ("logo"); throws for an unknown name.
int PictureResourceId(const char* name);

class TFormControls;
// What a container window (panel, page, or a page form's host) shows: the rows
// of one table whose parent is `Row`.
struct TContainerInfo {
    TFormControls* Controls;
    int Row;
};

// The controls of one table, created inside a host window. The windows belong
// to the host and die with it; this object keeps the pictures it loaded.
class TFormControls {
public:
    // `host` receives the controls whose parent row is -1; `toolTip` shows the
    // hints; `dpi` is the host's (the layout is scaled to it).
    TFormControls(const TFormTable& table, HWND host, HWND toolTip, int dpi = LayoutDpi);
    ~TFormControls();
    TFormControls(const TFormControls&) = delete;
    TFormControls& operator=(const TFormControls&) = delete;

    const TFormTable& Table;
    HWND Host;

    // The control's window: for a page, the page's own window. Shapes and lines
    // have none (their parent paints them).
    HWND operator[](int row) const { return Windows.at(static_cast<size_t>(row)); }
    const TControlRow& Row(int row) const { return Table.Rows[row]; }
    int RowOf(HWND control) const;

    // Another table's controls shown on one of this table's pages; they follow
    // the page's tab control in the tab order.
    void AttachToPage(int pageRow, TFormControls& controls);
    // The focusable controls in tab order, pages' controls after their tab control.
    void AppendTabChain(std::vector<HWND>& chain) const;

    // Moves a control, in the layout's units (96 DPI); a tab control's pages
    // follow it. A fixed text still grows where its text needs more room.
    void SetBounds(int row, int x, int y, int w, int h);
    // The control's place in the layout's units, as drawn or last set.
    TTextBox Bounds(int row) const { return Boxes.at(static_cast<size_t>(row)); }
    // A fixed text's new caption; its box grows again when the text needs it.
    void SetText(int row, const std::wstring& text);
    // The edge a fixed text keeps when it grows, where the window wants
    // another than the text's alignment.
    void SetTextAnchor(int row, TTextAnchor anchor);

    // The DPI the controls are drawn at, and drawing them at another: fonts,
    // places and pictures follow. The host has its new size already.
    int Dpi() const { return CurrentDpi; }
    void SetDpi(int dpi);
    int Scaled(int value) const { return ScaleToDpi(value, CurrentDpi); }
    // The tab control's page shown now, and choosing one (pages swap at once).
    int ActivePage(int tabRow) const;
    void SelectPage(int tabRow, int pageIndex);
    // The tab control's page rows, in order.
    std::vector<int> PageRows(int tabRow) const;

    // Updates the hint of a control.
    void SetHint(int row, const std::wstring& hint);
    std::wstring Hint(int row) const;

    // Handles notifications of this table's own tab controls; true when handled.
    bool HandleNotify(const NMHDR& header);

    // Painting and colours for a container (the host or a panel or page) of this table.
    void PaintContainer(HWND container, int containerRow, HDC dc);
    bool ControlColours(HWND control, HDC dc, HBRUSH& brush);
    bool HandCursorFor(HWND control) const;
    COLORREF ContainerBackground(int containerRow) const;

private:
    void Create(int row);
    // Puts the control at its box scaled to the DPI, grown to fit its text.
    void Place(int row);
    TTextBox FitText(int row, const TTextBox& drawn);
    void LoadPicture(int row);
    RECT ScaledRect(const TTextBox& box) const;
    HWND ParentWindow(int row) const;
    void LayoutPages(int tabRow);

    std::vector<HWND> Windows;
    std::vector<TTextBox> Boxes; // by row, in the layout's units
    std::map<int, TTextAnchor> Anchors;
    std::vector<HBITMAP> Bitmaps; // by row; pictures only
    int CurrentDpi;
    std::vector<std::unique_ptr<TContainerInfo>> Infos;
    std::map<int, TFormControls*> Attached; // page row -> controls on it
    HWND ToolTip;
};

// A top-level window of the runtime: a form of a table, with handlers by control.
class TWin32Window {
public:
    // `style` and `exStyle` give the frame; the client area is the table's size.
    TWin32Window(const TFormTable& table, HWND owner, DWORD style, DWORD exStyle);
    virtual ~TWin32Window();
    TWin32Window(const TWin32Window&) = delete;
    TWin32Window& operator=(const TWin32Window&) = delete;

    HWND Handle = nullptr;
    HWND ToolTip = nullptr;
    std::unique_ptr<TFormControls> Controls;

    HWND operator[](int row) const { return (*Controls)[row]; }

    // Another table placed on one of this window's pages (for example the main
    // window's pages): created now, filling the page.
    TFormControls& AddPageForm(int pageRow, const TFormTable& table);

    // Handlers by control: buttons, check boxes and clickable labels or
    // pictures call OnClick; combo boxes (choice) and tab controls (page) OnChange.
    std::map<HWND, std::function<void()>> OnClick;
    std::map<HWND, std::function<void()>> OnChange;
    // Escape in this window; dialogs set it to their Cancel.
    std::function<void()> OnEscape;

    // The focusable controls that take the focus now, in tab order.
    std::vector<HWND> TabChain() const;
    // Moves the focus along the tab order, as Tab and Shift+Tab do.
    void FocusNext(bool backwards);

    // Draws the window at another DPI (it moved to another monitor): the frame
    // takes `frame` (the system's suggestion), the controls follow.
    void ChangeDpi(int dpi, const RECT& frame);

    // Centres the window on `over` (the screen's work area when null).
    void CentreOn(HWND over);
    // Shows the window modally: its owner is disabled until ModalResult is set,
    // and enabled again (and active) before the window hides.
    int ShowModal();
    int ModalResult = mrNone;

    // Called with every exception that leaves a handler; shows the error box.
    static void ShowException(const char* message);
    // The error box's owner and text shower, replaceable for tests.
    static std::function<void(const std::string&)> ErrorSink;

protected:
    // Messages of the window; the default handles commands, notifications,
    // painting, colours and closing (a closing dialog gives mrCancel).
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool IsModal = false;

private:
    friend LRESULT CALLBACK FormWindowProc(HWND, UINT, WPARAM, LPARAM);
    friend bool TranslateFormKeys(MSG& message);
    bool HandleKey(MSG& message);
    HWND LastFocus = nullptr;
    std::vector<std::unique_ptr<TFormControls>> PageForms;
};

// The keys the forms handle themselves (Tab, Shift+Tab, Ctrl+Tab, Escape, Enter
// on a button, Alt+mnemonic); true when the message was used.
bool TranslateFormKeys(MSG& message);
// Handles the thread's pending window messages, keys included.
void ProcessPendingMessages();
// Runs the thread's message loop until WM_QUIT; returns its exit code.
int RunMessageLoop();
