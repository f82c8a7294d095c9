/*
 * Folds window mouse events into one shared record; every handler stores the position first, so
 * even an ignored button updates it.
 */
#include "host/mouse_events.h"

mouse_record mouse_state{0, 0, 0, 0};

void mouse_button_event(int button, int state, int x, int y) {
  mouse_state.x = x;
  mouse_state.y = y;
  // The mask has 32 bits, and shifting by a negative count or by 32 and more is undefined.
  if (button < 0 || button > 31) return;
  // The window library reports 0 for a press.
  if (state == 0)
    mouse_state.buttons |= 1u << button;
  else
    mouse_state.buttons &= ~(1u << button);
}

void mouse_motion_event(int x, int y) {
  mouse_state.x = x;
  mouse_state.y = y;
}

void mouse_wheel_event(int, int direction, int x, int y) {
  mouse_state.x = x;
  mouse_state.y = y;
  mouse_state.wheel += direction;
}
