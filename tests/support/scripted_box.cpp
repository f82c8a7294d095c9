/*
 * Takes the place of the message box through set_message_box_hook: each call is recorded, then
 * answered with the next scripted value. One mutex guards both the script and the record.
 */
#include "tests/support/scripted_box.h"

#include <deque>
#include <mutex>

namespace {

std::mutex box_mutex;
std::deque<box_answer> script;
std::vector<shown_box> shown;

box_answer scripted_box(const char* text, const char* caption, box_buttons buttons, bool stay_on_top) {
  std::lock_guard<std::mutex> lock(box_mutex);
  shown.push_back({text, caption, buttons, stay_on_top});
  // With the script used up, an ok box still gets ok rather than yes.
  if (script.empty()) return buttons == box_buttons::ok ? box_answer::ok : box_answer::yes;
  const box_answer answer = script.front();
  script.pop_front();
  return answer;
}

}  // namespace

void script_message_boxes(std::vector<box_answer> answers) {
  {
    std::lock_guard<std::mutex> lock(box_mutex);
    script.assign(answers.begin(), answers.end());
    shown.clear();
  }
  // Installed after the script is in place and the lock released, so the first box shown finds its
  // answers ready.
  set_message_box_hook(scripted_box);
}

std::vector<shown_box> shown_boxes() {
  std::lock_guard<std::mutex> lock(box_mutex);
  return shown;
}
