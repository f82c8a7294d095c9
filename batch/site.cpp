#include "batch/site.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "batch/message_text.h"
#include "batch/option_values.h"

namespace {

template <typename T>
std::string shortest(T v) {
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
  return ec == std::errc() ? std::string(text, end) : std::string();
}

std::string refused(const char* option, const std::string& value, const char* wanted) {
  return std::string(option) + ": '" + shown_text(value, 40) + "' is not " + wanted;
}

}  // namespace

bool read_utc_offset(const std::string& text, int& minutes) {
  if (text.size() != 6 || (text[0] != '+' && text[0] != '-') || text[3] != ':') return false;
  for (int i : {1, 2, 4, 5})
    if (text[i] < '0' || text[i] > '9') return false;
  const int hours = (text[1] - '0') * 10 + (text[2] - '0');
  const int mins = (text[4] - '0') * 10 + (text[5] - '0');
  if (mins > 59) return false;
  const int total = (text[0] == '-' ? -1 : 1) * (hours * 60 + mins);
  if (total < -12 * 60 || total > 14 * 60) return false;
  minutes = total;
  return true;
}

bool read_station_site(const std::string& latitude, const std::string& longitude, const std::string& utc_offset,
                       station_site& site, std::string& message) {
  double lat = 0, lon_check = 0;
  float lon = 0;
  int offset = 0;
  if (!read_decimal(latitude, lat) || lat < -90 || lat > 90) {
    message = refused("--latitude", latitude, "a latitude from -90 to 90 degrees (north positive)");
    return false;
  }
  if (!read_decimal(longitude, lon_check) || lon_check < -180 || lon_check > 180 || !read_decimal(longitude, lon)) {
    message = refused("--longitude", longitude, "a longitude from -180 to 180 degrees (east positive)");
    return false;
  }
  if (!read_utc_offset(utc_offset, offset)) {
    message = refused("--utc-offset", utc_offset, "an offset from -12:00 to +14:00 written +HH:MM or -HH:MM");
    return false;
  }
  site.sun.latitude = lat;
  site.sun.longitude = lon;
  site.longitude = lon_check;
  // Offsets are whole minutes: a quarter of a degree each, exact in a single.
  site.sun.clock_meridian = static_cast<float>(offset) / 4.0f;
  site.utc_offset_minutes = offset;
  site.given = true;
  return true;
}

std::string clock_name(int utc_offset_minutes) {
  const int m = std::abs(utc_offset_minutes);
  char text[16];
  std::snprintf(text, sizeof text, "UTC%c%02d:%02d", utc_offset_minutes < 0 ? '-' : '+', m / 60, m % 60);
  return text;
}

std::string site_description(const station_site& site) {
  const double lat = site.sun.latitude;
  const float lon = site.sun.longitude;
  return "site " + shortest(std::fabs(lat)) + (lat < 0 ? " S " : " N ") + shortest(std::fabs(lon)) +
         (lon < 0 ? " W" : " E") + ", clock " + clock_name(site.utc_offset_minutes);
}
