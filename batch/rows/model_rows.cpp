#include "batch/rows/model_rows.h"

#include <cmath>
#include <limits>

#include "batch/rows/cell_writer.h"
#include "batch/rows/decimal_text.h"
#include "readers/message_text.h"
#include "readers/number_cells.h"
#include "batch/rows/plausibility.h"

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

// One row after the first pass.
struct model_row {
  csv_record_bytes record{};
  size_t padding = 0;          // empty fields to the header's width
  bool computed = false;
  bool moment_known = false;
  sun_moment moment;           // for sun_time and the days
  std::string problem;         // why it is flagged
  std::string note;            // the weather cells that fell back to a default
  float total = 0;
  calculator_values calculator{};
  int64_t utc_seconds = 0;     // the moment the sun was computed for
  double measured_dni = not_a_number, measured_dhi = not_a_number;
  bool foreign_clock_seen = false;  // a timestamp in another clock than the calculator's, no site given
  int foreign_clock = 0;
  uint16_t measured_qc = 0;  // BSRN's tests failed by its measured components
};

// The process's state for model rows: the rows of the chunk, the sun's
// terms of the day, and the neighbours from outside the chunk. The rows'
// inputs to the models and their terms are kept apart, the neighbour before
// the chunk first and the one after it last, so that they are prepared in
// one pass.
struct model_rows_state {
  std::vector<model_row> rows;
  std::vector<model_row_input> inputs;
  std::vector<model_row_terms> terms;
  model_run_state run;
  model_row neighbour_before, neighbour_after;
  row_totals file_zenith;  // the chunk's comparisons of the file's zenith
};

model_rows_state state;

void add_note(std::string& notes, const std::string& note) {
  if (!notes.empty()) notes += "; ";
  notes += note;
}

// A weather cell for a model that reads it; a cell it cannot use leaves
// the model on its default, which the row's note names.
double weather_value(const row_options& options, const column_plan& plan, extra_column column, const value_rules* rules,
                     double factor, const char* what, const char* fallback, bool (*usable)(double), std::string& notes) {
  const int index = plan.extra_index(column);
  if (index < 0) return not_a_number;
  std::string why;
  const double v = optional_number(options, index, rules, &why) * factor;
  if (!std::isnan(v) && usable(v)) return v;
  if (!std::isnan(v)) {
    const csv_field f = reading_field(index);
    why = "\"" + shown_text(f.data, f.length, 24) + "\" out of range";
  }
  add_note(notes, std::string(what) + " " + why + ": " + fallback);
  return not_a_number;
}

bool positive(double v) { return v > 0; }
bool any_value(double) { return true; }

// The first pass over one record: its reading, the calculator's statements
// when erbs is named, and what the models take from it.
void read_model_row(const column_plan& plan, const row_options& options, csv_record_bytes record, bool for_output,
                    model_row& r, model_row_input& input) {
  const model_run_settings& run = options.run;
  r.record = record;
  r.problem.clear();
  r.note.clear();
  r.moment_known = false;
  r.measured_dni = r.measured_dhi = not_a_number;
  bool ok = read_reading_row(plan, options, record);
  r.foreign_clock_seen = for_output && foreign_row_clock(options, r.foreign_clock);
  const size_t fields = reading_field_count();
  r.padding = fields < plan.header_fields ? plan.header_fields - fields : 0;
  if (ok && for_output && names_model(options.models, model_id::erbs)) {
    ok = compute_read_row(options);
    if (ok) r.calculator = calculator_row_values();
  }
  // The calculator's moment, wherever it was read; the precise one below.
  const row_facts& facts = last_row_facts();
  if (facts.moment_known && (!run.needs_sun || facts.moment.has_year)) {
    r.moment = facts.moment;
    r.moment_known = true;
  }
  int64_t utc_seconds = 0;
  if (ok && run.needs_sun) {
    ok = read_precise_moment(plan, options, r.moment, utc_seconds);
    r.moment_known = ok;
  }
  if (ok) r.total = reading_total();
  if (!ok) r.problem = reading_problem();
  end_reading_row(ok);
  r.computed = ok;

  input = no_row_input();
  if (ok && run.needs_sun) {
    input.ghi = r.total;
    input.utc_seconds = utc_seconds;
    const archive_rules& a = options.archive;
    if (run.needs_disc)
      input.pressure_pa = 100 * weather_value(options, plan, extra_column::pressure, a.active ? &a.pressure : nullptr,
                                              options.pressure_hpa, "pressure", "the elevation's used", positive,
                                              r.note);
    if (run.needs_neighbours)
      input.dew_point = weather_value(options, plan, extra_column::dew_point, a.active ? &a.dew_point : nullptr, 1,
                                      "dew point", "water unknown", any_value, r.note);
    if (names_model(options.models, model_id::engerer2))
      input.clear_sky_ghi = weather_value(options, plan, extra_column::clear_sky, nullptr, 1, "clear-sky global",
                                          "Threlkeld-Jordan used", any_value, r.note);
  }
  if (for_output) {
    const archive_rules& a = options.archive;
    if (plan.extra_index(extra_column::measured_dni) >= 0)
      r.measured_dni = optional_number(options, plan.extra_index(extra_column::measured_dni),
                                       a.active ? &a.measured_dni : nullptr, nullptr);
    if (plan.extra_index(extra_column::measured_dhi) >= 0)
      r.measured_dhi = optional_number(options, plan.extra_index(extra_column::measured_dhi),
                                       a.active ? &a.measured_dhi : nullptr, nullptr);
  }
  r.utc_seconds = utc_seconds;
}

// The rest of the first pass, once the row's precise sun is known: the
// file's own zenith against it, the measured components' tests.
void check_model_row(const row_options& options, model_row& r, const model_row_terms& terms) {
  const model_run_settings& run = options.run;
  const bool ok = r.computed;
  int64_t utc_seconds = r.utc_seconds;
  if (ok && !run.needs_sun && (options.archive.zenith >= 0 || options.test_measured))
    utc_seconds = utc_seconds_of(r.moment, options.site.utc_offset_minutes);
  if (ok && options.archive.zenith >= 0)
    compare_file_zenith(options, utc_seconds, run.needs_sun ? terms.sun.zenith : not_a_number, state.file_zenith);
  r.measured_qc = 0;
  if (ok && options.test_measured) {
    // The precise sun at the row's moment, the models' or its own.
    double zenith = run.needs_sun ? terms.sun.zenith : not_a_number, e0n = run.needs_sun ? terms.e0 : 0;
    if (!run.needs_sun) precise_sun_terms(options, utc_seconds, zenith, e0n);
    r.measured_qc = test_measured({r.total, r.measured_dni, r.measured_dhi}, e0n, zenith);
  }
}

// The second pass: one output row, with its facts.
void append_model_row(const row_options& options, const model_row& r, const model_row_terms& terms,
                      const model_row_terms* previous, const model_row_terms* next, std::string& out, row_facts& facts,
                      model_facts& split) {
  const char sep = static_cast<char>(options.delimiter);
  const model_run_settings& run = options.run;
  const size_t models = options.models.size();
  const bool note_column = has_note_column(options);
  out.reserve(out.size() + r.record.length + r.padding + 64 + 24 * models);
  out.append(reinterpret_cast<const char*>(r.record.data), r.record.length);
  out.append(r.padding, sep);
  if (options.interval.minutes > 0) {
    out += sep;
    if (r.moment_known) append_sun_time(r.moment, out, run.needs_sun);
  }
  facts = row_facts{};
  facts.moment_known = r.moment_known;
  facts.moment = r.moment;
  split.measured_dni = r.measured_dni;
  split.measured_dhi = r.measured_dhi;
  split.altitude_shown = not_a_number;
  split.measured_qc = r.measured_qc;
  if (!r.computed) {
    out.append(2 * models + 2 + (options.measured_qc_column ? 1 : 0), sep);
    append_cell_text(r.problem, options.delimiter, out);
    if (note_column) out += sep;
    out += '\n';
    return;
  }

  component_split splits[model_count];
  finish_model_row(run, previous, terms, next, splits);
  facts.computed = true;
  facts.total = r.total;
  out += sep;
  if (run.needs_sun) {
    append_decimal(altitude_of(terms), 4, out);
    facts.altitude = static_cast<float>(altitude_of(terms));
  } else {
    append_value(r.calculator.altitude, out);
    facts.altitude = r.calculator.altitude;
  }
  // The guard and the scores compare the altitude as printed: a row that
  // shows exactly the threshold is not below it.
  const double shown = run.needs_sun ? shown_altitude(altitude_of(terms)) : shown_altitude(r.calculator.altitude);
  split.altitude_shown = shown;
  if (options.min_altitude_given) facts.below_guard = shown < options.min_altitude;
  for (size_t k = 0; k < models; ++k) {
    const bool calculator = options.models[k] == model_id::erbs;
    split.dhi[k] = calculator ? r.calculator.diffuse : splits[k].dhi;
    split.dni[k] = calculator ? r.calculator.direct_normal : splits[k].dni;
  }
  // The physical limits, on the day's extraterrestrial irradiance and the
  // zenith of the sun the row was computed with.
  std::string beyond;
  if (options.plausibility) {
    const double e0n = run.needs_sun ? terms.e0 : r.calculator.extraterrestrial_normal;
    const double zenith = run.needs_sun ? terms.sun.zenith : 90.0 - r.calculator.altitude;
    const size_t checked = facts.below_guard ? 0 : models;
    facts.implausible = implausible(r.total, e0n, zenith, split.dni, checked);
    if (facts.implausible && options.qc) {
      const char* names[model_count];
      for (size_t k = 0; k < models; ++k) names[k] = info_of(options.models[k]).name;
      beyond = implausible_note(r.total, e0n, zenith, split.dni, checked, models > 1 ? names : nullptr);
    }
  }
  const bool shown_split = !facts.below_guard && beyond.empty();
  cell_writer cells(out, models * 2 * (cell_room + 1));
  for (size_t k = 0; k < models; ++k) {
    cells.put(sep);
    if (shown_split && options.models[k] == model_id::erbs) {
      cells.value(r.calculator.diffuse);
      cells.put(sep);
      cells.value(r.calculator.direct_normal);
    } else if (shown_split) {
      cells.decimal(splits[k].dhi, 2);
      cells.put(sep);
      cells.decimal(splits[k].dni, 2);
    } else {
      cells.put(sep);
    }
  }
  cells.close();
  facts.diffuse = static_cast<float>(split.dhi[0]);
  facts.direct_normal = static_cast<float>(split.dni[0]);
  if (options.measured_qc_column) {
    out += sep;
    append_cell_text(measured_qc_text(r.measured_qc), options.delimiter, out);
  }
  out += sep;
  if (note_column) {
    out += sep;
    std::string notes = facts.below_guard ? "below --min-altitude" : beyond;
    if (!r.note.empty()) add_note(notes, r.note);
    append_cell_text(notes, options.delimiter, out);
  }
  out += '\n';
}

}  // namespace

bool has_note_column(const row_options& options) {
  return options.min_altitude_given || options.reads_weather || options.qc;
}

std::string model_header_cells(const row_options& options) {
  std::string cells = options.interval.minutes > 0 ? ",sun_time" : "";
  cells += ",altitude_deg";
  if (options.models.size() == 1) {
    cells += ",diffuse_w_m2,direct_normal_w_m2";
  } else {
    for (model_id m : options.models) {
      const std::string column = info_of(m).column;
      cells += "," + column + "_diffuse_w_m2," + column + "_direct_normal_w_m2";
    }
  }
  if (options.measured_qc_column) cells += ",measured_qc";
  cells += ",error";
  if (has_note_column(options)) cells += ",note";
  for (char& c : cells)
    if (c == ',') c = static_cast<char>(options.delimiter);
  return cells;
}

void append_model_chunk_rows(const column_plan& plan, const row_options& options, csv_record_bytes before,
                             const uint8_t* data, size_t length, csv_record_bytes after, std::string& out,
                             row_totals& totals, std::vector<row_facts>* facts, std::vector<model_facts>* split_facts,
                             std::vector<light_day>* light) {
  const bool neighbours = options.run.needs_neighbours;
  size_t n = 0;
  // inputs[0] and terms[0] are the neighbour before, inputs[n + 1] the one
  // after; a chunk without one has no_row_input() there.
  std::vector<model_row_input>& inputs = state.inputs;
  inputs.clear();
  inputs.push_back(no_row_input());
  if (neighbours && before.length > 0) read_model_row(plan, options, before, false, state.neighbour_before, inputs[0]);
  for_each_filled_record(data, length, options.delimiter, [&](csv_record_bytes record) {
    if (state.rows.size() <= n) state.rows.emplace_back();
    inputs.emplace_back();
    read_model_row(plan, options, record, true, state.rows[n++], inputs.back());
    return true;
  });
  inputs.push_back(no_row_input());
  if (neighbours && after.length > 0) read_model_row(plan, options, after, false, state.neighbour_after, inputs.back());
  if (state.terms.size() < n + 2) state.terms.resize(n + 2);
  model_row_terms* terms = state.terms.data();
  prepare_model_rows(options.run, state.run, inputs.data(), n + 2, terms);
  for (size_t i = 0; i < n; ++i) check_model_row(options, state.rows[i], terms[i + 1]);
  add_zenith_agreement(totals.zenith, state.file_zenith.zenith);
  state.file_zenith.zenith = zenith_agreement{};

  row_facts row_fact;
  model_facts split{};
  for (size_t i = 0; i < n; ++i) {
    const model_row& r = state.rows[i];
    const model_row_terms* previous = nullptr;
    const model_row_terms* next = nullptr;
    if (neighbours) {
      previous = i > 0 || before.length > 0 ? &terms[i] : nullptr;
      next = i + 1 < n || after.length > 0 ? &terms[i + 2] : nullptr;
    }
    append_model_row(options, r, terms[i + 1], previous, next, out, row_fact, split);
    note_row_order(totals.order, r.moment_known, r.moment_known ? order_key(r.moment, options.typical_year) : 0);
    if (r.computed) count_measured(totals.measured_qc, r.measured_qc);
    if (light != nullptr && r.computed && r.moment_known)
      add_light(*light, options.site.longitude, utc_seconds_of(r.moment, options.site.utc_offset_minutes), r.total);
    ++totals.rows;
    if (!r.computed) ++totals.flagged;
    if (r.foreign_clock_seen && totals.foreign_clock_rows++ == 0) totals.foreign_clock = r.foreign_clock;
    totals.implausible += row_fact.implausible;
    if (r.computed && options.run.needs_sun) {
      const double dt = terms[i + 1].delta_t;
      if (!totals.delta_t_used || dt < totals.delta_t_low) totals.delta_t_low = dt;
      if (!totals.delta_t_used || dt > totals.delta_t_high) totals.delta_t_high = dt;
      totals.delta_t_used = true;
    }
    if (facts != nullptr) facts->push_back(row_fact);
    if (split_facts != nullptr) split_facts->push_back(split);
  }
}
