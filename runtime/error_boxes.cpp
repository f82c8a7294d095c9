// The calculator's reports: message boxes without an owner window. A box
// that cannot appear counts as Yes.
#include "platform/message_box.h"
#include "runtime/error_reports.h"

bool present_error_report(uint32_t, uint32_t, const char* text, const char* caption) {
  return message_box(text, caption, box_buttons::yes_no, true) != box_answer::no;
}

void present_critical_error(const char* text, const char* caption, bool stay_on_top) {
  message_box(text, caption, box_buttons::ok, stay_on_top);
}

void present_alert(const char* text) { message_box(text, "Alert", box_buttons::ok, false); }
