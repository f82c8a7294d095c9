// The key-state query against a private X server whose keyboard is driven
// through the test extension.
#include "platform/key_state.h"
#include "tests/support/xvfb_server.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// xdotool presses the left modifier along with some right-hand keys, so the
// check of a key that must stay up is chosen per case.
struct held_case
{
    // The name goes to xdotool and, unchanged, becomes the suffix of the test's name, so it has to
    // be unique in the suite and hold only letters, digits and underscores, as Shift_L does.
    const char* key;
    state_key k;
    state_key stays_up;
};

class held_keys : public testing::TestWithParam<held_case> {};

TEST_P(held_keys, reads_held_only_while_down)
{
    const held_case c = GetParam();
    // Each case starts a server of its own, so a key left down by a case that stopped between
    // keydown and keyup cannot reach the next one.
    xvfb_server server;
    ASSERT_TRUE(server.running());
    EXPECT_FALSE(key_is_held(c.k));
    ASSERT_EQ(run_xdotool(server, {"keydown", c.key}), 0);
    EXPECT_TRUE(key_is_held(c.k));
    EXPECT_FALSE(key_is_held(c.stays_up));
    // For Scroll_Lock this says that a lock key, too, reads as not toggled while it is down.
    EXPECT_FALSE(key_is_toggled(c.k)) << "holding is not toggling";
    ASSERT_EQ(run_xdotool(server, {"keyup", c.key}), 0);
    EXPECT_FALSE(key_is_held(c.k));
}

// Shift_R and Alt_R are both paired with left_ctrl and not with their left twins, which xdotool
// may hold down at the same time.
INSTANTIATE_TEST_SUITE_P(
    keys, held_keys,
    testing::Values(held_case{"Shift_L", state_key::left_shift, state_key::right_shift},
                    held_case{"Shift_R", state_key::right_shift, state_key::left_ctrl},
                    held_case{"Control_L", state_key::left_ctrl, state_key::right_ctrl},
                    held_case{"Control_R", state_key::right_ctrl, state_key::left_alt},
                    held_case{"Alt_L", state_key::left_alt, state_key::right_alt},
                    held_case{"Alt_R", state_key::right_alt, state_key::left_ctrl},
                    held_case{"Scroll_Lock", state_key::scroll_lock, state_key::left_shift}),
    [](const testing::TestParamInfo<held_case>& info) { return std::string(info.param.key); });

struct toggle_case
{
    const char* key;
    state_key k;
};

class toggled_keys : public testing::TestWithParam<toggle_case> {};

TEST_P(toggled_keys, follow_the_lock_indicator)
{
    const toggle_case c = GetParam();
    xvfb_server server;
    ASSERT_TRUE(server.running());
    EXPECT_FALSE(key_is_toggled(c.k));
    // The xdotool verb key is a press and a release, so the first use turns the lock on and the
    // second turns it off again: off, on, off.
    ASSERT_EQ(run_xdotool(server, {"key", c.key}), 0);
    EXPECT_TRUE(key_is_toggled(c.k));
    EXPECT_FALSE(key_is_held(c.k)) << "pressed and released";
    ASSERT_EQ(run_xdotool(server, {"key", c.key}), 0);
    EXPECT_FALSE(key_is_toggled(c.k));
    EXPECT_FALSE(key_is_toggled(state_key::left_shift)) << "only lock keys toggle";
}

INSTANTIATE_TEST_SUITE_P(keys, toggled_keys,
                         testing::Values(toggle_case{"Caps_Lock", state_key::caps_lock},
                                         toggle_case{"Num_Lock", state_key::num_lock}),
                         [](const testing::TestParamInfo<toggle_case>& info) { return std::string(info.param.key); });

}  // namespace
