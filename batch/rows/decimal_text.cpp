#include "batch/rows/decimal_text.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "runtime/number_text.h"

namespace {

constexpr double powers_of_ten[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
constexpr long double powers_of_five[] = {1, 5, 25, 125, 625};
constexpr long double powers_of_two[] = {1, 2, 4, 8, 16};

// The scaled value's nearest whole number when it lies within a hair of a
// half: 10^d = 5^d 2^d, and a double times 5^d (at most 10 bits for d up
// to 4) fits the 64 bits of an extended significand, so the product is the
// exact value and a tie is a tie, which goes to the even neighbour as
// printf's does.
int64_t exact_nearest(double value, int decimals) {
  const long double exact = static_cast<long double>(value) * powers_of_five[decimals] * powers_of_two[decimals];
  const long double below = std::floor(exact);
  const long double rest = exact - below;
  const auto whole = static_cast<int64_t>(below);
  if (rest > 0.5L) return whole + 1;
  if (rest < 0.5L) return whole;
  return whole % 2 == 0 ? whole : whole + 1;
}

void drop_trailing_zeros(char* text, int& n) {
  bool point = false;
  for (int i = 0; i < n; ++i) point = point || text[i] == '.';
  if (!point) return;
  while (n > 1 && text[n - 1] == '0') --n;
  if (n > 1 && text[n - 1] == '.') --n;
}

// What printf gives, for the values the quick way does not decide.
void append_printed(double value, int decimals, std::string& out) {
  char text[352];
  int n = std::snprintf(text, sizeof text, "%.*f", decimals, value);
  drop_trailing_zeros(text, n);
  if (n == 2 && text[0] == '-' && text[1] == '0') {
    text[0] = '0';
    n = 1;
  }
  out.append(text, static_cast<size_t>(n));
}

constexpr uint64_t powers_of_ten_whole[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
                                            1000000000};

// The digits of a whole number below 10^9 (one for 0): log10 from the bit
// width (1233 / 4096 a hair above log10 2), then one comparison. v | 1 has
// as many digits as v, a power of ten being even.
int digit_count(uint64_t v) {
  const uint64_t w = v | 1;
  const int guess = static_cast<int>((std::bit_width(w) * 1233) >> 12);
  return guess + (w >= powers_of_ten_whole[guess]);
}

// The text of a whole number of units of 10^-D (below 10^9), the point
// before its last D digits, trailing zeros of the fraction dropped; each
// digit written in its place (no copies of a length known only at run
// time); D a constant, so the divisions are multiplications.
template <int D>
char* put_units(uint64_t units, char* p) {
  uint64_t whole = units / powers_of_ten_whole[D];
  uint64_t fraction = units % powers_of_ten_whole[D];
  char* end = p + digit_count(whole);
  char* q = end;
  while (whole >= 100) {
    q -= 2;
    put_two_digits(static_cast<uint32_t>(whole % 100), q);
    whole /= 100;
  }
  if (whole >= 10) {
    q -= 2;
    put_two_digits(static_cast<uint32_t>(whole), q);
  } else {
    *--q = static_cast<char>('0' + whole);
  }
  if (fraction == 0) return end;
  // All D digits of the fraction, then its trailing zeros left off (one
  // digit at least is not a zero).
  *end++ = '.';
  char* f = end + D;
  for (int i = D; i >= 2; i -= 2) {
    f -= 2;
    put_two_digits(static_cast<uint32_t>(fraction % 100), f);
    fraction /= 100;
  }
  if (D % 2 == 1) *--f = static_cast<char>('0' + fraction);
  char* last = end + D;
  while (last[-1] == '0') --last;
  return last;
}

// The finite value rounded to a whole number of units of 10^-decimals, as
// printf rounds it; false for what only printf decides.
bool quick_units(double value, int decimals, int64_t& units) {
  if (decimals > 4) return false;
  const double scaled = value * powers_of_ten[decimals];
  if (!(std::fabs(scaled) < 1e9)) return false;
  // The product is within a unit in its last place of the exact scaled
  // value: away from a half it rounds as the exact value does, and the
  // digits come from a whole number without printf.
  auto below = static_cast<int64_t>(scaled);
  if (static_cast<double>(below) > scaled) --below;
  const double rest = scaled - static_cast<double>(below);
  units = std::fabs(rest - 0.5) <= 1e-6 ? exact_nearest(value, decimals) : rest > 0.5 ? below + 1 : below;
  return true;
}

}  // namespace

char* put_decimal(double value, int decimals, char* out) {
  if (!std::isfinite(value)) return out;
  int64_t units = 0;
  if (!quick_units(value, decimals, units)) return nullptr;
  char* p = out;
  if (units == 0) {
    *p++ = '0';
    return p;
  }
  if (units < 0) *p++ = '-';
  const uint64_t digits = static_cast<uint64_t>(units < 0 ? -units : units);
  switch (decimals) {
    case 0: return put_units<0>(digits, p);
    case 1: return put_units<1>(digits, p);
    case 2: return put_units<2>(digits, p);
    case 3: return put_units<3>(digits, p);
    default: return put_units<4>(digits, p);
  }
}

void append_decimal(double value, int decimals, std::string& out) {
  char text[decimal_quick_room];
  if (const char* end = put_decimal(value, decimals, text))
    out.append(text, static_cast<size_t>(end - text));
  else
    append_printed(value, decimals, out);
}

double decimal_shown(double value, int decimals) {
  // Both the whole number of units and the power of ten are doubles
  // exactly, so their quotient is the double nearest the decimal text, as
  // reading the text gives.
  if (int64_t units = 0; std::isfinite(value) && quick_units(value, decimals, units))
    return static_cast<double>(units) / powers_of_ten[decimals];
  std::string text;
  append_decimal(value, decimals, text);
  double shown = 0;
  std::from_chars(text.data(), text.data() + text.size(), shown);
  return shown;
}
