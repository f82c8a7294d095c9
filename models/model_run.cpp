#include "models/model_run.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "models/civil_date.h"
#include "models/clear_sky.h"
#include "models/dirint.h"
#include "models/erbs_driesse.h"
#include "models/louche.h"
#include "models/orgill_hollands.h"

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();
constexpr int64_t seconds_per_day = 86400;

// Apparent solar time in hours from the local hour angle in (-180, 180].
double apparent_solar_time(const sun_position& sun) { return 12.0 + sun.hour_angle / 15.0; }

// A neighbour counts by time: the one before must be earlier, the one
// after later, each within DIRINT's reach. A series that steps back or
// repeats a moment has no neighbour across the step.
double counted_kt_prime(const model_row_terms& row, const model_row_terms* neighbour, bool before) {
  if (neighbour == nullptr || !neighbour->known || std::isnan(neighbour->kt_prime)) return not_a_number;
  const int64_t apart = neighbour->utc_seconds - row.utc_seconds;
  if (before ? apart >= 0 || apart < -dirint_neighbour_seconds : apart <= 0 || apart > dirint_neighbour_seconds)
    return not_a_number;
  return neighbour->kt_prime;
}

}  // namespace

model_run_settings make_model_run(const std::vector<model_id>& models, const sun_site& site, double delta_t,
                                  int interval_minutes) {
  model_run_settings run;
  run.models = models;
  run.site = site;
  run.delta_t_given = !std::isnan(delta_t);
  run.delta_t = run.delta_t_given ? delta_t : 0;
  run.pressure_pa = pressure_of_elevation(site.elevation);
  run.interval_minutes = interval_minutes;
  run.boland = interval_minutes >= 60 ? boland_hourly : boland_quarter_hourly;
  run.engerer2 = &engerer2_set_for(interval_minutes);
  run.needs_disc = names_model(models, model_id::disc) || names_model(models, model_id::dirint);
  run.needs_neighbours = names_model(models, model_id::dirint);
  for (model_id m : models) run.needs_sun = run.needs_sun || m != model_id::erbs;
  return run;
}

model_row_input no_row_input() { return {not_a_number, 0, not_a_number, not_a_number, not_a_number}; }

namespace {

// A row's terms up to its sun: false for a row without a global.
bool begin_model_row(const model_run_settings& run, model_run_state& state, const model_row_input& input,
                     model_row_terms& row) {
  if (std::isnan(input.ghi)) {
    row = model_row_terms{};
    row.kt_prime = not_a_number;
    return false;
  }
  // A known row has each of its terms set below, one by one: clearing the
  // whole record first compiled to a string store that cost more than the
  // rest of this function.
  row.known = true;
  row.kt_prime = not_a_number;
  row.utc_seconds = input.utc_seconds;
  row.ghi = input.ghi;
  row.dew_point = input.dew_point;
  row.clear_sky_ghi = input.clear_sky_ghi;

  // What depends on the UT date alone, once per day.
  const int64_t utc_day = floor_div(input.utc_seconds, seconds_per_day);
  if (utc_day != state.utc_day) {
    int64_t year = 0;
    int month = 0, day = 0;
    civil_from_days(utc_day, year, month, day);
    state.utc_day = utc_day;
    state.day_of_year = day_of_year(year, month, day);
    state.e0 = extraterrestrial_normal(state.day_of_year);
    const int64_t key = year * 12 + (month - 1);
    if (!run.delta_t_given && key != state.delta_t_month) {
      state.delta_t = delta_t_espenak_meeus(year, month);
      state.delta_t_month = key;
    }
  }
  row.day_of_year = state.day_of_year;
  row.e0 = state.e0;
  row.delta_t = run.delta_t_given ? run.delta_t : state.delta_t;
  return true;
}

// The rest of a row once its sun is known.
void end_model_row(const model_run_settings& run, const model_row_input& input, model_row_terms& row) {
  remember_cos_degrees(row.sun.zenith, row.sun.cos_zenith);
  row.disc = disc_result{};
  if (run.needs_disc) {
    const double pressure = std::isnan(input.pressure_pa) ? run.pressure_pa : input.pressure_pa;
    row.disc = disc(row.ghi, row.sun.zenith, row.day_of_year, pressure);
    if (run.needs_neighbours) row.kt_prime = dirint_kt_prime(row.disc);
  }
}

}  // namespace

void prepare_model_rows(const model_run_settings& run, model_run_state& state, const model_row_input* inputs, size_t n,
                        model_row_terms* rows) {
  // A few dozen rows at a time: the suns of their moments are worked out
  // side by side.
  constexpr size_t piece = 64;
  int64_t moments[piece];
  double delta_ts[piece];
  sun_position suns[piece];
  size_t known_rows[piece];
  for (size_t first = 0; first < n; first += piece) {
    const size_t count = std::min(piece, n - first);
    size_t known = 0;
    for (size_t i = first; i < first + count; ++i) {
      if (!begin_model_row(run, state, inputs[i], rows[i])) continue;
      moments[known] = inputs[i].utc_seconds;
      delta_ts[known] = rows[i].delta_t;
      known_rows[known++] = i;
    }
    solar_positions_by_day(state.sun, moments, delta_ts, known, run.site, suns, false);
    for (size_t k = 0; k < known; ++k) {
      model_row_terms& row = rows[known_rows[k]];
      row.sun = suns[k];
      end_model_row(run, inputs[known_rows[k]], row);
    }
  }
}

void prepare_model_row(const model_run_settings& run, model_run_state& state, const model_row_input& input,
                       model_row_terms& row) {
  prepare_model_rows(run, state, &input, 1, &row);
}

void finish_model_row(const model_run_settings& run, const model_row_terms* previous, const model_row_terms& row,
                      const model_row_terms* next, component_split* out) {
  const double ghi = row.ghi, zenith = row.sun.zenith, e0 = row.e0;
  remember_cos_degrees(zenith, row.sun.cos_zenith);
  for (size_t k = 0; k < run.models.size(); ++k) {
    switch (run.models[k]) {
      case model_id::erbs: break;
      case model_id::erbs_driesse: out[k] = erbs_driesse(ghi, zenith, e0); break;
      case model_id::orgill_hollands: out[k] = orgill_hollands(ghi, zenith, e0); break;
      case model_id::boland: out[k] = boland(ghi, zenith, e0, run.boland); break;
      case model_id::louche: out[k] = louche(ghi, zenith, e0); break;
      case model_id::disc: out[k] = disc_split(ghi, zenith, row.disc); break;
      case model_id::dirint: {
        const double change = dirint_delta_kt_prime(row.kt_prime, counted_kt_prime(row, previous, true),
                                                    counted_kt_prime(row, next, false));
        disc_result d = row.disc;
        d.dni = dirint_dni(row.disc, zenith, row.kt_prime, change, precipitable_water_of_dew_point(row.dew_point));
        out[k] = disc_split(ghi, zenith, d);
        break;
      }
      case model_id::engerer2: {
        const double clear = std::isnan(row.clear_sky_ghi) ? threlkeld_jordan(zenith, row.day_of_year).ghi
                                                           : row.clear_sky_ghi;
        out[k] = engerer2(ghi, zenith, e0, apparent_solar_time(row.sun), clear, *run.engerer2);
        break;
      }
    }
  }
}
