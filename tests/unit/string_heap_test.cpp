// Managed strings: take-over, copying, growth in place and relocation,
// compaction, the heap's growth rule, the clean-up, and the array growth.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/string_storage.h"

namespace {

std::string text_of(const managed_string* s) {
  return std::string(reinterpret_cast<const char*>(s->text), static_cast<size_t>(s->length));
}

managed_string* permanent(const std::string& text) {
  managed_string* s = string_new_temp(static_cast<uint32_t>(text.size()), false);
  if (!text.empty()) std::memcpy(s->text, text.data(), text.size());
  return s;
}

managed_string* heap_temp(const std::string& text) {
  managed_string* s = string_new_temp(static_cast<uint32_t>(text.size()), true);
  if (!text.empty()) std::memcpy(s->text, text.data(), text.size());
  return s;
}

// A literal wraps the caller's bytes: they must outlive the string.
managed_string* literal(const std::string& text) {
  return string_from_text(text.data(), static_cast<int32_t>(text.size()));
}
managed_string* literal(std::string&&) = delete;
managed_string* literal(const char* text) { return string_from_c_text(text); }

managed_string* last_released_record() {
  return string_storage.free_record_stack[string_storage.free_record_count - 1];
}

class string_heap : public ::testing::Test {
 protected:
  void SetUp() override {
    string_storage_init();
    base = temp_string_count();
  }
  void TearDown() override { EXPECT_EQ(string_storage_fault(), nullptr); }
  uint32_t base = 0;
};

TEST_F(string_heap, assigning_a_temporary_takes_over_its_text) {
  managed_string* var = permanent("abc");
  const uint32_t var_entry = var->list_index;
  managed_string* t = string_concat(literal("de"), literal("fg"));
  uint8_t* t_text = t->text;
  const uint32_t t_entry = t->list_index;
  const uint32_t t_slot = t->temp_index;
  ASSERT_EQ(t_slot + 1, temp_string_count());

  EXPECT_EQ(string_assign(var, t), var);
  EXPECT_EQ(text_of(var), "defg");
  EXPECT_EQ(var->text, t_text);  // no copy
  EXPECT_EQ(string_storage.string_list.entries[var_entry], string_hole);
  EXPECT_EQ(string_storage.string_list.entries[t_entry], var);
  EXPECT_EQ(var->list_index, t_entry);
  EXPECT_EQ(string_storage.temp_string_stack.entries[t_slot], string_hole);
  EXPECT_EQ(temp_string_count(), t_slot);  // it was the top: lowered by one
  EXPECT_EQ(last_released_record(), t);

  release_temp_strings(base, 0);
  EXPECT_EQ(temp_string_count(), base);
  EXPECT_EQ(text_of(var), "defg");
}

TEST_F(string_heap, assigning_a_literal_copies_it_and_releases_its_record) {
  static const char hello[] = "hello";
  managed_string* var = permanent("");
  managed_string* lit = string_from_c_text(hello);
  string_assign(var, lit);
  EXPECT_EQ(text_of(var), "hello");
  EXPECT_NE(var->text, reinterpret_cast<const uint8_t*>(hello));
  EXPECT_STREQ(hello, "hello");
  EXPECT_EQ(last_released_record(), lit);
  EXPECT_EQ(temp_string_count(), base);
}

struct growth_case {
  const char* name;
  bool follower;         // another permanent right behind the variable
  bool follower_freed;   // ... released again, leaving a hole
  int32_t new_length;
  bool relocates;
};

class string_growth : public string_heap, public ::testing::WithParamInterface<growth_case> {};

TEST_P(string_growth, grows_in_place_unless_another_text_is_in_the_way) {
  const growth_case& c = GetParam();
  managed_string* var = permanent("ab");
  managed_string* follower = c.follower ? permanent("zz") : nullptr;
  if (c.follower_freed) string_free(follower);
  uint8_t* old_text = var->text;
  const uint32_t old_entry = var->list_index;
  const size_t used = string_storage.heap_used;
  const std::string source(static_cast<size_t>(c.new_length), 'x');

  string_assign(var, literal(source));
  EXPECT_EQ(text_of(var), source);
  if (c.relocates) {
    EXPECT_EQ(var->text, string_storage.string_heap + used);
    EXPECT_EQ(string_storage.heap_used, used + source.size());  // no reserve
    EXPECT_EQ(string_storage.string_list.entries[old_entry], string_hole);
    EXPECT_EQ(var->list_index, string_storage.string_list.count - 1);
  } else {
    EXPECT_EQ(var->text, old_text);
    EXPECT_EQ(var->list_index, old_entry);
    if (c.follower && !c.follower_freed) {
      EXPECT_EQ(string_storage.heap_used, used);
      EXPECT_EQ(text_of(follower), "zz");
    } else {
      EXPECT_EQ(string_storage.heap_used, heap_offset(var) + source.size());
      EXPECT_EQ(string_storage.string_list.count, var->list_index + 1);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    cases, string_growth,
    ::testing::Values(growth_case{"last_within_reserve", false, false, 20, false},
                      growth_case{"last_beyond_reserve", false, false, 5000, false},
                      growth_case{"up_to_the_next_text", true, false, 34, false},
                      growth_case{"into_the_next_text", true, false, 35, true},
                      growth_case{"over_a_released_text", true, true, 100, false}),
    [](const auto& info) { return std::string(info.param.name); });

class string_compaction : public string_heap, public ::testing::WithParamInterface<int32_t> {};

TEST_P(string_compaction, moves_only_texts_with_more_than_32_free_bytes_in_front) {
  string_heap_compact(0);  // pack what earlier work left behind
  const size_t start = string_storage.heap_used;
  const size_t size = string_storage.heap_size;
  managed_string* a = permanent("aaaaaaaaaa");
  managed_string* b = permanent("bbbbbbbbbb");
  managed_string* c = permanent("cccccccccc");
  managed_string* d = permanent("dddddddddd");
  string_free(c);
  const int32_t a_length = GetParam();
  const std::string shorter(static_cast<size_t>(a_length), 'A');
  string_assign(a, literal(shorter));
  ASSERT_EQ(b->text, string_storage.string_heap + start + 42);

  string_heap_compact(0);
  const size_t gap = 42 - static_cast<size_t>(a_length);
  const size_t b_offset = gap > 32 ? start + static_cast<size_t>(a_length) : start + 42;
  EXPECT_EQ(a->text, string_storage.string_heap + start);
  EXPECT_EQ(b->text, string_storage.string_heap + b_offset);
  EXPECT_EQ(d->text, b->text + 10);  // right up against the text before it
  EXPECT_EQ(string_storage.heap_used, b_offset + 20);
  EXPECT_EQ(string_storage.heap_size, size);
  EXPECT_EQ(text_of(a), std::string(static_cast<size_t>(a_length), 'A'));
  EXPECT_EQ(text_of(b), "bbbbbbbbbb");
  EXPECT_EQ(text_of(d), "dddddddddd");
}

// a of length 10 leaves exactly 32 bytes before b; a of length 9 leaves 33.
INSTANTIATE_TEST_SUITE_P(gap_in_front_of_b, string_compaction, ::testing::Values(10, 9));

class string_heap_growth : public string_heap, public ::testing::WithParamInterface<int> {};

TEST_P(string_heap_growth, grows_when_twice_the_used_part_plus_need_plus_32_reaches_the_size) {
  managed_string* keep = permanent("keep me");
  string_heap_compact(0);
  const size_t used = string_storage.heap_used;
  const size_t size = string_storage.heap_size;
  const size_t need = size - 2 * used - 32 + static_cast<size_t>(GetParam());
  string_heap_compact(need);
  const size_t expected = GetParam() >= 0 ? 2 * size + need : size;
  EXPECT_EQ(string_storage.heap_size, expected);
  EXPECT_EQ(string_storage.heap_used, used);
  EXPECT_EQ(text_of(keep), "keep me");  // texts follow the heap when it moves
  EXPECT_EQ(keep->text, string_storage.string_heap + used - 7);
}

INSTANTIATE_TEST_SUITE_P(need, string_heap_growth, ::testing::Values(-1, 0));

TEST_F(string_heap, a_text_larger_than_the_free_room_grows_the_heap_by_the_rule) {
  managed_string* keep = permanent("keep");
  const size_t size = string_storage.heap_size;
  const uint32_t length = static_cast<uint32_t>(size);
  managed_string* big = string_new_temp(length, true);
  EXPECT_EQ(string_storage.heap_size, 2 * size + length + 32);
  EXPECT_EQ(text_of(keep), "keep");
  EXPECT_EQ(big->text, keep->text + 4);  // compaction removed keep's reserve
  release_temp_strings(base, 0);
  EXPECT_EQ(string_storage.heap_used, heap_offset(keep) + 4 + 32);
}

TEST_F(string_heap, clean_up_restores_the_stack_and_the_heap_end) {
  managed_string* var = permanent("abc");
  managed_string* t = string_concat(literal("12"), heap_temp(":30"));
  t = string_left(t, 4);
  managed_string* u = string_concat(t, string_from_c_text("!"));
  EXPECT_EQ(text_of(u), "12:3!");
  EXPECT_GT(temp_string_count(), base);
  EXPECT_EQ(release_temp_strings(base, -1), -1);
  EXPECT_EQ(temp_string_count(), base);
  EXPECT_EQ(string_storage.heap_used, heap_offset(var) + 3 + 32);
}

enum class source_kind { heap_temporary, literal, permanent };

struct cut_case {
  const char* name;
  source_kind kind;
  bool right;
  int32_t count;
  const char* result;
  bool same_record;
};

class string_cut : public string_heap, public ::testing::WithParamInterface<cut_case> {};

TEST_P(string_cut, reuses_what_it_may_and_copies_the_rest) {
  const cut_case& c = GetParam();
  managed_string* s = c.kind == source_kind::heap_temporary ? heap_temp("abcdef")
                      : c.kind == source_kind::literal      ? literal("abcdef")
                                                            : permanent("abcdef");
  uint8_t* text = s->text;
  const uint32_t slot = s->temp_index;
  managed_string* r = c.right ? string_right(s, c.count) : string_left(s, c.count);
  EXPECT_EQ(text_of(r), c.result);
  EXPECT_EQ(r == s, c.same_record);
  if (r == s) {
    // Shortened in place: the text stays where it was.
    const size_t advance = c.right ? 6 - std::strlen(c.result) : 0;
    EXPECT_EQ(r->text, text + advance);
  } else {
    EXPECT_TRUE(r->is_temp);
    if (c.kind == source_kind::permanent) {
      EXPECT_EQ(text_of(s), "abcdef");  // untouched and still alive
    } else {
      EXPECT_EQ(string_storage.temp_string_stack.entries[slot], string_hole);  // consumed
    }
  }
  release_temp_strings(base, 0);
}

INSTANTIATE_TEST_SUITE_P(
    cases, string_cut,
    ::testing::Values(cut_case{"temp_left", source_kind::heap_temporary, false, 2, "ab", true},
                      cut_case{"temp_right", source_kind::heap_temporary, true, 2, "ef", true},
                      cut_case{"temp_right_negative", source_kind::heap_temporary, true, -3, "", true},
                      cut_case{"literal_left", source_kind::literal, false, 2, "ab", false},
                      cut_case{"literal_right", source_kind::literal, true, 3, "def", false},
                      cut_case{"literal_whole", source_kind::literal, false, 99, "abcdef", true},
                      cut_case{"literal_negative", source_kind::literal, false, -1, "", false},
                      cut_case{"permanent_right", source_kind::permanent, true, 3, "def", false},
                      cut_case{"permanent_whole", source_kind::permanent, true, 6, "abcdef", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct find_case {
  const char* searched;
  const char* sought;
  int32_t start;
  bool start_given;
  int32_t position;
};

class string_find_test : public string_heap, public ::testing::WithParamInterface<find_case> {};

TEST_P(string_find_test, gives_the_one_based_position_or_zero) {
  const find_case& c = GetParam();
  managed_string* s = string_from_c_text(c.searched);
  managed_string* t = string_from_c_text(c.sought);
  EXPECT_EQ(string_find(c.start, s, t, c.start_given), c.position);
  EXPECT_EQ(temp_string_count(), base + 2);  // nothing consumed
  release_temp_strings(base, 0);
}

INSTANTIATE_TEST_SUITE_P(
    cases, string_find_test,
    ::testing::Values(find_case{"12:30", ":", 0, false, 3}, find_case{"12:30", "-", 0, false, 0},
                      find_case{"", ":", 0, false, 0}, find_case{"", "", 0, false, 0},
                      find_case{"12:30", "", 0, false, 1}, find_case{"12:30", "", 4, true, 4},
                      find_case{"12:30", "", 0, true, 0}, find_case{"12:30", "", -2, true, 0},
                      find_case{"12:30", "", 6, true, 0}, find_case{"12:30", "3", -5, true, 4},
                      find_case{"10:00", "0", 3, true, 4}, find_case{"aaab", "ab", 0, false, 3},
                      find_case{"abcab", "ab", 2, true, 4}, find_case{"abc", "bcd", 0, false, 0},
                      find_case{"abcab", "abx", 3, true, 0}, find_case{"abc", "abc", 1, true, 1}));

struct equal_case {
  const char* a;
  const char* b;
  int32_t result;
};

class string_equal_test : public string_heap, public ::testing::WithParamInterface<equal_case> {};

TEST_P(string_equal_test, compares_bytes_and_gives_minus_one_when_equal) {
  const equal_case& c = GetParam();
  EXPECT_EQ(string_equal(string_from_c_text(c.a), string_from_c_text(c.b)), c.result);
}

INSTANTIATE_TEST_SUITE_P(cases, string_equal_test,
                         ::testing::Values(equal_case{"", "", -1}, equal_case{"0", "00", 0},
                                           equal_case{"0", "0", -1}, equal_case{"abc", "abd", 0},
                                           equal_case{"abc", "ABC", 0}));

TEST_F(string_heap, concatenation_with_an_empty_operand_returns_the_other_unconsumed) {
  managed_string* a = heap_temp("12");
  managed_string* empty = literal("");
  const uint32_t count = temp_string_count();
  EXPECT_EQ(string_concat(a, empty), a);
  EXPECT_EQ(string_concat(empty, a), a);
  EXPECT_EQ(temp_string_count(), count);
  EXPECT_EQ(string_storage.temp_string_stack.entries[a->temp_index], a);
  // The same temporary on both sides is consumed once.
  managed_string* twice = string_concat(a, a);
  EXPECT_EQ(text_of(twice), "1212");
  release_temp_strings(base, 0);
  EXPECT_EQ(temp_string_count(), base);
}

TEST_F(string_heap, start_up_constants_live_in_the_low_area_with_descriptors) {
  ASSERT_NE(empty_string, nullptr);
  ASSERT_NE(one_space_string, nullptr);
  EXPECT_EQ(text_of(empty_string), "");
  EXPECT_EQ(text_of(one_space_string), " ");
  for (managed_string* s : {empty_string, one_space_string}) {
    EXPECT_TRUE(s->in_low_area);
    EXPECT_FALSE(s->is_temp);
    ASSERT_NE(s->descriptor, nullptr);
    EXPECT_EQ(s->descriptor[0], s->length);
    EXPECT_EQ(s->descriptor[1], low_offset(s));
    EXPECT_EQ(reinterpret_cast<uint8_t*>(s->descriptor), string_storage.low_string_area + s->descriptor_pos);
  }
  EXPECT_EQ(low_offset(empty_string), 256u);
  // Assigning a low constant to a variable copies it.
  managed_string* var = permanent("x");
  string_assign(var, one_space_string);
  EXPECT_EQ(text_of(var), " ");
  EXPECT_EQ(text_of(one_space_string), " ");
}

struct list_growth_case {
  const char* name;
  int released_of_three;  // how many of every three strings are released first
  uint32_t capacity_after;
};

class string_list_growth : public string_heap, public ::testing::WithParamInterface<list_growth_case> {};

TEST_P(string_list_growth, removes_holes_then_doubles_only_when_half_full) {
  const list_growth_case& c = GetParam();
  if (string_storage.string_list.capacity != string_list_capacity_at_start)
    GTEST_SKIP() << "needs the list as a fresh process has it";
  std::vector<managed_string*> kept;
  std::vector<managed_string*> all;
  for (uint32_t i = string_storage.string_list.count; i <= string_list_capacity_at_start; ++i)
    all.push_back(permanent(std::to_string(i)));
  ASSERT_EQ(string_storage.string_list.count, string_list_capacity_at_start + 1);
  for (size_t i = 0; i < all.size(); ++i) {
    if (static_cast<int>(i % 3) < c.released_of_three && i + 1 < all.size())
      string_free(all[i]);
    else
      kept.push_back(all[i]);
  }
  managed_string* extra = permanent("extra");
  EXPECT_EQ(string_storage.string_list.capacity, c.capacity_after);
  EXPECT_EQ(extra->list_index + 1, string_storage.string_list.count);
  EXPECT_EQ(string_storage_fault(), nullptr);
  for (size_t i = 0; i < kept.size(); i += 997) {
    ASSERT_EQ(string_storage.string_list.entries[kept[i]->list_index], kept[i]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    cases, string_list_growth,
    ::testing::Values(list_growth_case{"no_holes", 0, 2 * string_list_capacity_at_start},
                      list_growth_case{"half_holes", 1, 2 * string_list_capacity_at_start},
                      list_growth_case{"mostly_holes", 2, string_list_capacity_at_start}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(string_heap, temporary_stack_and_free_records_double_as_they_fill) {
  const int n = 70000;  // more than a record block and more than either capacity
  std::vector<managed_string*> temps;
  for (int i = 0; i < n; ++i) temps.push_back(string_from_c_text("t"));
  EXPECT_EQ(string_storage.temp_string_stack.capacity, 2 * temp_stack_capacity_at_start);
  EXPECT_EQ(temps.back()->temp_index, base + n - 1);
  EXPECT_NE(temps.front(), temps.back());
  release_temp_strings(base, 0);
  EXPECT_EQ(temp_string_count(), base);
  EXPECT_EQ(string_storage.free_record_capacity, 2 * free_record_capacity_at_start);
  // The last record released is the first one handed out again, zeroed.
  managed_string* again = string_from_c_text("u");
  EXPECT_EQ(again, temps.front());
  EXPECT_EQ(again->list_index, 0u);
  EXPECT_EQ(text_of(again), "u");
}

}  // namespace
