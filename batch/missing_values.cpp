#include "batch/missing_values.h"

#include <cstring>

bool is_missing(const missing_values& m, const uint8_t* text, uint32_t length) {
  for (const std::string& marker : m.markers)
    if (marker.size() == length && std::memcmp(marker.data(), text, length) == 0) return true;
  return false;
}

void add_marker(missing_values& m, const std::string& marker) {
  // Compared with trimmed fields: blanks around a marker never match.
  size_t b = 0, e = marker.size();
  while (b < e && (marker[b] == ' ' || marker[b] == '\t')) ++b;
  while (e > b && (marker[e - 1] == ' ' || marker[e - 1] == '\t')) --e;
  for (const std::string& known : m.markers)
    if (known == marker.substr(b, e - b)) return;
  m.markers.push_back(marker.substr(b, e - b));
}
