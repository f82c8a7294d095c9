#pragma once
// Orgill and Hollands (1977): three straight pieces of the diffuse fraction
// against kt, from hourly data at Toronto.
#include "models/model_terms.h"

component_split orgill_hollands(double ghi, double zenith, double e0);
