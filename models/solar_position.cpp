#include "models/solar_position.h"

#include <cmath>
#include <numbers>

#include "models/civil_date.h"

namespace {

constexpr double radians_per_degree = std::numbers::pi / 180;

double rad(double degrees) { return degrees * radians_per_degree; }
double deg(double radians) { return radians / radians_per_degree; }

// An angle in degrees brought into [0, 360).
double limit_degrees(double degrees) {
  const double limited = degrees - 360 * std::floor(degrees / 360);
  return limited < 360 ? limited : 0;  // -1e-17 gives 360 after the rounding
}

// An angle in degrees brought into (-180, 180], as the hour angle is given.
double limit_half_turn(double degrees) {
  const double limited = limit_degrees(degrees);
  return limited > 180 ? limited - 360 : limited;
}

// JD 2451545.0, the epoch J2000.0, is 2000-01-01 12:00: days from it are
// worked out from the integer seconds, so that no Julian day near 2.45
// million gives away its last digits (eq. 4 to 8 from a Unix time).
constexpr int64_t j2000_unix_seconds = 946728000;
constexpr double seconds_per_day = 86400;
constexpr int64_t whole_day = 86400;

// The Earth's periodic terms, Table A4.2: A cos(B + C JME), A in 1e-8
// radians (1e-8 AU for R).
struct periodic_term {
  double a, b, c;
};

constexpr periodic_term l0[] = {
    {175347046, 0, 0},           {3341656, 4.6692568, 6283.07585},
    {34894, 4.6261, 12566.1517}, {3497, 2.7441, 5753.3849},
    {3418, 2.8289, 3.5231},      {3136, 3.6277, 77713.7715},
    {2676, 4.4181, 7860.4194},   {2343, 6.1352, 3930.2097},
    {1324, 0.7425, 11506.7698},  {1273, 2.0371, 529.691},
    {1199, 1.1096, 1577.3435},   {990, 5.233, 5884.927},
    {902, 2.045, 26.298},        {857, 3.508, 398.149},
    {780, 1.179, 5223.694},      {753, 2.533, 5507.553},
    {505, 4.583, 18849.228},     {492, 4.205, 775.523},
    {357, 2.92, 0.067},          {317, 5.849, 11790.629},
    {284, 1.899, 796.298},       {271, 0.315, 10977.079},
    {243, 0.345, 5486.778},      {206, 4.806, 2544.314},
    {205, 1.869, 5573.143},      {202, 2.458, 6069.777},
    {156, 0.833, 213.299},       {132, 3.411, 2942.463},
    {126, 1.083, 20.775},        {115, 0.645, 0.98},
    {103, 0.636, 4694.003},      {102, 0.976, 15720.839},
    {102, 4.267, 7.114},         {99, 6.21, 2146.17},
    {98, 0.68, 155.42},          {86, 5.98, 161000.69},
    {85, 1.3, 6275.96},          {85, 3.67, 71430.7},
    {80, 1.81, 17260.15},        {79, 3.04, 12036.46},
    {75, 1.76, 5088.63},         {74, 3.5, 3154.69},
    {74, 4.68, 801.82},          {70, 0.83, 9437.76},
    {62, 3.98, 8827.39},         {61, 1.82, 7084.9},
    {57, 2.78, 6286.6},          {56, 4.39, 14143.5},
    {56, 3.47, 6279.55},         {52, 0.19, 12139.55},
    {52, 1.33, 1748.02},         {51, 0.28, 5856.48},
    {49, 0.49, 1194.45},         {41, 5.37, 8429.24},
    {41, 2.4, 19651.05},         {39, 6.17, 10447.39},
    {37, 6.04, 10213.29},        {37, 2.57, 1059.38},
    {36, 1.71, 2352.87},         {36, 1.78, 6812.77},
    {33, 0.59, 17789.85},        {30, 0.44, 83996.85},
    {30, 2.74, 1349.87},         {25, 3.16, 4690.48},
};

constexpr periodic_term l1[] = {
    {628331966747, 0, 0},       {206059, 2.678235, 6283.07585},
    {4303, 2.6351, 12566.1517}, {425, 1.59, 3.523},
    {119, 5.796, 26.298},       {109, 2.966, 1577.344},
    {93, 2.59, 18849.23},       {72, 1.14, 529.69},
    {68, 1.87, 398.15},         {67, 4.41, 5507.55},
    {59, 2.89, 5223.69},        {56, 2.17, 155.42},
    {45, 0.4, 796.3},           {36, 0.47, 775.52},
    {29, 2.65, 7.11},           {21, 5.34, 0.98},
    {19, 1.85, 5486.78},        {19, 4.97, 213.3},
    {17, 2.99, 6275.96},        {16, 0.03, 2544.31},
    {16, 1.43, 2146.17},        {15, 1.21, 10977.08},
    {12, 2.83, 1748.02},        {12, 3.26, 5088.63},
    {12, 5.27, 1194.45},        {12, 2.08, 4694},
    {11, 0.77, 553.57},         {10, 1.3, 6286.6},
    {10, 4.24, 1349.87},        {9, 2.7, 242.73},
    {9, 5.64, 951.72},          {8, 5.3, 2352.87},
    {6, 2.65, 9437.76},         {6, 4.67, 4690.48},
};

constexpr periodic_term l2[] = {
    {52919, 0, 0},      {8720, 1.0721, 6283.0758}, {309, 0.867, 12566.152}, {27, 0.05, 3.52},   {16, 5.19, 26.3},
    {16, 3.68, 155.42}, {10, 0.76, 18849.23},      {9, 2.06, 77713.77},     {7, 0.83, 775.52},  {5, 4.66, 1577.34},
    {4, 1.03, 7.11},    {4, 3.44, 5573.14},        {3, 5.14, 796.3},        {3, 6.05, 5507.55}, {3, 1.19, 242.73},
    {3, 6.12, 529.69},  {3, 0.31, 398.15},         {3, 2.28, 553.57},       {2, 4.38, 5223.69}, {2, 3.75, 0.98},
};

constexpr periodic_term l3[] = {
    {289, 5.844, 6283.076}, {35, 0, 0},         {17, 5.49, 12566.15}, {3, 5.2, 155.42},
    {1, 4.72, 3.52},        {1, 5.3, 18849.23}, {1, 5.97, 242.73},
};

constexpr periodic_term l4[] = {
    {114, 3.142, 0},
    {8, 4.13, 6283.08},
    {1, 3.84, 12566.15},
};

constexpr periodic_term l5[] = {
    {1, 3.14, 0},
};

constexpr periodic_term b0[] = {
    {280, 3.199, 84334.662}, {102, 5.422, 5507.553}, {80, 3.88, 5223.69}, {44, 3.7, 2352.87}, {32, 4, 1577.34},
};

constexpr periodic_term b1[] = {
    {9, 3.9, 5507.55},
    {6, 1.73, 5223.69},
};

constexpr periodic_term r0[] = {
    {100013989, 0, 0},
    {1670700, 3.0984635, 6283.07585},
    {13956, 3.05525, 12566.1517},
    {3084, 5.1985, 77713.7715},
    {1628, 1.1739, 5753.3849},
    {1576, 2.8469, 7860.4194},
    {925, 5.453, 11506.77},
    {542, 4.564, 3930.21},
    {472, 3.661, 5884.927},
    {346, 0.964, 5507.553},
    {329, 5.9, 5223.694},
    {307, 0.299, 5573.143},
    {243, 4.273, 11790.629},
    {212, 5.847, 1577.344},
    {186, 5.022, 10977.079},
    {175, 3.012, 18849.228},
    {110, 5.055, 5486.778},
    {98, 0.89, 6069.78},
    {86, 5.69, 15720.84},
    {86, 1.27, 161000.69},
    {65, 0.27, 17260.15},
    {63, 0.92, 529.69},
    {57, 2.01, 83996.85},
    {56, 5.24, 71430.7},
    {49, 3.25, 2544.31},
    {47, 2.58, 775.52},
    {45, 5.54, 9437.76},
    {43, 6.01, 6275.96},
    {39, 5.36, 4694},
    {38, 2.39, 8827.39},
    {37, 0.83, 19651.05},
    {37, 4.9, 12139.55},
    {36, 1.67, 12036.46},
    {35, 1.84, 2942.46},
    {33, 0.24, 7084.9},
    {32, 0.18, 5088.63},
    {32, 1.78, 398.15},
    {28, 1.21, 6286.6},
    {28, 1.9, 6279.55},
    {26, 4.59, 10447.39},
};

constexpr periodic_term r1[] = {
    {103019, 1.10749, 6283.07585},
    {1721, 1.0644, 12566.1517},
    {702, 3.142, 0},
    {32, 1.02, 18849.23},
    {31, 2.84, 5507.55},
    {25, 1.32, 5223.69},
    {18, 1.42, 1577.34},
    {10, 5.91, 10977.08},
    {9, 1.42, 6275.96},
    {9, 0.27, 5486.78},
};

constexpr periodic_term r2[] = {
    {4359, 5.7846, 6283.0758}, {124, 5.579, 12566.152}, {12, 3.14, 0},
    {9, 3.63, 77713.77},       {6, 1.87, 5573.14},      {3, 5.47, 18849.23},
};

constexpr periodic_term r3[] = {
    {145, 4.273, 6283.076},
    {7, 3.92, 12566.15},
};

constexpr periodic_term r4[] = {
    {4, 2.56, 6283.08},
};

// The periodic terms for the nutation, Table A4.3: the multiples Y of the
// arguments X0..X4 (D, M, M', F, Ω), and the coefficients of Δψ (a + b JCE)
// and Δε (c + d JCE) in 0.0001 arcseconds.
struct nutation_term {
  int y[5];
  double a, b, c, d;
};

constexpr nutation_term nutation_terms[] = {
    {{0, 0, 0, 0, 1}, -171996, -174.2, 92025, 8.9},
    {{-2, 0, 0, 2, 2}, -13187, -1.6, 5736, -3.1},
    {{0, 0, 0, 2, 2}, -2274, -0.2, 977, -0.5},
    {{0, 0, 0, 0, 2}, 2062, 0.2, -895, 0.5},
    {{0, 1, 0, 0, 0}, 1426, -3.4, 54, -0.1},
    {{0, 0, 1, 0, 0}, 712, 0.1, -7, 0},
    {{-2, 1, 0, 2, 2}, -517, 1.2, 224, -0.6},
    {{0, 0, 0, 2, 1}, -386, -0.4, 200, 0},
    {{0, 0, 1, 2, 2}, -301, 0, 129, -0.1},
    {{-2, -1, 0, 2, 2}, 217, -0.5, -95, 0.3},
    {{-2, 0, 1, 0, 0}, -158, 0, 0, 0},
    {{-2, 0, 0, 2, 1}, 129, 0.1, -70, 0},
    {{0, 0, -1, 2, 2}, 123, 0, -53, 0},
    {{2, 0, 0, 0, 0}, 63, 0, 0, 0},
    {{0, 0, 1, 0, 1}, 63, 0.1, -33, 0},
    {{2, 0, -1, 2, 2}, -59, 0, 26, 0},
    {{0, 0, -1, 0, 1}, -58, -0.1, 32, 0},
    {{0, 0, 1, 2, 1}, -51, 0, 27, 0},
    {{-2, 0, 2, 0, 0}, 48, 0, 0, 0},
    {{0, 0, -2, 2, 1}, 46, 0, -24, 0},
    {{2, 0, 0, 2, 2}, -38, 0, 16, 0},
    {{0, 0, 2, 2, 2}, -31, 0, 13, 0},
    {{0, 0, 2, 0, 0}, 29, 0, 0, 0},
    {{-2, 0, 1, 2, 2}, 29, 0, -12, 0},
    {{0, 0, 0, 2, 0}, 26, 0, 0, 0},
    {{-2, 0, 0, 2, 0}, -22, 0, 0, 0},
    {{0, 0, -1, 2, 1}, 21, 0, -10, 0},
    {{0, 2, 0, 0, 0}, 17, -0.1, 0, 0},
    {{2, 0, -1, 0, 1}, 16, 0, -8, 0},
    {{-2, 2, 0, 2, 2}, -16, 0.1, 7, 0},
    {{0, 1, 0, 0, 1}, -15, 0, 9, 0},
    {{-2, 0, 1, 0, 1}, -13, 0, 7, 0},
    {{0, -1, 0, 0, 1}, -12, 0, 6, 0},
    {{0, 0, 2, -2, 0}, 11, 0, 0, 0},
    {{2, 0, -1, 2, 1}, -10, 0, 5, 0},
    {{2, 0, 1, 2, 2}, -8, 0, 3, 0},
    {{0, 1, 0, 2, 2}, 7, 0, -3, 0},
    {{-2, 1, 1, 0, 0}, -7, 0, 0, 0},
    {{0, -1, 0, 2, 2}, -7, 0, 3, 0},
    {{2, 0, 0, 2, 1}, -7, 0, 3, 0},
    {{2, 0, 1, 0, 0}, 6, 0, 0, 0},
    {{-2, 0, 2, 2, 2}, 6, 0, -3, 0},
    {{-2, 0, 1, 2, 1}, 6, 0, -3, 0},
    {{2, 0, -2, 0, 1}, -6, 0, 3, 0},
    {{2, 0, 0, 0, 1}, -6, 0, 3, 0},
    {{0, -1, 1, 0, 0}, 5, 0, 0, 0},
    {{-2, -1, 0, 2, 1}, -5, 0, 3, 0},
    {{-2, 0, 0, 0, 1}, -5, 0, 3, 0},
    {{0, 0, 2, 2, 1}, -5, 0, 3, 0},
    {{-2, 0, 2, 0, 1}, 4, 0, 0, 0},
    {{-2, 1, 0, 2, 1}, 4, 0, 0, 0},
    {{0, 0, 1, -2, 0}, 4, 0, 0, 0},
    {{-1, 0, 1, 0, 0}, -4, 0, 0, 0},
    {{-2, 1, 0, 0, 0}, -4, 0, 0, 0},
    {{1, 0, 0, 0, 0}, -4, 0, 0, 0},
    {{0, 0, 1, 2, 0}, 3, 0, 0, 0},
    {{0, 0, -2, 2, 2}, -3, 0, 0, 0},
    {{-1, -1, 1, 0, 0}, -3, 0, 0, 0},
    {{0, 1, 1, 0, 0}, -3, 0, 0, 0},
    {{0, -1, 1, 2, 2}, -3, 0, 0, 0},
    {{2, -1, -1, 2, 2}, -3, 0, 0, 0},
    {{0, 0, 3, 2, 2}, -3, 0, 0, 0},
    {{2, -1, 0, 2, 2}, -3, 0, 0, 0},
};

// Eq. 9 and 10: one series of periodic terms.
template <size_t n>
double series(const periodic_term (&terms)[n], double jme) {
  double sum = 0;
  for (const periodic_term& t : terms) sum += t.a * std::cos(t.b + t.c * jme);
  return sum;
}

// Eq. 11 to 12 and their kin for B and R: (X0 + X1 JME + X2 JME² + ...) / 1e8,
// in radians or AU.
double polynomial_of_series(const double* sums, int count, double jme) {
  double value = 0;
  for (int i = count - 1; i >= 0; --i) value = value * jme + sums[i];
  return value / 1e8;
}

// A polynomial c[0] + c[1] x + c[2] x² + ..., by Horner's rule.
template <size_t n>
double polynomial(const double (&c)[n], double x) {
  double value = 0;
  for (size_t i = n; i-- > 0;) value = value * x + c[i];
  return value;
}

// What depends on the moment alone, not on the site (sections 3.2 to 3.10,
// and the sun's mean longitude of A.1).
struct sun_moment {
  double right_ascension;     // α, geocentric, degrees [0, 360)
  double declination;         // δ, geocentric, degrees
  double nutation_longitude;  // Δψ, degrees
  double obliquity;           // ε, true, degrees
  double radius;              // R, AU
  double mean_longitude;      // M of the equation of time, degrees [0, 360)
};

// jde: days from J2000.0 in Terrestrial Time (JDE - 2451545).
sun_moment moment_terms(double jde) {
  const double jce = jde / 36525;  // eq. 7
  const double jme = jce / 10;     // eq. 8

  // Section 3.2: the Earth's heliocentric longitude, latitude and radius.
  const double l_sums[] = {series(l0, jme), series(l1, jme), series(l2, jme),
                           series(l3, jme), series(l4, jme), series(l5, jme)};
  const double b_sums[] = {series(b0, jme), series(b1, jme)};
  const double r_sums[] = {series(r0, jme), series(r1, jme), series(r2, jme), series(r3, jme), series(r4, jme)};
  const double l = limit_degrees(deg(polynomial_of_series(l_sums, 6, jme)));
  const double b = deg(polynomial_of_series(b_sums, 2, jme));
  const double r = polynomial_of_series(r_sums, 5, jme);

  // Section 3.3: geocentric longitude and latitude.
  const double theta = limit_degrees(l + 180);  // eq. 13
  const double beta = -b;                       // eq. 14

  // Section 3.4: nutation in longitude and obliquity, eq. 15 to 23.
  const double x[5] = {
      polynomial({297.85036, 445267.111480, -0.0019142, 1.0 / 189474}, jce),  // D
      polynomial({357.52772, 35999.050340, -0.0001603, -1.0 / 300000}, jce),  // M
      polynomial({134.96298, 477198.867398, 0.0086972, 1.0 / 56250}, jce),    // M'
      polynomial({93.27191, 483202.017538, -0.0036825, 1.0 / 327270}, jce),   // F
      polynomial({125.04452, -1934.136261, 0.0020708, 1.0 / 450000}, jce),    // Ω
  };
  double sum_psi = 0, sum_epsilon = 0;
  for (const nutation_term& t : nutation_terms) {
    double argument = 0;
    for (int j = 0; j < 5; ++j) argument += x[j] * t.y[j];
    argument = rad(argument);
    sum_psi += (t.a + t.b * jce) * std::sin(argument);
    sum_epsilon += (t.c + t.d * jce) * std::cos(argument);
  }
  const double delta_psi = sum_psi / 36000000;
  const double delta_epsilon = sum_epsilon / 36000000;

  // Section 3.5: the true obliquity of the ecliptic, eq. 24 (U = JME / 10)
  // and 25.
  const double epsilon0 =
      polynomial({84381.448, -4680.93, -1.55, 1999.25, -51.38, -249.67, -39.05, 7.12, 27.87, 5.79, 2.45}, jme / 10);
  const double epsilon = epsilon0 / 3600 + delta_epsilon;

  // Sections 3.6 and 3.7: aberration, and the apparent sun longitude.
  const double delta_tau = -20.4898 / (3600 * r);       // eq. 26
  const double lambda = theta + delta_psi + delta_tau;  // eq. 27

  // Sections 3.9 and 3.10: geocentric right ascension and declination,
  // eq. 30 and 31.
  const double sin_lambda = std::sin(rad(lambda)), cos_lambda = std::cos(rad(lambda));
  const double sin_epsilon = std::sin(rad(epsilon)), cos_epsilon = std::cos(rad(epsilon));
  const double alpha =
      limit_degrees(deg(std::atan2(sin_lambda * cos_epsilon - std::tan(rad(beta)) * sin_epsilon, cos_lambda)));
  const double delta =
      deg(std::asin(std::sin(rad(beta)) * cos_epsilon + std::cos(rad(beta)) * sin_epsilon * sin_lambda));

  // A.1: the sun's mean longitude.
  const double m = limit_degrees(
      polynomial({280.4664567, 360007.6982779, 0.03032028, 1.0 / 49931, -1.0 / 15300, -1.0 / 2000000}, jme));

  return {alpha, delta, delta_psi, epsilon, r, m};
}

// A.1: the equation of time in minutes, brought within ±20 minutes by a
// whole day (M and α are each in [0, 360)).
double equation_of_time_minutes(const sun_moment& s) {
  double e = 4 * (s.mean_longitude - 0.0057183 - s.right_ascension + s.nutation_longitude * std::cos(rad(s.obliquity)));
  if (e > 20) e -= 1440;
  if (e < -20) e += 1440;
  return e;
}

// Eq. 28: the mean sidereal time at Greenwich, degrees, less its whole
// turns; d = JD - 2451545 (UT).
double mean_sidereal_time(double d) {
  const double jc = d / 36525;  // eq. 6
  return limit_degrees(280.46061837 + 360.98564736629 * d + 0.000387933 * jc * jc - jc * jc * jc / 38710000);
}

// Eq. 33: the equatorial horizontal parallax of the sun, degrees.
double sun_parallax(double radius) { return 8.794 / (3600 * radius); }

// Eq. 34 to 36: the observer's place relative to the Earth's centre, in
// equatorial radii: x from the polar axis, y from the equator's plane.
struct site_terms {
  double sin_latitude, cos_latitude;
  double x, y;
};

constexpr double polar_axis_ratio = 0.99664719;
constexpr double equatorial_radius_m = 6378140;

site_terms site_terms_of(const sun_site& site) {
  const double phi = rad(site.latitude);
  const double u = std::atan(polar_axis_ratio * std::tan(phi));
  const double height = site.elevation / equatorial_radius_m;
  return {std::sin(phi), std::cos(phi), std::cos(u) + height * std::cos(phi),
          polar_axis_ratio * std::sin(u) + height * std::sin(phi)};
}

// Sections 3.12 to 3.15 as the paper writes them: the topocentric zenith
// (eq. 41 and 44 with no refraction) and azimuth of the sun of hour angle h
// and declination delta, degrees.
void topocentric(double h, double delta, double parallax, const site_terms& site, sun_position& out) {
  const double sin_xi = std::sin(rad(parallax));
  const double sin_h = std::sin(rad(h)), cos_h = std::cos(rad(h));
  const double sin_delta = std::sin(rad(delta)), cos_delta = std::cos(rad(delta));

  const double across = cos_delta - site.x * sin_xi * cos_h;
  const double delta_alpha = std::atan2(-site.x * sin_xi * sin_h, across);  // eq. 37, radians
  const double delta_prime = std::atan2((sin_delta - site.y * sin_xi) * std::cos(delta_alpha), across);  // eq. 39
  const double h_prime = rad(h) - delta_alpha;                                                           // eq. 40

  const double e0 = deg(std::asin(site.sin_latitude * std::sin(delta_prime) +
                                  site.cos_latitude * std::cos(delta_prime) * std::cos(h_prime)));
  out.zenith = 90 - e0;
  out.cos_zenith = std::cos(rad(out.zenith));
  const double gamma = deg(
      std::atan2(std::sin(h_prime), std::cos(h_prime) * site.sin_latitude - std::tan(delta_prime) * site.cos_latitude));
  out.azimuth = limit_degrees(gamma + 180);  // eq. 46
}

}  // namespace

double delta_t_espenak_meeus(int64_t year, int month) {
  const double y = static_cast<double>(year) + (month - 0.5) / 12;
  // The long-term parabola, outside the table's range and within its last
  // piece.
  const auto parabola = [y] {
    const double u = (y - 1820) / 100;
    return -20 + 32 * u * u;
  };
  if (y < -500) return parabola();
  if (y < 500) {
    return polynomial({10583.6, -1014.41, 33.78311, -5.952053, -0.1798452, 0.022174192, 0.0090316521}, y / 100);
  }
  if (y < 1600) {
    return polynomial({1574.2, -556.01, 71.23472, 0.319781, -0.8503463, -0.005050998, 0.0083572073}, (y - 1000) / 100);
  }
  if (y < 1700) return polynomial({120, -0.9808, -0.01532, 1.0 / 7129}, y - 1600);
  if (y < 1800) return polynomial({8.83, 0.1603, -0.0059285, 0.00013336, -1.0 / 1174000}, y - 1700);
  if (y < 1860) {
    return polynomial(
        {13.72, -0.332447, 0.0068612, 0.0041116, -0.00037436, 0.0000121272, -0.0000001699, 0.000000000875}, y - 1800);
  }
  if (y < 1900) {
    return polynomial({7.62, 0.5737, -0.251754, 0.01680668, -0.0004473624, 1.0 / 233174}, y - 1860);
  }
  if (y < 1920) return polynomial({-2.79, 1.494119, -0.0598939, 0.0061966, -0.000197}, y - 1900);
  if (y < 1941) return polynomial({21.20, 0.84493, -0.076100, 0.0020936}, y - 1920);
  if (y < 1961) return polynomial({29.07, 0.407, -1.0 / 233, 1.0 / 2547}, y - 1950);
  if (y < 1986) return polynomial({45.45, 1.067, -1.0 / 260, -1.0 / 718}, y - 1975);
  if (y < 2005) {
    return polynomial({63.86, 0.3345, -0.060374, 0.0017275, 0.000651814, 0.00002373599}, y - 2000);
  }
  if (y < 2050) return polynomial({62.92, 0.32217, 0.005589}, y - 2000);
  if (y < 2150) return parabola() - 0.5628 * (2150 - y);
  return parabola();
}

sun_position solar_position(int64_t unix_seconds, const sun_site& site, double delta_t) {
  const double d = static_cast<double>(unix_seconds - j2000_unix_seconds) / seconds_per_day;
  const sun_moment s = moment_terms(d + delta_t / seconds_per_day);  // eq. 5

  // Section 3.8: apparent sidereal time (eq. 29), and section 3.11: the
  // observer's hour angle (eq. 32).
  const double nu = mean_sidereal_time(d) + s.nutation_longitude * std::cos(rad(s.obliquity));
  sun_position out{};
  out.hour_angle = limit_half_turn(nu + site.longitude - s.right_ascension);
  topocentric(out.hour_angle, s.declination, sun_parallax(s.radius), site_terms_of(site), out);
  out.equation_of_time = equation_of_time_minutes(s);
  return out;
}

// The fast path. The sun's place among the stars (α, δ, Δψ cos ε, R) and
// the equation of time change by about a degree a day and smoothly: the
// fastest terms that matter are the Moon's in the nutation (13.7 days,
// 0.23"). A cubic through 0, 8, 16 and 24 h UT misses them by about 1e-9
// degree (a quadratic through 0, 12 and 24 h missed δ by 1e-6 degree,
// which the azimuth magnifies 40 times with the sun a degree from the
// nadir). Each day then takes three evaluations of the periodic terms, and
// each call only the sidereal time, the hour angle and the site's own terms.
// Interpolating α - Δψ cos ε as one term gives eq. 32 as ν0 + σ - (α - Δψ
// cos ε). Per call the topocentric terms are the paper's eq. 37 to 46
// rewritten as one vector: the sun's direction less the observer's place,
// (cos δ cos H - x sin ξ, cos δ sin H, sin δ - y sin ξ), which has the
// topocentric H' and δ' as its angles; the zenith comes from atan2 rather
// than asin, which is no less exact near the zenith.
namespace {

constexpr int64_t sample_step = whole_day / 3;

sun_day_sample day_sample(int64_t unix_seconds, double delta_t) {
  const double d = static_cast<double>(unix_seconds - j2000_unix_seconds) / seconds_per_day;
  const sun_moment s = moment_terms(d + delta_t / seconds_per_day);
  return {s.right_ascension - s.nutation_longitude * std::cos(rad(s.obliquity)), s.declination,
          std::sin(rad(sun_parallax(s.radius))), equation_of_time_minutes(s)};
}

// The cubic through f at s = 0, 1, 2, 3, from Newton's forward differences.
void cubic(double f0, double f1, double f2, double f3, double (&c)[4]) {
  const double d1 = f1 - f0;
  const double d2 = f2 - 2 * f1 + f0;
  const double d3 = f3 - 3 * f2 + 3 * f1 - f0;
  c[0] = f0;
  c[1] = d1 - d2 / 2 + d3 / 3;
  c[2] = d2 / 2 - d3 / 2;
  c[3] = d3 / 6;
}

double at(const double (&c)[4], double s) { return c[0] + s * (c[1] + s * (c[2] + s * c[3])); }

// The right ascension a little later than b, unwrapped: α grows, and once a
// year steps from 360 back to 0.
double unwrap_after(double a, double b) { return a < b - 180 ? a + 360 : a; }

void prepare_day(sun_day_terms& terms, int64_t day, double delta_t) {
  const int64_t start = day * whole_day;
  const bool same_delta_t = terms.valid && delta_t == terms.delta_t;
  sun_day_sample* s = terms.samples;
  if (same_delta_t && day == terms.day + 1) {
    s[0] = s[3];
    s[3] = day_sample(start + whole_day, delta_t);
  } else if (same_delta_t && day == terms.day - 1) {
    s[3] = s[0];
    s[0] = day_sample(start, delta_t);
  } else {
    s[0] = day_sample(start, delta_t);
    s[3] = day_sample(start + whole_day, delta_t);
  }
  s[1] = day_sample(start + sample_step, delta_t);
  s[2] = day_sample(start + 2 * sample_step, delta_t);
  terms.valid = true;
  terms.day = day;
  terms.delta_t = delta_t;

  const double d0 = static_cast<double>(start - j2000_unix_seconds) / seconds_per_day;
  terms.sidereal_at_0h = limit_degrees(280.46061837 + 360.98564736629 * d0);
  double ra[4] = {s[0].right_ascension};
  for (int i = 1; i < 4; ++i) ra[i] = unwrap_after(s[i].right_ascension, ra[i - 1]);
  cubic(ra[0], ra[1], ra[2], ra[3], terms.right_ascension);
  cubic(s[0].declination, s[1].declination, s[2].declination, s[3].declination, terms.declination);
  // The declination's sine and cosine follow the day as smoothly as it does.
  double sines[4], cosines[4];
  for (int i = 0; i < 4; ++i) {
    sines[i] = std::sin(rad(s[i].declination));
    cosines[i] = std::cos(rad(s[i].declination));
  }
  cubic(sines[0], sines[1], sines[2], sines[3], terms.sin_declination);
  cubic(cosines[0], cosines[1], cosines[2], cosines[3], terms.cos_declination);
  cubic(s[0].sin_parallax, s[1].sin_parallax, s[2].sin_parallax, s[3].sin_parallax, terms.sin_parallax);
  cubic(s[0].equation_of_time, s[1].equation_of_time, s[2].equation_of_time, s[3].equation_of_time,
        terms.equation_of_time);
}

}  // namespace

namespace {

// The site's terms, kept while the site is the same. Eq. 34 to 36 without
// the trigonometry: tan u = b tan φ gives cos u = cos φ / n and
// sin u = b sin φ / n, n = sqrt(cos² φ + b² sin² φ).
void prepare_site(sun_day_terms& terms, const sun_site& site) {
  if (terms.site_known && site.latitude == terms.site_latitude && site.elevation == terms.site_elevation) return;
  const double phi = rad(site.latitude);
  terms.sin_phi = std::sin(phi);
  terms.cos_phi = std::cos(phi);
  const double b = polar_axis_ratio;
  const double n = std::sqrt(terms.cos_phi * terms.cos_phi + b * b * terms.sin_phi * terms.sin_phi);
  const double height = site.elevation / equatorial_radius_m;
  terms.x = terms.cos_phi / n + height * terms.cos_phi;
  terms.y = b * b * terms.sin_phi / n + height * terms.sin_phi;
  terms.site_latitude = site.latitude;
  terms.site_elevation = site.elevation;
  terms.site_known = true;
}

// The sun at `lanes` moments of the prepared day, step by step across them
// all: each moment meets exactly the operations it would alone, but the
// moments' chains of divisions, square roots and library calls are
// independent, so the processor overlaps them instead of waiting on each.
template <int lanes>
void suns_of_day(const sun_day_terms& terms, const int64_t* unix_seconds, const sun_site& site, bool with_azimuth,
                 sun_position* out) {
  const int64_t day = terms.day;
  double s[lanes], h[lanes], sin_h[lanes], cos_h[lanes];
  for (int k = 0; k < lanes; ++k) {
    const int64_t second_of_day = unix_seconds[k] - day * whole_day;
    const double t = static_cast<double>(second_of_day) / seconds_per_day;
    s[k] = static_cast<double>(second_of_day) / sample_step;
    // Eq. 28 from the day's start, less its whole turns, and eq. 32.
    const double jc = (static_cast<double>(day * whole_day - j2000_unix_seconds) / seconds_per_day + t) / 36525;
    const double nu0 = terms.sidereal_at_0h + 360.98564736629 * t + 0.000387933 * jc * jc - jc * jc * jc / 38710000;
    h[k] = limit_half_turn(nu0 + site.longitude - at(terms.right_ascension, s[k]));
  }
  for (int k = 0; k < lanes; ++k) {
    sin_h[k] = std::sin(rad(h[k]));
    cos_h[k] = std::cos(rad(h[k]));
  }
  const double sin_phi = terms.sin_phi, cos_phi = terms.cos_phi, x = terms.x, y = terms.y;
  double up[lanes], west[lanes], south[lanes], across[lanes];
  for (int k = 0; k < lanes; ++k) {
    const double sin_xi = at(terms.sin_parallax, s[k]);
    const double sin_delta = at(terms.sin_declination, s[k]), cos_delta = at(terms.cos_declination, s[k]);
    // The topocentric sun, unnormalised: toward the meridian's crossing of
    // the equator, toward the west (a positive hour angle), toward the
    // pole; then turned by the latitude into up and south.
    const double meridian = cos_delta * cos_h[k] - x * sin_xi;
    west[k] = cos_delta * sin_h[k];
    const double pole = sin_delta - y * sin_xi;
    up[k] = sin_phi * pole + cos_phi * meridian;
    south[k] = meridian * sin_phi - pole * cos_phi;
    across[k] = std::sqrt(west[k] * west[k] + south[k] * south[k]);
  }
  for (int k = 0; k < lanes; ++k) {
    out[k].zenith = deg(std::atan2(across[k], up[k]));
    out[k].cos_zenith = up[k] / std::sqrt(across[k] * across[k] + up[k] * up[k]);
    out[k].azimuth = 0;
    if (with_azimuth) {
      double azimuth = deg(std::atan2(-west[k], -south[k]));  // eq. 45 and 46: Γ + 180
      if (azimuth < 0) azimuth += 360;
      out[k].azimuth = azimuth < 360 ? azimuth : 0;
    }
    out[k].equation_of_time = at(terms.equation_of_time, s[k]);
    out[k].hour_angle = h[k];
  }
}

}  // namespace

sun_position solar_position_by_day(sun_day_terms& terms, int64_t unix_seconds, const sun_site& site, double delta_t,
                                   bool with_azimuth) {
  sun_position out;
  solar_positions_by_day(terms, &unix_seconds, &delta_t, 1, site, &out, with_azimuth);
  return out;
}

void solar_positions_by_day(sun_day_terms& terms, const int64_t* unix_seconds, const double* delta_t, size_t n,
                            const sun_site& site, sun_position* out, bool with_azimuth) {
  prepare_site(terms, site);
  // Four moments at a time overlap well; more only spill registers.
  constexpr int lanes = 4;
  size_t i = 0;
  while (i < n) {
    const int64_t day = floor_div(unix_seconds[i], whole_day);
    if (!terms.valid || day != terms.day || delta_t[i] != terms.delta_t) prepare_day(terms, day, delta_t[i]);
    // The moments of this day and delta T that follow.
    size_t end = i + 1;
    while (end < n && floor_div(unix_seconds[end], whole_day) == day && delta_t[end] == terms.delta_t) ++end;
    for (; i + lanes <= end; i += lanes) suns_of_day<lanes>(terms, unix_seconds + i, site, with_azimuth, out + i);
    for (; i < end; ++i) suns_of_day<1>(terms, unix_seconds + i, site, with_azimuth, out + i);
  }
}
