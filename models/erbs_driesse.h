#pragma once
// Erbs made smooth at its breakpoints (Driesse, Jensen & Perez 2024): a
// quartic between kt 0.216 and 0.792 that meets the outer lines with their
// slopes. A negative global is taken as 0 first.
#include "models/model_terms.h"

component_split erbs_driesse(double ghi, double zenith, double e0);
