/*
 * Brings the newest built frame to the window and manages the window's size and full-screen mode.
 * A repeating timer asks for a redisplay; present_frame then picks a slot under the lock, plans
 * window changes, places the frame, uploads it if it is new, draws it with any bars and swaps
 * buffers. Full-screen requests and reshapes are only noted in the shared presentation state and
 * take effect in a later presentation. Reshape callbacks supply the client size that the placement
 * relies on.
 */
#include "host/window_presentation.h"

#include <GL/glew.h>
#include <GL/freeglut.h>

#include <mutex>

#include "host/texture_drawing.h"
#include "host/x_key_hook.h"
#include "platform/threads.h"
#include "runtime/error_gate.h"
#include "runtime/lifecycle_flags.h"

presentation_state initial_presentation() {
  presentation_state s{};
  s.client_width = s.previous_client_width = 640;
  s.client_height = s.previous_client_height = 400;
  s.frame_width = s.previous_frame_width = 640;
  s.frame_height = s.previous_frame_height = 400;
  s.frame_aspect = s.client_aspect = 1.6f;
  s.keep_window_at_frame_size = 1;
  s.resize_mode = 0;
  // A full-screen request waits until the first reshape callback clears this.
  s.reshape_pending = 1;
  s.window_resized = 0;
  s.fullscreen_mode = 0;
  s.fullscreen_request = -1;
  s.fullscreen_smooth = 0;
  s.presented_frame_number = 0;
  s.software_screen_hardware_frame = 0;
  s.bars_image = 0;
  s.current = placement{0, 0, 639, 399, 1.0f, 1.0f, 0, 0};
  s.display_rate = 60;
  s.presenting = false;
  return s;
}

presentation_state presentation = initial_presentation();

placement frame_placement(int32_t cw, int32_t ch, int32_t fw, int32_t fh,
                          int32_t fullscreen_mode, int32_t fullscreen_smooth, int32_t resize_mode) {
  bool scaling, keep_aspect;
  int32_t smooth;
  if (fullscreen_mode != 0) {
    scaling = true;
    keep_aspect = fullscreen_mode == 2;
    smooth = fullscreen_smooth;
  } else {
    scaling = resize_mode == 1 || resize_mode == 2;
    keep_aspect = false;
    smooth = resize_mode == 2 ? 1 : 0;
  }

  placement p{0, 0, fw - 1, fh - 1, 1.0f, 1.0f, 0, 0};
  // An exact fit or a window without scaling keeps the frame unscaled at the top-left, without
  // smoothing, whatever smoothing was asked for.
  if (cw == fw && ch == fh) return p;
  if (!scaling) return p;

  p.smooth = smooth;
  const float frame_aspect = static_cast<float>(static_cast<double>(fw) / fh);
  const float client_aspect = static_cast<float>(static_cast<double>(cw) / ch);
  if (keep_aspect && client_aspect != frame_aspect) {
    // The products are taken wider than single: 1280 / 1.6f is just under
    // 800 there, and that is the height the letterbox gets.
    if (client_aspect > frame_aspect) {
      // For a 640 by 400 frame in 1920 by 1080, the width is 1728 and x runs from 96 to 1823,
      // leaving 96 columns on each side.
      const int32_t width = static_cast<int32_t>(static_cast<double>(ch) * frame_aspect);
      p.x1 = cw / 2 - width / 2;
      p.x2 = p.x1 + width - 1;
      p.y1 = 0;
      p.y2 = ch - 1;
      p.bars_mode = 1;
    } else {
      // For the same frame in 1280 by 1024, the height is cut to 799 and y runs from 113 to 911.
      // The bars then differ by one row: 113 above and 112 below.
      const int32_t height = static_cast<int32_t>(static_cast<double>(cw) / frame_aspect);
      p.y1 = ch / 2 - height / 2;
      p.y2 = p.y1 + height - 1;
      p.x1 = 0;
      p.x2 = cw - 1;
      p.bars_mode = 2;
    }
  } else {
    p.x1 = 0;
    p.y1 = 0;
    p.x2 = cw - 1;
    p.y2 = ch - 1;
  }
  // Scales come from the final whole-pixel size, not from the aspect ratio, so the scaled frame
  // fills the placed rectangle: 799 rows for 400 give 1.9975.
  p.scale_x = static_cast<float>(p.x2 - p.x1 + 1) / static_cast<float>(fw);
  p.scale_y = static_cast<float>(p.y2 - p.y1 + 1) / static_cast<float>(fh);
  return p;
}

void toggle_fullscreen(presentation_state& s) {
  // Continues from the pending request if there is one, so quick presses each advance the cycle.
  // Smoothing changes at once, while the mode waits. From windowed, five presses before a
  // presentation pass through modes 1, 1, 2, 2 and 0, and the last one withdraws the request.
  int32_t m = s.fullscreen_request != -1 ? s.fullscreen_request : s.fullscreen_mode;
  if (m == 2 && s.fullscreen_smooth == 1) {
    m = 0;
  } else if (s.fullscreen_smooth == 0 && m != 0) {
    s.fullscreen_smooth = 1;
  } else {
    m = m + 1;
    s.fullscreen_smooth = 0;
  }
  // Presses faster than presentations: a request that leads back to the
  // current mode is withdrawn rather than left pending for the old mode.
  s.fullscreen_request = m != s.fullscreen_mode ? m : -1;
}

void toggle_fullscreen() { toggle_fullscreen(presentation); }

int32_t choose_presented_slot(frame_slot* slots, int32_t& shown_before) {
  shown_before = -1;
  for (int i = 0; i < frame_slot_count; ++i)
    if (slots[i].state == slot_shown) shown_before = i;
  // Ready frames must be newer than the shown one. With nothing shown the base is 0, so a ready
  // frame numbered 0 is not picked.
  const uint64_t base = shown_before >= 0 ? slots[shown_before].frame_number : 0;

  int32_t chosen = -1;
  for (int i = 0; i < frame_slot_count; ++i) {
    if (slots[i].state != slot_ready || slots[i].frame_number <= base) continue;
    if (chosen < 0 || slots[i].frame_number > slots[chosen].frame_number) chosen = i;
  }
  // Without a newer frame the shown slot stays as it is and no label changes.
  if (chosen < 0) return shown_before;

  // If 7 is shown while 8 and 9 are ready, 9 becomes shown and both 7 and 8 are freed; skipped
  // frames are never presented. Slots in other states keep their label.
  const uint64_t number = slots[chosen].frame_number;
  for (int i = 0; i < frame_slot_count; ++i) {
    if (slots[i].frame_number < number && (slots[i].state == slot_ready || slots[i].state == slot_shown))
      slots[i].state = slot_free;
  }
  slots[chosen].state = slot_shown;
  return chosen;
}

bool presentation_needed(const presentation_state& s, uint64_t latest, int32_t chosen, int32_t shown_before) {
  return latest != s.presented_frame_number || chosen != shown_before || s.fullscreen_request != -1 ||
         s.window_resized != 0;
}

window_actions plan_window_changes(presentation_state& s, int32_t fw, int32_t fh) {
  window_actions a{false, false, false, false};
  s.frame_width = fw;
  s.frame_height = fh;

  // Frame sizes are compared only while windowed with no switch pending. If
  // keep_window_at_frame_size is 0, the window follows the frame only when the frame's size
  // changes.
  if (s.fullscreen_mode == 0 && s.fullscreen_request == -1) {
    const bool size_changed = fw != s.previous_frame_width || fh != s.previous_frame_height;
    s.previous_frame_width = fw;
    s.previous_frame_height = fh;
    s.frame_aspect = static_cast<float>(static_cast<double>(fw) / fh);
    if (s.resize_mode == 0 && (s.client_width != fw || s.client_height != fh) &&
        (s.keep_window_at_frame_size || size_changed)) {
      a.reshape_to_frame = true;
      a.post_redisplay = true;
      s.reshape_pending = 1;
    }
  }

  // While a reshape is outstanding the request stays pending, so the mode does not change again
  // before the window has reported its size.
  if (s.reshape_pending == 0 && s.fullscreen_request != -1) {
    if (s.fullscreen_request == 0) {
      if (s.fullscreen_mode != 0) {
        // Leaving full screen also returns the window to the frame's size, and further switches
        // wait for that reshape.
        s.reshape_pending = 1;
        a.leave_fullscreen = true;
        a.reshape_to_frame = true;
        a.post_redisplay = true;
      }
      s.fullscreen_mode = 0;
    } else {
      // Moving between modes 1 and 2 needs no window call; only the placement changes.
      if (s.fullscreen_mode == 0) a.enter_fullscreen = true;
      s.fullscreen_mode = s.fullscreen_request;
    }
    s.fullscreen_request = -1;
  }
  return a;
}

namespace {

void draw_bars(const placement& p, int32_t cw, int32_t ch) {
  presentation_state& s = presentation;
  if (s.bars_image == 0) {
    // Drawn without blending, so the zero alpha does not matter and the bar is plain black. The
    // one-texel image is made once and stretched over each bar.
    const uint32_t black = 0;
    s.bars_image = make_hardware_image(1, 1, &black);
  }
  // The margins lie outside the frame: draw them in client pixels.
  const draw_placement saved = current_placement;
  current_placement = draw_placement{0, 0, 1.0f, 1.0f, cw, ch};
  if (p.bars_mode == 1) {
    // The test is needed because an empty bar would have a right edge of -1. draw_image_rect would
    // take that for a mirrored rectangle and paint over column 0 of the frame.
    if (p.x1 > 0) draw_image_rect(0, 0, p.x1 - 1, ch - 1, s.bars_image, 0, 0, 0, 0, false, false);
    if (p.x2 < cw - 1) draw_image_rect(p.x2 + 1, 0, cw - 1, ch - 1, s.bars_image, 0, 0, 0, 0, false, false);
  } else {
    if (p.y1 > 0) draw_image_rect(0, 0, cw - 1, p.y1 - 1, s.bars_image, 0, 0, 0, 0, false, false);
    if (p.y2 < ch - 1) draw_image_rect(0, p.y2 + 1, cw - 1, ch - 1, s.bars_image, 0, 0, 0, 0, false, false);
  }
  // Vertices were mapped when they were queued, so restoring the placement afterwards does not
  // move them.
  flush_batch();
  current_placement = saved;
}

void present_once() {
  presentation_state& s = presentation;
  int32_t shown_before = -1, chosen;
  uint64_t latest;
  int32_t fw = 0, fh = 0;
  const uint32_t* pixels = nullptr;
  {
    // Choice, newest number and slot fields are read under one lock so that they belong together.
    // Drawing happens after its release, so frame building is not held up by GL calls.
    std::lock_guard<std::mutex> lock(frame_slot_lock);
    chosen = choose_presented_slot(frame_slots, shown_before);
    latest = latest_frame_number;
    if (chosen >= 0) {
      fw = frame_slots[chosen].width;
      fh = frame_slots[chosen].height;
      pixels = frame_slots[chosen].pixels;
    }
  }
  if (chosen < 0) return;
  if (!presentation_needed(s, latest, chosen, shown_before)) return;
  // Cleared before the window calls below, so a reshape reported from here on sets it again and
  // brings another presentation.
  s.window_resized = 0;

  const window_actions a = plan_window_changes(s, fw, fh);
  if (a.leave_fullscreen) glutLeaveFullScreen();
  if (a.reshape_to_frame) glutReshapeWindow(fw, fh);
  if (a.enter_fullscreen) glutFullScreen();
  if (a.post_redisplay) glutPostRedisplay();

  // Only window_reshaped changes these. Until it has run, the frame is placed by the last reported
  // client size.
  const int32_t cw = s.client_width, ch = s.client_height;
  s.current = frame_placement(cw, ch, fw, fh, s.fullscreen_mode, s.fullscreen_smooth, s.resize_mode);
  // Must be set before the first draw, which takes both the mapping and, after a reshape, the
  // projection size from it.
  current_placement = draw_placement{s.current.x1, s.current.y1, s.current.scale_x, s.current.scale_y, cw, ch};

  bind_window_target();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // The shown slot is never written by frame building, so its pixels are
  // read here without the lock.
  if (chosen != shown_before || s.software_screen_hardware_frame == 0) {
    if (s.software_screen_hardware_frame != 0) free_hardware_img(s.software_screen_hardware_frame);
    s.software_screen_hardware_frame = pixels && fw > 0 && fh > 0 ? make_hardware_image(fw, fh, pixels) : 0;
  }
  const int32_t frame = s.software_screen_hardware_frame;
  if (frame == 0) {
    show_alert("Invalid software_screen_hardware_frame!!");
  } else if (hardware_image* img = list_get(hardware_images, frame); img == nullptr) {
    show_alert("Invalid software_screen_hardware_frame!");
  } else {
    draw_image_rect(0, 0, fw - 1, fh - 1, frame, 0, 0, img->width - 1, img->height - 1, false, s.current.smooth != 0);
    flush_batch();
  }

  if (s.current.bars_mode != 0) draw_bars(s.current, cw, ch);

  // Stores the number read together with the choice, not the current one, so a frame finished
  // during drawing still counts as new next time.
  s.presented_frame_number = latest;
  if (!paused.load()) glutSwapBuffers();
}

}  // namespace

void present_frame() {
  // Window calls made while presenting may lead back here; the nested call returns without
  // drawing, so slots and images are not changed halfway through.
  if (presentation.presenting) return;
  presentation.presenting = true;
  present_once();
  presentation.presenting = false;
}

void redisplay_timer(int) {
  // After a close the window is gone: the library would fail any call
  // that needs it, so the cycle just stops.
  if (close_requested.load() != 0 || glutGetWindow() == 0) return;
  drain_x_key_hook();
  glutPostRedisplay();
  // At 60 Hz the period is cut to 16 ms: 4 are slept here and the timer gets 12. From 200 Hz
  // upwards the remainder is held at 1 ms. GLUT timers fire once, so each run has to arm the next.
  const int period = static_cast<int>(1000.0 / presentation.display_rate);
  sleep_ms(4);
  const int next = period - 4 > 0 ? period - 4 : 1;
  glutTimerFunc(static_cast<unsigned>(next), redisplay_timer, 0);
}

void window_reshaped(int width, int height) {
  presentation_state& s = presentation;
  s.previous_client_width = s.client_width;
  s.previous_client_height = s.client_height;
  s.client_width = width;
  s.client_height = height;
  s.client_aspect = height > 0 ? static_cast<float>(static_cast<double>(width) / height) : 0.0f;
  // Releases a full-screen request that was waiting for this size.
  s.reshape_pending = 0;
  s.window_resized = 1;
  // The old projection and viewport no longer fit. Pending triangles are drawn under them first,
  // and the next draw sets up new ones from the new client size.
  drop_render_mode();
}
