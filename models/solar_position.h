#pragma once
// The sun's position by NREL's Solar Position Algorithm (Reda & Andreas,
// Solar Energy 76 (2004) 577-589, with the corrigendum of 2007): the
// topocentric zenith without refraction, the azimuth and the equation of
// time, for a moment in UT given to the second.
//
// Two ways to the same numbers: solar_position evaluates the whole
// algorithm; solar_position_by_day works out the terms that depend on the
// moment alone (heliocentric position, nutation, aberration, the sun's
// geocentric right ascension and declination) a few times per UT day and
// interpolates them, leaving per call only the sidereal time and the
// site's topocentric terms.
#include <cstddef>
#include <cstdint>

struct sun_site {
  double latitude;   // degrees, north positive
  double longitude;  // degrees, east positive
  double elevation;  // metres above sea level
};

struct sun_position {
  double zenith;            // topocentric, degrees, no refraction
  double azimuth;           // degrees east of north, [0, 360)
  double equation_of_time;  // minutes
  double hour_angle;        // the observer's local hour angle, degrees in (-180, 180]
  double cos_zenith;        // the zenith's cosine, as the sun's direction gives it
};

// Espenak and Meeus's polynomials for TT - UT in seconds, for the middle
// of a month of a year (year + (month - 0.5) / 12).
double delta_t_espenak_meeus(int64_t year, int month);

// The whole algorithm for a moment in seconds since 1970-01-01 00:00 UT.
sun_position solar_position(int64_t unix_seconds, const sun_site& site, double delta_t);

// The moment-only terms at one moment, as the fast path keeps them.
struct sun_day_sample {
  double right_ascension;   // α - Δψ cos ε: what eq. 32 takes from the sun, degrees
  double declination;       // δ, degrees
  double sin_parallax;      // sin ξ
  double equation_of_time;  // minutes
};

// The terms of one UT day, kept for the next call; a call for another day
// or another delta_t works them out afresh (from the day's neighbour, it
// takes over the sample their midnight shares).
struct sun_day_terms {
  bool valid = false;
  int64_t day = 0;  // days since 1970-01-01 (UT)
  double delta_t = 0;
  // The moment-only terms at 0, 8, 16 and 24 h UT by the whole algorithm,
  // and the cubics through them in s = hours / 8: c[0] + c[1] s + c[2] s² +
  // c[3] s³.
  sun_day_sample samples[4] = {};
  double sidereal_at_0h = 0;       // the mean sidereal time at 0 h, degrees
  double right_ascension[4] = {};  // unwrapped across 360°
  double declination[4] = {};
  double sin_declination[4] = {}, cos_declination[4] = {};
  double sin_parallax[4] = {};
  double equation_of_time[4] = {};
  // The site's terms of the last call, kept while the site is the same.
  double site_latitude = 0, site_elevation = 0;
  bool site_known = false;
  double sin_phi = 0, cos_phi = 0, x = 0, y = 0;
};

// The whole algorithm's numbers to within a few 1e-9 degree (and 1e-8
// minute): the fast path for many moments of one day in turn. Without
// with_azimuth the azimuth is left 0 (the models need none).
sun_position solar_position_by_day(sun_day_terms& terms, int64_t unix_seconds, const sun_site& site, double delta_t,
                                   bool with_azimuth = true);

// The same for n moments in turn, each with its delta T: the numbers of n
// calls of solar_position_by_day, bit for bit, in less time where moments
// of one day follow each other.
void solar_positions_by_day(sun_day_terms& terms, const int64_t* unix_seconds, const double* delta_t, size_t n,
                            const sun_site& site, sun_position* out, bool with_azimuth = true);
