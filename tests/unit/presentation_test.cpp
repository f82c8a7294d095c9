// Placement of the frame in the client area, the Alt+Enter cycle, the
// windowed size control and the choice of the frame to present: the
// decisions of the presentation, without a window.
#include <gtest/gtest.h>

#include <vector>

#include "host/frame_slots.h"
#include "host/window_presentation.h"

namespace {

// Checks the presentation's decisions as plain calls on plain values: where the frame goes in the
// client area, which window changes follow an Alt+Enter press, which slot is shown and whether
// presenting is needed at all. The placement and slot choices are tables run through parameterized
// fixtures, while the other tests step a presentation_state by hand. A press leaves a request in
// that state through toggle_fullscreen, and plan_window_changes carries it out only once
// reshape_pending is 0. The tests therefore play the window's part, setting the client size and
// clearing that flag themselves.
struct placement_case {
  const char* name;
  int cw, ch, mode, smooth;
  // Corners are inclusive, so a 640 by 400 frame at the origin ends at 639, 399. The table expects
  // bars_mode 1 with bars at the left and right, 2 with bars above and below, and 0 otherwise,
  // even where a windowed frame leaves client area uncovered.
  placement expected;
};

class placement_table : public testing::TestWithParam<placement_case> {};

TEST_P(placement_table, rectangle_scale_bars_and_smoothing) {
  const placement_case& c = GetParam();
  // The frame is always 640 by 400 here. In a 1920 by 1080 client, mode 2 keeps the ratio 1.6:
  // 1080 rows allow 1728 columns, so (1920 - 1728) / 2 = 96 stay free on each side, the last
  // column is 96 + 1728 - 1 = 1823, and the scale is 1728 / 640 = 2.7.
  const placement p = frame_placement(c.cw, c.ch, 640, 400, c.mode, c.smooth, 0);
  EXPECT_EQ(p.x1, c.expected.x1);
  EXPECT_EQ(p.y1, c.expected.y1);
  EXPECT_EQ(p.x2, c.expected.x2);
  EXPECT_EQ(p.y2, c.expected.y2);
  // The scales are compared exactly, so they must come from the rounded pixel counts: 799 rows
  // over 400 give 1.9975, not 2.
  EXPECT_EQ(p.scale_x, c.expected.scale_x);
  EXPECT_EQ(p.scale_y, c.expected.scale_y);
  EXPECT_EQ(p.bars_mode, c.expected.bars_mode);
  EXPECT_EQ(p.smooth, c.expected.smooth);
}

INSTANTIATE_TEST_SUITE_P(
    cases, placement_table,
    testing::Values(
        placement_case{"windowed_at_frame_size", 640, 400, 0, 0, {0, 0, 639, 399, 1.0f, 1.0f, 0, 0}},
        // A window dragged larger shows the frame unscaled in its corner.
        placement_case{"windowed_dragged_larger", 900, 700, 0, 0, {0, 0, 639, 399, 1.0f, 1.0f, 0, 0}},
        placement_case{"aspect_1920x1080", 1920, 1080, 2, 0, {96, 0, 1823, 1079, 2.7f, 2.7f, 1, 0}},
        // 1280 / 1.6f lies just under 800: 799 rows, 113 black above, 112 below.
        placement_case{"aspect_1280x1024_smooth", 1280, 1024, 2, 1, {0, 113, 1279, 911, 2.0f, 1.9975f, 2, 1}},
        placement_case{"aspect_same_ratio", 1280, 800, 2, 0, {0, 0, 1279, 799, 2.0f, 2.0f, 0, 0}},
        placement_case{"stretched_1920x1080", 1920, 1080, 1, 0, {0, 0, 1919, 1079, 3.0f, 2.7f, 0, 0}},
        placement_case{"stretched_1280x1024_smooth", 1280, 1024, 1, 1, {0, 0, 1279, 1023, 2.0f, 2.56f, 0, 1}},
        // Client equal to the frame: pixel for pixel, never smoothed.
        placement_case{"full_screen_at_frame_size", 640, 400, 2, 1, {0, 0, 639, 399, 1.0f, 1.0f, 0, 0}}),
    [](const testing::TestParamInfo<placement_case>& info) { return std::string(info.param.name); });

// The state a presentation leaves after carrying out pending requests, with
// the reshape it asked for already reported by the window.
void present_and_settle(presentation_state& s, window_actions* actions = nullptr) {
  // The plan changes s as well as returning the actions, and it must still see the client size
  // from before the change.
  const window_actions a = plan_window_changes(s, 640, 400);
  if (actions) *actions = a;
  if (a.reshape_to_frame) {
    s.client_width = 640;
    s.client_height = 400;
  }
  // 1920 by 1080 plays the screen size, which differs from the frame so that leaving full screen
  // later needs a reshape.
  if (a.enter_fullscreen) {
    s.client_width = 1920;
    s.client_height = 1080;
  }
  s.reshape_pending = 0;
}

TEST(fullscreen_cycle, each_press_then_a_presentation) {
  presentation_state s = initial_presentation();
  // A fresh state has its first reshape pending; left set, it would hold back the first press and
  // the first step would fail.
  s.reshape_pending = 0;
  struct step {
    int mode, smooth;
    bool enters, leaves;
  };
  // The fifth press returns to mode 0 but leaves the smoothing flag at 1; only the sixth, entering
  // mode 1 again, resets it.
  const std::vector<step> expected = {
      {1, 0, true, false},  {1, 1, false, false}, {2, 0, false, false},
      {2, 1, false, false}, {0, 1, false, true},  {1, 0, true, false},
  };
  for (size_t press = 0; press < expected.size(); ++press) {
    toggle_fullscreen(s);
    window_actions a{};
    present_and_settle(s, &a);
    EXPECT_EQ(s.fullscreen_mode, expected[press].mode) << "press " << press + 1;
    EXPECT_EQ(s.fullscreen_smooth, expected[press].smooth) << "press " << press + 1;
    EXPECT_EQ(a.enter_fullscreen, expected[press].enters) << "press " << press + 1;
    EXPECT_EQ(a.leave_fullscreen, expected[press].leaves) << "press " << press + 1;
    // Leaving finds the client still at 1920 by 1080, so the reshape to the frame comes with that
    // step and no other.
    EXPECT_EQ(a.reshape_to_frame, expected[press].leaves) << "press " << press + 1;
    EXPECT_EQ(s.fullscreen_request, -1);
  }
}

TEST(fullscreen_cycle, five_presses_before_any_presentation_stay_windowed) {
  presentation_state s = initial_presentation();
  // The cycle has five steps, so the fifth press arrives back at the windowed mode still in force
  // and must withdraw the request, giving -1.
  for (int press = 0; press < 5; ++press) toggle_fullscreen(s);
  EXPECT_EQ(s.fullscreen_request, -1) << "a stale request would switch to full screen";
  s.reshape_pending = 0;
  present_and_settle(s);
  EXPECT_EQ(s.fullscreen_mode, 0);
  toggle_fullscreen(s);
  EXPECT_EQ(s.fullscreen_request, 1);
}

TEST(fullscreen_cycle, request_waits_while_a_reshape_is_pending) {
  presentation_state s = initial_presentation();  // the first reshape is still to come
  toggle_fullscreen(s);
  const window_actions a = plan_window_changes(s, 640, 400);
  EXPECT_FALSE(a.enter_fullscreen);
  EXPECT_EQ(s.fullscreen_mode, 0);
  EXPECT_EQ(s.fullscreen_request, 1);
  s.reshape_pending = 0;
  // No new press is needed: the request kept in the state is carried out by the first plan after
  // the reshape has settled.
  EXPECT_TRUE(plan_window_changes(s, 640, 400).enter_fullscreen);
  EXPECT_EQ(s.fullscreen_mode, 1);
}

TEST(windowed_size, a_resized_window_is_reshaped_back_to_the_frame) {
  presentation_state s = initial_presentation();
  s.reshape_pending = 0;
  s.client_width = 900;
  s.client_height = 700;
  window_actions a = plan_window_changes(s, 640, 400);
  EXPECT_TRUE(a.reshape_to_frame);
  EXPECT_TRUE(a.post_redisplay);
  // The plan itself marks the reshape as pending; the assignments below act as the window's answer
  // to it.
  EXPECT_EQ(s.reshape_pending, 1);

  s.client_width = 640;
  s.client_height = 400;
  s.reshape_pending = 0;
  a = plan_window_changes(s, 640, 400);
  EXPECT_FALSE(a.reshape_to_frame);
  EXPECT_FALSE(a.post_redisplay);
  EXPECT_EQ(s.frame_aspect, 1.6f);
}

// Slots as (state, number); the chosen index and the states afterwards.
struct slot_case {
  const char* name;
  int32_t states[3];
  uint64_t numbers[3];
  int32_t chosen;
  // The slot that was on show before the choice, or -1 when there was none; it equals chosen when
  // nothing newer is ready.
  int32_t shown_before;
  int32_t states_after[3];
};

class slot_choice : public testing::TestWithParam<slot_case> {};

TEST_P(slot_choice, newest_ready_frame_is_shown_and_older_ones_freed) {
  const slot_case& c = GetParam();
  frame_slot slots[3] = {};
  for (int i = 0; i < 3; ++i) {
    slots[i].state = c.states[i];
    slots[i].frame_number = c.numbers[i];
  }
  // 99 is neither a slot index nor -1, so a choice that forgot to set this output would be
  // noticed.
  int32_t shown_before = 99;
  EXPECT_EQ(choose_presented_slot(slots, shown_before), c.chosen);
  EXPECT_EQ(shown_before, c.shown_before);
  // With frames 4 and 5 ready and 3 on show, 5 is shown and both other slots become free; a slot
  // still being built keeps its state even if its number is higher.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(slots[i].state, c.states_after[i]) << "slot " << i;
}

INSTANTIATE_TEST_SUITE_P(
    cases, slot_choice,
    testing::Values(
        slot_case{"nothing_finished", {slot_free, slot_building, slot_free}, {0, 7, 0}, -1, -1,
                  {slot_free, slot_building, slot_free}},
        slot_case{"first_frame", {slot_free, slot_ready, slot_free}, {0, 5, 0}, 1, -1,
                  {slot_free, slot_shown, slot_free}},
        slot_case{"newest_of_two_ready", {slot_shown, slot_ready, slot_ready}, {3, 4, 5}, 2, 0,
                  {slot_free, slot_free, slot_shown}},
        slot_case{"building_slot_untouched", {slot_shown, slot_building, slot_ready}, {3, 6, 5}, 2, 0,
                  {slot_free, slot_building, slot_shown}},
        slot_case{"nothing_newer_keeps_shown", {slot_free, slot_shown, slot_building}, {2, 8, 9}, 1, 1,
                  {slot_free, slot_shown, slot_building}}),
    [](const testing::TestParamInfo<slot_case>& info) { return std::string(info.param.name); });

TEST(presentation_needed, only_when_something_changed) {
  presentation_state s = initial_presentation();
  s.presented_frame_number = 12;
  EXPECT_FALSE(presentation_needed(s, 12, 1, 1));
  EXPECT_TRUE(presentation_needed(s, 13, 1, 1)) << "a newer published number";
  EXPECT_TRUE(presentation_needed(s, 12, 2, 1)) << "another slot shown";
  s.window_resized = 1;
  EXPECT_TRUE(presentation_needed(s, 12, 1, 1)) << "the window was resized";
  // Cleared again so that the next expectation rests on the full-screen request alone.
  s.window_resized = 0;
  s.fullscreen_request = 2;
  EXPECT_TRUE(presentation_needed(s, 12, 1, 1)) << "a full-screen request";
}

TEST(toggle_hook, alt_enter_reaches_the_process_wide_state) {
  // The overload without an argument works on this global object, so it is reset first to drop
  // whatever an earlier use left in it.
  presentation = initial_presentation();
  toggle_fullscreen();
  EXPECT_EQ(presentation.fullscreen_request, 1);
}

}  // namespace
