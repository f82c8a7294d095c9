// Rounding to integers, subscript checks, the power operator, evaluation
// rules of the statements and the static pool.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/lifecycle_flags.h"
#include "runtime/numeric.h"
#include "tests/support/scripted_box.h"

// Halves are exact in all three types, so these are real ties in each width: 12.5 goes down to 12
// and 13.5 up to 14. The values -0.4 and -0.6 check ordinary rounding on either side of a tie.
TEST(round_to_integer, ties_go_to_the_even_integer_in_every_width) {
  const struct {
    double x;
    int32_t r;
  } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {12.5, 12}, {13.5, 14}, {-0.4, 0}, {-0.6, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(round_to_integer(static_cast<float>(c.x)), c.r) << c.x;
    EXPECT_EQ(round_to_integer(c.x), c.r) << c.x;
    EXPECT_EQ(round_to_integer(static_cast<long double>(c.x)), c.r) << c.x;
  }
}

TEST(round_to_integer, not_a_number_or_out_of_range_gives_the_indefinite_value) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(round_to_integer(nan), INT32_MIN);
  EXPECT_EQ(round_to_integer(static_cast<float>(nan)), INT32_MIN);
  EXPECT_EQ(round_to_integer(static_cast<long double>(nan)), INT64_MIN);
  EXPECT_EQ(round_to_integer(2147483648.0), INT32_MIN);
  // This value is in range; its correct result merely equals the indefinite value, so a caller
  // can't tell the two apart by the result.
  EXPECT_EQ(round_to_integer(-2147483648.0), INT32_MIN);
  // The range applies after rounding: .4 above the largest integer still rounds down to it.
  EXPECT_EQ(round_to_integer(2147483647.4), 2147483647);
  EXPECT_EQ(round_to_integer(1e30f), INT32_MIN);
  EXPECT_EQ(round_to_integer(1e30L), INT64_MIN);
  // The long double form returns 64 bits, so 2^32 comes through whole where the other two widths
  // would give the indefinite value.
  EXPECT_EQ(round_to_integer(4294967296.0L), 4294967296LL);
  EXPECT_EQ(round_to_integer(-std::numeric_limits<long double>::infinity()), INT64_MIN);
}

TEST(check_subscript, out_of_range_raises_error_9_and_gives_the_first_element) {
  const struct {
    long double subscript;
    bool in_range;
    uint32_t offset;
  } cases[] = {
      {12.5L, true, 12}, {13.0L, true, 13}, {-0.4L, true, 0},  {13.5L, false, 0},   {-0.6L, false, 0},
      {14.0L, false, 0}, {4294967296.0L, false, 0}, {1e30L, false, 0}, {std::nanl(""), false, 0},
  };
  for (const auto& c : cases) {
    pending_error.store(0);
    // The last argument is a count, so 14 elements from 0 allow subscripts 0 to 13. Rounding comes
    // first: 13.5 becomes 14 and fails, -0.4 becomes 0 and passes. For 2^32 the check must use all
    // 64 bits, since its low 32 bits are zero and would look like a valid subscript.
    EXPECT_EQ(check_subscript(round_to_integer(c.subscript), 0, 14), c.offset) << static_cast<double>(c.subscript);
    EXPECT_EQ(pending_error.load(), c.in_range ? 0u : 9u) << static_cast<double>(c.subscript);
  }
}

TEST(check_subscript, honours_a_non_zero_lower_bound) {
  pending_error.store(0);
  EXPECT_EQ(check_subscript(-3, -3, 5), 0u);
  // Five elements from -3 end at 1, whose offset is 1 - (-3) = 4; subscript 2 is the first one
  // past the end.
  EXPECT_EQ(check_subscript(1, -3, 5), 4u);
  EXPECT_EQ(pending_error.load(), 0u);
  EXPECT_EQ(check_subscript(2, -3, 5), 0u);
  EXPECT_EQ(pending_error.load(), 9u);
}

TEST(power_operator, follows_the_double_function_with_one_error_case) {
  const long double inf = std::numeric_limits<long double>::infinity();
  const struct {
    long double a, b, result;
    uint32_t error;
  } cases[] = {
      {-8, 1.0L / 3, 0, 5}, {-2, 3, -8, 0}, {-2, 2, 4, 0}, {0, 0, 1, 0}, {0, -1, inf, 0},
      {2, 0.5L, std::sqrt(2.0), 0}, {-2, std::nanl(""), 0, 5},
  };
  for (const auto& c : cases) {
    pending_error.store(0);
    // The root of 2 is expected as a double, so the operator must compute in double precision
    // although its operands are long double. A negative base with a fractional or NaN exponent
    // gives error 5 and 0, while 0^-1 gives infinity without an error.
    EXPECT_EQ(power_operator(c.a, c.b), c.result) << static_cast<double>(c.a) << "^" << static_cast<double>(c.b);
    EXPECT_EQ(pending_error.load(), c.error);
  }
  // A not-a-number base is not negative: no error, the result is NaN.
  pending_error.store(0);
  EXPECT_TRUE(std::isnan(power_operator(std::nanl(""), 0.5L)));
  EXPECT_EQ(pending_error.load(), 0u);
}

TEST(evaluation, division_by_zero_and_overflow_give_special_values_without_error) {
  // Volatile makes the divisions happen at run time instead of being folded by the compiler.
  volatile long double zero = 0;
  EXPECT_EQ(1 / zero, std::numeric_limits<long double>::infinity());
  EXPECT_EQ(-1 / zero, -std::numeric_limits<long double>::infinity());
  EXPECT_TRUE(std::isnan(zero / zero));
  volatile long double big = 1e39L;
  EXPECT_EQ(static_cast<float>(big), std::numeric_limits<float>::infinity());
  EXPECT_EQ(pending_error.load(), 0u);
}

TEST(static_pool, hands_out_aligned_memory_and_grows_by_the_request_plus_twice_the_block) {
  static_pool_init();
  char* first = static_cast<char*>(static_pool_alloc(100));
  char* second = static_cast<char*>(static_pool_alloc(4));
  EXPECT_GT(second, first);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(second) % 8, 0u);
  // A request beyond the first block moves to a new block of n + 2 MiB,
  // which then serves the next requests.
  char* big = static_cast<char*>(static_pool_alloc(2 * 1048576));
  // Touches the last requested byte to show that the block really extends that far.
  big[2 * 1048576 - 1] = 1;
  char* after = static_cast<char*>(static_pool_alloc(16));
  EXPECT_EQ(after, big + 2 * 1048576);
  // The new block has 2 + 2 = 4 MiB; 2 MiB and 16 bytes are used, so another 1 MiB still fits and
  // follows directly.
  char* tail = static_cast<char*>(static_pool_alloc(1048576));
  EXPECT_EQ(tail, after + 16);
}

TEST(static_pool, exhaustion_is_critical_error_504) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator refuses such sizes itself";
#endif
  // The statement runs in a child process, so neither the used-up memory nor the exit affects the
  // other tests. Only the critical error can end the endless loop, and the process must then exit
  // with status 0.
  EXPECT_EXIT(
      {
        script_message_boxes({});
        static_pool_init();
        static_pool_alloc(INT32_MAX);  // needs n + 2 MiB: fine
        for (;;) static_pool_alloc(INT32_MAX);
      },
      testing::ExitedWithCode(0), "");
}
