#pragma once
// Louche, Notton, Poggi and Simonnot (1991): the direct transmittance kb as
// a quintic of kt (kt limited to [0, 2]); DNI = kb E0, DHI = GHI - DNI cos z.
// Its guard zenith is 90 degrees.
#include "models/model_terms.h"

inline constexpr double louche_guard_zenith = 90.0;
component_split louche(double ghi, double zenith, double e0);
