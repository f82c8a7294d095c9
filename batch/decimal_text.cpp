#include "batch/decimal_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

constexpr double powers_of_ten[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
constexpr int64_t whole_powers_of_ten[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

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

}  // namespace

void append_decimal(double value, int decimals, std::string& out) {
  if (!std::isfinite(value)) return;
  const double scaled = value * powers_of_ten[decimals];
  const double below = std::floor(scaled);
  // The product is within a unit in its last place of the exact scaled
  // value: away from a half it rounds as the exact value does, and the
  // digits come from a whole number without printf.
  if (!(std::fabs(scaled) < 1e9) || std::fabs(scaled - below - 0.5) <= 1e-6) {
    append_printed(value, decimals, out);
    return;
  }
  int64_t units = static_cast<int64_t>(scaled - below > 0.5 ? below + 1 : below);
  if (units == 0) {
    out += '0';
    return;
  }
  if (units < 0) {
    out += '-';
    units = -units;
  }
  int64_t whole = units / whole_powers_of_ten[decimals];
  int64_t fraction = units - whole * whole_powers_of_ten[decimals];
  int places = decimals;
  while (places > 0 && fraction % 10 == 0) {
    fraction /= 10;
    --places;
  }
  char text[40];
  char* end = std::to_chars(text, text + 20, whole).ptr;
  if (places > 0) {
    *end++ = '.';
    char* last = end + places;
    for (char* p = last - 1; p >= end; --p) {
      *p = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    end = last;
  }
  out.append(text, static_cast<size_t>(end - text));
}
