#pragma once
// Which lock and modifier keys are held or toggled right now, read from the
// X server's keyboard state. Each thread that asks opens its own connection
// on first use; with no display everything reads as up and off.

enum class state_key { scroll_lock, caps_lock, num_lock, left_shift, right_shift, left_ctrl, right_ctrl, left_alt, right_alt };

bool key_is_held(state_key k);
bool key_is_toggled(state_key k);  // lock keys: the indicator is on; others: false
