// Key events through the XTest extension. The module speaks Windows
// virtual-key codes, which name the keys of a United States keyboard; the X
// server only takes keycodes, and what a keycode types depends on the keyboard
// group that is active. So each virtual key becomes the keysyms its United
// States key types, and those become the keycode that types them in the group
// active now, or a spare keycode (one without symbols) mapped to them for as
// long as this sink lives.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// Xlib's macros clash with Qt's and others' names.
#undef KeyPress
#undef KeyRelease
#undef None
#undef Bool
#undef Status

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "macro/virtualkeys.h"
#include "platform/keysinks.h"
#include "platform/x11property.h"

namespace {

constexpr Window kNoWindow = 0L;
constexpr KeySym kNoSymbol = 0L;

// The keys the invite run sends: without them the program cannot do its job.
constexpr uint16_t kRequiredKeys[] = {vkControl, vkShift, 'V', vkReturn, vkTab};

const char* const kNeedXHint =
    "run Quillane in an X11 session, or in a Wayland session that offers XWayland.";

// What a virtual key types on a United States keyboard.
struct TKeyMeaning {
    KeySym Plain = kNoSymbol;
    // What the same key types with Shift, which the module sends as a key of
    // its own (for capitals, "!", Shift+Tab); kNoSymbol when the module never
    // holds Shift over this key, so any shifted level will do.
    KeySym Shifted = kNoSymbol;
    // Modifier and lock keys act through the server's modifier map, which a
    // spare keycode is not part of: they must exist on the keyboard.
    bool NeedsRealKey = false;
};

TKeyMeaning MeaningOf(uint16_t virtualKey) {
    if (virtualKey >= '0' && virtualKey <= '9') {
        static const KeySym shiftedDigits[] = {
            XK_parenright, XK_exclam,      XK_at,        XK_numbersign, XK_dollar,
            XK_percent,    XK_asciicircum, XK_ampersand, XK_asterisk,   XK_parenleft};
        return {static_cast<KeySym>(XK_0 + (virtualKey - '0')), shiftedDigits[virtualKey - '0']};
    }
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return {static_cast<KeySym>(XK_a + (virtualKey - 'A')),
                static_cast<KeySym>(XK_A + (virtualKey - 'A'))};
    switch (virtualKey) {
    case vkBack:
        return {XK_BackSpace};
    case vkTab:
        return {XK_Tab, XK_ISO_Left_Tab};
    case vkReturn:
        return {XK_Return};
    case vkShift:
        return {XK_Shift_L, kNoSymbol, true};
    case vkControl:
        return {XK_Control_L, kNoSymbol, true};
    case vkMenu:
        return {XK_Alt_L, kNoSymbol, true};
    case vkCapital:
        return {XK_Caps_Lock, kNoSymbol, true};
    case vkSpace:
        return {XK_space};
    case vkSnapshot:
        return {XK_Print};
    case vkLWin:
        return {XK_Super_L, kNoSymbol, true};
    case vkApps:
        return {XK_Menu};
    case vkNumLock:
        return {XK_Num_Lock, kNoSymbol, true};
    case vkOem1:
        return {XK_semicolon, XK_colon};
    case vkOemPlus:
        return {XK_equal, XK_plus};
    case vkOemComma:
        return {XK_comma, XK_less};
    case vkOemMinus:
        return {XK_minus, XK_underscore};
    case vkOemPeriod:
        return {XK_period, XK_greater};
    case vkOem2:
        return {XK_slash, XK_question};
    case vkOem3:
        return {XK_grave, XK_asciitilde};
    case vkOem4:
        return {XK_bracketleft, XK_braceleft};
    case vkOem5:
        return {XK_backslash, XK_bar};
    case vkOem6:
        return {XK_bracketright, XK_braceright};
    case vkOem7:
        return {XK_apostrophe, XK_quotedbl};
    default:
        return {};
    }
}

// Xlib reports protocol errors through one process-wide handler, whose default
// ends the program. While this is alive, ours only notes the error; Sync()
// waits for the server's answers so their errors arrive while it is installed.
int gLastXError = 0;
int NoteXError(Display*, XErrorEvent* event) {
    gLastXError = event->error_code;
    return 0;
}
class TXErrorTrap {
public:
    explicit TXErrorTrap(Display* display) : Dpy(display), Previous(XSetErrorHandler(NoteXError)) {
        gLastXError = 0;
    }
    ~TXErrorTrap() {
        XSync(Dpy, False);
        XSetErrorHandler(Previous);
    }
    // The code of the first error since the last call, 0 when none.
    int Sync() {
        XSync(Dpy, False);
        const int error = gLastXError;
        gLastXError = 0;
        return error;
    }

private:
    Display* Dpy;
    XErrorHandler Previous;
};

class TX11KeySink : public IKeySink {
public:
    explicit TX11KeySink(Display* display) : Dpy(display) {
        // Our own cache follows every change of the server's map (setxkbmap,
        // a spare keycode mapped by anybody) through these notifications.
        const unsigned mask = XkbMapNotifyMask | XkbNewKeyboardNotifyMask;
        XkbSelectEvents(Dpy, XkbUseCoreKbd, mask, mask);
        XkbQueryExtension(Dpy, nullptr, &XkbEventBase, nullptr, nullptr, nullptr);
        WmState = XInternAtom(Dpy, "WM_STATE", False);
        NetActiveWindow = XInternAtom(Dpy, "_NET_ACTIVE_WINDOW", False);
        NetSupportingWmCheck = XInternAtom(Dpy, "_NET_SUPPORTING_WM_CHECK", False);
        NetWmWindowType = XInternAtom(Dpy, "_NET_WM_WINDOW_TYPE", False);
        NetWmWindowTypeDesktop = XInternAtom(Dpy, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
        NetWmWindowTypeDock = XInternAtom(Dpy, "_NET_WM_WINDOW_TYPE_DOCK", False);
        NetWmPid = XInternAtom(Dpy, "_NET_WM_PID", False);
    }

    ~TX11KeySink() override {
        {
            TXErrorTrap trap(Dpy);
            // A key left down (a run that ended between Ctrl down and Ctrl
            // up) would stay down for the whole desktop.
            for (const auto& [virtualKey, code] : HeldKeys)
                (void)Send(code, false); // nobody is left to tell
            // Give the spare keycodes back empty, unless somebody has changed
            // the map since (a new layout): then they are no longer ours.
            TakeMappingChanges();
            for (const auto& [code, spare] : Spares) {
                if (Carries(code, spare.Meaning))
                    Unmap(code);
            }
        }
        if (Map)
            XkbFreeKeyboard(Map, 0, True);
        XCloseDisplay(Dpy);
    }

    TKeyResult SendKey(uint16_t virtualKey, bool down) override {
        // The key comes up where it went down, whatever changed in between.
        const auto held = HeldKeys.find(virtualKey);
        if (!down && held != HeldKeys.end()) {
            const KeyCode code = held->second;
            HeldKeys.erase(held);
            return Send(code, false);
        }
        const KeyCode code = KeycodeFor(virtualKey, true);
        if (code == 0) {
            ReportMissing(virtualKey);
            return TKeyResult::Failed("no key of the X keyboard map types it");
        }
        TKeyResult result = Send(code, down);
        if (down && result)
            HeldKeys[virtualKey] = code;
        return result;
    }

    bool CanSendKey(uint16_t virtualKey) override { return KeycodeFor(virtualKey, false) != 0; }
    // X11 delivers synthetic keys to any client of the display.
    std::optional<std::string> TypingRefusal(TWindowId) override { return std::nullopt; }

    std::vector<std::string> HeldModifiers() override {
        std::vector<std::string> held;
        for (const TModifierKey& key : ModifiersDown())
            AddName(held, key.Name);
        return held;
    }

    std::vector<std::string> ReleaseStrayModifiers() override {
        std::vector<std::string> released;
        const std::vector<TModifierKey> down = ModifiersDown();
        if (down.empty())
            return released;
        std::set<KeyCode> physical;
        if (!PhysicallyDown(physical))
            return released; // cannot tell who holds them: wait for them instead
        for (const TModifierKey& key : down) {
            if (physical.count(key.Code) != 0)
                continue;
            bool ours = false;
            for (const auto& held : HeldKeys)
                ours = ours || held.second == key.Code;
            if (!ours && Send(key.Code, false))
                AddName(released, key.Name);
        }
        return released;
    }

    // The desktop's own windows say what they are in _NET_WM_WINDOW_TYPE; our
    // toolkit puts our process id in _NET_WM_PID and our host's name in
    // WM_CLIENT_MACHINE, as the EWMH asks.
    TWindowKind KindOf(TWindowId id) override {
        const Window window = static_cast<Window>(id);
        if (window == kNoWindow || window == DefaultRootWindow(Dpy))
            return TWindowKind::Shell;
        TXErrorTrap trap(Dpy);
        for (const unsigned long type : CardinalList(window, NetWmWindowType, XA_ATOM)) {
            if (type == NetWmWindowTypeDesktop || type == NetWmWindowTypeDock)
                return TWindowKind::Shell;
        }
        const std::vector<unsigned long> pid = CardinalList(window, NetWmPid, XA_CARDINAL);
        if (pid.size() != 1 || !OnThisHost(window))
            return TWindowKind::Application;
        if (pid[0] == static_cast<unsigned long>(getpid()))
            return TWindowKind::OwnProcess;
        if (RunsThisProgram(static_cast<pid_t>(pid[0])))
            return TWindowKind::OtherCopy;
        return TWindowKind::Application;
    }

    TWindowId FocusedWindow() override {
        TXErrorTrap trap(Dpy);
        // A window that goes away while we walk up from the focus makes a
        // request fail; the focus has moved then, so look again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            bool focusVanished = false;
            const Window window = QueryFocusedClient(trap, focusVanished);
            if (!focusVanished)
                return static_cast<TWindowId>(window);
        }
        return 0;
    }

private:
    struct TModifierKey {
        KeyCode Code;
        const char* Name;
    };

    static void AddName(std::vector<std::string>& names, const char* name) {
        for (const std::string& n : names)
            if (n == name)
                return;
        names.emplace_back(name);
    }

    // What a modifier keycode is to the user, by the keysym it types; lock
    // keys (Caps Lock, Num Lock) are not held and do not count.
    static const char* ModifierName(KeySym sym) {
        switch (sym) {
        case XK_Shift_L:
        case XK_Shift_R:
            return "Shift";
        case XK_Control_L:
        case XK_Control_R:
            return "Ctrl";
        case XK_Alt_L:
        case XK_Alt_R:
        case XK_Meta_L:
        case XK_Meta_R:
            return "Alt";
        case XK_ISO_Level3_Shift:
            return "AltGr";
        case XK_Super_L:
        case XK_Super_R:
        case XK_Hyper_L:
        case XK_Hyper_R:
            return "Super";
        default:
            return nullptr;
        }
    }

    // The keycodes of the server's modifier map that are down now, as the
    // core keyboard (all keyboards together) sees them.
    std::vector<TModifierKey> ModifiersDown() {
        std::vector<TModifierKey> down;
        TXErrorTrap trap(Dpy);
        XModifierKeymap* map = XGetModifierMapping(Dpy);
        if (!map)
            return down;
        char keys[32] = {};
        XQueryKeymap(Dpy, keys);
        for (int i = 0; i < 8 * map->max_keypermod; ++i) {
            const KeyCode code = map->modifiermap[i];
            if (code == 0 || !(keys[code / 8] & (1 << (code % 8))))
                continue;
            const char* name = ModifierName(XkbKeycodeToKeysym(Dpy, code, 0, 0));
            bool seen = false;
            for (const TModifierKey& key : down)
                seen = seen || key.Code == code;
            if (name && !seen)
                down.push_back({code, name});
        }
        XFreeModifiermap(map);
        return down;
    }

    // The keys that some keyboard other than the server's XTEST device holds
    // down: a person's. False when the server cannot say (no XInput).
    bool PhysicallyDown(std::set<KeyCode>& codes) {
        int opcode = 0, event = 0, error = 0;
        if (!XQueryExtension(Dpy, "XInputExtension", &opcode, &event, &error))
            return false;
        int major = 2, minor = 0;
        if (XIQueryVersion(Dpy, &major, &minor) != Success)
            return false;
        TXErrorTrap trap(Dpy);
        int count = 0;
        XIDeviceInfo* devices = XIQueryDevice(Dpy, XIAllDevices, &count);
        if (!devices)
            return false;
        bool answered = true;
        for (int i = 0; i < count; ++i) {
            const XIDeviceInfo& info = devices[i];
            // Synthesized keys arrive through the XTEST device of their master.
            if (info.use != XISlaveKeyboard || std::strstr(info.name, "XTEST") ||
                std::strstr(info.name, "xtest"))
                continue;
            XDevice* device = XOpenDevice(Dpy, static_cast<XID>(info.deviceid));
            if (!device) {
                answered = false;
                continue;
            }
            if (XDeviceState* state = XQueryDeviceState(Dpy, device)) {
                XInputClass* item = state->data;
                for (int c = 0; c < state->num_classes; ++c) {
                    if (item->c_class == KeyClass) {
                        const auto* keys = reinterpret_cast<XKeyState*>(item);
                        for (int code = 0; code < 256 && code / 8 < 32; ++code)
                            if (keys->keys[code / 8] & (1 << (code % 8)))
                                codes.insert(static_cast<KeyCode>(code));
                    }
                    item = reinterpret_cast<XInputClass*>(reinterpret_cast<char*>(item) +
                                                          item->length);
                }
                XFreeDeviceState(state);
            } else {
                answered = false;
            }
            XCloseDevice(Dpy, device);
        }
        XIFreeDeviceInfo(devices);
        return answered && trap.Sync() == 0;
    }

    struct TSpare {
        TKeyMeaning Meaning;
        uint64_t LastUse = 0;
    };

    Display* Dpy;
    int XkbEventBase = 0;
    XkbDescPtr Map = nullptr; // the server's keyboard map, refetched when stale
    bool MapStale = true;
    std::map<uint16_t, KeyCode> HeldKeys; // virtual key -> keycode it went down on
    std::map<KeyCode, TSpare> Spares;     // spare keycodes we have mapped
    uint64_t UseCounter = 0;
    std::set<uint16_t> Reported;
    Atom WmState, NetActiveWindow, NetSupportingWmCheck;
    Atom NetWmWindowType, NetWmWindowTypeDesktop, NetWmWindowTypeDock, NetWmPid;

    // The keycode that types the virtual key in the active group; 0 when the
    // map has none and, with `mapSpare` false, when no spare keycode could
    // take it either. With `mapSpare` a spare keycode is mapped when needed.
    KeyCode KeycodeFor(uint16_t virtualKey, bool mapSpare) {
        const TKeyMeaning meaning = MeaningOf(virtualKey);
        if (meaning.Plain == kNoSymbol || !TakeMappingChanges())
            return 0;
        const int group = ActiveGroup();
        for (int code = Map->min_key_code; code <= Map->max_key_code; ++code) {
            if (Spares.count(code) == 0 && Types(code, group, meaning))
                return code;
        }
        if (meaning.NeedsRealKey)
            return 0;
        for (auto& [code, spare] : Spares) {
            if (Types(code, group, meaning)) {
                spare.LastUse = ++UseCounter;
                return code;
            }
        }
        const KeyCode spare = PickSpare();
        if (spare == 0 || !mapSpare)
            return spare;
        return MapSpare(spare, meaning, group) ? spare : 0;
    }

    // The event and the server's answer to it: an error the server reports
    // for this request arrives before the trap's XSync returns.
    TKeyResult Send(KeyCode code, bool down) {
        TXErrorTrap trap(Dpy);
        if (!XTestFakeKeyEvent(Dpy, code, down ? True : False, CurrentTime))
            return TKeyResult::Failed("the X server's XTEST extension refused the key event");
        if (const int error = trap.Sync()) {
            char text[128] = "";
            XGetErrorText(Dpy, error, text, sizeof text);
            return TKeyResult::Failed(
                "the X server rejected the key event: " + std::string(text[0] ? text : "error") +
                " (error " + std::to_string(error) + ")");
        }
        return TKeyResult::Sent();
    }

    // Nobody else reads this connection's events. False when the server will
    // not give its map.
    bool TakeMappingChanges() {
        while (XPending(Dpy) > 0) {
            XEvent event;
            XNextEvent(Dpy, &event);
            if (event.type == MappingNotify) {
                XRefreshKeyboardMapping(&event.xmapping);
                MapStale = true;
            } else if (event.type == XkbEventBase) {
                MapStale = true;
            }
        }
        if (!MapStale && Map)
            return true;
        if (Map)
            XkbFreeKeyboard(Map, 0, True);
        Map = XkbGetMap(Dpy, XkbKeyTypesMask | XkbKeySymsMask | XkbModifierMapMask, XkbUseCoreKbd);
        MapStale = Map == nullptr;
        if (!Map)
            return false;
        // A spare that a new map (setxkbmap) has replaced is no longer ours.
        for (auto it = Spares.begin(); it != Spares.end();) {
            if (Carries(it->first, it->second.Meaning))
                ++it;
            else
                it = Spares.erase(it);
        }
        return true;
    }

    // The effective group: the one the next key event is typed in.
    int ActiveGroup() {
        XkbStateRec state = {};
        if (XkbGetState(Dpy, XkbUseCoreKbd, &state) != Success)
            return 0;
        return state.group;
    }

    KeySym Translate(KeyCode code, int group, unsigned modifiers) {
        unsigned consumed = 0;
        KeySym sym = kNoSymbol;
        if (!XkbTranslateKeyCode(Map, code, XkbBuildCoreState(modifiers, group), &consumed, &sym))
            return kNoSymbol;
        return sym;
    }

    // Whether the key types the meaning's keysym in the group, and its
    // shifted keysym with Shift where that matters.
    bool Types(KeyCode code, int group, const TKeyMeaning& meaning) {
        if (Translate(code, group, 0) != meaning.Plain)
            return false;
        return meaning.Shifted == kNoSymbol || Translate(code, group, ShiftMask) == meaning.Shifted;
    }

    // Whether a spare keycode still holds exactly what we mapped onto it.
    bool Carries(KeyCode code, const TKeyMeaning& meaning) {
        if (!Map || code < Map->min_key_code || code > Map->max_key_code ||
            XkbKeyNumGroups(Map, code) != 1)
            return false;
        const int width = XkbKeyGroupWidth(Map, code, 0);
        return width >= 1 && XkbKeySymEntry(Map, code, 0, 0) == meaning.Plain &&
               (meaning.Shifted == kNoSymbol ||
                (width >= 2 && XkbKeySymEntry(Map, code, 1, 0) == meaning.Shifted));
    }

    // A keycode without symbols and outside the modifier map, highest first
    // (low keycodes are more often real keys); else the spare of ours used
    // least recently, unless it is down. 0 when there is none.
    KeyCode PickSpare() {
        for (int code = Map->max_key_code; code >= Map->min_key_code; --code) {
            if (Spares.count(code) == 0 && IsEmpty(code))
                return code;
        }
        KeyCode oldest = 0;
        uint64_t oldestUse = 0;
        for (const auto& [code, spare] : Spares) {
            bool down = false;
            for (const auto& held : HeldKeys)
                down = down || held.second == code;
            if (!down && (oldest == 0 || spare.LastUse < oldestUse)) {
                oldest = code;
                oldestUse = spare.LastUse;
            }
        }
        return oldest;
    }

    bool IsEmpty(KeyCode code) {
        if (Map->map->modmap && Map->map->modmap[code] != 0)
            return false;
        const int count = XkbKeyNumSyms(Map, code);
        for (int i = 0; i < count; ++i) {
            if (XkbKeySymsPtr(Map, code)[i] != kNoSymbol)
                return false;
        }
        return true;
    }

    // Maps the key's one group to the meaning's keysyms, so it types them in
    // every group (a key with one group serves them all), and checks that the
    // server made of it what we asked.
    bool MapSpare(KeyCode code, const TKeyMeaning& meaning, int group) {
        KeySym syms[2] = {meaning.Plain, meaning.Shifted};
        const int width = meaning.Shifted == kNoSymbol ? 1 : 2;
        {
            TXErrorTrap trap(Dpy);
            XChangeKeyboardMapping(Dpy, code, width, syms, 1);
            if (trap.Sync() != 0)
                return false;
        }
        MapStale = true;
        Spares[code] = {meaning, ++UseCounter};
        if (TakeMappingChanges() && Spares.count(code) && Types(code, group, meaning))
            return true;
        Spares.erase(code);
        Unmap(code);
        MapStale = true;
        return false;
    }

    void Unmap(KeyCode code) {
        KeySym none = kNoSymbol;
        XChangeKeyboardMapping(Dpy, code, 1, &none, 1);
    }

    void ReportMissing(uint16_t virtualKey) {
        if (!Reported.insert(virtualKey).second)
            return;
        const KeySym sym = MeaningOf(virtualKey).Plain;
        const char* name = sym == kNoSymbol ? nullptr : XKeysymToString(sym);
        std::fprintf(stderr,
                     "Quillane: no key of the X keyboard map types %s (virtual key %u), and no "
                     "spare keycode could take it; that key is not typed.\n",
                     name ? name : "this key", static_cast<unsigned>(virtualKey));
    }

    // --- Focus ---

    // A property of 32-bit items of `type` (atoms, cardinals); empty when the
    // window lacks it or is gone.
    std::vector<unsigned long> CardinalList(Window window, Atom property, Atom type) {
        return TX11Property(Dpy, window, property, 64, type).Items();
    }

    // Whether the window's WM_CLIENT_MACHINE names this host; a window
    // without one counts as local, as toolkits of local programs set it.
    // Whether process `pid` runs the very executable this one does (the same
    // file, however it was named). A process of another user cannot be
    // looked at and counts as a program.
    static bool RunsThisProgram(pid_t pid) {
        static const std::optional<std::pair<dev_t, ino_t>> ours = FileIdOf("/proc/self/exe");
        return ours && FileIdOf("/proc/" + std::to_string(pid) + "/exe") == ours;
    }

    // The device and inode of the file at `path`, links followed.
    static std::optional<std::pair<dev_t, ino_t>> FileIdOf(const std::string& path) {
        struct stat info = {};
        if (stat(path.c_str(), &info) != 0)
            return std::nullopt;
        return std::make_pair(info.st_dev, info.st_ino);
    }

    bool OnThisHost(Window window) {
        XTextProperty machine = {};
        if (!XGetWMClientMachine(Dpy, window, &machine) || !machine.value)
            return true;
        const std::string theirs(reinterpret_cast<const char*>(machine.value), machine.nitems);
        XFree(machine.value);
        char ours[256] = "";
        if (gethostname(ours, sizeof ours - 1) != 0)
            return true;
        return theirs == ours;
    }

    bool HasProperty(Window window, Atom property) {
        return TX11Property(Dpy, window, property, 0).Exists();
    }

    // A window-valued property of the root window; 0 when it is not set.
    Window RootWindowProperty(Atom property) {
        const std::vector<unsigned long> value =
            TX11Property(Dpy, DefaultRootWindow(Dpy), property, 1, XA_WINDOW).Items();
        return value.size() == 1 ? value[0] : kNoWindow;
    }

    // The parent, or 0 at the root or when the window is gone.
    Window ParentOf(Window window, std::vector<Window>* children = nullptr) {
        Window root = kNoWindow, parent = kNoWindow;
        Window* list = nullptr;
        unsigned count = 0;
        if (!XQueryTree(Dpy, window, &root, &parent, &list, &count))
            return kNoWindow;
        if (children)
            children->assign(list, list + count);
        if (list)
            XFree(list);
        return parent;
    }

    // Below `top`, the first window a window manager has marked as a client
    // (WM_STATE), breadth first; 0 when there is none.
    Window ClientBelow(Window top) {
        std::deque<Window> queue = {top};
        for (int visited = 0; !queue.empty() && visited < 1000; ++visited) {
            const Window window = queue.front();
            queue.pop_front();
            if (HasProperty(window, WmState))
                return window;
            std::vector<Window> children;
            ParentOf(window, &children);
            queue.insert(queue.end(), children.begin(), children.end());
        }
        return kNoWindow;
    }

    // The top-level client window that the keys go to: the focus window or
    // its nearest ancestor that carries WM_STATE, which is what toolkits
    // create and name (Qt's winId(), the window manager's active window).
    // The focus may sit on a child of it (toolkits' focus proxies) or on the
    // window manager's frame around it; without a window manager the
    // top-level window itself is the client.
    Window QueryFocusedClient(TXErrorTrap& trap, bool& focusVanished) {
        const Window root = DefaultRootWindow(Dpy);
        Window focus = kNoWindow;
        int revert = 0;
        XGetInputFocus(Dpy, &focus, &revert);
        if (focus == PointerRoot) {
            // Keys go to the window under the pointer.
            Window rootReturn = kNoWindow, child = kNoWindow;
            int rootX = 0, rootY = 0, x = 0, y = 0;
            unsigned mask = 0;
            XQueryPointer(Dpy, root, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask);
            focus = child;
        }
        if (focus == kNoWindow || focus == root)
            return kNoWindow;

        Window top = focus;
        Window client = kNoWindow;
        for (Window window = focus; window != kNoWindow && window != root;) {
            if (HasProperty(window, WmState)) {
                client = window;
                break;
            }
            top = window;
            window = ParentOf(window);
        }
        if (trap.Sync() != 0) {
            focusVanished = true;
            return kNoWindow;
        }
        if (client != kNoWindow)
            return client;

        // A frame: the window manager knows which client it holds. A stale
        // property (a window manager that has gone) may name a window that
        // no longer exists; its errors only mean "not this one".
        const Window active = RootWindowProperty(NetActiveWindow);
        bool activeInTop = false;
        if (active != kNoWindow && active != top) {
            for (Window window = ParentOf(active); window != kNoWindow && window != root;
                 window = ParentOf(window)) {
                if (window == top) {
                    activeInTop = true;
                    break;
                }
            }
        }
        if (trap.Sync() == 0 && activeInTop)
            return active;
        client = ClientBelow(top);
        // Only a vanished child can fail here; it was not the client.
        trap.Sync();
        if (client != kNoWindow)
            return client;
        // The window manager's own window holds the focus when no client has it.
        if (top == RootWindowProperty(NetSupportingWmCheck))
            return kNoWindow;
        return top;
    }
};

} // namespace

std::unique_ptr<IKeySink> CreateX11KeySink(std::string& error) {
    error.clear();
    const char* displayName = std::getenv("DISPLAY");
    if (!displayName || !*displayName) {
        error =
            std::string("Keystroke output needs an X display (DISPLAY is not set); ") + kNeedXHint;
        return nullptr;
    }
    int xkbMajor = XkbMajorVersion, xkbMinor = XkbMinorVersion, xkbResult = 0;
    Display* display = XkbOpenDisplay(const_cast<char*>(displayName), nullptr, nullptr, &xkbMajor,
                                      &xkbMinor, &xkbResult);
    if (!display && xkbResult == XkbOD_ConnectionRefused) {
        error = std::string("Keystroke output needs an X display (cannot open display \"") +
                displayName + "\"); " + kNeedXHint;
        return nullptr;
    }
    if (!display) {
        error = std::string("Keystroke output needs the XKEYBOARD extension, which X display \"") +
                displayName + "\" does not offer.";
        return nullptr;
    }
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        XCloseDisplay(display);
        error = std::string("Keystroke output needs the XTEST extension, which X display \"") +
                displayName + "\" does not offer.";
        return nullptr;
    }
    auto sink = std::make_unique<TX11KeySink>(display);
    std::string missing;
    for (uint16_t virtualKey : kRequiredKeys) {
        if (!sink->CanSendKey(virtualKey)) {
            if (!missing.empty())
                missing += ", ";
            missing += XKeysymToString(MeaningOf(virtualKey).Plain);
        }
    }
    if (!missing.empty()) {
        error = std::string("Keystroke output cannot type Ctrl+V, Enter and Tab: the keyboard "
                            "map of X display \"") +
                displayName + "\" has no key for " + missing + " and no spare keycode.";
        return nullptr;
    }
    return sink;
}
