#include "models/model_terms.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

static constexpr double unknown = std::numeric_limits<double>::quiet_NaN();

namespace {

thread_local double last_degrees = std::numeric_limits<double>::quiet_NaN(), last_cosine = 0;

}  // namespace

double cos_degrees(double degrees) {
  if (degrees != last_degrees) {
    last_cosine = std::cos(degrees * (std::numbers::pi / 180.0));
    last_degrees = degrees;
  }
  return last_cosine;
}

void remember_cos_degrees(double degrees, double cosine) {
  last_degrees = degrees;
  last_cosine = cosine;
}

double spencer_distance_factor(int day_of_year) {
  // Rows of a day share it (per thread).
  thread_local int last_day = 0;
  thread_local double last_factor = 0;
  if (day_of_year == last_day) return last_factor;
  last_day = day_of_year;
  const double b = 2.0 * std::numbers::pi * (day_of_year - 1) / 365.0;
  // cos 2B and sin 2B from cos B and sin B: two trigonometric calls, not four.
  const double cos_b = std::cos(b), sin_b = std::sin(b);
  const double cos_2b = cos_b * cos_b - sin_b * sin_b, sin_2b = 2.0 * sin_b * cos_b;
  last_factor = 1.00011 + 0.034221 * cos_b + 0.00128 * sin_b + 0.000719 * cos_2b + 0.000077 * sin_2b;
  return last_factor;
}

double extraterrestrial_normal(int day_of_year, double constant) {
  return constant * spencer_distance_factor(day_of_year);
}

double clearness_index(double ghi, double zenith, double e0, double max_kt) {
  // Near the horizon cos z is floored so that kt stays finite; a NaN global
  // or zenith stays NaN through the limits.
  const double kt = ghi / (e0 * std::max(cos_degrees(zenith), min_cos_zenith));
  return kt < 0.0 ? 0.0 : kt > max_kt ? max_kt : kt;
}

double kasten_relative_airmass(double zenith) {
  if (zenith > 90.0) return unknown;
  return 1.0 / (cos_degrees(zenith) + 0.15 * std::pow(93.885 - zenith, -1.253));
}

double absolute_airmass(double relative, double pressure_pa) { return relative * pressure_pa / sea_level_pressure; }

double pressure_of_elevation(double metres) {
  return 100.0 * std::pow((44331.514 - metres) / 11880.516, 1.0 / 0.1902632);
}

component_split guarded_split(double ghi, double zenith, component_split split, double max_zenith) {
  // Unknown in, unknown out: a guard value would pass for a reading, and a
  // piecewise fraction would take a NaN kt for its last piece.
  if (std::isnan(ghi) || std::isnan(zenith)) return {unknown, unknown};
  if (zenith > max_zenith || ghi < 0.0 || split.dni < 0.0) return {ghi, 0.0};
  return split;
}

component_split split_by_fraction(double ghi, double zenith, double fraction, double max_zenith) {
  const double dhi = fraction * ghi;
  return guarded_split(ghi, zenith, {dhi, (ghi - dhi) / cos_degrees(zenith)}, max_zenith);
}
