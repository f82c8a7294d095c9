#pragma once
// A small two-dimensional drawing layer on OpenGL: pixel images become
// textures behind integer handles, image rectangles are drawn onto the
// window through a batch of textured triangles, and every state change goes
// through a cache so a repeated presentation issues almost no GL calls.
// Window thread only (it owns the GL context).
#include <cstdint>
#include <vector>

// One texture. Filters and wrap mode are -1 until first set.
struct hardware_image {
  int32_t width;
  int32_t height;
  uint32_t texture;
  int32_t storage;          // image_stored_* below
  int32_t stored_width;
  int32_t stored_height;
  int32_t min_filter;
  int32_t mag_filter;
  int32_t wrap_mode;
  int32_t smoothing;        // 2 would mean linear filtering; 0 here
};

enum : int32_t { image_stored_as_is = 0, image_stored_padded = 1, image_stored_mipmaps = 2 };

// Records behind non-zero handles; a freed slot is reused by the next add.
struct handle_list {
  std::vector<hardware_image> records;
  std::vector<uint8_t> in_use;
};
extern handle_list hardware_images;

int32_t list_add(handle_list& list);                       // a fresh, zeroed record
hardware_image* list_get(handle_list& list, int32_t handle);  // nullptr when none
void list_remove(handle_list& list, int32_t handle);

// Cached GL state: -1 means not known yet.
struct render_state {
  int32_t target;        // -1 unset, 0 the window
  int32_t bound_texture; // -1 none
  int32_t render_mode;   // 0 none, 1 two-dimensional
  int32_t blending;      // -1 unset, 0 off, 1 on
  int32_t depth_mode;    // -1 unset, 0 off
  int32_t culling;       // -1 unset, 0 off
};
extern render_state render_state_cache;
void render_state_reset();            // start-up: everything unknown
// Forgets the render mode (after a reshape) so the next draw sets up the
// projection and viewport again; the batch is drawn first.
void drop_render_mode();

// Vertex batch: two integers and two texture coordinates per vertex. The
// arrays only grow (see batch_reserve) and `*_count` counts values.
struct triangle_batch {
  std::vector<int32_t> vertices;
  std::vector<float> tex_coords;
  int32_t vertex_count;
  int32_t coord_count;
};
extern triangle_batch draw_batch;

// Makes room for one more quad: the vertex array grows to twice plus 18
// when 18 more values do not fit, the coordinate array to twice plus 12.
void batch_reserve(triangle_batch& b);
// Appends two triangles covering [x1, x2) by [y1, y2) with the texture
// coordinates (u1, v1) at the top-left and (u2, v2) at the bottom-right.
void batch_add_quad(triangle_batch& b, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                    float u1, float v1, float u2, float v2);

// Where frame pixels land in the client area; set by the presentation.
struct draw_placement {
  int32_t offset_x;
  int32_t offset_y;
  float scale_x;
  float scale_y;
  int32_t client_width;
  int32_t client_height;
};
extern draw_placement current_placement;

// Destination rectangle in client pixels (inclusive corners).
struct client_rect {
  int32_t x1, y1, x2, y2;
};
// Maps an ordered destination rectangle in frame pixels through p: scaled
// corner rounded half to even, size scaled and rounded up from .01.
client_rect map_destination(const draw_placement& p, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Texture coordinate range for source pixels a..b of a texture stored with
// `size` texels: the smaller end gets the 0.01 inset, the larger 0.99.
void texture_span(int32_t a, int32_t b, int32_t size, float& from, float& to);

// Smallest power of two not below n (n >= 1).
int32_t padded_size(int32_t n);
// Copies a w by h image into a pw by ph one (pw >= w, ph >= h), repeating
// the last column once to its right and the last row once below it; the
// rest is zero.
void pad_pixels(const uint32_t* src, int32_t w, int32_t h, uint32_t* dst, int32_t pw, int32_t ph);

// The three ways of storing a texture, tried in this order.
enum class upload_kind { as_is, padded, mipmaps };
// Uploads into the bound texture; returns the GL error, 0 on success.
using texture_upload_fn = uint32_t (*)(upload_kind kind, int32_t width, int32_t height, const uint32_t* pixels);
uint32_t gl_texture_upload(upload_kind kind, int32_t width, int32_t height, const uint32_t* pixels);
// Tests make uploads fail through this; nullptr restores the real upload.
void set_texture_upload_hook(texture_upload_fn hook);

// Set at start-up from the GL extension check.
extern bool framebuffer_objects_supported;

int32_t make_hardware_image(int32_t width, int32_t height, const uint32_t* pixels);
void free_hardware_img(int32_t handle);

// Binds the window as the render target (through the cache).
void bind_window_target();
void draw_image_rect(int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t handle,
                     int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, bool blend, bool smooth);
void flush_batch();
