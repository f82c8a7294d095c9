// The arithmetic of the drawing layer, without GL: padding to powers of
// two, texture coordinates with their insets, the mapping of a destination
// through the placement, the batch's growth and the handle list.
#include <gtest/gtest.h>

#include <vector>

#include "host/texture_drawing.h"

namespace {

TEST(padding, sizes_round_up_to_powers_of_two) {
  const struct {
    int32_t n, padded;
  } cases[] = {{1, 1}, {2, 2}, {3, 4}, {400, 512}, {512, 512}, {513, 1024}, {640, 1024}};
  for (const auto& c : cases) EXPECT_EQ(padded_size(c.n), c.padded) << c.n;
}

TEST(padding, last_column_and_row_repeat_once) {
  const uint32_t src[] = {1, 2, 3,
                          4, 5, 6};
  std::vector<uint32_t> dst(4 * 4, 0xDEAD);
  pad_pixels(src, 3, 2, dst.data(), 4, 4);
  const std::vector<uint32_t> expected = {1, 2, 3, 3,
                                          4, 5, 6, 6,
                                          4, 5, 6, 6,
                                          0, 0, 0, 0};
  EXPECT_EQ(dst, expected);
}

TEST(texture_coordinates, padded_frame_covers_only_its_texels) {
  // 640 by 400 stored as 1024 by 512.
  float u1, u2, v1, v2;
  texture_span(0, 639, 1024, u1, u2);
  texture_span(0, 399, 512, v1, v2);
  EXPECT_FLOAT_EQ(u1, 0.01f / 1024);
  EXPECT_FLOAT_EQ(u2, 639.99f / 1024);
  EXPECT_FLOAT_EQ(v1, 0.01f / 512);
  EXPECT_FLOAT_EQ(v2, 399.99f / 512);
}

TEST(texture_coordinates, mirrored_source_keeps_the_inset_on_the_smaller_corner) {
  float from, to;
  texture_span(639, 0, 640, from, to);
  EXPECT_FLOAT_EQ(from, 639.99f / 640);
  EXPECT_FLOAT_EQ(to, 0.01f / 640);
}

struct mapping_case {
  const char* name;
  draw_placement placement;
  int32_t x1, y1, x2, y2;
  client_rect expected;
};

class destination_mapping : public testing::TestWithParam<mapping_case> {};

TEST_P(destination_mapping, corners_through_the_placement) {
  const mapping_case& c = GetParam();
  const client_rect r = map_destination(c.placement, c.x1, c.y1, c.x2, c.y2);
  EXPECT_EQ(r.x1, c.expected.x1);
  EXPECT_EQ(r.y1, c.expected.y1);
  EXPECT_EQ(r.x2, c.expected.x2);
  EXPECT_EQ(r.y2, c.expected.y2);
}

INSTANTIATE_TEST_SUITE_P(
    cases, destination_mapping,
    testing::Values(
        mapping_case{"identity", {0, 0, 1.0f, 1.0f, 640, 400}, 0, 0, 639, 399, {0, 0, 639, 399}},
        mapping_case{"aspect_1920x1080", {96, 0, 2.7f, 2.7f, 1920, 1080}, 0, 0, 639, 399, {96, 0, 1823, 1079}},
        mapping_case{"aspect_1280x1024", {0, 113, 2.0f, 1.9975f, 1280, 1024}, 0, 0, 639, 399, {0, 113, 1279, 911}},
        // 1.5 and 4.5 go to the even neighbours 2 and 4; 7.5 to 8.
        mapping_case{"ties_to_even_1", {0, 0, 1.5f, 1.5f, 960, 600}, 1, 3, 1, 3, {2, 4, 3, 5}},
        mapping_case{"ties_to_even_2", {10, 20, 1.5f, 1.5f, 960, 600}, 5, 5, 6, 6, {18, 28, 20, 30}}),
    [](const testing::TestParamInfo<mapping_case>& info) { return std::string(info.param.name); });

TEST(triangle_batch, grows_to_twice_plus_room_for_one_quad) {
  triangle_batch b{{}, {}, 0, 0};
  const struct {
    size_t vertices, coords;
  } after[] = {{18, 12}, {54, 36}, {54, 36}, {54, 84}, {126, 84}};
  for (size_t quad = 0; quad < std::size(after); ++quad) {
    batch_add_quad(b, 0, 0, 1, 1, 0, 0, 1, 1);
    EXPECT_EQ(b.vertices.size(), after[quad].vertices) << "after quad " << quad + 1;
    EXPECT_EQ(b.tex_coords.size(), after[quad].coords) << "after quad " << quad + 1;
  }
  EXPECT_EQ(b.vertex_count, 60);
  EXPECT_EQ(b.coord_count, 60);
}

TEST(triangle_batch, top_left_takes_the_first_coordinates) {
  triangle_batch b{{}, {}, 0, 0};
  batch_add_quad(b, 10, 20, 30, 40, 0.25f, 0.5f, 0.75f, 1.0f);
  ASSERT_EQ(b.vertex_count, 12);
  for (int v = 0; v < 6; ++v) {
    const int32_t x = b.vertices[2 * v], y = b.vertices[2 * v + 1];
    const float u = b.tex_coords[2 * v], t = b.tex_coords[2 * v + 1];
    EXPECT_TRUE(x == 10 || x == 30);
    EXPECT_TRUE(y == 20 || y == 40);
    EXPECT_EQ(u, x == 10 ? 0.25f : 0.75f) << "vertex " << v;
    EXPECT_EQ(t, y == 20 ? 0.5f : 1.0f) << "vertex " << v;
  }
}

TEST(handle_list, handles_are_non_zero_and_reused_after_removal) {
  handle_list list;
  const int32_t a = list_add(list), b = list_add(list);
  EXPECT_NE(a, 0);
  EXPECT_NE(b, 0);
  EXPECT_NE(a, b);
  list_get(list, a)->width = 7;
  list_remove(list, a);
  EXPECT_EQ(list_get(list, a), nullptr);
  EXPECT_EQ(list_get(list, 0), nullptr);
  EXPECT_EQ(list_get(list, 99), nullptr);
  const int32_t c = list_add(list);
  EXPECT_EQ(c, a);
  EXPECT_EQ(list_get(list, c)->width, 0) << "a reused record starts zeroed";
  EXPECT_NE(list_get(list, b), nullptr);
}

}  // namespace
