// The drawing layer on a real GL context: the three uploads in their order
// with a hook that makes some fail, what a padded texture then shows, the
// mirrored draw and the alerts.
#include <GL/glew.h>
#include <GL/freeglut.h>

#include "host/texture_drawing.h"
#include "tests/support/scripted_box.h"
#include "tests/support/xvfb_server.h"

// Before Xlib, whose None macro clashes with a name inside the test library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Decimal 1281, which is why the all_fail case expects an alert with that number as its text.
constexpr uint32_t gl_invalid_value = 0x0501;

// A window with its context current on this thread, drawing set up as the
// presentation does it.
bool open_gl_window() {
  int argc = 1;
  char name[] = "texture_upload_test";
  char* argv[] = {name, nullptr};
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
  glutInitWindowSize(640, 400);
  if (glutCreateWindow("texture test") <= 0) return false;
  // Needs the context that glutCreateWindow has just made current; the extension test after it
  // reads what glewInit found out.
  if (glewInit() != GLEW_OK) return false;
  framebuffer_objects_supported = glewIsSupported("GL_EXT_framebuffer_object");
  render_state_reset();
  // No offset and a scale of 1, so image pixels land one to one on window pixels and can be
  // compared exactly.
  current_placement = draw_placement{0, 0, 1.0f, 1.0f, 640, 400};
  return true;
}

// A private server with the window open for each test; the library lets go
// of its connection before the server goes away.
class gl_window : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server.running() && open_gl_window()); }
  void TearDown() override { glutExit(); }
  xvfb_server server;
};

uint32_t pattern(int x, int y) {
  // Red steps by 7 per column, green by 3 per row and blue by 1 along both, each cut to 8 bits, so
  // a shift by one pixel changes the colour. pattern(639, 0) has red 4473 & 255 = 121 and blue 639
  // & 255 = 127, hence 0xFF79007F.
  return 0xFF000000u | (static_cast<uint32_t>(x * 7 & 255) << 16) | (static_cast<uint32_t>(y * 3 & 255) << 8) |
         static_cast<uint32_t>((x + y) & 255);
}

std::vector<uint32_t> pattern_image(int w, int h) {
  std::vector<uint32_t> p(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p[static_cast<size_t>(y) * w + x] = pattern(x, y);
  return p;
}

// The back buffer as 0x00RRGGBB, rows top first.
std::vector<uint32_t> read_back() {
  std::vector<uint32_t> raw(640 * 400), top_first(640 * 400);
  glFinish();
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, 640, 400, GL_BGRA, GL_UNSIGNED_BYTE, raw.data());
  // OpenGL returns the bottom row first, so row 0 here is raw row 399; the mask drops alpha, which
  // the comparisons leave out.
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x) top_first[y * 640 + x] = raw[(399 - y) * 640 + x] & 0xFFFFFFu;
  return top_first;
}

struct upload_call {
  upload_kind kind;
  int32_t width, height;
  uint32_t last_column_pixel;  // padded uploads: the column after the image
};
std::vector<upload_call> calls;
uint32_t failing_kinds = 0;  // bit per upload_kind

uint32_t scripted_upload(upload_kind kind, int32_t w, int32_t h, const uint32_t* pixels) {
  // Index 640 is the first padding pixel of row 0 in a 1024 wide upload. In a 640 wide one it
  // would be the start of row 1, so only padded uploads are sampled. Recording comes before the
  // failure check, so failed attempts count too.
  calls.push_back({kind, w, h, kind == upload_kind::padded ? pixels[640] : 0});
  if (failing_kinds & (1u << static_cast<int>(kind))) return gl_invalid_value;
  return gl_texture_upload(kind, w, h, pixels);
}

struct fallback_case {
  const char* name;
  // Mask for failing_kinds: 1 fails the as-is upload, 3 the padded one too, 7 all three.
  uint32_t failing;
  int32_t storage;
  int32_t stored_width, stored_height;
  size_t uploads;
  std::vector<std::string> alerts;
};

// WithParamInterface adds the parameter alone; TestWithParam would bring in a second testing::Test
// base beside the one of gl_window.
class upload_fallbacks : public gl_window, public testing::WithParamInterface<fallback_case> {};

TEST_P(upload_fallbacks, stored_as_the_first_upload_that_works) {
  const fallback_case& c = GetParam();
  script_message_boxes({});
  failing_kinds = c.failing;
  set_texture_upload_hook(scripted_upload);

  const std::vector<uint32_t> image = pattern_image(640, 400);
  const int32_t handle = make_hardware_image(640, 400, image.data());
  ASSERT_NE(handle, 0);
  const hardware_image* img = list_get(hardware_images, handle);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->storage, c.storage);
  EXPECT_EQ(img->stored_width, c.stored_width);
  EXPECT_EQ(img->stored_height, c.stored_height);
  EXPECT_EQ(render_state_cache.bound_texture, -1) << "the texture is unbound afterwards";

  ASSERT_EQ(calls.size(), c.uploads);
  const upload_kind order[] = {upload_kind::as_is, upload_kind::padded, upload_kind::mipmaps};
  for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].kind, order[i]) << "upload " << i;
  if (calls.size() > 1) {
    EXPECT_EQ(calls[1].width, 1024);
    EXPECT_EQ(calls[1].height, 512);
    // A copy of the edge keeps filtering at the right side from mixing in a foreign colour.
    EXPECT_EQ(calls[1].last_column_pixel, pattern(639, 0)) << "the last column repeats";
  }
  std::vector<std::string> alerts;
  for (const shown_box& b : shown_boxes()) alerts.push_back(b.caption + ": " + b.text);
  EXPECT_EQ(alerts, c.alerts);
  set_texture_upload_hook(nullptr);
}

// Even when all three uploads fail, the handle is valid and storage is mipmaps, the last kind
// tried; only the alerts tell the difference.
INSTANTIATE_TEST_SUITE_P(
    cases, upload_fallbacks,
    testing::Values(fallback_case{"as_is", 0, image_stored_as_is, 640, 400, 1, {}},
                    fallback_case{"padded", 1, image_stored_padded, 1024, 512, 2, {}},
                    fallback_case{"mipmaps", 3, image_stored_mipmaps, 640, 400, 3, {}},
                    fallback_case{"all_fail", 7, image_stored_mipmaps, 640, 400, 3,
                                  {"Alert: gluBuild2DMipmaps failed", "Alert: 1281"}}),
    [](const testing::TestParamInfo<fallback_case>& info) { return std::string(info.param.name); });

// Draws a 640 by 400 image over the whole client area and reads it back.
std::vector<uint32_t> draw_full(uint32_t failing, bool mirrored) {
  failing_kinds = failing;
  set_texture_upload_hook(scripted_upload);
  const std::vector<uint32_t> image = pattern_image(640, 400);
  const int32_t handle = make_hardware_image(640, 400, image.data());
  set_texture_upload_hook(nullptr);
  bind_window_target();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Corners are inclusive, so 0 to 639 covers 640 columns; swapping only the x corners of the
  // destination mirrors left to right.
  if (mirrored)
    draw_image_rect(639, 0, 0, 399, handle, 0, 0, 639, 399, false, false);
  else
    draw_image_rect(0, 0, 639, 399, handle, 0, 0, 639, 399, false, false);
  flush_batch();
  return read_back();
}

TEST_F(gl_window, padded_texture_shows_exactly_the_image) {
  // Mask 1 forces the 1024 by 512 texture, of which the image fills 640/1024 = 0.625 across and
  // 400/512 = 0.78125 down; wrong texture coordinates would show padding or a shifted picture.
  const std::vector<uint32_t> shown = draw_full(1, false);
  // Counts all mismatches but reports only the first five, since wrong++ runs just when the
  // colours differ.
  int wrong = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x)
      if (shown[y * 640 + x] != (pattern(x, y) & 0xFFFFFFu) && wrong++ < 5)
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << shown[y * 640 + x];
  EXPECT_EQ(wrong, 0);
}

TEST_F(gl_window, reversed_destination_corners_mirror_the_image) {
  const std::vector<uint32_t> shown = draw_full(0, true);
  const struct {
    int x, y;
  } spots[] = {{0, 0}, {639, 0}, {1, 17}, {320, 200}, {638, 399}};
  // Column x must show source column 639 - x, so the spot 1,17 shows pattern(638, 17); an error of
  // one column would fail here.
  for (const auto& s : spots)
    EXPECT_EQ(shown[s.y * 640 + s.x], pattern(639 - s.x, s.y) & 0xFFFFFFu) << s.x << "," << s.y;
}

TEST_F(gl_window, freeing_an_unknown_image_alerts_and_frees_nothing) {
  script_message_boxes({});
  const uint32_t pixel = 0;
  const int32_t handle = make_hardware_image(1, 1, &pixel);
  // Only one image was made in this test, so the next handle belongs to none.
  free_hardware_img(handle + 1);
  ASSERT_EQ(shown_boxes().size(), 1u);
  EXPECT_EQ(shown_boxes()[0].text, "free_hardware_img: image does not exist");
  EXPECT_NE(list_get(hardware_images, handle), nullptr);
  free_hardware_img(handle);
  EXPECT_EQ(list_get(hardware_images, handle), nullptr);
  // Still the one alert: freeing a known image reports nothing.
  EXPECT_EQ(shown_boxes().size(), 1u);
}

}  // namespace
