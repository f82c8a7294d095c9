#pragma once
// Mouse events from the window, recorded for the runtime; nothing in the
// calculator reads them. Window thread only.
#include <cstdint>

struct mouse_record {
  int32_t x, y;
  uint32_t buttons;   // bit n: button n is down
  int32_t wheel;      // sum of wheel steps
};
extern mouse_record mouse_state;

void mouse_button_event(int button, int state, int x, int y);
void mouse_motion_event(int x, int y);
void mouse_wheel_event(int wheel, int direction, int x, int y);
