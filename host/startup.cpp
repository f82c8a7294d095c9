#include "host/startup.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "console/key_events.h"
#include "console/text_page.h"
#include "host/display_tables.h"
#include "host/frame_builder.h"
#include "host/frame_slots.h"
#include "host/mouse_events.h"
#include "host/texture_drawing.h"
#include "host/window_presentation.h"
#include "host/x_key_hook.h"
#include "platform/process_info.h"
#include "platform/threads.h"
#include "runtime/command_line.h"
#include "runtime/error_gate.h"
#include "runtime/lifecycle_flags.h"
#include "runtime/managed_string.h"
#include "runtime/numeric.h"

int64_t start_ticks = 0;
int64_t day_start_ms = 0;

namespace {
const uint64_t process_start_ms = monotonic_ms();
int32_t environment_count = 0;
const char* program_name = "irradiance-calc";

// The window library sets no WM_CLASS, and desktops match a window to its
// launcher (StartupWMClass in the desktop entry) and its icon by that class.
void set_window_class() {
  Display* d = glXGetCurrentDisplay();
  const GLXDrawable w = glXGetCurrentDrawable();
  if (!d || !w) return;
  char name[] = "irradiance-calc";
  char window_class[] = "Irradiance-calc";
  XClassHint hint{name, window_class};
  XSetClassHint(d, static_cast<Window>(w), &hint);
  XFlush(d);
}
}  // namespace

// ---- clock -----------------------------------------------------------------

int64_t clock_ms() { return static_cast<int64_t>(monotonic_ms() - process_start_ms); }

int64_t day_milliseconds(int hours, int minutes, int seconds) {
  return (static_cast<int64_t>(hours) * 3600 + minutes * 60 + seconds) * 1000;
}

int64_t time_of_day_ms() { return (clock_ms() - start_ticks + day_start_ms) % 86400000; }

void establish_clock_base() {
  time_t now = std::time(nullptr);
  if (now == static_cast<time_t>(-1)) {
    now = 0;
  } else {
    // Busy on purpose: the base must fall right at the start of a second.
    const time_t first = now;
    while ((now = std::time(nullptr)) == first) {
    }
  }
  start_ticks = clock_ms();
  struct tm local;
  day_start_ms = localtime_r(&now, &local) ? day_milliseconds(local.tm_hour, local.tm_min, local.tm_sec) : 0;
}

// ---- working directory and command line ------------------------------------

int32_t executable_folder_length(const char* path) {
  for (int32_t i = static_cast<int32_t>(std::strlen(path)) - 1; i >= 0; --i) {
    if (path[i] == '/' || path[i] == '\\') return i;
    if (path[i] == ':') return i + 1;
  }
  return -1;
}

void enter_executable_folder() {
  std::vector<char> path(65536);
  if (!executable_path(path.data(), static_cast<int>(path.size()))) return;
  path.back() = '\0';
  const int32_t n = executable_folder_length(path.data());
  if (n < 0) return;
  // An executable in the root folder: its folder is the root, not "".
  if (n == 0 && (path[0] == '/' || path[0] == '\\'))
    path[1] = '\0';
  else
    path[n] = '\0';
  if (chdir(path.data()) != 0) {
    // The inherited working directory stays.
  }
}

std::string join_arguments(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

// ---- keyboard state ----------------------------------------------------------

void seed_keyboard_state(key_state_query held, key_state_query toggled) {
  if (toggled(state_key::scroll_lock)) held_keys_add(key_scroll_lock_state);
  if (held(state_key::scroll_lock)) key_down(key_scroll_lock_held);
  if (held(state_key::left_shift)) key_down(key_left_shift);
  if (held(state_key::right_shift)) key_down(key_right_shift);
  if (held(state_key::left_ctrl)) key_down(key_left_ctrl);
  if (held(state_key::right_ctrl)) key_down(key_right_ctrl);
  if (held(state_key::left_alt)) key_down(key_left_alt);
  if (held(state_key::right_alt)) key_down(key_right_alt);
  if (toggled(state_key::caps_lock)) key_down(key_caps_lock);
  if (toggled(state_key::num_lock)) key_down(key_num_lock);
  key_queue.queue_head.store(30);
  key_queue.queue_tail.store(30);
}

void lock_key_poll(key_state_query toggled) {
  const bool scroll = toggled(state_key::scroll_lock);
  if (scroll != key_held(key_scroll_lock_state)) {
    if (scroll)
      held_keys_add(key_scroll_lock_state);
    else
      held_keys_remove(key_scroll_lock_state);
  }
  const struct {
    state_key key;
    int32_t code;
  } locks[] = {{state_key::caps_lock, key_caps_lock}, {state_key::num_lock, key_num_lock}};
  for (const auto& l : locks) {
    const bool on = toggled(l.key);
    const bool present = key_held(l.code);
    if (on == present) continue;
    if (present)
      key_up(l.code);
    else
      key_down(l.code);
  }
}

void lock_key_poll() { lock_key_poll(key_is_toggled); }

// ---- worker threads and the exit ---------------------------------------------

void event_timer_thread() {
  // No periodic event timers exist here: each turn only sleeps.
  while (!exit_in_progress.load()) sleep_ms(1);
  stopped_threads.fetch_or(2);
}

void orderly_exit() {
  exit_in_progress.store(1);
  statement_event_flag.store(1);
  while (stopped_threads.load() != 3) sleep_ms(16);
  // No files are open; _exit avoids tearing the window library down from
  // this thread while its loop runs on the first one.
  end_process(0);
}

[[noreturn]] void display_thread() {
  int toggle = 0;
  for (;;) {
    if (close_requested.load() != 0) orderly_exit();
    sleep_ms(15);
    sleep_ms(1);
    if (end_requested.load() != 0) orderly_exit();
    toggle ^= 1;
    if (toggle == 1) {
      if (auto_display.load() != 0) build_frame();
      frame_counter.fetch_add(1);
    } else {
      lock_key_poll();
    }
  }
}

// ---- window callbacks ----------------------------------------------------------

namespace {

// Ctrl with a character key comes from the key hook when it runs: the
// library folds those (Ctrl+Backspace arrives as Ctrl+H).
bool ctrl_key_from_hook() { return x_key_hook_active() && (glutGetModifiers() & GLUT_ACTIVE_CTRL) != 0; }

void on_key_down(unsigned char c, int, int) {
  drain_x_key_hook();
  if (ctrl_key_from_hook()) return;
  char_key_event(c, true, glutGetModifiers());
}

void on_key_up(unsigned char c, int, int) {
  drain_x_key_hook();
  if (ctrl_key_from_hook()) return;
  char_key_event(c, false, glutGetModifiers());
}

void on_special_down(int key, int, int) {
  drain_x_key_hook();
  special_key_event(key, true);
}

void on_special_up(int key, int, int) {
  drain_x_key_hook();
  special_key_event(key, false);
}

void on_close() { close_requested.fetch_or(1); }

void on_library_error(const char* format, va_list args) {
  std::fprintf(stderr, "freeglut (%s): ", program_name);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  end_process(1);
}

void on_library_warning(const char* format, va_list args) {
  std::fprintf(stderr, "freeglut (%s): ", program_name);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
}

void count_environment() {
  environment_count = 0;
  for (char** e = environ; e && *e; ++e) ++environment_count;
}

[[noreturn]] void sleep_forever() {
  for (;;) sleep_ms(1000);
}

}  // namespace

void run_program(int argc, char** argv, void (*main_routine_thread)()) {
  if (argc > 0 && argv[0]) program_name = argv[0];
  // Start-up state of the drawing layer, the slots and the handle lists.
  render_state_reset();
  frame_slots_init();
  hardware_images = handle_list{};
  presentation = initial_presentation();
  toggle_fullscreen_hook = toggle_fullscreen;

  enter_executable_folder();
  count_environment();

  static_pool_init();
  string_storage_init();

  {
    const std::string line = join_arguments(argc, argv);
    // A permanent copy: the chained-start check reads it later and may shorten it.
    const uint32_t length = static_cast<uint32_t>(line.size());
    command_line = string_new_temp(length, false);
    std::memcpy(command_line->text, line.data(), length);
  }

  establish_clock_base();
  seed_keyboard_state(key_is_held, key_is_toggled);
  load_display_tables();
  create_text_screen();

  start_thread(main_routine_thread);
  start_thread(event_timer_thread);
  start_thread(display_thread);

  glutInitErrorFunc(on_library_error);
  glutInitWarningFunc(on_library_warning);
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
  glutInitWindowSize(640, 400);
  if (glutGet(GLUT_DISPLAY_MODE_POSSIBLE) == 0) end_process(1);
  // Closing the window must not end the process from inside the library:
  // the close only asks for the orderly exit.
  glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
  glutCreateWindow("Untitled");
  set_window_class();
  start_x_key_hook(static_cast<unsigned long>(glXGetCurrentDrawable()));

  const GLenum glew = glewInit();
  if (glew != GLEW_OK) show_alert(reinterpret_cast<const char*>(glewGetErrorString(glew)));
  framebuffer_objects_supported = glewIsSupported("GL_EXT_framebuffer_object");

  glutDisplayFunc(present_frame);
  glutTimerFunc(8, redisplay_timer, 0);
  glutKeyboardFunc(on_key_down);
  glutKeyboardUpFunc(on_key_up);
  glutSpecialFunc(on_special_down);
  glutSpecialUpFunc(on_special_up);
  glutMouseFunc(mouse_button_event);
  glutMotionFunc(mouse_motion_event);
  glutPassiveMotionFunc(mouse_motion_event);
  glutReshapeFunc(window_reshaped);
  glutMouseWheelFunc(mouse_wheel_event);
  glutCloseFunc(on_close);

  glutMainLoop();
  // The window is gone (closed): any further library call would end the
  // process with status 1, so only wait for the display thread's exit.
  sleep_forever();
}
