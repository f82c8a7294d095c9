/*
 * Turns pixel images into textures and draws rectangles of them as batched triangles in client
 * pixels. A draw looks up its image by handle, maps the rectangle through current_placement,
 * brings the GL state in line with the cache and queues two triangles in draw_batch. GL sees them
 * only when flush_batch runs. The helpers that change cached state therefore flush first, so that
 * queued triangles are drawn with the state they were queued under. Callers flush once more after
 * their last draw.
 */
#include "host/texture_drawing.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "runtime/error_gate.h"

handle_list hardware_images;
// Only render_mode starts at 0 instead of -1. The other fields start at a value that no request
// matches, so the first request for each reaches GL.
render_state render_state_cache{-1, -1, 0, -1, -1, -1};
triangle_batch draw_batch{{}, {}, 0, 0};
draw_placement current_placement{0, 0, 1.0f, 1.0f, 640, 400};
bool framebuffer_objects_supported = false;

namespace {
texture_upload_fn upload_hook = nullptr;
}

// ---- handle list -----------------------------------------------------------

int32_t list_add(handle_list& list) {
  // The lowest free slot wins and the handle is the index plus one, which keeps 0 free to mean
  // "none". With handles 1 to 3 in use and 2 removed, the next add returns 2 again. Growing the
  // vector can move the records, so pointers from list_get must not be kept across an add.
  size_t i = 0;
  while (i < list.in_use.size() && list.in_use[i]) ++i;
  if (i == list.in_use.size()) {
    list.records.push_back(hardware_image{});
    list.in_use.push_back(0);
  }
  list.records[i] = hardware_image{};
  list.in_use[i] = 1;
  return static_cast<int32_t>(i + 1);
}

hardware_image* list_get(handle_list& list, int32_t handle) {
  if (handle <= 0 || static_cast<size_t>(handle) > list.in_use.size()) return nullptr;
  if (!list.in_use[handle - 1]) return nullptr;
  return &list.records[handle - 1];
}

void list_remove(handle_list& list, int32_t handle) {
  // The record itself stays until list_add reuses the slot; an unknown handle is ignored.
  if (list_get(list, handle)) list.in_use[handle - 1] = 0;
}

// ---- pure geometry ---------------------------------------------------------

void batch_reserve(triangle_batch& b) {
  // A quad needs 12 vertex values and 8 coordinates, so the 18 and 12 asked for here leave a
  // margin. Starting empty, the vertex array grows to 18, then to 54 when the second quad arrives
  // (12 + 18 > 18).
  if (b.vertex_count + 18 > static_cast<int32_t>(b.vertices.size()))
    b.vertices.resize(b.vertices.size() * 2 + 18);
  if (b.coord_count + 12 > static_cast<int32_t>(b.tex_coords.size()))
    b.tex_coords.resize(b.tex_coords.size() * 2 + 12);
}

void batch_add_quad(triangle_batch& b, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                    float u1, float v1, float u2, float v2) {
  batch_reserve(b);
  // Corner order is top-left, top-right, bottom-left, then top-right, bottom-right, bottom-left.
  // All four tables must keep the same order, or texture corners land on the wrong vertices.
  const int32_t xs[6] = {x1, x2, x1, x2, x2, x1};
  const int32_t ys[6] = {y1, y1, y2, y1, y2, y2};
  const float us[6] = {u1, u2, u1, u2, u2, u1};
  const float vs[6] = {v1, v1, v2, v1, v2, v2};
  for (int k = 0; k < 6; ++k) {
    b.vertices[b.vertex_count++] = xs[k];
    b.vertices[b.vertex_count++] = ys[k];
    b.tex_coords[b.coord_count++] = us[k];
    b.tex_coords[b.coord_count++] = vs[k];
  }
}

client_rect map_destination(const draw_placement& p, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // The scaled corner is a single, rounded half to even (the default mode).
  const float sx = static_cast<float>(x1) * p.scale_x;
  const float sy = static_cast<float>(y1) * p.scale_y;
  client_rect r;
  r.x1 = static_cast<int32_t>(std::nearbyint(sx)) + p.offset_x;
  r.y1 = static_cast<int32_t>(std::nearbyint(sy)) + p.offset_y;
  // The size is scaled separately from the corner. With scale 1.5 and one pixel at x = 1, the
  // corner 1.5 rounds to 2, the width 1.5 + 0.99 is cut to 2, and the result covers 2 to 3.
  const float w = static_cast<float>(std::abs(x2 - x1) + 1) * p.scale_x;
  const float h = static_cast<float>(std::abs(y2 - y1) + 1) * p.scale_y;
  r.x2 = r.x1 + static_cast<int32_t>(static_cast<double>(w) + 0.99) - 1;
  r.y2 = r.y1 + static_cast<int32_t>(static_cast<double>(h) + 0.99) - 1;
  return r;
}

void texture_span(int32_t a, int32_t b, int32_t size, float& from, float& to) {
  // The insets keep both ends inside the outer texels, so sampling does not slip to a neighbour.
  // Pixels 0 to 639 of 640 give 0.01/640 to 639.99/640; the reversed range gives the same two
  // values swapped, which mirrors the image.
  const double s = size;
  if (a <= b) {
    from = static_cast<float>((a + 0.01) / s);
    to = static_cast<float>((b + 0.99) / s);
  } else {
    from = static_cast<float>((a + 0.99) / s);
    to = static_cast<float>((b + 0.01) / s);
  }
}

int32_t padded_size(int32_t n) {
  // 400 gives 512 and 640 gives 1024; a power of two is returned unchanged.
  int32_t p = 1;
  while (p < n) p <<= 1;
  return p;
}

void pad_pixels(const uint32_t* src, int32_t w, int32_t h, uint32_t* dst, int32_t pw, int32_t ph) {
  std::memset(dst, 0, static_cast<size_t>(pw) * ph * 4);
  for (int32_t y = 0; y < h; ++y) {
    std::memcpy(dst + static_cast<size_t>(y) * pw, src + static_cast<size_t>(y) * w, static_cast<size_t>(w) * 4);
    // The repeated texel keeps linear filtering at the image's edge from mixing in the zero
    // padding. Columns come before the row copy below, so that the copied row also carries the
    // corner texel.
    if (pw > w) dst[static_cast<size_t>(y) * pw + w] = src[static_cast<size_t>(y) * w + w - 1];
  }
  if (ph > h)
    std::memcpy(dst + static_cast<size_t>(h) * pw, dst + static_cast<size_t>(h - 1) * pw, static_cast<size_t>(pw) * 4);
}

// ---- state cache -----------------------------------------------------------

void render_state_reset() { render_state_cache = render_state{-1, -1, 0, -1, -1, -1}; }

void flush_batch() {
  triangle_batch& b = draw_batch;
  if (b.vertex_count == 0) return;
  // The array addresses are handed over at each flush because batch_reserve may have moved the
  // arrays. Two values make a vertex, so one quad's 12 values draw 6 vertices. Resetting the
  // counts keeps the storage for the next batch.
  glVertexPointer(2, GL_INT, 0, b.vertices.data());
  glTexCoordPointer(2, GL_FLOAT, 0, b.tex_coords.data());
  glDrawArrays(GL_TRIANGLES, 0, b.vertex_count / 2);
  b.vertex_count = 0;
  b.coord_count = 0;
}

void drop_render_mode() {
  if (render_state_cache.render_mode == 0) return;
  flush_batch();
  render_state_cache.render_mode = 0;
}

namespace {

void bind_texture(int32_t texture) {
  if (render_state_cache.bound_texture == texture) return;
  // Queued triangles sample whatever texture is bound when they are drawn, so they must go out
  // before the binding changes.
  flush_batch();
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
  render_state_cache.bound_texture = texture;
}

void set_blend_function() {
  // The separate form blends colour as usual but adds source alpha to the target's alpha. The
  // pointer is tested too, since the function can be called only if it was loaded.
  if (framebuffer_objects_supported && glBlendFuncSeparateEXT)
    glBlendFuncSeparateEXT(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
  else
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void set_blending(int32_t on) {
  if (render_state_cache.blending == on) return;
  flush_batch();
  if (on) glEnable(GL_BLEND); else glDisable(GL_BLEND);
  render_state_cache.blending = on;
}

void depth_off() {
  if (render_state_cache.depth_mode == 0) return;
  flush_batch();
  glDisable(GL_DEPTH_TEST);
  // The alpha test is set to pass everything under the same cached field, so code that changes
  // either setting must keep depth_mode in step.
  glAlphaFunc(GL_ALWAYS, 0);
  render_state_cache.depth_mode = 0;
}

void culling_off() {
  if (render_state_cache.culling == 0) return;
  flush_batch();
  glDisable(GL_CULL_FACE);
  render_state_cache.culling = 0;
}

void enter_2d_mode() {
  // The client size is read only on entry. After a size change drop_render_mode has to run, or the
  // old projection and viewport stay in use.
  if (render_state_cache.render_mode == 1) return;
  flush_batch();
  const int32_t cw = current_placement.client_width, ch = current_placement.client_height;
  glColor4f(1, 1, 1, 1);
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  set_blend_function();
  // Blending was switched on directly above, so the cache must be told; otherwise a later
  // set_blending(0) could be skipped.
  render_state_cache.blending = 1;
  glEnable(GL_TEXTURE_2D);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glCullFace(GL_BACK);
  // Client pixels, origin top-left, y growing downward.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, cw, 0, ch, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // The translation reaches the vertices first, then the flip: y becomes ch - y. With ch = 400,
  // row 0 maps to 400, the top of the projection, and row 400 to 0.
  glScalef(1, -1, 1);
  glTranslatef(0, static_cast<GLfloat>(-ch), 0);
  glViewport(0, 0, cw, ch);
  render_state_cache.render_mode = 1;
}

void set_filters(hardware_image& img, int32_t filter) {
  // GL keeps filters per texture, hence the cache in the image and not in render_state. The
  // image's texture must already be bound. The first call matters even for a plain draw: a new
  // texture's default minifying filter expects mipmaps.
  if (img.min_filter != filter) {
    flush_batch();
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLfloat>(filter));
    img.min_filter = filter;
  }
  if (img.mag_filter != filter) {
    flush_batch();
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLfloat>(filter));
    img.mag_filter = filter;
  }
}

void set_wrap(hardware_image& img) {
  if (img.wrap_mode == GL_CLAMP_TO_EDGE) return;
  flush_batch();
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  img.wrap_mode = GL_CLAMP_TO_EDGE;
}

uint32_t upload(upload_kind kind, int32_t w, int32_t h, const uint32_t* pixels) {
  return upload_hook ? upload_hook(kind, w, h, pixels) : gl_texture_upload(kind, w, h, pixels);
}

}  // namespace

void bind_window_target() {
  if (render_state_cache.target == 0) return;
  flush_batch();
  if (framebuffer_objects_supported && glBindFramebufferEXT) glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  render_state_cache.target = 0;
}

// ---- images ----------------------------------------------------------------

uint32_t gl_texture_upload(upload_kind kind, int32_t w, int32_t h, const uint32_t* pixels) {
  // Each glGetError call clears one recorded error, so it is repeated until none is left.
  while (glGetError() != GL_NO_ERROR) {
  }  // an older error must not count against this upload
  if (kind == upload_kind::mipmaps) {
    const GLint r = gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, w, h, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    const GLenum e = glGetError();
    // GLU reports its own error code; when that is zero, a GL error still counts as failure.
    return r != 0 ? static_cast<uint32_t>(r) : e;
  }
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
  return glGetError();
}

void set_texture_upload_hook(texture_upload_fn hook) { upload_hook = hook; }

int32_t make_hardware_image(int32_t width, int32_t height, const uint32_t* pixels) {
  const int32_t handle = list_add(hardware_images);
  GLuint name = 0;
  glGenTextures(1, &name);
  // Going through the cache draws pending triangles before the new texture takes over the binding.
  bind_texture(static_cast<int32_t>(name));

  hardware_image img{};
  img.width = width;
  img.height = height;
  img.texture = name;
  img.min_filter = img.mag_filter = img.wrap_mode = -1;
  img.storage = image_stored_as_is;
  img.stored_width = width;
  img.stored_height = height;

  if (upload(upload_kind::as_is, width, height, pixels) != 0) {
    const int32_t pw = padded_size(width), ph = padded_size(height);
    uint32_t* padded = static_cast<uint32_t*>(std::malloc(static_cast<size_t>(pw) * ph * 4));
    // Starts as a failure, so a failed allocation takes the same path to mipmaps as a failed
    // padded upload.
    uint32_t err = 1;
    if (padded) {
      pad_pixels(pixels, width, height, padded, pw, ph);
      err = upload(upload_kind::padded, pw, ph, padded);
      std::free(padded);
    }
    if (err == 0) {
      img.storage = image_stored_padded;
      img.stored_width = pw;
      img.stored_height = ph;
    } else {
      const uint32_t e = upload(upload_kind::mipmaps, width, height, pixels);
      if (e != 0) {
        show_alert("gluBuild2DMipmaps failed");
        show_alert(static_cast<int32_t>(e));
      }
      // The stored size stays the image's own, because the mipmap builder stretches the image over
      // the whole texture and coordinates need no padding correction. The handle is returned even
      // when this last attempt fails, after the alerts.
      img.storage = image_stored_mipmaps;
    }
  }
  *list_get(hardware_images, handle) = img;

  flush_batch();
  glBindTexture(GL_TEXTURE_2D, 0);
  // With the cache at "none", the next draw binds its texture afresh.
  render_state_cache.bound_texture = -1;
  return handle;
}

void free_hardware_img(int32_t handle) {
  hardware_image* img = list_get(hardware_images, handle);
  if (!img) {
    show_alert("free_hardware_img: image does not exist");
    return;
  }
  // The queue may still hold triangles using this texture, so they are drawn before it is deleted.
  // The cached binding is forgotten because GL may give the same name to a later texture, whose
  // bind would then be skipped.
  flush_batch();
  if (render_state_cache.bound_texture == static_cast<int32_t>(img->texture)) render_state_cache.bound_texture = -1;
  glDeleteTextures(1, &img->texture);
  list_remove(hardware_images, handle);
}

// ---- drawing ---------------------------------------------------------------

void draw_image_rect(int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t handle,
                     int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, bool blend, bool smooth) {
  hardware_image* img = list_get(hardware_images, handle);
  if (!img) return;
  // Reversed corners mirror the draw: swap the source with the destination.
  if (dx1 > dx2) {
    std::swap(dx1, dx2);
    std::swap(sx1, sx2);
  }
  if (dy1 > dy2) {
    std::swap(dy1, dy2);
    std::swap(sy1, sy2);
  }
  bind_window_target();
  enter_2d_mode();
  const client_rect r = map_destination(current_placement, dx1, dy1, dx2, dy2);

  // Filters and wrap mode act on the bound texture, so the bind comes first. All state is settled
  // before the quad is queued, since any of these calls may flush.
  bind_texture(static_cast<int32_t>(img->texture));
  set_filters(*img, (smooth || img->smoothing == 2) ? GL_LINEAR : GL_NEAREST);
  set_blending(blend ? 1 : 0);
  depth_off();
  culling_off();
  set_wrap(*img);

  float u1, u2, v1, v2;
  // Dividing by the stored size limits a padded image to its real part: 640 pixels stored in 1024
  // end at 639.99/1024.
  texture_span(sx1, sx2, img->stored_width, u1, u2);
  texture_span(sy1, sy2, img->stored_height, v1, v2);
  // The mapped corners are inclusive while the quad's far edges are exclusive, hence the + 1.
  batch_add_quad(draw_batch, r.x1, r.y1, r.x2 + 1, r.y2 + 1, u1, v1, u2, v2);
}
