// The Win32 clipboard. SetClipboardData needs an owner window once the
// clipboard has been emptied, so the object keeps a message-only window.
#include <windows.h>

#include <stdexcept>

#include "platform/platform_win.h"
#include "text/pathtext.h"

namespace {

// Open for the lifetime of the object; closed on every way out.
class TOpenClipboard {
public:
    // When this throws, the destructor does not run, so CloseClipboard is called only after a
    // successful open.
    explicit TOpenClipboard(HWND owner) {
        if (!OpenClipboard(owner))
            throw std::runtime_error("Cannot open clipboard");
    }
    ~TOpenClipboard() { CloseClipboard(); }
    // A copy would close the clipboard a second time.
    TOpenClipboard(const TOpenClipboard&) = delete;
    TOpenClipboard& operator=(const TOpenClipboard&) = delete;
};

// A movable memory block, freed on every way out unless the clipboard took it.
class TGlobalBlock {
public:
    explicit TGlobalBlock(size_t bytes) : Block(GlobalAlloc(GMEM_MOVEABLE, bytes)) {}
    ~TGlobalBlock() {
        if (Block)
            GlobalFree(Block);
    }
    // A copy would free the same block twice.
    TGlobalBlock(const TGlobalBlock&) = delete;
    TGlobalBlock& operator=(const TGlobalBlock&) = delete;
    HGLOBAL Get() const { return Block; }
    // After SetClipboardData succeeded: the clipboard owns the block now.
    void Release() { Block = nullptr; }

private:
    HGLOBAL Block;
};

class TWin32Clipboard : public IClipboard {
public:
    TWin32Clipboard() {
        // STATIC is a system window class, so none has to be registered. A child of HWND_MESSAGE
        // is never visible and gets no broadcast messages.
        Owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    }
    ~TWin32Clipboard() override {
        if (Owner)
            DestroyWindow(Owner);
    }
    TWin32Clipboard(const TWin32Clipboard&) = delete;
    TWin32Clipboard& operator=(const TWin32Clipboard&) = delete;

    std::string GetText() override {
        TOpenClipboard open(Owner);
        // The handle stays the clipboard's property: it is locked and unlocked here but not freed.
        // The text is copied out while the clipboard is still open, because the handle may not be
        // used after closing.
        HANDLE data = GetClipboardData(CF_UNICODETEXT);
        if (!data)
            return {};
        const auto* text = static_cast<const wchar_t*>(GlobalLock(data));
        if (!text)
            return {};
        // The block may be larger than the text; it ends at the first zero.
        const size_t limit = GlobalSize(data) / sizeof(wchar_t);
        // The block size bounds the search even if no zero is found. For "Hi" and its zero in a
        // 12-byte block, the limit is 6 characters and the length comes out as 2.
        size_t length = 0;
        while (length < limit && text[length] != L'\0')
            ++length;
        const std::wstring copy(text, length);
        GlobalUnlock(data);
        return WideToAnsi(copy);
    }

    void SetText(const std::string& text) override {
        // Without an owner window, EmptyClipboard would leave the clipboard unowned and
        // SetClipboardData would fail after the old contents were gone.
        if (!Owner)
            throw std::runtime_error("Cannot open clipboard");
        const std::wstring wide = AnsiToWide(text);
        // One character more for the closing zero: "Hi" takes 3 characters, or 6 bytes.
        TGlobalBlock block((wide.size() + 1) * sizeof(wchar_t));
        if (!block.Get())
            throw std::runtime_error("Out of memory for the clipboard");
        auto* target = static_cast<wchar_t*>(GlobalLock(block.Get()));
        wide.copy(target, wide.size());
        target[wide.size()] = L'\0';
        GlobalUnlock(block.Get());

        // Opened only once the block is filled, so other programs are shut out briefly and a
        // failed allocation leaves the old contents in place.
        TOpenClipboard open(Owner);
        EmptyClipboard();
        if (!SetClipboardData(CF_UNICODETEXT, block.Get()))
            throw std::runtime_error("Cannot open clipboard");
        // Only after success: on the throw above, the block is still ours and its destructor frees
        // it.
        block.Release();
    }

private:
    HWND Owner = nullptr;
};

} // namespace

std::unique_ptr<IClipboard> CreateWin32Clipboard() {
    return std::make_unique<TWin32Clipboard>();
}
