#include "platform/key_state.h"

#include "platform/x_display.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

// Each thread asks on its own connection, opened on first use. A thread
// that found no display does not try again. The connection is left for the
// process end to close: closing it from a thread-exit hook would talk to a
// server that may be gone by then, and a lost server ends the process with
// a failure status.
struct key_connection
{
    Display* display = nullptr;
    bool tried = false;
    bool have_xkb = false;
};

thread_local key_connection connection;

Display* key_display()
{
    if (!connection.tried)
    {
        connection.tried = true;
        connection.display = open_x_display();
        if (connection.display != nullptr)
        {
            int major = XkbMajorVersion;
            int minor = XkbMinorVersion;
            connection.have_xkb = XkbUseExtension(connection.display, &major, &minor);
        }
    }
    return connection.display;
}

KeySym key_symbol(state_key k)
{
    switch (k)
    {
    case state_key::scroll_lock: return XK_Scroll_Lock;
    case state_key::caps_lock: return XK_Caps_Lock;
    case state_key::num_lock: return XK_Num_Lock;
    case state_key::left_shift: return XK_Shift_L;
    case state_key::right_shift: return XK_Shift_R;
    case state_key::left_ctrl: return XK_Control_L;
    case state_key::right_ctrl: return XK_Control_R;
    case state_key::left_alt: return XK_Alt_L;
    case state_key::right_alt: return XK_Alt_R;
    }
    return NoSymbol;
}

const char* indicator_name(state_key k)
{
    switch (k)
    {
    case state_key::scroll_lock: return "Scroll Lock";
    case state_key::caps_lock: return "Caps Lock";
    case state_key::num_lock: return "Num Lock";
    default: return nullptr;
    }
}

}  // namespace

bool key_is_held(state_key k)
{
    Display* display = key_display();
    if (display == nullptr)
        return false;
    const KeyCode code = XKeysymToKeycode(display, key_symbol(k));
    if (code == 0)
        return false;
    char keys[32] = {};
    XQueryKeymap(display, keys);
    return (keys[code / 8] & (1 << (code % 8))) != 0;
}

bool key_is_toggled(state_key k)
{
    const char* name = indicator_name(k);
    if (name == nullptr)
        return false;  // only the lock keys have a toggle
    Display* display = key_display();
    if (display == nullptr || !connection.have_xkb)
        return false;

    // The keyboard's indicator is the state the user sees.
    const Atom atom = XInternAtom(display, name, False);
    Bool on = False;
    if (XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr))
        return on != False;

    // A keymap without that indicator: fall back to the locked modifiers.
    XkbStateRec state{};
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success)
        return false;
    const unsigned int mask = k == state_key::caps_lock ? LockMask : XkbKeysymToModifiers(display, key_symbol(k));
    return mask != 0 && (state.locked_mods & mask) != 0;
}
