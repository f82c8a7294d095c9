// A single's printed text: a sign position, at most seven significant
// digits without trailing zeros, plain while that needs at most seven
// digits before and seven places after the point, else with an exponent.
//
// Infinities and NaN have no digits to count: they are shown as the sign
// position followed by INF (" INF", "-INF"), and every NaN as " NAN".
#include <cmath>
#include <cstdio>
#include <cstring>

#include "runtime/number_text.h"

namespace {

// Shared scratch, overwritten by every call (main routine's thread only).
struct format_scratch {
  char intermediate[32];  // " d.ddddddE+eee", always 14 characters
  char fixed_format[6];   // "% .Nf"
};
format_scratch scratch;

constexpr uint32_t result_capacity = 16;

void set_text(managed_string* r, const char* text, int32_t length) {
  std::memcpy(r->text, text, static_cast<size_t>(length));
  r->length = length;
}

}  // namespace

managed_string* format_single(float value) {
  managed_string* r = string_new_temp(result_capacity, true);
  if (std::isnan(value)) {
    set_text(r, " NAN", 4);
    return r;
  }
  if (std::isinf(value)) {
    set_text(r, value < 0 ? "-INF" : " INF", 4);
    return r;
  }
  const double wide = value;  // exact: all rounding below is of the single's value
  char* t = scratch.intermediate;
  const int written = std::snprintf(t, sizeof scratch.intermediate, "% .6E", wide);
  if (written == 13) {
    // Two exponent digits: widen to three so the positions below are fixed.
    t[14] = '\0';
    t[13] = t[12];
    t[12] = t[11];
    t[11] = '0';
  }

  // Significant digits without trailing zeros, scanning from the last.
  int count = 7;
  for (int p = 8; p >= 1; --p) {
    if (t[p] == '.') continue;
    if (t[p] != '0') break;
    --count;
  }
  if (count == 0) {  // zero of either sign
    set_text(r, " 0", 2);
    return r;
  }

  int e = (t[11] - '0') * 100 + (t[12] - '0') * 10 + (t[13] - '0');
  if (t[10] == '-') e = -e;

  char* out = reinterpret_cast<char*>(r->text);
  if (e <= 6 && e - count >= -8) {
    int places = count - e - 1;
    if (places < 0) places = 0;
    char* f = scratch.fixed_format;
    f[0] = '%';
    f[1] = ' ';
    f[2] = '.';
    f[3] = static_cast<char>('0' + places);
    f[4] = 'f';
    f[5] = '\0';
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int length = std::snprintf(out, result_capacity, f, wide);
#pragma GCC diagnostic pop
    if (out[1] == '0') {  // below 1: no zero before the point
      std::memmove(out + 1, out + 2, static_cast<size_t>(length - 2));
      --length;
    }
    r->length = length;
    return r;
  }

  int length = 0;
  const int mantissa_end = count == 1 ? 1 : count + 1;  // one digit: no point
  for (int p = 0; p <= mantissa_end; ++p) out[length++] = t[p];
  out[length++] = t[9];
  out[length++] = t[10];
  if (e < -99 || e > 99) out[length++] = t[11];
  out[length++] = t[12];
  out[length++] = t[13];
  r->length = length;
  return r;
}
