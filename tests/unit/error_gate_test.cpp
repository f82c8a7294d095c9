// The statement gate and the error report: what the user sees in the box,
// and what Yes, No and critical errors do to the program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <functional>
#include <thread>

#include "platform/threads.h"
#include "runtime/error_gate.h"
#include "runtime/lifecycle_flags.h"
#include "tests/support/scripted_box.h"

namespace {

// Polls every 5 ms, so the default allows about 400 tries. Only the sleeps are counted, which
// makes ms a lower bound on the wait, and a last check follows the final sleep.
bool wait_until(const std::function<bool()>& done, int ms = 2000) {
  for (int waited = 0; waited < ms; waited += 5) {
    if (done()) return true;
    sleep_ms(5);
  }
  return done();
}

// For death tests: the child prints what its box showed, so the parent can
// match it.
box_answer printing_box(const char* text, const char* caption, box_buttons buttons, bool) {
  // Caption, text and buttons go to stderr because that is the stream a death test matches
  // against.
  std::fprintf(stderr, "[%s|%s|%s]", caption, text, buttons == box_buttons::ok ? "ok" : "yes_no");
  return box_answer::ok;
}

}  // namespace

TEST(raise_error, first_error_of_a_statement_wins) {
  raise_error(9);
  // The second number must be dropped: 9 stays pending until a gate reports it.
  raise_error(6);
  EXPECT_EQ(pending_error.load(), 9u);
  EXPECT_EQ(statement_event_flag.load(), 1);
}

TEST(raise_error, zero_or_negative_number_records_illegal_function_call) {
  for (int32_t n : {0, -1, -200}) {
    // Without this reset the 5 from the first round would still be pending, and the later rounds
    // would pass without recording anything.
    pending_error.store(0);
    raise_error(n);
    EXPECT_EQ(pending_error.load(), 5u) << n;
  }
}

TEST(statement_gate, reports_the_error_with_its_line_and_continues_on_yes) {
  struct report_case {
    int32_t error;
    int32_t line;
    const char* text;
    const char* caption;
  };
  // Error 15 has no text of its own and gets the fallback, while 258 shows that numbers above 255
  // can have one.
  const report_case cases[] = {
      {9, 28, "Line:28\nSubscript out of range\nContinue?", "Unhandled Error #9"},
      {15, 7, "Line:7\nUnprintable error\nContinue?", "Unhandled Error #15"},
      {6, 41, "Line:41\nOverflow\nContinue?", "Unhandled Error #6"},
      {258, 3, "Line:3\nInvalid handle\nContinue?", "Unhandled Error #258"},
  };
  for (const report_case& c : cases) {
    script_message_boxes({box_answer::yes});
    raise_error(c.error);
    statement_gate(c.line);
    const auto boxes = shown_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].caption, c.caption);
    EXPECT_EQ(boxes[0].buttons, box_buttons::yes_no);
    EXPECT_TRUE(boxes[0].stay_on_top);
    // After Yes the gate must leave no trace, or the next case's error would lose to this one.
    EXPECT_EQ(pending_error.load(), 0u);
    EXPECT_EQ(statement_event_flag.load(), 0);
    EXPECT_EQ(end_requested.load(), 0);
  }
}

TEST(statement_gate, a_box_that_cannot_appear_counts_as_yes) {
  script_message_boxes({box_answer::no_answer});
  raise_error(9);
  statement_gate(28);
  EXPECT_EQ(pending_error.load(), 0u);
  EXPECT_EQ(end_requested.load(), 0);
}

TEST(statement_gate, no_requests_the_end_and_parks_the_main_routine) {
  script_message_boxes({box_answer::no});
  std::atomic<bool> returned{false};
  // Detached because a parked thread does not come back, so a join would hang the test.
  std::thread([&] {
    raise_error(9);
    statement_gate(28);
    returned = true;
  }).detach();
  // Bit 0 of stopped_threads is the sign that the main routine has parked.
  ASSERT_TRUE(wait_until([] { return (stopped_threads.load() & 1) != 0; }));
  EXPECT_EQ(end_requested.load(), 1);
  // Leaves time for a gate that wrongly returns to set the flag before it is checked.
  sleep_ms(50);
  EXPECT_FALSE(returned.load());
}

TEST(statement_gate, without_an_error_shows_nothing) {
  script_message_boxes({});
  // The event flag is raised with no error pending, so the gate has to clear it without opening a
  // box.
  statement_event_flag.store(1);
  statement_gate(10);
  EXPECT_TRUE(shown_boxes().empty());
  EXPECT_EQ(statement_event_flag.load(), 0);
}

TEST(statement_gate, holds_while_paused_and_parks_when_the_exit_begins) {
  std::atomic<bool> passed{false};
  // Both flags are set before the thread starts; otherwise the gate could be passed before the
  // pause is seen.
  paused.store(1);
  statement_event_flag.store(1);
  std::thread([&] {
    statement_gate(12);
    passed = true;
  }).detach();
  sleep_ms(60);
  EXPECT_FALSE(passed.load());
  paused.store(0);
  ASSERT_TRUE(wait_until([&] { return passed.load(); }));

  // A stop requested during a pause takes effect at once.
  passed = false;
  paused.store(1);
  std::thread([&] {
    statement_gate(13);
    passed = true;
  }).detach();
  sleep_ms(30);
  // paused stays 1 here, so only the exit flag can end the hold, and it must lead to parking and
  // not to a return.
  exit_in_progress.store(1);
  ASSERT_TRUE(wait_until([] { return (stopped_threads.load() & 1) != 0; }));
  EXPECT_FALSE(passed.load());
}

TEST(show_alert, shows_text_or_number_under_alert_with_ok) {
  script_message_boxes({});
  show_alert("Software frame buffer: Failed to find available frame");
  // The overload for numbers shows plain decimal text, sign included.
  show_alert(-1282);
  const auto boxes = shown_boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "Alert");
  EXPECT_EQ(boxes[0].text, "Software frame buffer: Failed to find available frame");
  EXPECT_EQ(boxes[0].buttons, box_buttons::ok);
  EXPECT_EQ(boxes[1].text, "-1282");
}

struct critical_case {
  int32_t number;
  const char* shown;  // what the child's box printed
};

class critical_error : public testing::TestWithParam<critical_case> {};

// The pending 9 would make an ordinary error be dropped, but a critical one must get through. No
// gate is called, so raise_error itself has to show the box and end the process. EXPECT_EXIT runs
// this in a child process, which keeps the exit and the changed flags away from the other tests.
TEST_P(critical_error, shows_its_box_and_ends_with_status_zero_even_while_an_error_is_pending) {
  const critical_case c = GetParam();
  EXPECT_EXIT(
      {
        set_message_box_hook(printing_box);
        raise_error(9);
        raise_error(c.number);
      },
      testing::ExitedWithCode(0), testing::HasSubstr(c.shown));
}

// The caption number is the raised one less 500 for 504 and 518 (4 and 18), and less 256 for 257
// (1). 11 and 270 show no number.
INSTANTIATE_TEST_SUITE_P(
    numbers, critical_error,
    testing::Values(critical_case{504, "[Critical Error #4|Out of memory|ok]"},
                    critical_case{518, "[Critical Error #18|Out of memory|ok]"},
                    critical_case{257, "[Critical Error #1|Out of memory|ok]"},
                    critical_case{11, "[Critical Error|Division by zero|ok]"},
                    critical_case{270, "[Critical Error|_GL command called outside of SUB _GL's scope|ok]"}));

// Unlike the numbers above, 313 is reported by the gate: the box carries the gate's line, 5, and
// the caption keeps the full number. It still offers only OK and ends the process.
TEST(report_error, numbers_300_to_313_are_critical_reports) {
  EXPECT_EXIT(
      {
        set_message_box_hook(printing_box);
        raise_error(313);
        statement_gate(5);
      },
      testing::ExitedWithCode(0),
      testing::HasSubstr("[Critical Error #313|Line:5\nSource and destination memory have been freed|ok]"));
}

TEST(fpe_handler, turns_the_signal_into_critical_error_11) {
  EXPECT_EXIT(
      {
        set_message_box_hook(printing_box);
        install_fpe_handler();
        std::raise(SIGFPE);
      },
      testing::ExitedWithCode(0), testing::HasSubstr("[Critical Error|Division by zero|ok]"));
}

// Numbers without an entry, such as 0, share one fallback text. 11 gets it as well, so the
// "Division by zero" in its critical box does not come from this lookup.
TEST(error_message_table, every_number_has_its_text) {
  EXPECT_STREQ(error_message_text(1), "NEXT without FOR");
  EXPECT_STREQ(error_message_text(76), "Path not found");
  EXPECT_STREQ(error_message_text(11), "Unprintable error");  // only critical
  EXPECT_STREQ(error_message_text(0), "Unprintable error");
  EXPECT_STREQ(error_message_text(312), "Source and destination memory not initialized");
}
