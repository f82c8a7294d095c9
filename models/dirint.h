#pragma once
// DIRINT (Perez, Ineichen, Maxwell, Seals & Zelenka 1992): DISC's direct
// normal times a coefficient from a table binned by the zenith-independent
// clearness index kt', the zenith, the change of kt' between readings and
// the precipitable water.
#include "models/disc.h"

// kt' = kt / (1.031 exp(-1.4 / (0.9 + 9.4 / AM)) + 0.1), limited to [0, 1],
// from DISC's kt and absolute air mass; NaN where the air mass is.
double dirint_kt_prime(const disc_result& d);

// The change of kt' from its neighbours: the mean of |kt' - neighbour| over
// the neighbours given (NaN: that neighbour does not count); NaN when none
// counts, which DIRINT reads as unknown.
double dirint_delta_kt_prime(double kt_prime, double previous, double next);

// Precipitable water (cm) from the dew point (deg C); NaN for unknown.
double precipitable_water_of_dew_point(double dew_point);

// The published table's coefficient for the bins numbered as Perez et al.
// number them from 1 (the last Δkt' bin, 7, and the last w bin, 5: unknown).
double dirint_coefficient(int kt_prime_bin, int zenith_bin, int delta_kt_prime_bin, int water_bin);

// The direct normal: DISC's times the table's coefficient. delta_kt_prime
// and water NaN mean unknown; NaN when a value falls in no bin; 0 where
// DISC's is 0 (its guards, the sun below the horizon where kt' is NaN).
double dirint_dni(const disc_result& d, double zenith, double kt_prime, double delta_kt_prime, double water);
