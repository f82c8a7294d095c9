#pragma once
// Showing built frames in the window: the display, redisplay-timer and
// reshape callbacks, the windowed size control and the Alt+Enter cycle
// through stretched and aspect-keeping full screen. Window thread only.
#include <cstdint>

#include "host/frame_slots.h"

// Where the frame goes in the client area (inclusive corners).
struct placement {
  int32_t x1, y1, x2, y2;
  float scale_x, scale_y;
  int32_t bars_mode;   // 0 none, 1 left and right, 2 top and bottom
  int32_t smooth;
};

// cw by ch client, fw by fh frame.
placement frame_placement(int32_t cw, int32_t ch, int32_t fw, int32_t fh,
                          int32_t fullscreen_mode, int32_t fullscreen_smooth, int32_t resize_mode);

struct presentation_state {
  int32_t client_width, client_height;
  int32_t previous_client_width, previous_client_height;
  int32_t frame_width, frame_height;
  int32_t previous_frame_width, previous_frame_height;
  float frame_aspect, client_aspect;
  int32_t keep_window_at_frame_size;
  int32_t resize_mode;            // 0: the user may not resize
  int32_t reshape_pending;
  int32_t window_resized;
  int32_t fullscreen_mode;        // 0 windowed, 1 stretched, 2 aspect kept
  int32_t fullscreen_request;     // -1 none
  int32_t fullscreen_smooth;
  uint64_t presented_frame_number;
  int32_t software_screen_hardware_frame;  // image handle, 0 none
  int32_t bars_image;                      // image handle, 0 none
  placement current;
  double display_rate;
  bool presenting;                // re-entry guard of present_frame
};
extern presentation_state presentation;

// The start-up values.
presentation_state initial_presentation();

// Alt+Enter: windowed, stretched sharp, stretched smooth, aspect sharp,
// aspect smooth, windowed again. The request waits for the next
// presentation.
void toggle_fullscreen(presentation_state& s);
void toggle_fullscreen();   // on the process-wide state; installed as the console's hook

// Chooses the frame to present and relabels the slots; call under
// frame_slot_lock. Returns the chosen slot index or -1 when there is no
// frame; shown_before is the slot that was shown (-1 none).
int32_t choose_presented_slot(frame_slot* slots, int32_t& shown_before);

// Whether this presentation draws at all.
bool presentation_needed(const presentation_state& s, uint64_t latest, int32_t chosen, int32_t shown_before);

// What the window must do before drawing a frame of fw by fh.
struct window_actions {
  bool leave_fullscreen;
  bool reshape_to_frame;
  bool enter_fullscreen;
  bool post_redisplay;
};
// Windowed size control and full-screen switching; updates s.
window_actions plan_window_changes(presentation_state& s, int32_t fw, int32_t fh);

// freeglut callbacks.
void present_frame();
void redisplay_timer(int value);
void window_reshaped(int width, int height);
