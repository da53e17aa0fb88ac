// Key events through SendInput: one keyboard record per call, never batched.
#include <windows.h>

#include <iterator>
#include <string>
#include <vector>

#include "core/systemerror.h"
#include "platform/keysinks.h"

namespace {

// The full path of a process's executable; empty when it cannot be read (a
// process of another user, one that has ended).
std::wstring ExecutableOf(DWORD processId) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process)
        return {};
    wchar_t path[MAX_PATH * 4] = L"";
    DWORD size = static_cast<DWORD>(std::size(path));
    const bool ok = QueryFullProcessImageNameW(process, 0, path, &size) != 0;
    CloseHandle(process);
    return ok ? std::wstring(path, size) : std::wstring();
}

// Whether process `processId` runs the very executable this one does.
bool RunsThisProgram(DWORD processId) {
    static const std::wstring ours = ExecutableOf(GetCurrentProcessId());
    const std::wstring theirs = ExecutableOf(processId);
    return !theirs.empty() && lstrcmpiW(theirs.c_str(), ours.c_str()) == 0;
}

// The integrity level (a mandatory label's RID: 0x2000 medium, 0x3000 high)
// of a process's token; false when it cannot be read.
bool IntegrityLevelOf(HANDLE process, DWORD& level) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        return false;
    DWORD size = 0;
    GetTokenInformation(token, TokenIntegrityLevel, nullptr, 0, &size);
    bool ok = false;
    if (size > 0) {
        std::string buffer(size, '\0');
        if (GetTokenInformation(token, TokenIntegrityLevel, &buffer[0], size, &size)) {
            const auto* label = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(buffer.data());
            PSID sid = label->Label.Sid;
            const UCHAR count = *GetSidSubAuthorityCount(sid);
            if (count > 0) {
                level = *GetSidSubAuthority(sid, count - 1u);
                ok = true;
            }
        }
    }
    CloseHandle(token);
    return ok;
}

const char* const HigherRightsMessage =
    "Nothing was typed: the window that has the keyboard focus belongs to a program that runs "
    "with higher rights than Quillane (as administrator), and Windows drops the keys Quillane "
    "would send to it. To type into it, start Quillane as administrator too, or the viewer "
    "without.";

// Keys that a keyboard sends with the E0 prefix: the separate cursor and
// editing block, the right-hand modifiers, and a few more.
bool IsExtendedKey(uint16_t virtualKey) {
    switch (virtualKey) {
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_RCONTROL:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
    case VK_DIVIDE:
    case VK_NUMLOCK:
    case VK_SNAPSHOT:
    case VK_CANCEL:
        return true;
    default:
        return false;
    }
}

// One key as a real keyboard sends it: the virtual key together with its scan
// code (of the active layout) and the extended-key flag, for the programs
// that read scan codes rather than virtual keys.
INPUT KeyboardInput(uint16_t virtualKey, bool down) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags =
        (down ? 0 : KEYEVENTF_KEYUP) | (IsExtendedKey(virtualKey) ? KEYEVENTF_EXTENDEDKEY : 0);
    return input;
}

class TWindowsKeySink : public IKeySink {
public:
    TKeyResult SendKey(uint16_t virtualKey, bool down) override {
        INPUT input = KeyboardInput(virtualKey, down);
        // The count of events the system took: anything but 1 means this
        // key did not go out (input blocked by another program, a locked
        // desktop).
        if (SendInput(1, &input, sizeof(INPUT)) != 1)
            return TKeyResult::Failed("Windows did not accept the key: " +
                                      SystemErrorText(GetLastError()));
        return TKeyResult::Sent();
    }
    TWindowId FocusedWindow() override {
        return static_cast<TWindowId>(reinterpret_cast<uintptr_t>(GetForegroundWindow()));
    }
    // The shell's desktop and taskbars by their window classes (a child of
    // theirs counts as them), and the windows of our own process.
    TWindowKind KindOf(TWindowId id) override {
        HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(id));
        if (!window || window == GetDesktopWindow())
            return TWindowKind::Shell;
        HWND root = GetAncestor(window, GA_ROOT);
        if (!root)
            root = window;
        if (root == GetDesktopWindow() || root == GetShellWindow())
            return TWindowKind::Shell;
        wchar_t name[64] = L"";
        GetClassNameW(root, name, static_cast<int>(std::size(name)));
        static const wchar_t* const shellClasses[] = {L"Progman", L"WorkerW", L"Shell_TrayWnd",
                                                      L"Shell_SecondaryTrayWnd", L"#32769"};
        for (const wchar_t* shellClass : shellClasses) {
            if (lstrcmpiW(name, shellClass) == 0)
                return TWindowKind::Shell;
        }
        DWORD processId = 0;
        GetWindowThreadProcessId(root, &processId);
        if (processId != 0 && processId == GetCurrentProcessId())
            return TWindowKind::OwnProcess;
        if (processId != 0 && RunsThisProgram(processId))
            return TWindowKind::OtherCopy;
        return TWindowKind::Application;
    }
    // SendInput takes any virtual key; the layout only decides what it types.
    bool CanSendKey(uint16_t) override { return true; }

    // Windows drops, without an error, the keys a program sends to a window
    // of a process whose integrity level is higher than its own (a viewer
    // started as administrator): compare before typing.
    std::optional<std::string> TypingRefusal(TWindowId target) override {
        HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(target));
        DWORD processId = 0;
        if (!GetWindowThreadProcessId(window, &processId) || processId == 0)
            return std::nullopt; // gone already: the focus check stops the run
        DWORD ours = 0;
        if (!IntegrityLevelOf(GetCurrentProcess(), ours))
            return std::nullopt;
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
        if (!process) {
            // Only a process above ours shuts us out of even this much.
            return GetLastError() == ERROR_ACCESS_DENIED
                       ? std::optional<std::string>(HigherRightsMessage)
                       : std::nullopt;
        }
        DWORD theirs = 0;
        const bool known = IntegrityLevelOf(process, theirs);
        const DWORD error = known ? 0 : GetLastError();
        CloseHandle(process);
        if (!known)
            return error == ERROR_ACCESS_DENIED ? std::optional<std::string>(HigherRightsMessage)
                                                : std::nullopt;
        if (theirs > ours)
            return std::string(HigherRightsMessage);
        return std::nullopt;
    }

    std::vector<std::string> HeldModifiers() override {
        static const struct {
            int VirtualKey;
            const char* Name;
        } keys[] = {{VK_SHIFT, "Shift"},
                    {VK_CONTROL, "Ctrl"},
                    {VK_MENU, "Alt"},
                    {VK_LWIN, "Windows"},
                    {VK_RWIN, "Windows"}};
        std::vector<std::string> held;
        for (const auto& key : keys) {
            if ((GetAsyncKeyState(key.VirtualKey) & 0x8000) &&
                (held.empty() || held.back() != key.Name))
                held.push_back(key.Name);
        }
        return held;
    }
    // The key state does not say who pressed a key: a key a dead program
    // left down is waited for like one a person holds, and pressing it once
    // frees it.
    std::vector<std::string> ReleaseStrayModifiers() override { return {}; }
};

} // namespace

std::unique_ptr<IKeySink> CreateWindowsKeySink() {
    return std::make_unique<TWindowsKeySink>();
}
