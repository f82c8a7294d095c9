#pragma once
// Modal message boxes: a top-level X window with a caption, a text that may
// hold line breaks, and OK or Yes/No buttons. Modal for the calling thread
// only: it blocks until answered while the other threads keep running.
//
// Keys: Return or Y answer Yes, N or Escape answer No; in an OK box each of
// them answers OK. The window's close button answers No (OK in an OK box).
// A button answers when the mouse is pressed and released inside it.

enum class box_buttons { ok, yes_no };
enum class box_answer { no_answer, ok, yes, no };

// Shows the box and waits for the answer. stay_on_top keeps it above other
// windows (Yes/No and critical boxes). Returns no_answer when the box cannot
// appear (no display, the connection fails). Null texts read as empty.
box_answer message_box(const char* text, const char* caption, box_buttons buttons, bool stay_on_top);

// Tests swap the real box for a scripted one; nullptr restores the real box.
using message_box_fn = box_answer (*)(const char* text, const char* caption, box_buttons buttons, bool stay_on_top);
void set_message_box_hook(message_box_fn hook);

// Where things go in a box, from the text's measures in pixels. The window
// is sized to fit the longest line and the buttons.
struct box_rect
{
    int x, y, width, height;
};
struct box_layout
{
    int width, height;          // of the whole window
    int text_x, text_y;         // top left corner of the first line
    box_rect buttons[2];        // left to right: Yes, No (or OK alone)
    int button_count;
};
box_layout lay_out_message_box(int widest_line, int line_count, int line_height, int char_width, box_buttons buttons);
