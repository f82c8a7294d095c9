#pragma once
// The precise split of one run: every row's sun for its moment in UT, then
// each model the run names. A row is worked in two steps so that DIRINT can
// see its neighbours: prepare_model_row takes the row alone (the sun, the
// clearness indices, DISC), finish_model_row the row beside the rows
// before and after it.
//
// The calculator's own model (erbs) is not computed here: it runs the
// calculator's statements, which the callers hold.
#include <cstdint>
#include <vector>

#include "models/boland.h"
#include "models/disc.h"
#include "models/engerer2.h"
#include "models/model_catalog.h"
#include "models/solar_position.h"

struct model_run_settings {
  std::vector<model_id> models;  // in the order of the output
  sun_site site{};
  bool delta_t_given = false;    // else Espenak and Meeus's for the moment's year and month
  double delta_t = 0;            // seconds
  double pressure_pa = sea_level_pressure;  // where a row gives none: that of the elevation
  int interval_minutes = 0;      // 0: instantaneous readings
  boland_fit boland = boland_quarter_hourly;
  const engerer2_coefficients* engerer2 = nullptr;
  bool needs_disc = false;       // DISC or DIRINT named
  bool needs_neighbours = false; // DIRINT named
  bool needs_sun = false;        // any model but erbs
};

// The settings of a run. delta_t NaN: Espenak and Meeus's.
model_run_settings make_model_run(const std::vector<model_id>& models, const sun_site& site, double delta_t,
                                  int interval_minutes);

// What a row gives the models; NaN where it gives nothing.
struct model_row_input {
  double ghi;                 // W/m2; NaN: missing (the row is not computed)
  int64_t utc_seconds;        // the moment the row is computed for
  double pressure_pa;         // NaN: the run's
  double dew_point;           // deg C; NaN: unknown
  double clear_sky_ghi;       // W/m2; NaN: Threlkeld-Jordan
};
model_row_input no_row_input();

// A row after the first step.
struct model_row_terms {
  bool known = false;         // a moment and a global to compute with
  int64_t utc_seconds = 0;
  double ghi = 0;
  sun_position sun{};
  double delta_t = 0;
  int day_of_year = 0;        // of the moment's UT date
  double e0 = 0;              // extraterrestrial normal, 1366.1 x Spencer
  disc_result disc{};
  double kt_prime = 0;        // DIRINT's; NaN where it is not defined
  double dew_point = 0;
  double clear_sky_ghi = 0;
};

// Kept from row to row: the sun's terms of the current UT day, the last
// month's delta T.
struct model_run_state {
  sun_day_terms sun;
  int64_t utc_day = INT64_MIN;        // the day of the values below
  int day_of_year = 0;
  double e0 = 0;
  int64_t delta_t_month = INT64_MIN;  // year * 12 + month - 1 of delta_t
  double delta_t = 0;
};

void prepare_model_row(const model_run_settings& run, model_run_state& state, const model_row_input& input,
                       model_row_terms& row);
// n rows in turn, rows[i] from inputs[i]: what n calls of prepare_model_row
// make, in less time, as the suns of a day's moments are worked out side by
// side.
void prepare_model_rows(const model_run_settings& run, model_run_state& state, const model_row_input* inputs, size_t n,
                        model_row_terms* rows);

// A neighbour's kt' counts for DIRINT when it is defined and its moment
// lies within 90 minutes of the row's.
inline constexpr int64_t dirint_neighbour_seconds = 90 * 60;

// Each named model's split, out[k] for run.models[k]; erbs's place is left
// as it is. previous and next may be null (no such row).
void finish_model_row(const model_run_settings& run, const model_row_terms* previous, const model_row_terms& row,
                      const model_row_terms* next, component_split* out);

// The sun's geometric altitude, degrees.
inline double altitude_of(const model_row_terms& row) { return 90.0 - row.sun.zenith; }
