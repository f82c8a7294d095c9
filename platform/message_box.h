#pragma once
// Modal message boxes: a top-level X window with a caption, a text that may
// hold line breaks, and OK or Yes/No buttons. Modal for the calling thread
// only: it blocks until answered while the other threads keep running.

enum class box_buttons { ok, yes_no };
enum class box_answer { no_answer, ok, yes, no };

// Shows the box and waits for the answer. stay_on_top keeps it above other
// windows (Yes/No and critical boxes). Returns no_answer when the box cannot
// appear (no display, the connection fails).
box_answer message_box(const char* text, const char* caption, box_buttons buttons, bool stay_on_top);

// Tests swap the real box for a scripted one; nullptr restores the real box.
using message_box_fn = box_answer (*)(const char* text, const char* caption, box_buttons buttons, bool stay_on_top);
void set_message_box_hook(message_box_fn hook);
