#pragma once
// Presses keys the way the window thread does, through the host keyboard
// callbacks, without overrunning the 15-entry key queue.
#include <functional>
#include <string>
#include <vector>

// Keys at or above this value are the host's special keys (value - 1000).
constexpr int special_key = 1000;

int queued_keys();
void press_key(int key, int modifiers = 0);   // press and release
void type_text(const std::string& text);
void type_keys(const std::vector<int>& keys);

// Polls condition every 5 ms; false when it is still false after ms.
bool becomes_true(const std::function<bool()>& condition, int ms);
