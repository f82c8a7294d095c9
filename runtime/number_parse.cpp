// The value of a text: a decimal number with optional sign, point and
// exponent, or an &H / &O integer. Reading stops at the first byte that
// cannot continue the number; no text is rejected.
#include <cstdio>

#include "runtime/error_gate.h"
#include "runtime/number_text.h"

namespace {

constexpr int32_t overflow_error = 6;
constexpr int digit_store_size = 256;
constexpr int max_exponent_digits = 18;
constexpr int max_exact_integer_digits = 18;  // beyond: int64 could overflow

enum class reader_state { start, integer_part, fraction_part, exponent_mark, exponent_part };

// Shared scratch, reset by every call (main routine's thread only).
struct parse_scratch {
  reader_state state;
  bool negative;
  bool exponent_negative;
  int64_t integer_accumulator;
  char digit_store[digit_store_size];
  int stored_digits;
  int64_t significant_count;  // every significant digit, stored or not
  int64_t decimal_position;
  int64_t exponent_accumulator;
  int exponent_digits;
  // Sign, first digit, point, the other stored digits, "E", a signed 64-bit
  // exponent (at most 20 characters) and the terminating zero.
  char normalized[1 + 1 + 1 + (digit_store_size - 1) + 1 + 20 + 1];
};
parse_scratch scratch;

bool is_blank(uint8_t c) { return c == ' ' || c == '\t'; }

int radix_digit(uint8_t c, int radix) {
  if (c >= '0' && c <= '9') return c - '0' < radix ? c - '0' : -1;
  if (radix == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (radix == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads the digits after "&H" / "&O"; the text at amp is the "&".
long double read_radix_integer(const uint8_t* text, int32_t length, int32_t amp) {
  if (length - amp - 1 < 2) return 0;
  int radix;
  switch (text[amp + 1]) {
    case 'H': case 'h': radix = 16; break;
    case 'O': case 'o': radix = 8; break;
    default: return 0;
  }
  const int shift = radix == 16 ? 4 : 3;
  const int max_digits = radix == 16 ? 16 : 22;
  uint64_t accumulator = 0;
  int counted = 0;
  int first = 0;
  for (int32_t i = amp + 2; i < length; ++i) {
    const int d = radix_digit(text[i], radix);
    if (d < 0) break;
    accumulator = (accumulator << shift) + static_cast<uint64_t>(d);
    if (counted > 0 || d != 0) {
      if (counted == 0) first = d;
      ++counted;
    }
    // 22 octal digits carry 64 bits only when the first one is 1.
    if (counted > max_digits || (radix == 8 && counted == max_digits && first != 1)) {
      raise_error(overflow_error);
      return 0;
    }
  }
  return static_cast<long double>(static_cast<int64_t>(accumulator));
}

void integer_digit(parse_scratch& w, int d) {
  if (w.significant_count == 0 && d == 0) return;  // leading zero
  if (w.stored_digits < digit_store_size) w.digit_store[w.stored_digits++] = static_cast<char>('0' + d);
  ++w.significant_count;
  ++w.decimal_position;  // also for digits past the store: the magnitude stays right
  if (w.significant_count <= max_exact_integer_digits) w.integer_accumulator = w.integer_accumulator * 10 + d;
}

void fraction_digit(parse_scratch& w, int d) {
  if (w.significant_count == 0 && d == 0) {
    --w.decimal_position;
    return;
  }
  if (w.stored_digits < digit_store_size) w.digit_store[w.stored_digits++] = static_cast<char>('0' + d);
  ++w.significant_count;
}

// False when the digit ends the reading.
bool exponent_digit(parse_scratch& w, int d) {
  if (w.exponent_digits == 0 && d == 0) return true;
  if (w.exponent_digits == max_exponent_digits) return false;
  w.exponent_accumulator = w.exponent_accumulator * 10 + d;
  ++w.exponent_digits;
  return true;
}

long double read_normalized(parse_scratch& w) {
  if (w.exponent_negative) w.exponent_accumulator = -w.exponent_accumulator;
  char* p = w.normalized;
  if (w.negative) *p++ = '-';
  *p++ = w.digit_store[0];
  if (w.stored_digits > 1) {
    *p++ = '.';
    for (int i = 1; i < w.stored_digits; ++i) *p++ = w.digit_store[i];
  }
  const long long exponent = w.exponent_accumulator + w.decimal_position - 1;
  const size_t room = sizeof w.normalized - static_cast<size_t>(p - w.normalized);
  std::snprintf(p, room, "E%lld", exponent);
  long double value = 0;
  if (std::sscanf(w.normalized, "%Lf", &value) != 1) value = 0;
  return value;
}

}  // namespace

long double parse_number_text(managed_string* s) {
  if (s == nullptr || s->length <= 0) return 0;
  parse_scratch& w = scratch;
  w.state = reader_state::start;
  w.negative = false;
  w.exponent_negative = false;
  w.integer_accumulator = 0;
  w.stored_digits = 0;
  w.significant_count = 0;
  w.decimal_position = 0;
  w.exponent_accumulator = 0;
  w.exponent_digits = 0;

  const uint8_t* text = s->text;
  bool reading = true;
  for (int32_t i = 0; i < s->length && reading; ++i) {
    const uint8_t c = text[i];
    if (is_blank(c)) continue;
    const bool digit = c >= '0' && c <= '9';
    const int d = c - '0';
    switch (w.state) {
      case reader_state::start:
        if (c == '&') return read_radix_integer(text, s->length, i);
        if (c == '-') {
          w.negative = true;
          w.state = reader_state::integer_part;
        } else if (c == '+') {
          w.state = reader_state::integer_part;
        } else if (digit) {
          w.state = reader_state::integer_part;
          integer_digit(w, d);
        } else if (c == '.') {
          w.state = reader_state::fraction_part;
        } else if (c == 'D' || c == 'E' || c == 'd' || c == 'e') {
          w.state = reader_state::exponent_mark;
        } else {
          reading = false;
        }
        break;
      case reader_state::integer_part:
        if (digit) {
          integer_digit(w, d);
        } else if (c == '.') {
          w.state = reader_state::fraction_part;
        } else if (c == 'D' || c == 'E' || c == 'd' || c == 'e') {
          w.state = reader_state::exponent_mark;
        } else {
          reading = false;
        }
        break;
      case reader_state::fraction_part:
        if (digit) {
          fraction_digit(w, d);
        } else if (c == 'D' || c == 'E' || c == 'd' || c == 'e') {
          w.state = reader_state::exponent_mark;
        } else {
          reading = false;
        }
        break;
      case reader_state::exponent_mark:
        if (c == '-') {
          w.exponent_negative = true;
          w.state = reader_state::exponent_part;
        } else if (c == '+') {
          w.state = reader_state::exponent_part;
        } else if (digit) {
          w.state = reader_state::exponent_part;
          reading = exponent_digit(w, d);
        } else {
          reading = false;
        }
        break;
      case reader_state::exponent_part:
        reading = digit && exponent_digit(w, d);
        break;
    }
  }

  if (w.significant_count == 0) return 0;
  if (w.exponent_accumulator == 0 && w.significant_count == w.decimal_position &&
      w.significant_count <= max_exact_integer_digits) {
    const int64_t v = w.negative ? -w.integer_accumulator : w.integer_accumulator;
    return static_cast<long double>(v);
  }
  return read_normalized(w);
}
