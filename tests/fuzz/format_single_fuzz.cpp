// Formats arbitrary singles and checks the text: its shape (sign position,
// at most seven digits, no trailing zeros, no zero before the point, two
// exponent digits), that it means the same decimal as the seven-digit
// rounding, and that it reads back to the same single when seven digits
// suffice for that.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/number_text.h"
#include "tests/fuzz/fuzz_setup.h"

namespace {

[[noreturn]] void fail(const char* what, float value, const std::string& text) {
  std::fprintf(stderr, "%s: %.9g gave \"%s\"\n", what, static_cast<double>(value), text.c_str());
  std::abort();
}

void check_shape(float value, const std::string& text) {
  if (text.size() < 2 || text.size() > 13) fail("length", value, text);
  if (text[0] != ' ' && text[0] != '-') fail("sign position", value, text);
  if ((text[0] == '-') != std::signbit(value) && value != 0) fail("sign", value, text);
  const size_t e = text.find('E');
  const std::string mantissa = text.substr(1, e == std::string::npos ? std::string::npos : e - 1);
  int digits = 0;
  for (char c : mantissa) {
    if (c >= '0' && c <= '9') ++digits;
    else if (c != '.') fail("mantissa character", value, text);
  }
  if (digits < 1 || digits > 7) fail("digit count", value, text);
  if (mantissa.size() > 1 && mantissa[0] == '0') fail("zero before the point", value, text);
  if (mantissa.find('.') != std::string::npos && mantissa.back() == '0') fail("trailing zero", value, text);
  if (mantissa.back() == '.') fail("point without digits", value, text);
  if (e != std::string::npos) {
    if (text.size() - e != 4 || (text[e + 1] != '+' && text[e + 1] != '-')) fail("exponent form", value, text);
    if (mantissa.size() > 1 && mantissa[1] != '.') fail("mantissa not normalised", value, text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  prepare_fuzz_process();
  if (size < 4) return 0;
  float value;
  std::memcpy(&value, data, sizeof value);
  const uint32_t base = temp_string_count();
  managed_string* s = format_single(value);
  const std::string text(reinterpret_cast<const char*>(s->text), static_cast<size_t>(s->length));
  release_temp_strings(base, 0);

  if (std::isnan(value)) {
    if (text != " NAN") fail("not a number", value, text);
    return 0;
  }
  if (std::isinf(value)) {
    if (text != (value < 0 ? "-INF" : " INF")) fail("infinity", value, text);
    return 0;
  }
  check_shape(value, text);
  char rounded[32];
  std::snprintf(rounded, sizeof rounded, "%.6E", static_cast<double>(value));
  if (std::strtod(text.c_str(), nullptr) != std::strtod(rounded, nullptr)) fail("not the seven-digit value", value, text);
  if (std::strtof(rounded, nullptr) == value && std::strtof(text.c_str(), nullptr) != value)
    fail("round trip", value, text);
  return 0;
}
