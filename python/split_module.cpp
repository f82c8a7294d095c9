// irradiance_split._core: the command line's split for arrays. The same
// option readers, the same calculator statements (erbs) and the same
// models/ functions as irradiance-split; what is new here is only the way
// the readings arrive (arrays of numbers and UTC seconds instead of CSV
// fields) and the threads over them.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "readers/message_text.h"
#include "batch/checks/measured_qc.h"
#include "batch/checks/reading_checks.h"
#include "batch/days/model_scores.h"
#include "batch/option_values.h"
#include "batch/rows/plausibility.h"
#include "batch/rows/reading_row.h"
#include "batch/reading/site.h"
#include "batch/reading/total_unit.h"
#include "python/archive_read.h"
#include "python/large_pages.h"
#include "models/civil_date.h"
#include "models/model_catalog.h"
#include "models/model_run.h"
#include "platform/fp_control.h"

namespace py = pybind11;

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();
constexpr int64_t seconds_per_day = 86400;
constexpr int64_t no_time = std::numeric_limits<int64_t>::min();  // NaT as datetime64[s]

// ---- the calculator's statements: one caller at a time ---------------------
//
// The statements keep their variables, string storage and row error for the
// whole process, and their digits depend on the x87 precision control of
// the thread that runs them. So every use holds one mutex, sets the
// precision for the thread it runs on and gives the caller's control word
// back afterwards (Python's own arithmetic stays as it was).
std::mutex statements_mutex;
bool statements_started = false;

template <typename Work>
void with_statements(Work work) {
  const std::lock_guard<std::mutex> lock(statements_mutex);
  const uint16_t callers = read_fp_control_word();
  if (!statements_started) {
    // The runtime's SIGFPE handler would blame any floating-point trap of
    // the interpreter on the calculator: Python's disposition stays.
    struct sigaction python_fpe {};
    sigaction(SIGFPE, nullptr, &python_fpe);
    start_reading_runtime();
    sigaction(SIGFPE, &python_fpe, nullptr);
    statements_started = true;
  }
  set_extended_precision();
  try {
    work();
  } catch (...) {
    write_fp_control_word(callers);
    throw;
  }
  write_fp_control_word(callers);
}

// A fork (multiprocessing's, os.fork) happens between two uses of the
// statements, never in the middle of one: the child gets whole state and
// a free mutex.
void before_fork() { statements_mutex.lock(); }
void after_fork() { statements_mutex.unlock(); }

// ---- options, read as the command line reads them -----------------------

[[noreturn]] void refuse(const std::string& message) { throw py::value_error(message); }

// The command line's message for an option with the Python argument's name
// in front instead of the option's: "--utc-offset: ..." becomes
// "utc_offset: ...".
std::string for_python(std::string message) {
  for (const char* option : {"--latitude", "--longitude", "--utc-offset"}) {
    const std::string name = option;
    if (message.compare(0, name.size(), name) != 0) continue;
    std::string argument = name.substr(2);
    std::replace(argument.begin(), argument.end(), '-', '_');
    return argument + message.substr(name.size());
  }
  return message;
}

// A warning's words for Python: the option it suggests named as the
// argument is ("--label" is label, "--total-unit kW/m2" total_unit='kW/m2').
std::string python_words(std::string text) {
  const std::string unit = "--total-unit kW/m2";
  if (const size_t at = text.find(unit); at != std::string::npos) text.replace(at, unit.size(), "total_unit='kW/m2'");
  for (size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at)) {
    size_t end = at + 2;
    while (end < text.size() && (std::isalpha(static_cast<unsigned char>(text[end])) || text[end] == '-')) ++end;
    std::string name = text.substr(at + 2, end - at - 2);
    std::replace(name.begin(), name.end(), '-', '_');
    text.replace(at, end - at, name);
    at += name.size();
  }
  return text;
}

[[noreturn]] void bad_value(const char* argument, const std::string& value, const std::string& wanted) {
  refuse(std::string(argument) + ": '" + shown_text(value, 40) + "' is not " + wanted);
}

station_site read_site(const std::string& latitude, const std::string& longitude, const std::string& utc_offset) {
  station_site site;
  std::string why;
  if (!read_station_site(latitude, longitude, utc_offset, site, why)) refuse(for_python(why));
  return site;
}

// Everything a call fixes besides the readings: the options of the command
// line, read and checked in its order.
struct split_settings {
  row_options options;     // the site of latitude and longitude
  std::string utc_offset;  // each cell of a grid reads its site with this clock
  double delta_t = not_a_number;
  bool calculator = false; // erbs named: the statements run
  bool unit_given = false; // total_unit named (no kW/m2 warning then)
};

split_settings make_settings(const std::string& latitude, const std::string& longitude,
                             const std::string& utc_offset, const std::variant<std::string, std::vector<std::string>>& model,
                             const std::optional<std::string>& interval, const std::string& label,
                             const std::string& elevation, const std::optional<std::string>& delta_t,
                             const std::optional<std::string>& min_altitude, int offset_seconds,
                             const std::optional<std::string>& total_unit, bool qc) {
  split_settings s;
  row_options& o = s.options;
  if (min_altitude) {
    if (!read_decimal(*min_altitude, o.min_altitude)) bad_value("min_altitude", *min_altitude, "a number of degrees");
    o.min_altitude_given = true;
  }
  o.site = read_site(latitude, longitude, utc_offset);
  s.utc_offset = utc_offset;
  if (interval) {
    long minutes = 0;
    if (!read_whole_number(*interval, 1, 1440, minutes))
      bad_value("interval", *interval, "a whole number of minutes from 1 to 1440");
    o.interval.minutes = static_cast<int>(minutes);
  }
  if (label == "end") o.interval.label = interval_label::end;
  else if (label == "start") o.interval.label = interval_label::start;
  else if (label == "center") o.interval.label = interval_label::center;
  // A file's own irradiance time offset (read()'s metadata).
  else if (label == "offset") o.interval.label = interval_label::offset;
  else bad_value("label", label, "end, start or center");
  o.interval.offset_seconds = offset_seconds;
  // "end" is also the default, which says nothing about an interval.
  if (label != "end" && o.interval.minutes == 0)
    refuse("label says where in its interval a timestamp stands: give interval too");
  if (total_unit) {
    if (!find_logged_unit(*total_unit, o.unit))
      bad_value("total_unit", *total_unit, "one of " + total_unit_names());
    if (o.unit.energy && o.interval.minutes == 0)
      refuse("total_unit " + std::string(o.unit.name) + " is an energy per interval: give interval too");
    s.unit_given = true;
  }
  o.qc = o.plausibility = qc;
  std::string why;
  const bool read = std::holds_alternative<std::string>(model)
                        ? parse_model_list(std::get<std::string>(model), o.models, why)
                        : parse_model_list(std::get<std::vector<std::string>>(model), o.models, why);
  if (!read) refuse("model: " + shown_text(why, 200));
  if (delta_t && (!read_decimal(*delta_t, s.delta_t) || std::fabs(s.delta_t) > 86400))
    bad_value("delta_t", *delta_t, "a number of seconds (TT - UT, within a day)");
  if (!read_decimal(elevation, o.elevation) || o.elevation < -500 || o.elevation > 9000)
    bad_value("elevation", elevation, "a height from -500 to 9000 metres");
  o.run = make_model_run(o.models, {o.site.sun.latitude, o.site.longitude, o.elevation}, s.delta_t,
                         o.interval.minutes);
  for (model_id m : o.models) s.calculator = s.calculator || m == model_id::erbs;
  return s;
}

// ---- the readings -------------------------------------------------------

// Why a reading cannot be computed before any model sees it.
enum row_problem : uint8_t {
  row_ok,
  row_missing_ghi,     // NaN: an empty cell
  row_ghi_too_large,   // beyond a single, as the command line refuses the text
  row_missing_time,    // NaT
  row_time_outside,    // the command line reads the years 1 to 9999
  row_statements,      // the calculator's statements flagged it (message kept)
};

// The seconds the command line can read: 0001-01-01 to 9999-12-31 of the
// site's clock.
const int64_t first_second = days_from_civil(1, 1, 1) * seconds_per_day;
const int64_t end_second = days_from_civil(10000, 1, 1) * seconds_per_day;

row_problem basic_problem(double ghi, int64_t utc_seconds, int offset_minutes) {
  if (std::isnan(ghi)) return row_missing_ghi;
  if (!std::isfinite(static_cast<float>(ghi))) return row_ghi_too_large;
  if (utc_seconds == no_time) return row_missing_time;
  const int64_t offset = int64_t{offset_minutes} * 60;
  if (utc_seconds < first_second - offset || utc_seconds >= end_second - offset) return row_time_outside;
  return row_ok;
}

// The reading of a UTC second on the site's clock, as read_site_timestamp
// makes it of an ISO timestamp with an offset.
site_clock_reading clock_reading(int64_t utc_seconds, int offset_minutes) {
  const int64_t local = utc_seconds + int64_t{offset_minutes} * 60;
  const int64_t days = floor_div(local, seconds_per_day);
  const int64_t of_day = local - days * seconds_per_day;
  site_clock_reading r{};
  civil_from_days(days, r.year, r.month, r.day);
  r.hour = static_cast<int>(of_day / 3600);
  r.minute = static_cast<int>(of_day / 60 % 60);
  r.second = static_cast<int>(of_day % 60);
  write_time_text(r.hour, r.minute, r.time_text);
  return r;
}

// The columns of the models, as the command line names them less its
// units: diffuse, direct_normal; for several models erbs_diffuse, ...
std::vector<std::string> split_column_names(const std::vector<model_id>& models) {
  std::vector<std::string> names;
  for (model_id m : models) {
    const std::string prefix = models.size() == 1 ? "" : std::string(info_of(m).column) + "_";
    names.push_back(prefix + "diffuse");
    names.push_back(prefix + "direct_normal");
  }
  return names;
}

// One column of output: singles for the calculator's values, doubles for
// the precise ones.
struct out_column {
  float* single = nullptr;
  double* precise = nullptr;
  void put(size_t i, double v) const {
    if (single != nullptr) single[i] = static_cast<float>(v);
    else precise[i] = v;
  }
  void clear(size_t i) const { put(i, not_a_number); }
  double get(size_t i) const { return single != nullptr ? single[i] : precise[i]; }
};

// Strided views of the inputs, read without the interpreter's lock.
struct block_inputs {
  py::detail::unchecked_reference<double, 2> ghi;
  const int64_t* times;  // datetime64 counts, NaT as int64's least
  int64_t per_second;    // counts in a second: 1, 1000, 10^6 or 10^9
  py::detail::unchecked_reference<double, 2> pressure, dew_point, clear_sky;

  // The UTC second of time t, its fraction dropped (rounded down, as the
  // command line drops it from a timestamp's text).
  int64_t second(size_t t) const {
    const int64_t v = times[t];
    return v == no_time || per_second == 1 ? v : floor_div(v, per_second);
  }
};

// The sun's terms of each UT day of a grid's times, worked out once for
// all its cells: they depend on the moment alone (and delta T), the site's
// own terms are redone for each cell. solar_position_by_day checks the day
// and delta T of what it is given, so a day missing here is only slower.
struct shared_days {
  std::vector<int64_t> days;  // sorted
  std::vector<sun_day_terms> terms;

  const sun_day_terms* find(int64_t day) const {
    const auto at = std::lower_bound(days.begin(), days.end(), day);
    return at != days.end() && *at == day ? &terms[static_cast<size_t>(at - days.begin())] : nullptr;
  }
};

// At most this many days are shared (a few hundred bytes each): thirty
// years of a grid's hours.
constexpr size_t most_shared_days = 12000;

shared_days share_days(const model_run_settings& run, const block_inputs& in, size_t n, int64_t to_middle) {
  shared_days shared;
  for (size_t t = 0; t < n; ++t)
    if (const int64_t second = in.second(t); second != no_time)
      shared.days.push_back(floor_div(second + to_middle, seconds_per_day));
  std::sort(shared.days.begin(), shared.days.end());
  shared.days.erase(std::unique(shared.days.begin(), shared.days.end()), shared.days.end());
  if (shared.days.size() > most_shared_days) shared.days.clear();
  for (int64_t day : shared.days) {
    // The delta T prepare_model_row takes for the day.
    int64_t year = 0;
    int month = 0, d = 0;
    civil_from_days(day, year, month, d);
    const double delta_t = run.delta_t_given ? run.delta_t : delta_t_espenak_meeus(year, month);
    sun_day_terms terms;
    solar_position_by_day(terms, day * seconds_per_day, run.site, delta_t, false);
    shared.terms.push_back(terms);
  }
  return shared;
}

// What the note column says of a computed row.
enum row_note : uint8_t {
  note_none,
  note_below,        // below min_altitude: the split left out
  note_implausible,  // beyond the physical limits under qc: the split left out, the text kept
};

struct block_outputs {
  out_column altitude;
  std::vector<out_column> diffuse, direct_normal;  // per model, in the run's order
  uint8_t* problems = nullptr;                     // row_problem of each reading
  std::vector<std::pair<size_t, std::string>> statement_errors;  // row_statements: why
  std::vector<std::pair<size_t, std::string>> note_texts;        // note_implausible: why
  uint8_t* notes = nullptr;                        // row_note of each reading
  // Under qc: the day's extraterrestrial normal and the zenith each row was
  // computed with (the calculator's for erbs alone, else the precise sun's).
  std::vector<double> e0n, zenith;
};

// Every reading of the block through the statements, in order, one call
// at a time in the process (within with_statements). Flags the readings
// they refuse.
void run_statements(const std::vector<row_options>& cells, const block_inputs& in, size_t n, block_outputs& out,
                    size_t erbs_at, bool erbs_alone) {
  for (size_t c = 0; c < cells.size(); ++c) {
    const row_options& options = cells[c];
    const int offset = options.site.utc_offset_minutes;
    for (size_t t = 0; t < n; ++t) {
      const size_t i = c * n + t;
      const double ghi = in.ghi(c, t);
      const int64_t second = in.second(t);
      const row_problem p = basic_problem(ghi, second, offset);
      out.problems[i] = p;
      calculator_values v{};
      bool computed = false;
      if (p == row_ok) {
        const sun_moment moment = timestamp_moment(clock_reading(second, offset), options.interval);
        computed = compute_calculator_moment(options, moment, static_cast<float>(ghi), v);
        if (!computed) {
          out.problems[i] = row_statements;
          out.statement_errors.emplace_back(i, reading_problem());
        }
      }
      // Every value is written, NaN where there is none: the output arrays
      // are not cleared beforehand.
      const bool below = computed && erbs_alone && options.min_altitude_given &&
                         shown_altitude(v.altitude) < options.min_altitude;
      out.diffuse[erbs_at].put(i, computed && !below ? v.diffuse : not_a_number);
      out.direct_normal[erbs_at].put(i, computed && !below ? v.direct_normal : not_a_number);
      if (erbs_alone) {
        out.altitude.put(i, computed ? v.altitude : not_a_number);
        out.notes[i] = below ? note_below : note_none;
        if (computed && !out.e0n.empty()) {
          out.e0n[i] = v.extraterrestrial_normal;
          out.zenith[i] = 90.0 - v.altitude;
        }
      }
    }
  }
}

// The precise models over readings first to last of one cell. The rows
// are prepared a block at a time, just before they are needed, each once;
// the rows just outside the range are prepared for DIRINT's neighbours
// alone.
void run_models(const row_options& options, size_t c, const block_inputs& in, size_t n, size_t first, size_t last,
                bool statements_ran, const shared_days* days, block_outputs& out) {
  const model_run_settings& run = options.run;
  const int offset = options.site.utc_offset_minutes;
  const int64_t to_middle = seconds_to_middle(options.interval);
  const bool neighbours = run.needs_neighbours;
  model_run_state state;
  auto input_of = [&](size_t t) {
    const size_t i = c * n + t;
    const double ghi = in.ghi(c, t);
    const int64_t second = in.second(t);
    const row_problem p = statements_ran ? static_cast<row_problem>(out.problems[i])
                                         : basic_problem(ghi, second, offset);
    if (t >= first && t < last && !statements_ran) out.problems[i] = p;
    model_row_input input = no_row_input();
    if (p == row_ok) {
      // The total as the command line takes it: a single.
      input.ghi = static_cast<float>(ghi);
      // Seconds from UTC to the site's clock and back are exact: the
      // moment the command line computes is the reading's, moved to the
      // interval's middle.
      input.utc_seconds = second + to_middle;
      const double pressure = in.pressure(c, t);
      input.pressure_pa = pressure > 0 ? 100 * pressure : not_a_number;
      input.dew_point = in.dew_point(c, t);
      input.clear_sky_ghi = in.clear_sky(c, t);
    }
    return input;
  };

  // The prepared rows: window[t - base] for rows base to end. Each refill
  // keeps the row before the next one and that row, and prepares the
  // block after them.
  constexpr size_t block = 64;
  model_row_terms window[block + 2];
  model_row_input inputs[block + 2];
  const size_t limit = neighbours ? std::min(n, last + 1) : last;
  size_t base = first > 0 && neighbours ? first - 1 : first, end = base;
  auto refill = [&](size_t keep_from) {
    const size_t kept = end - keep_from;
    for (size_t k = 0; k < kept; ++k) window[k] = window[keep_from - base + k];
    base = keep_from;
    const size_t count = std::min(block + 2 - kept, limit - end);
    for (size_t k = 0; k < count; ++k) inputs[kept + k] = input_of(end + k);
    // A day's sun comes from the shared days where they have it: the rows
    // are prepared in runs of one day each.
    size_t from = kept;
    const size_t to = kept + count;
    while (from < to) {
      size_t run_end = from;
      int64_t day = INT64_MIN;
      for (; run_end < to; ++run_end) {
        if (std::isnan(inputs[run_end].ghi)) continue;
        const int64_t d = floor_div(inputs[run_end].utc_seconds, seconds_per_day);
        if (day == INT64_MIN) day = d;
        else if (d != day) break;
      }
      if (days != nullptr && day != INT64_MIN && (!state.sun.valid || state.sun.day != day))
        if (const sun_day_terms* shared = days->find(day)) state.sun = *shared;
      prepare_model_rows(run, state, inputs + from, run_end - from, window + from);
      from = run_end;
    }
    end += count;
  };
  component_split splits[model_count];
  for (size_t t = first; t < last; ++t) {
    const bool has_before = neighbours && t > 0;
    const bool has_after = t + 1 < limit;
    if (t + (has_after ? 1 : 0) >= end) refill(has_before ? t - 1 : t < end ? t : end);
    model_row_terms* before = has_before ? &window[t - 1 - base] : nullptr;
    model_row_terms* row = &window[t - base];
    model_row_terms* after = has_after ? &window[t + 1 - base] : nullptr;
    const size_t i = c * n + t;
    // Every value is written, NaN where there is none; erbs's were written
    // by the statements.
    if (!row->known) {
      out.altitude.clear(i);
      for (size_t k = 0; k < run.models.size(); ++k) {
        if (run.models[k] == model_id::erbs) continue;
        out.diffuse[k].clear(i);
        out.direct_normal[k].clear(i);
      }
      continue;
    }
    finish_model_row(run, before, *row, neighbours ? after : nullptr, splits);
    const double altitude = altitude_of(*row);
    out.altitude.put(i, altitude);
    const bool below = options.min_altitude_given && shown_altitude(altitude) < options.min_altitude;
    out.notes[i] = below ? note_below : note_none;
    if (!out.e0n.empty()) {
      out.e0n[i] = row->e0;
      out.zenith[i] = row->sun.zenith;
    }
    for (size_t k = 0; k < run.models.size(); ++k) {
      if (below) {
        out.diffuse[k].clear(i);
        out.direct_normal[k].clear(i);
      } else if (run.models[k] != model_id::erbs) {
        out.diffuse[k].put(i, splits[k].dhi);
        out.direct_normal[k].put(i, splits[k].dni);
      }
    }
  }
}

// qc: the computed rows beyond the physical limits, on the day's
// extraterrestrial normal and the zenith each was computed with, lose their
// split and say why, as the command line's rows do under --qc.
void hold_to_limits(const split_settings& settings, const block_inputs& in, size_t cells, size_t n,
                    block_outputs& out) {
  const std::vector<model_id>& models = settings.options.models;
  const char* names[model_count];
  for (size_t k = 0; k < models.size(); ++k) names[k] = info_of(models[k]).name;
  double direct_normals[model_count];
  for (size_t c = 0; c < cells; ++c)
    for (size_t t = 0; t < n; ++t) {
      const size_t i = c * n + t;
      if (out.problems[i] != row_ok || out.notes[i] == note_below) continue;
      const double total = static_cast<float>(in.ghi(c, t));
      for (size_t k = 0; k < models.size(); ++k) direct_normals[k] = out.direct_normal[k].get(i);
      if (!implausible(total, out.e0n[i], out.zenith[i], direct_normals, models.size())) continue;
      out.notes[i] = note_implausible;
      out.note_texts.emplace_back(i, implausible_note(total, out.e0n[i], out.zenith[i], direct_normals,
                                                      models.size(), models.size() > 1 ? names : nullptr));
      for (size_t k = 0; k < models.size(); ++k) {
        out.diffuse[k].clear(i);
        out.direct_normal[k].clear(i);
      }
    }
}

// A share of the work: some readings of one cell.
struct model_task {
  size_t cell, first, last;
};

// What each row_problem says in the error column; the statements say
// their own.
std::vector<std::string> problem_texts() {
  return {"", "missing ghi", "unreadable ghi: beyond a single's range", "missing time",
          "time outside the years 1 to 9999 of the site's clock", ""};
}

// How many threads to use for readings of the precise models: no more
// than one per 16384 readings, where starting one costs more than it saves.
unsigned thread_count(int asked, size_t readings) {
  unsigned most = asked > 0 ? static_cast<unsigned>(asked) : std::max(1u, std::thread::hardware_concurrency());
  const size_t worth = std::max<size_t>(1, readings / 16384);
  return static_cast<unsigned>(std::min<size_t>(most, worth));
}

// Splits a block of readings: cells (sites) by times. latitudes and
// longitudes: the text of each cell's site; ghi, pressure, dew_point,
// clear_sky: doubles of shape (cells, n), pressure in hPa, NaN for the
// model's default; times: the n times as datetime64 counts since 1970 UTC
// (NaT: int64's least), per_second of them in a second.
// Returns the columns by name, and why readings are flagged: a row_problem
// for each (problems), the text of each (problem_texts) and the statements'
// own (statement_errors, by flat index).
py::dict split_block(const split_settings& settings, const std::vector<std::string>& latitudes,
                     const std::vector<std::string>& longitudes, const py::array_t<double>& ghi,
                     const py::array_t<int64_t>& times, int64_t per_second, const py::array_t<double>& pressure,
                     const py::array_t<double>& dew_point, const py::array_t<double>& clear_sky, int threads) {
  if (ghi.ndim() != 2) refuse("ghi: a block of cells by times is needed");
  const size_t cells = static_cast<size_t>(ghi.shape(0));
  const size_t n = static_cast<size_t>(ghi.shape(1));
  if (latitudes.size() != cells || longitudes.size() != cells) refuse("a latitude and a longitude for each cell");
  if (times.ndim() != 1 || static_cast<size_t>(times.shape(0)) != n) refuse("a time for each reading");
  if (per_second != 1 && per_second != 1000 && per_second != 1000000 && per_second != 1000000000)
    refuse("times: counts of seconds, milliseconds, microseconds or nanoseconds");
  for (const py::array_t<double>* a : {&pressure, &dew_point, &clear_sky})
    if (a->ndim() != 2 || a->shape(0) != ghi.shape(0) || a->shape(1) != ghi.shape(1))
      refuse("weather values: one for each reading");
  const py::array_t<int64_t> counts = py::array_t<int64_t, py::array::c_style | py::array::forcecast>::ensure(times);

  // Each cell (a series of readings at one site): the call's options with
  // the cell's site and run.
  std::vector<row_options> sites(cells);
  for (size_t c = 0; c < cells; ++c) {
    row_options& o = sites[c];
    o = settings.options;
    o.site = read_site(latitudes[c], longitudes[c], settings.utc_offset);
    o.run = make_model_run(o.models, {o.site.sun.latitude, o.site.longitude, o.elevation}, settings.delta_t,
                           o.interval.minutes);
  }

  const std::vector<model_id>& models = settings.options.models;
  const bool precise = settings.options.run.needs_sun;
  block_outputs out;
  py::dict columns;
  auto single_or_double = [&](bool single, out_column& column) -> py::object {
    if (single) {
      py::array_t<float> a = py::array_t<float>({cells, n});
      column.single = a.mutable_data();
      return a;
    }
    py::array_t<double> a = py::array_t<double>({cells, n});
    column.precise = a.mutable_data();
    return a;
  };
  columns["altitude"] = single_or_double(!precise, out.altitude);
  out.diffuse.resize(models.size());
  out.direct_normal.resize(models.size());
  const std::vector<std::string> names = split_column_names(models);
  size_t erbs_at = 0;
  for (size_t k = 0; k < models.size(); ++k) {
    const bool erbs = models[k] == model_id::erbs;
    if (erbs) erbs_at = k;
    columns[py::str(names[2 * k])] = single_or_double(erbs, out.diffuse[k]);
    columns[py::str(names[2 * k + 1])] = single_or_double(erbs, out.direct_normal[k]);
  }
  py::array_t<uint8_t> problems({cells, n});
  out.problems = problems.mutable_data();
  py::array_t<uint8_t> notes({cells, n});
  out.notes = notes.mutable_data();
  std::fill(out.notes, out.notes + cells * n, uint8_t{note_none});
  if (settings.options.qc) {
    out.e0n.assign(cells * n, not_a_number);
    out.zenith.assign(cells * n, not_a_number);
  }

  const block_inputs in{ghi.unchecked<2>(), counts.data(), per_second, pressure.unchecked<2>(),
                        dew_point.unchecked<2>(), clear_sky.unchecked<2>()};
  {
    py::gil_scoped_release unlocked;
    if (settings.calculator) with_statements([&] { run_statements(sites, in, n, out, erbs_at, !precise); });
    if (precise) {
      const unsigned count = thread_count(threads, cells * n);
      // Whole cells when there are enough of them; else each cell's readings
      // in many short runs taken in turn (sixteen a thread, of at least
      // 16,384 readings each): a thread slowed by another process, or by
      // the readings' checks beside the split, leaves the rest to the others
      // instead of being waited for at the end.
      std::vector<model_task> tasks;
      const size_t pieces =
          cells >= count ? 1 : std::max<size_t>(1, std::min<size_t>(16 * size_t{count}, n / 16384) / cells);
      for (size_t c = 0; c < cells; ++c)
        for (size_t p = 0; p < pieces; ++p) {
          const size_t first = n * p / pieces, last = n * (p + 1) / pieces;
          if (first < last) tasks.push_back({c, first, last});
        }
      // One series works out each day once anyway; a grid shares them.
      const shared_days days = cells > 1 ? share_days(sites[0].run, in, n,
                                                      seconds_to_middle(settings.options.interval))
                                         : shared_days{};
      std::atomic<size_t> next_task{0};
      auto work = [&] {
        for (size_t k = next_task++; k < tasks.size(); k = next_task++)
          run_models(sites[tasks[k].cell], tasks[k].cell, in, n, tasks[k].first, tasks[k].last, settings.calculator,
                     cells > 1 ? &days : nullptr, out);
      };
      std::vector<std::thread> helpers;
      for (unsigned h = 1; h < count; ++h) helpers.emplace_back(work);
      work();
      for (std::thread& h : helpers) h.join();
    }
    if (settings.options.qc) hold_to_limits(settings, in, cells, n, out);
  }

  py::dict result;
  result["columns"] = columns;
  result["problems"] = problems;
  result["problem_texts"] = problem_texts();
  py::dict statement_errors;
  for (const auto& [i, why] : out.statement_errors) statement_errors[py::int_(i)] = why;
  result["statement_errors"] = statement_errors;
  result["notes"] = notes;
  py::dict note_texts;
  for (const auto& [i, why] : out.note_texts) note_texts[py::int_(i)] = why;
  result["note_texts"] = note_texts;
  // The command line's words for a row below the guard.
  result["below_text"] = "below --min-altitude";
  return result;
}

// The global as the split takes it, in W/m2: a single, read from the unit
// named as the command line reads --total-unit (W/m2 as it is).
py::array_t<float> taken_global(const split_settings& settings, const py::array_t<double>& ghi) {
  const py::array_t<double> values = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(ghi);
  py::array_t<float> taken(values.request().shape);
  const double* in = values.data();
  float* out = taken.mutable_data();
  const total_unit& unit = settings.options.unit;
  const int minutes = settings.options.interval.minutes;
  const size_t n = static_cast<size_t>(values.size());
  {
    py::gil_scoped_release unlocked;
    if (unit.is_default())
      for (size_t i = 0; i < n; ++i) out[i] = static_cast<float>(in[i]);
    else
      for (size_t i = 0; i < n; ++i) out[i] = irradiance_of(in[i], unit, minutes);
  }
  return taken;
}

// The moment each reading is computed for, in UTC seconds (the interval's
// middle); int64's least where there is none. Needs no interpreter lock.
large_array<int64_t> computed_moments(const split_settings& settings, const int64_t* counts, size_t n,
                                      int64_t per_second) {
  const int64_t to_middle = seconds_to_middle(settings.options.interval);
  large_array<int64_t> moments(n);
  for (size_t t = 0; t < n; ++t)
    moments[t] = counts[t] == no_time ? no_time
                                      : (per_second == 1 ? counts[t] : floor_div(counts[t], per_second)) + to_middle;
  return moments;
}

py::array_t<int64_t> contiguous_counts(const py::array_t<int64_t>& times) {
  return py::array_t<int64_t, py::array::c_style | py::array::forcecast>::ensure(times);
}

// One double for each of n readings, contiguous (copied only where the
// array is not).
py::array_t<double> as_doubles(const py::array_t<double>& a, size_t n, const char* name) {
  if (a.ndim() != 1 || static_cast<size_t>(a.shape(0)) != n) refuse(std::string(name) + ": one for each reading");
  return py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(a);
}

// The command line's warnings on a series of readings: where the light
// falls against the sun, the order of the moments, a global that looks like
// kW/m2, dew points that look like kelvin. ghi in W/m2 (as taken), pressure
// and dew point as given (None where not);
// typical_year: each month from another year (read()'s metadata says so).
// Returns (kind, text) pairs.
std::vector<std::pair<std::string, std::string>> check_series(const split_settings& settings,
                                                              const py::array_t<int64_t>& times, int64_t per_second,
                                                              const py::array_t<double>& ghi,
                                                              const std::optional<py::array_t<double>>& pressure,
                                                              const std::optional<py::array_t<double>>& dew_point,
                                                              bool typical_year) {
  const py::array_t<int64_t> counts = contiguous_counts(times);
  const size_t n = static_cast<size_t>(counts.size());
  const py::array_t<double> totals = as_doubles(ghi, n, "ghi");
  py::array_t<double> given_pressure, dew;
  if (pressure) given_pressure = as_doubles(*pressure, n, "pressure");
  if (dew_point) dew = as_doubles(*dew_point, n, "dew_point");
  const row_options& o = settings.options;
  std::vector<reading_warning> found;
  {
    // The moments too without the lock: the checks run beside the caller's
    // thread, which goes on to the split meanwhile.
    py::gil_scoped_release unlocked;
    const large_array<int64_t> moments = computed_moments(settings, counts.data(), n, per_second);
    reading_series series;
    series.utc_seconds = moments.data();
    series.ghi = totals.data();
    series.n = n;
    series.pressure = pressure ? given_pressure.data() : nullptr;
    series.dew_point = dew_point ? dew.data() : nullptr;
    found = check_readings(series, {o.site.sun.latitude, o.site.longitude, o.elevation}, settings.delta_t,
                           o.site.utc_offset_minutes, o.interval.minutes, settings.unit_given, typical_year);
  }
  std::vector<std::pair<std::string, std::string>> warnings;
  for (const reading_warning& w : found) warnings.emplace_back(w.kind, python_words(w.text));
  return warnings;
}

// hPa in one unit of the pressures given: the unit named, else the one
// their values lie in (Pa and kPa with a warning); refused when none fits.
std::pair<double, std::vector<std::string>> pressure_factor(const std::optional<py::array_t<double>>& values,
                                                            const std::optional<std::string>& name) {
  pressure_unit unit;
  std::vector<std::string> said;
  if (name) {
    if (!find_pressure_unit(*name, unit)) bad_value("pressure_unit", *name, "one of " + pressure_unit_names());
    return {unit.hpa, said};
  }
  if (!values) return {1.0, said};
  const py::array_t<double> v = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(*values);
  std::vector<reading_warning> warnings;
  std::string message;
  if (!settle_pressure_unit(v.data(), static_cast<size_t>(v.size()), unit, warnings, message)) refuse(message);
  for (const reading_warning& w : warnings) said.push_back(w.text);
  return {unit.hpa, said};
}

// Why a row is left out of the scores, by the rules' names.
const char* rule_key(score_rule rule) {
  switch (rule) {
    case score_rule::not_computed: return "not_computed";
    case score_rule::low_sun: return "low_sun";
    case score_rule::low_total: return "low_total";
    case score_rule::measured_absent: return "measured_absent";
    case score_rule::impossible: return "impossible";
    case score_rule::unclosed: return "unclosed";
    case score_rule::diffuse_ratio: return "diffuse_ratio";
  }
  return "";
}

// The command line's scores of a split's rows: the same rule for each row
// (the altitude compared as printed, the measured components tested at the
// precise sun of the row's moment) and the same figures. total, altitude:
// per row (NaN: none); dhi, dni: models by rows; computed: the row was not
// flagged; measured: NaN where absent, None when not measured at all.
py::dict score_split(const split_settings& settings, const py::array_t<int64_t>& times, int64_t per_second,
                     const py::array_t<double>& total, const py::array_t<double>& altitude,
                     const py::array_t<double>& dhi, const py::array_t<double>& dni,
                     const py::array_t<bool>& computed, const std::optional<py::array_t<double>>& measured_dni,
                     const std::optional<py::array_t<double>>& measured_dhi, bool keep_suspect) {
  const py::array_t<int64_t> counts = contiguous_counts(times);
  const size_t n = static_cast<size_t>(counts.size());
  const large_array<int64_t> moments = computed_moments(settings, counts.data(), n, per_second);
  const std::vector<model_id>& models = settings.options.models;
  const py::array_t<double> given_total = as_doubles(total, n, "ghi");
  const py::array_t<double> given_altitude = as_doubles(altitude, n, "altitude");
  const double* totals = given_total.data();
  const double* altitudes = given_altitude.data();
  const std::vector<double> no_values(n, not_a_number);
  const py::array_t<double> given_dni = measured_dni ? as_doubles(*measured_dni, n, "measured_dni") : py::array_t<double>();
  const py::array_t<double> given_dhi = measured_dhi ? as_doubles(*measured_dhi, n, "measured_dhi") : py::array_t<double>();
  const double* dnis = measured_dni ? given_dni.data() : no_values.data();
  const double* dhis = measured_dhi ? given_dhi.data() : no_values.data();
  for (const py::array_t<double>* a : {&dhi, &dni})
    if (a->ndim() != 2 || static_cast<size_t>(a->shape(0)) != models.size() || static_cast<size_t>(a->shape(1)) != n)
      refuse("the split: one value for each model and row");
  if (computed.ndim() != 1 || static_cast<size_t>(computed.shape(0)) != n) refuse("error: one for each row");
  const auto split_dhi = dhi.unchecked<2>(), split_dni = dni.unchecked<2>();
  const auto done = computed.unchecked<1>();
  const bool precise = settings.options.run.needs_sun;

  model_scores scores;
  start_scores(scores, models, measured_dni.has_value(), measured_dhi.has_value(), keep_suspect);
  {
    py::gil_scoped_release unlocked;
    model_run_state sun_state;
    model_row_terms terms;
    for (size_t i = 0; i < n; ++i) {
      row_facts row;
      model_facts split{};
      row.computed = done(i) && moments[i] != no_time && !std::isnan(totals[i]) && !std::isnan(altitudes[i]);
      row.total = static_cast<float>(totals[i]);
      for (size_t k = 0; k < models.size(); ++k) {
        split.dhi[k] = split_dhi(k, i);
        split.dni[k] = split_dni(k, i);
      }
      split.measured_dni = dnis[i];
      split.measured_dhi = dhis[i];
      split.altitude_shown = not_a_number;
      split.measured_qc = 0;
      if (row.computed) {
        split.altitude_shown =
            precise ? shown_altitude(altitudes[i]) : shown_altitude(static_cast<float>(altitudes[i]));
        // The precise sun of the row's moment, as the command line tests the
        // measured components with, whichever model ran.
        model_row_input input = no_row_input();
        input.ghi = row.total;
        input.utc_seconds = moments[i];
        prepare_model_row(settings.options.run, sun_state, input, terms);
        split.measured_qc = test_measured({row.total, dnis[i], dhis[i]}, terms.e0, terms.sun.zenith);
      }
      score_row(scores, row, split);
    }
  }

  py::dict result;
  py::list lines;
  for (const score_figures& f : score_lines(scores)) {
    py::dict line;
    line["model"] = info_of(f.model).name;
    line["quantity"] = f.quantity == 0 ? "dni" : "dhi";
    line["rows"] = f.rows;
    line["mean"] = f.mean;
    line["mbe"] = f.mbe;
    line["rmse"] = f.rmse;
    line["mae"] = f.mae;
    line["mbe_percent"] = f.mbe_percent;
    line["rmse_percent"] = f.rmse_percent;
    lines.append(line);
  }
  result["lines"] = lines;
  std::vector<std::string> ranked;
  for (size_t k : ranked_models(scores)) ranked.push_back(info_of(models[k]).name);
  result["ranked"] = ranked;
  py::dict left_out;
  for (int r = 0; r < score_rule_count; ++r) left_out[rule_key(static_cast<score_rule>(r))] = scores.left_out[r];
  result["left_out"] = left_out;
  result["scored"] = scores.scored;
  result["summary"] = score_summary(scores);
  return result;
}

// The calculator's text of a single, as irradiance-split prints it.
std::string calculator_text(float value) {
  std::string text;
  with_statements([&] { append_value(value, text); });
  return text;
}

}  // namespace

PYBIND11_MODULE(_core, m) {
  m.doc() = "The calculator's statements and the field's models for arrays of readings.";
  pthread_atfork(before_fork, after_fork, after_fork);
  if (!large_pages_import_numpy()) throw py::error_already_set();

  py::class_<split_settings>(m, "settings")
      .def(py::init(&make_settings), py::arg("latitude"), py::arg("longitude"), py::arg("utc_offset"),
           py::arg("model"), py::arg("interval"), py::arg("label"), py::arg("elevation"), py::arg("delta_t"),
           py::arg("min_altitude"), py::arg("offset_seconds") = 0, py::arg("total_unit") = py::none(),
           py::arg("qc") = false)
      .def_property_readonly("columns", [](const split_settings& s) { return split_column_names(s.options.models); })
      .def_property_readonly("model_names",
                             [](const split_settings& s) {
                               std::vector<std::string> names;
                               for (model_id m : s.options.models) names.push_back(info_of(m).name);
                               return names;
                             })
      .def_property_readonly("needs_neighbours", [](const split_settings& s) { return s.options.run.needs_neighbours; })
      .def_property_readonly("utc_offset_minutes",
                             [](const split_settings& s) { return s.options.site.utc_offset_minutes; })
      // For the altitude and each column: the calculator's single?
      .def_property_readonly("singles",
                             [](const split_settings& s) {
                               std::vector<bool> singles{!s.options.run.needs_sun};
                               for (model_id m : s.options.models) {
                                 singles.push_back(m == model_id::erbs);
                                 singles.push_back(m == model_id::erbs);
                               }
                               return singles;
                             });
  m.def("check_site", [](const std::string& latitude, const std::string& longitude, const std::string& utc_offset) {
    read_site(latitude, longitude, utc_offset);
  });
  m.def("split_block", &split_block, py::arg("settings"), py::arg("latitudes"), py::arg("longitudes"),
        py::arg("ghi"), py::arg("times"), py::arg("per_second"), py::arg("pressure"), py::arg("dew_point"),
        py::arg("clear_sky"), py::arg("threads"));
  m.def("calculator_text", &calculator_text, py::arg("value"));
  // numpy's arrays on large pages while a call works (see large_pages.h).
  m.def("use_large_pages", [] { return py::reinterpret_steal<py::object>(large_pages_use()); });
  m.def("restore_allocator", [](py::object previous) { large_pages_restore(previous.release().ptr()); },
        py::arg("previous"));
  m.def("taken_global", &taken_global, py::arg("settings"), py::arg("ghi"));
  m.def("check_readings", &check_series, py::arg("settings"), py::arg("times"), py::arg("per_second"), py::arg("ghi"),
        py::arg("pressure"), py::arg("dew_point"), py::arg("typical_year") = false);
  m.def("pressure_factor", &pressure_factor, py::arg("values"), py::arg("name"));
  m.def("score", &score_split, py::arg("settings"), py::arg("times"), py::arg("per_second"), py::arg("total"),
        py::arg("altitude"), py::arg("dhi"), py::arg("dni"), py::arg("computed"), py::arg("measured_dni"),
        py::arg("measured_dhi"), py::arg("keep_suspect"));
  add_archive_functions(m);
}
