#pragma once
// A scripted stand-in for the message box: records every box shown and
// answers from a script (Yes when the script is empty). Boxes may be shown
// from any thread, so the record is guarded.
#include <string>
#include <vector>

#include "platform/message_box.h"

struct shown_box {
  std::string text;
  std::string caption;
  box_buttons buttons;
  bool stay_on_top;
};

// Installs the scripted box with these answers, in order.
void script_message_boxes(std::vector<box_answer> answers);
std::vector<shown_box> shown_boxes();
