// Reads arbitrary bytes as a number and compares with independent readers:
// the C library's strtold for decimal texts, a 128-bit accumulator for &H
// and &O integers (overflow exactly when the value needs more than 64 bits).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/lifecycle_flags.h"
#include "runtime/number_text.h"
#include "tests/fuzz/fuzz_setup.h"

namespace {

bool is_blank(uint8_t c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

struct expectation {
  bool known;
  long double value;
  bool overflow;
};

expectation expect_radix(const uint8_t* data, size_t size, size_t amp) {
  if (size - amp - 1 < 2) return {true, 0, false};
  const char letter = static_cast<char>(data[amp + 1]);
  const int radix = (letter == 'H' || letter == 'h') ? 16 : (letter == 'O' || letter == 'o') ? 8 : 0;
  if (radix == 0) return {true, 0, false};
  unsigned __int128 value = 0;
  for (size_t i = amp + 2; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    int d = -1;
    if (is_digit(c)) d = c - '0';
    else if (radix == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (radix == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0 || d >= radix) break;
    value = value * static_cast<unsigned>(radix) + static_cast<unsigned>(d);
    if (value >> 64) return {true, 0, true};
  }
  return {true, static_cast<long double>(static_cast<int64_t>(static_cast<uint64_t>(value))), false};
}

expectation expect_decimal(const uint8_t* data, size_t size) {
  // Blanks and tabs are passed over anywhere: drop them, then take the
  // longest prefix of the usual decimal form ("D" stands for "E").
  std::string text;
  for (size_t i = 0; i < size; ++i)
    if (!is_blank(data[i])) text.push_back(static_cast<char>(data[i]));
  size_t p = 0;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
  while (p < text.size() && is_digit(text[p])) ++p;
  if (p < text.size() && text[p] == '.') {
    ++p;
    while (p < text.size() && is_digit(text[p])) ++p;
  }
  std::string number = text.substr(0, p);
  if (p < text.size() && (text[p] == 'E' || text[p] == 'e' || text[p] == 'D' || text[p] == 'd')) {
    size_t q = p + 1;
    std::string exponent = "E";
    if (q < text.size() && (text[q] == '+' || text[q] == '-')) exponent.push_back(text[q++]);
    size_t significant = 0;
    while (q < text.size() && is_digit(text[q])) {
      if (significant > 0 || text[q] != '0') ++significant;
      exponent.push_back(text[q++]);
    }
    // Past 18 exponent digits the reader stops early; too long to predict here.
    if (significant > 18) return {false, 0, false};
    number += exponent;
  }
  // Past 256 significant digits the reader keeps only the magnitude.
  if (number.size() > 200) return {false, 0, false};
  return {true, std::strtold(number.c_str(), nullptr), false};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  prepare_fuzz_process();
  if (size > 100000) return 0;
  pending_error.store(0);
  const uint32_t base = temp_string_count();
  managed_string* s = string_from_text(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
  const long double value = parse_number_text(s);

  size_t first = 0;
  while (first < size && is_blank(data[first])) ++first;
  const expectation e = (first < size && data[first] == '&') ? expect_radix(data, size, first) : expect_decimal(data, size);
  if (e.known) {
    const bool overflow = pending_error.load() == 6;
    if (overflow != e.overflow || !(value == e.value || (value != value && e.value != e.value))) {
      std::fprintf(stderr, "read %Lg (error %u), expected %Lg (overflow %d)\n", value, pending_error.load(), e.value,
                   e.overflow);
      std::abort();
    }
  }
  release_temp_strings(base, 0);
  return 0;
}
