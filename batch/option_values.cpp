#include "batch/option_values.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace {

template <typename T>
bool read_number(const std::string& text, T& value) {
  std::string_view t = text;
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);  // from_chars takes a minus only
  if (t.empty() || t[0] == '+') return false;
  T v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
  if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

}  // namespace

bool read_decimal(const std::string& text, double& value) { return read_number(text, value); }

bool read_decimal(const std::string& text, float& value) { return read_number(text, value); }

bool read_whole_number(const std::string& text, long min, long max, long& value) {
  long v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < min || v > max) return false;
  value = v;
  return true;
}
