#include "host/x_key_hook.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "console/key_events.h"

namespace {
Display* hook_display = nullptr;
// The code each keycode's press was handed over as, so that its release
// matches even when Ctrl was let go first.
int32_t pressed_code[256] = {};
}  // namespace

hook_key translate_hook_key(bool press, unsigned long keysym, bool ctrl, int plain_char) {
  (void)press;
  if (keysym == XK_Pause) return {true, key_pause};
  if (keysym == XK_Break) return {true, key_break};
  // Shift+Tab reaches the library as a symbol without text: no press.
  if (keysym == XK_ISO_Left_Tab) return {true, 9};
  // Ctrl+Scroll Lock and Ctrl+F15 are Break for keyboards without Pause;
  // alone these keys hand nothing over (the Scroll Lock state is polled).
  if (ctrl && keysym == XK_Scroll_Lock) return {true, key_scroll_lock_held};
  if (ctrl && keysym == XK_F15) return {true, key_scroll_lock_alternative};
  if (ctrl && plain_char > 0 && plain_char < 256) {
    if (plain_char == 127) return {true, 0x5300};  // Delete, as the character path maps it
    return {true, plain_char};
  }
  return {false, 0};
}

bool start_x_key_hook(unsigned long window) {
  if (hook_display || window == 0) return hook_display != nullptr;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  XSelectInput(d, static_cast<Window>(window), KeyPressMask | KeyReleaseMask);
  XFlush(d);
  hook_display = d;
  return true;
}

bool x_key_hook_active() { return hook_display != nullptr; }

void drain_x_key_hook() {
  Display* d = hook_display;
  if (!d) return;
  while (XPending(d) > 0) {
    XEvent ev;
    XNextEvent(d, &ev);
    if (ev.type != KeyPress && ev.type != KeyRelease) continue;
    XKeyEvent& k = ev.xkey;
    const unsigned keycode = k.keycode & 255u;

    if (ev.type == KeyRelease) {
      // A release followed by a press of the same key at the same instant
      // is a repeat (and what synthetic input produces): not a release.
      if (XPending(d) > 0) {
        XEvent next;
        XPeekEvent(d, &next);
        if (next.type == KeyPress && next.xkey.keycode == k.keycode && next.xkey.time == k.time) continue;
      }
      const int32_t code = pressed_code[keycode];
      if (code != 0) {
        pressed_code[keycode] = 0;
        key_up(code);
      }
      continue;
    }

    char text[8];
    KeySym sym = NoSymbol;
    XLookupString(&k, text, sizeof text, &sym, nullptr);
    XKeyEvent plain = k;
    plain.state &= ~static_cast<unsigned>(ControlMask);
    char plain_text[8];
    KeySym plain_sym = NoSymbol;
    const int n = XLookupString(&plain, plain_text, sizeof plain_text, &plain_sym, nullptr);
    const int plain_char = n == 1 ? static_cast<unsigned char>(plain_text[0]) : 0;

    const hook_key h = translate_hook_key(true, sym, (k.state & ControlMask) != 0, plain_char);
    if (!h.handled) continue;
    pressed_code[keycode] = h.code;
    key_down(h.code);
  }
}
