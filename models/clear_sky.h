#pragma once
// Threlkeld and Jordan's (1958) clear sky, as ASHRAE tabulates it: the
// apparent extraterrestrial irradiance A, the optical depth k and the
// diffuse factor c vary with the day of the year.
struct clear_sky_irradiance {
  double ghi;  // W/m2
  double dni;
};

// 0 for both with the sun at or below the horizon (the limit at 90 degrees).
clear_sky_irradiance threlkeld_jordan(double zenith, int day_of_year);
