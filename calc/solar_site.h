#pragma once
// The place the statements compute the sun for. The calculator's own site
// is fixed; the batch program may name another, and its values then enter
// the very same statements where the calculator's stand.
struct solar_site {
  double latitude;       // degrees north (line 31, a double constant there)
  float longitude;       // degrees east (line 32, a single constant there)
  float clock_meridian;  // degrees east the clock time refers to (line 46)
};

// 36.2 N, 139.26 E, clock time on the 135 degree meridian (UTC+9).
inline constexpr solar_site calculator_site{36.2, 139.26f, 135.0f};
