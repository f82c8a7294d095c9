#pragma once
// Keys the window library does not hand over on X11, taken from a second
// connection that selects key presses and releases on our window: Pause,
// Break (Ctrl+Pause, Ctrl+Scroll Lock, Ctrl+F15), the press of Shift+Tab,
// and Ctrl with a character key (which the library delivers already folded,
// Ctrl+Backspace as Ctrl+H).
// Window thread only.
#include <cstdint>

// What one key event of the second connection turns into. keysym is the
// symbol with the event's modifiers; plain_char the one-byte text of the
// key with Ctrl taken away (0 when it has none).
struct hook_key {
  bool handled;   // false: the window library's own callbacks deliver it
  int32_t code;   // code for key_down / key_up
};
hook_key translate_hook_key(bool press, unsigned long keysym, bool ctrl, int plain_char);

// Opens the connection for this window; false leaves the hook off (the
// library's callbacks then deliver everything they can).
bool start_x_key_hook(unsigned long window);
// Hands every queued event to key_down / key_up. Cheap when idle.
void drain_x_key_hook();
// True while Ctrl with a character key comes from the hook, so the
// library's keyboard callbacks must skip those.
bool x_key_hook_active();
