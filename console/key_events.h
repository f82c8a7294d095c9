#pragma once
// Keyboard events become PC keyboard (character, scan code) entries in the
// key queue. One producer (key_down on the window thread), one consumer
// (read_key on the main routine's thread); offsets are published with
// release/acquire so an entry is never seen half-written.
#include <atomic>
#include <cstdint>

struct managed_string;

// Key codes beyond the character and extended ranges.
constexpr int32_t key_right_shift = 100303, key_left_shift = 100304;
constexpr int32_t key_right_ctrl = 100305, key_left_ctrl = 100306;
constexpr int32_t key_right_alt = 100307, key_left_alt = 100308;
constexpr int32_t key_pause = 100019, key_break = 100318;
constexpr int32_t key_num_lock = 100300, key_caps_lock = 100301, key_scroll_lock_held = 100302;
constexpr int32_t key_char_zero = 200013, key_scroll_lock_state = 200011;
// F15: the other key that is Break while Ctrl is held, as Scroll Lock is.
constexpr int32_t key_scroll_lock_alternative = 100296;
// The keypad twin of character key c is keypad_key_base + c. The window host
// never reports keypad keys apart, but a query for a character key answers
// for its twin too.
constexpr int32_t keypad_key_base = 300000;

struct key_queue_record {
  std::atomic<uint8_t> queue_head{30};
  std::atomic<uint8_t> queue_tail{30};
  uint8_t bytes[64];   // slots at byte offsets 30..60
};
extern key_queue_record key_queue;

// Host callbacks. modifiers are the window host's modifier bits
// (1 Shift, 2 Ctrl, 4 Alt), as its own query reports them.
void char_key_event(int character, bool down, int modifiers);
void special_key_event(int key_number, bool down);

void key_down(int32_t code);
void key_up(int32_t code);
bool key_held(int32_t code);
// Direct changes of held_keys (the scroll-lock state code).
void held_keys_add(int32_t code);
void held_keys_remove(int32_t code);

// Appends one entry (window thread); false when the queue is full.
bool key_queue_append(uint8_t character, uint8_t scan);

// A new temporary: empty, one character, or 0 and a scan code.
managed_string* read_key();

// Alt+Enter goes here; the window presentation installs its switch.
extern void (*toggle_fullscreen_hook)();
