// Reads the window manager's properties through Qt's own X connection, with
// XCB: a window that has just gone away is an error reply, not a call into a
// process-wide Xlib error handler.
#include "platform/windowstate.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <xcb/xcb.h>

namespace {

constexpr uint32_t IconicState = 3; // ICCCM 4.1.3.1

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// The property's 32-bit items (at most `maxItems`); empty when it is missing
// or the window is gone.
std::vector<uint32_t> Property32(xcb_connection_t* connection, xcb_window_t window,
                                 xcb_atom_t property, uint32_t maxItems) {
    std::vector<uint32_t> items;
    if (property == XCB_ATOM_NONE)
        return items;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, maxItems),
        nullptr);
    if (reply && reply->format == 32) {
        const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        items.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return items;
}

xcb_connection_t* QtConnection() {
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // The offscreen platform answers as X11 too, without a connection.
    return x11 ? x11->connection() : nullptr;
}

} // namespace

std::optional<bool> X11WindowIconic(TWindowId window) {
    xcb_connection_t* connection = QtConnection();
    if (!connection || window == 0)
        return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window);
    static const xcb_atom_t wmState = Atom(connection, "WM_STATE");
    static const xcb_atom_t netWmState = Atom(connection, "_NET_WM_STATE");
    static const xcb_atom_t hidden = Atom(connection, "_NET_WM_STATE_HIDDEN");
    const std::vector<uint32_t> state = Property32(connection, id, wmState, 2);
    if (!state.empty() && state[0] == IconicState)
        return true;
    for (const uint32_t atom : Property32(connection, id, netWmState, 64))
        if (atom == hidden && hidden != XCB_ATOM_NONE)
            return true;
    return false;
}

bool X11SetOfferedFocus(TWindowId window, bool offered) {
    xcb_connection_t* connection = QtConnection();
    if (!connection || window == 0)
        return false;
    const auto id = static_cast<xcb_window_t>(window);
    static const xcb_atom_t protocolsAtom = Atom(connection, "WM_PROTOCOLS");
    static const xcb_atom_t takeFocus = Atom(connection, "WM_TAKE_FOCUS");
    if (protocolsAtom == XCB_ATOM_NONE || takeFocus == XCB_ATOM_NONE)
        return false;
    std::vector<uint32_t> protocols = Property32(connection, id, protocolsAtom, 64);
    const auto found = std::find(protocols.begin(), protocols.end(), takeFocus);
    if ((found != protocols.end()) == offered)
        return true;
    if (offered)
        protocols.push_back(takeFocus);
    else
        protocols.erase(found);
    const xcb_void_cookie_t cookie = xcb_change_property_checked(
        connection, XCB_PROP_MODE_REPLACE, id, protocolsAtom, XCB_ATOM_ATOM, 32,
        static_cast<uint32_t>(protocols.size()), protocols.data());
    xcb_generic_error_t* error = xcb_request_check(connection, cookie);
    free(error);
    return error == nullptr;
}
