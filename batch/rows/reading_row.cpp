#include "batch/rows/reading_row.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "batch/reading/calendar.h"
#include "batch/rows/cell_writer.h"
#include "batch/rows/decimal_text.h"
#include "readers/message_text.h"
#include "readers/number_cells.h"
#include "batch/rows/plausibility.h"
#include "batch/rows/row_errors.h"
#include "models/civil_date.h"
#include "models/model_terms.h"
#include "models/solar_position.h"
#include "batch/reading/timestamp.h"
#include "calc/calculator_variables.h"
#include "calc/entry_computation.h"
#include "calc/time_split.h"
#include "console/field_validation.h"
#include "console/typed_entry.h"
#include "platform/fp_control.h"
#include "runtime/error_gate.h"
#include "runtime/managed_string.h"
#include "runtime/number_text.h"
#include "runtime/numeric.h"

namespace {

// The process's computing state: the calculator's variables and the
// scratch of the row being read.
struct reading_state {
  bool started = false;
  calculator_variables v{};
  uint32_t temp_base = 0;
  std::vector<csv_field> fields;  // the first of them: as many as the header has, and one more
  size_t field_count = 0;         // all of them
  std::vector<uint8_t> scratch;
  std::string problem;  // what keeps the row from being computed
  row_facts facts;
  date_terms_memo date_terms;  // rows of one day share their date's terms
  sun_day_terms zenith_day;    // the precise sun's terms of the day, for the file's zenith
  std::string time_text;       // a timestamp written across columns, joined
  // The clock a timestamp row named, if it named one other than the site's.
  bool foreign_clock = false;
  int clock = 0;
  std::string point_text[3];     // month, day and total with a decimal comma made a point
  bool time_split = false;       // the statements have split the typed time
  double typed_minutes = 0;      // what they made of it
};

reading_state state;

// Error cells quote the offending text; a long one is cut.
void note_unreadable(const std::string& column, csv_field f, const char* why = "") {
  state.problem = "unreadable " + column + ": \"" + shown_text(f.data, f.length) + '"' + why;
}

// The field of a needed column, trimmed; false (with the problem noted)
// when the row is too short, or the field is empty or a missing value.
bool needed_field(const row_options& options, int index, const std::string& column, csv_field& out) {
  if (index >= static_cast<int>(state.fields.size())) {
    state.problem = "missing " + column + " (the row has " + std::to_string(state.field_count) + " field" +
                    (state.field_count == 1 ? "" : "s") + ")";
    return false;
  }
  out = without_blanks(state.fields[static_cast<size_t>(index)]);
  if (out.length == 0) {
    state.problem = "empty " + column;
    return false;
  }
  if (is_missing(options.missing, out.data, out.length)) {
    state.problem = "missing " + column;
    return false;
  }
  return true;
}

// A timestamp written across columns: their fields joined by a blank.
bool joined_time_fields(const column_plan& plan, const row_options& options, csv_field& out) {
  state.time_text.clear();
  for (int index : plan.time_parts) {
    csv_field f{};
    if (!needed_field(options, index, plan.timestamp_name, f)) return false;
    if (!state.time_text.empty()) state.time_text += ' ';
    state.time_text.append(reinterpret_cast<const char*>(f.data), f.length);
  }
  out = {reinterpret_cast<const uint8_t*>(state.time_text.data()), static_cast<uint32_t>(state.time_text.size())};
  return true;
}

// Stores one typed entry in target, as the input line of the dialogue
// would; false (with the problem noted) when the line would refuse it.
bool take_entry(uint32_t type, void* target, csv_field f, const std::string& column) {
  if (take_typed_entry(type, target, f.data, static_cast<int32_t>(f.length))) return true;
  note_unreadable(column, f);
  return false;
}

// The exact value of a field the entry rules take as a number: &H and &O
// constants are whole numbers, anything else a decimal text.
bool decimal_value(csv_field f, double& value) {
  const char* b = reinterpret_cast<const char*>(f.data);
  const char* e = b + f.length;
  if (f.length == 1 && *b == '-') {
    value = 0;
    return true;
  }
  if (f.length >= 2 && *b == '&') {
    const bool hex = b[1] == 'H' || b[1] == 'h';
    uint64_t v = 0;
    if (f.length > 2) {
      const auto [end, ec] = std::from_chars(b + 2, e, v, hex ? 16 : 8);
      if (ec != std::errc() || end != e) return false;
    }
    value = static_cast<double>(v);
    return true;
  }
  const auto [end, ec] = std::from_chars(b, e, value, std::chars_format::general);
  return ec == std::errc() && end == e;
}

// A value the archive marks bad, or writes for none: the row's problem.
bool archive_allows(const row_options& options, const value_rules& rules, csv_field value, const std::string& column) {
  const archive_rules& a = options.archive;
  if (rules.flag >= 0 && !a.keep_flagged && rules.flag < static_cast<int>(state.field_count) &&
      rules.flag < static_cast<int>(state.fields.size())) {
    const csv_field flag = without_blanks(state.fields[static_cast<size_t>(rules.flag)]);
    const std::string_view text(reinterpret_cast<const char*>(flag.data), flag.length);
    if (flag_marks_bad(a.flags, text)) {
      state.problem = column + " marked bad by the archive (flag " + shown_text(flag.data, flag.length, 16) + ")";
      return false;
    }
  }
  double v = 0;
  if (read_plain_decimal(value.data, value.length, v) && is_missing_value(rules.missing, v)) {
    state.problem = "missing " + column;
    return false;
  }
  return true;
}

// The total: what the calculator's entry rules take, exactly as typed into
// it (in another unit than W/m2 its decimal value converted); what they
// refuse but is a plain decimal number, the double nearest its text,
// converted and rounded once to single, as a file means it.
bool take_total(const row_options& options, csv_field total, const std::string& column) {
  if (options.archive.active && !archive_allows(options, options.archive.total, total, column)) return false;
  const csv_field written = total;
  if (options.decimal_comma) total = with_decimal_point(total, true, state.point_text[2]);
  float* entry = total_entry(state.v);
  double value = 0;
  if (options.unit.is_default() &&
      take_typed_entry(input_type_single_element, entry, total.data, static_cast<int32_t>(total.length)))
    return true;
  float checked = 0;
  const bool taken = !options.unit.is_default() &&
                     take_typed_entry(input_type_single_element, &checked, total.data,
                                      static_cast<int32_t>(total.length)) &&
                     decimal_value(total, value);
  if (!taken && !read_plain_decimal(total.data, total.length, value)) {
    note_unreadable(column, written);
    return false;
  }
  const float irradiance = irradiance_of(value, options.unit, options.interval.minutes);
  // A file's number may lie beyond a single, which holds every total the
  // calculator can take.
  if (std::isinf(irradiance)) {
    note_unreadable(column, written, " (beyond a single's range)");
    return false;
  }
  *entry = irradiance;
  return true;
}

// Puts a moment of the site's clock into the variables, as month, day and
// a typed time.
bool take_moment(const sun_moment& m) {
  calculator_scalars& sc = *state.v.scalars;
  // Whole numbers: what the input line stores for the typed digits.
  sc.month = static_cast<float>(m.month);
  sc.day = static_cast<float>(m.day);
  char text[6];
  write_time_text(m.hour, m.minute, text);
  state.facts.moment = m;
  state.facts.moment_known = true;
  // Five printable characters, no comma, no quote: the line takes them as
  // they stand, key by key.
  return validate_field(input_type_text, time_entry(state.v), reinterpret_cast<const uint8_t*>(text), 5);
}

// The typed time in minutes as the statements' own split reads it (lines
// 40 to 44), split once per row: a row moved to its interval's middle
// holds the moved time afterwards. False when they report an error.
bool typed_minutes(double& minutes) {
  if (!state.time_split) {
    split_time_text(state.v, state.temp_base);
    state.time_split = true;
    state.typed_minutes = entry_value(state.v.minutes_of_day, state.v);
  }
  if (current_row_error().number != 0) return false;
  minutes = state.typed_minutes;
  return true;
}

// Month, day and time as typed, moved to the middle of the row's interval
// on the calculator's calendar. The time is read by the statements' own
// split of the typed time (lines 40 to 44), which runs again on the time
// of the middle when the row is computed.
bool move_to_middle(const column_plan& plan, const row_options& options, csv_field month, csv_field day,
                    csv_field time) {
  const calculator_scalars& sc = *state.v.scalars;
  if (sc.month != std::floor(sc.month) || sc.month < 1 || sc.month > 12) {
    note_unreadable(plan.month_name, month, " (--interval needs a calendar date)");
    return false;
  }
  if (sc.day != std::floor(sc.day) || sc.day < 1 || sc.day > 31) {
    note_unreadable(plan.day_name, day, " (--interval needs a calendar date)");
    return false;
  }
  double minutes = 0;
  if (!typed_minutes(minutes)) return false;
  if (!(minutes >= 0 && minutes <= 1440)) {
    note_unreadable(plan.time_name, time, " (--interval needs a time of day)");
    return false;
  }
  sun_moment m;
  if (!calendar_moment(static_cast<int>(sc.month), static_cast<int>(sc.day),
                       static_cast<int64_t>(std::floor(minutes * 60)), options.interval, m)) {
    note_unreadable(plan.day_name, day, " (--interval needs a calendar date)");
    return false;
  }
  return take_moment(m);
}

// The calculator's statements run on the rows: without models, or with
// its own among them.
bool runs_statements(const row_options& options) {
  return options.models.empty() || names_model(options.models, model_id::erbs);
}

// Reads the row's entries into the calculator's variables, in the order of
// the dialogue: month, day, time, total. The needed fields are all looked
// at first, as a person reads the row. With an interval the moment comes
// first instead, so that a row flagged for its total still has its day.
bool take_row_entries(const column_plan& plan, const row_options& options) {
  calculator_scalars& sc = *state.v.scalars;
  const bool moment_first = options.interval.minutes > 0;
  csv_field total{};
  if (plan.layout == reading_layout::month_day_time) {
    csv_field month{}, day{}, time{};
    if (!needed_field(options, plan.month, plan.month_name, month) ||
        !needed_field(options, plan.day, plan.day_name, day) ||
        !needed_field(options, plan.time, plan.time_name, time) ||
        (!moment_first && !needed_field(options, plan.total, plan.total_name, total)))
      return false;
    if (!take_entry(input_type_single, &sc.month,
                    with_decimal_point(month, options.decimal_comma, state.point_text[0]), plan.month_name) ||
        !take_entry(input_type_single, &sc.day, with_decimal_point(day, options.decimal_comma, state.point_text[1]),
                    plan.day_name))
      return false;
    select_first_entry(state.v);
    if (!take_entry(input_type_text, time_entry(state.v), time, plan.time_name)) return false;
    if (moment_first && !move_to_middle(plan, options, month, day, time)) return false;
  } else {
    csv_field stamp{};
    if (!(plan.time_parts.empty() ? needed_field(options, plan.timestamp, plan.timestamp_name, stamp)
                                  : joined_time_fields(plan, options, stamp)) ||
        (!moment_first && !needed_field(options, plan.total, plan.total_name, total)))
      return false;
    site_clock_reading reading{};
    const bool read =
        plan.time_format.text.empty()
            ? read_site_timestamp(stamp.data, stamp.length, reading, options.site.utc_offset_minutes)
            : read_patterned_timestamp(plan.time_format,
                                       std::string_view(reinterpret_cast<const char*>(stamp.data), stamp.length),
                                       reading, options.site.utc_offset_minutes);
    if (!read) {
      note_unreadable(plan.timestamp_name, stamp);
      return false;
    }
    select_first_entry(state.v);
    sun_moment m;
    if (moment_first) {
      m = timestamp_moment(reading, options.interval);
    } else {
      m.has_year = true;
      m.year = reading.year;
      m.month = reading.month;
      m.day = reading.day;
      m.hour = reading.hour;
      m.minute = reading.minute;
      m.second = reading.second > 59 ? 59 : reading.second;
    }
    state.foreign_clock = reading.offset_given && reading.offset_minutes != options.site.utc_offset_minutes;
    state.clock = reading.offset_minutes;
    if (!runs_statements(options)) {
      // The calculator's own model is not named: only the moment counts.
      state.facts.moment = m;
      state.facts.moment_known = true;
    } else if (!take_moment(m)) {
      return false;
    }
  }
  if (moment_first && !needed_field(options, plan.total, plan.total_name, total)) return false;
  return take_total(options, total, plan.total_name);
}

std::string error_cell(row_error e) {
  return "error " + std::to_string(e.number) + " at line " + std::to_string(e.line) + ": " +
         error_message_text(e.number);
}

// An error the statements reported is the row's problem, unless the row
// already has one.
void note_row_error() {
  if (state.problem.empty() && current_row_error().number != 0) state.problem = error_cell(current_row_error());
}

}  // namespace

void append_cell_text(const std::string& text, uint8_t delimiter, std::string& out) {
  const char specials[] = {static_cast<char>(delimiter), '"', '\r', '\n', '\0'};
  if (text.find_first_of(specials) == std::string::npos) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::string added_header_cells(const row_options& options) {
  std::string cells = options.interval.minutes > 0 ? ",sun_time" : "";
  cells += ",altitude_deg,diffuse_w_m2,direct_normal_w_m2,error";
  if (options.min_altitude_given) cells += ",note";
  for (char& c : cells)
    if (c == ',') c = static_cast<char>(options.delimiter);
  return cells;
}

void start_reading_runtime() {
  if (state.started) return;
  state.started = true;
  set_extended_precision();
  install_fpe_handler();
  static_pool_init();
  string_storage_init();
  state.temp_base = temp_string_count();
  state.v = create_calculator_variables();
  assign_pi_value(state.v);
}

bool read_reading_row(const column_plan& plan, const row_options& options, csv_record_bytes record) {
  // Fields past the header's width only flag the row: they are counted,
  // not kept, so a record of millions of them takes no more memory.
  state.field_count =
      split_csv_record(record, state.fields, state.scratch, options.delimiter,
                       plan.fields_read > 0 ? plan.fields_read : plan.header_fields + 1);
  state.problem.clear();
  state.facts = row_facts{};
  state.time_split = false;
  state.foreign_clock = false;
  clear_row_error();
  if (state.field_count > plan.header_fields) {
    state.problem = "the row has " + std::to_string(state.field_count) + " fields, the header " +
                    std::to_string(plan.header_fields);
    return false;
  }
  if (take_row_entries(plan, options)) return true;
  note_row_error();
  return false;
}

bool compute_read_row(const row_options& options) {
  compute_entry(state.v, state.temp_base, options.site.sun, &state.date_terms);
  const bool computed = current_row_error().number == 0;
  note_row_error();
  return computed;
}

void end_reading_row(bool computed) {
  release_temp_strings(state.temp_base, 0);
  state.facts.computed = computed;
}

bool compute_reading_row(const column_plan& plan, const row_options& options, csv_record_bytes record) {
  const bool computed = read_reading_row(plan, options, record) && compute_read_row(options);
  end_reading_row(computed);
  return computed;
}

bool read_precise_moment(const column_plan& plan, const row_options& options, sun_moment& moment,
                         int64_t& utc_seconds) {
  if (plan.layout == reading_layout::timestamp) {
    // The moment read with the timestamp is already the interval's middle
    // to the second.
    moment = state.facts.moment;
  } else {
    const calculator_scalars& sc = *state.v.scalars;
    const csv_field month = without_blanks(state.fields[static_cast<size_t>(plan.month)]);
    const csv_field day = without_blanks(state.fields[static_cast<size_t>(plan.day)]);
    const csv_field time = without_blanks(state.fields[static_cast<size_t>(plan.time)]);
    if (sc.month != std::floor(sc.month) || sc.month < 1 || sc.month > 12) {
      note_unreadable(plan.month_name, month, " (the precise sun needs a calendar date)");
      return false;
    }
    const int m = static_cast<int>(sc.month);
    if (sc.day != std::floor(sc.day) || sc.day < 1 || sc.day > days_in_month(options.year, m)) {
      note_unreadable(plan.day_name, day,
                      (" (not a day of " + std::to_string(options.year) + "-" + (m < 10 ? "0" : "") +
                       std::to_string(m) + ")").c_str());
      return false;
    }
    double minutes = 0;
    if (!typed_minutes(minutes)) {
      note_row_error();
      return false;
    }
    if (!(minutes >= 0 && minutes <= 1440)) {
      note_unreadable(plan.time_name, time, " (the precise sun needs a time of day)");
      return false;
    }
    moment = dated_moment(options.year, m, static_cast<int>(sc.day), static_cast<int64_t>(std::floor(minutes * 60)),
                          options.interval);
  }
  utc_seconds = utc_seconds_of(moment, options.site.utc_offset_minutes);
  return true;
}

bool compute_calculator_moment(const row_options& options, const sun_moment& moment, float total,
                               calculator_values& values) {
  state.problem.clear();
  state.facts = row_facts{};
  state.time_split = false;
  clear_row_error();
  select_first_entry(state.v);
  bool computed = take_moment(moment);
  if (computed) {
    *total_entry(state.v) = total;
    computed = compute_read_row(options);
  } else {
    note_row_error();
  }
  if (computed) values = calculator_row_values();
  end_reading_row(computed);
  return computed;
}

double shown_altitude(float calculator_altitude) {
  std::string text;
  append_value(calculator_altitude, text);
  double shown = 0;
  std::from_chars(text.data(), text.data() + text.size(), shown);
  return shown;
}

double shown_altitude(double precise_altitude) { return decimal_shown(precise_altitude, 4); }

double optional_number(const row_options& options, int index, const value_rules* rules, std::string* why) {
  constexpr double none = std::numeric_limits<double>::quiet_NaN();
  const csv_field f = reading_field(index);
  if (f.length == 0) {
    if (why != nullptr) *why = "empty";
    return none;
  }
  if (is_missing(options.missing, f.data, f.length)) {
    if (why != nullptr) *why = "missing";
    return none;
  }
  double value = 0;
  std::string scratch;
  const csv_field number = with_decimal_point(f, options.decimal_comma, scratch);
  if (!read_plain_decimal(number.data, number.length, value)) {
    if (why != nullptr) *why = "\"" + shown_text(f.data, f.length, 24) + "\" not a number";
    return none;
  }
  if (rules != nullptr) {
    if (is_missing_value(rules->missing, value)) {
      if (why != nullptr) *why = "missing";
      return none;
    }
    const csv_field flag = reading_field(rules->flag);
    if (rules->flag >= 0 && !options.archive.keep_flagged &&
        flag_marks_bad(options.archive.flags, std::string_view(reinterpret_cast<const char*>(flag.data), flag.length))) {
      if (why != nullptr) *why = "marked bad by the archive (flag " + shown_text(flag.data, flag.length, 16) + ")";
      return none;
    }
  }
  return value;
}

void compare_file_zenith(const row_options& options, int64_t utc_seconds, double precise_zenith, row_totals& totals) {
  const archive_rules& a = options.archive;
  if (a.zenith < 0 || !zenith_compared_at(utc_seconds)) return;
  double file = 0;
  const csv_field f = reading_field(a.zenith);
  if (!read_plain_decimal(f.data, f.length, file) || is_missing_value(a.zenith_missing, file) || file < 0 ||
      file > 180)
    return;
  if (std::isnan(precise_zenith)) {
    double e0n = 0;
    precise_sun_terms(options, utc_seconds, precise_zenith, e0n);
  }
  add_zenith_difference(totals.zenith, precise_zenith, file, utc_seconds);
}

void precise_sun_terms(const row_options& options, int64_t utc_seconds, double& zenith, double& e0n) {
  const sun_site site{options.site.sun.latitude, options.site.longitude, options.elevation};
  int64_t year = 0;
  int month = 0, day = 0;
  civil_from_days(floor_div(utc_seconds, 86400), year, month, day);
  const double delta_t = options.run.delta_t_given ? options.run.delta_t : delta_t_espenak_meeus(year, month);
  zenith = solar_position_by_day(state.zenith_day, utc_seconds, site, delta_t, false).zenith;
  e0n = extraterrestrial_normal(day_of_year(year, month, day));
}

size_t fields_read_by(const column_plan& plan, const row_options& options) {
  int last = std::max({plan.month, plan.day, plan.time, plan.total, plan.timestamp});
  for (int index : plan.time_parts) last = std::max(last, index);
  for (int index : plan.extra) last = std::max(last, index);
  const archive_rules& a = options.archive;
  for (int index : {a.total.flag, a.measured_dni.flag, a.measured_dhi.flag, a.pressure.flag, a.dew_point.flag, a.zenith})
    last = std::max(last, index);
  return std::min(static_cast<size_t>(last) + 1, plan.header_fields + 1);
}

csv_field reading_field(int index) {
  if (index < 0 || index >= static_cast<int>(state.field_count) || index >= static_cast<int>(state.fields.size()))
    return csv_field{nullptr, 0};
  return without_blanks(state.fields[static_cast<size_t>(index)]);
}

size_t reading_field_count() { return state.field_count; }

const std::string& reading_problem() { return state.problem; }

float reading_total() { return entry_value(state.v.total_irradiance, state.v); }

calculator_values calculator_row_values() {
  const double distance = state.v.scalars->distance_factor;
  return {altitude_in_degrees(state.v), entry_value(state.v.diffuse, state.v),
          entry_value(state.v.direct_normal, state.v), 1367.0 * distance * distance};
}

bool append_reading_row(const column_plan& plan, const row_options& options, csv_record_bytes record,
                        std::string& out) {
  const bool computed = compute_reading_row(plan, options, record);
  const char sep = static_cast<char>(options.delimiter);
  // Room for the whole row at once: a record of megabytes is not copied
  // again and again as the text grows.
  const size_t padding = state.field_count < plan.header_fields ? plan.header_fields - state.field_count : 0;
  out.reserve(out.size() + record.length + padding + 128);
  out.append(reinterpret_cast<const char*>(record.data), record.length);
  out.append(padding, sep);
  if (options.interval.minutes > 0) {
    out += sep;
    if (state.facts.moment_known) append_sun_time(state.facts.moment, out);
  }

  if (!computed) {
    out.append(4, sep);
    append_cell_text(state.problem, options.delimiter, out);
    if (options.min_altitude_given) out += sep;
    out += '\n';
    return true;
  }

  row_facts& facts = state.facts;
  facts.total = entry_value(state.v.total_irradiance, state.v);
  facts.diffuse = entry_value(state.v.diffuse, state.v);
  facts.direct_normal = entry_value(state.v.direct_normal, state.v);
  facts.altitude = altitude_in_degrees(state.v);
  cell_writer cells(out, 3 * (cell_room + 1));
  cells.put(sep);
  const char* const altitude_text = cells.p;
  cells.value(facts.altitude);
  if (options.min_altitude_given) {
    // The guard compares the altitude as printed: a row that shows exactly
    // the threshold is not below it.
    double shown = 0;
    std::from_chars(altitude_text, cells.p, shown);
    facts.below_guard = shown < options.min_altitude;
  }
  cells.put(sep);
  if (!facts.below_guard) cells.value(facts.diffuse);
  cells.put(sep);
  if (!facts.below_guard) cells.value(facts.direct_normal);
  cells.close();
  if (options.plausibility) {
    // The rows stay as they are; the days and the page leave such a row out.
    const double direct_normal = facts.direct_normal;
    const double distance = state.v.scalars->distance_factor;
    facts.implausible = implausible(facts.total, 1367.0 * distance * distance, 90.0 - facts.altitude, &direct_normal,
                                    facts.below_guard ? 0 : 1);
  }
  out += sep;
  if (options.min_altitude_given) {
    out += sep;
    if (facts.below_guard) out += "below --min-altitude";
  }
  out += '\n';
  return false;
}

const row_facts& last_row_facts() { return state.facts; }

bool foreign_row_clock(const row_options& options, int& clock) {
  if (!state.foreign_clock || options.site.given) return false;
  clock = state.clock;
  return true;
}

void count_row_clock(const row_options& options, row_totals& totals) {
  int clock = 0;
  if (foreign_row_clock(options, clock) && totals.foreign_clock_rows++ == 0) totals.foreign_clock = clock;
}

void add_totals(row_totals& into, const row_totals& from) {
  into.rows += from.rows;
  into.flagged += from.flagged;
  if (into.foreign_clock_rows == 0) into.foreign_clock = from.foreign_clock;
  into.foreign_clock_rows += from.foreign_clock_rows;
  into.implausible += from.implausible;
  add_zenith_agreement(into.zenith, from.zenith);
  join_row_order(into.order, from.order);
  add_qc_counts(into.measured_qc, from.measured_qc);
  if (!from.delta_t_used) return;
  if (!into.delta_t_used || from.delta_t_low < into.delta_t_low) into.delta_t_low = from.delta_t_low;
  if (!into.delta_t_used || from.delta_t_high > into.delta_t_high) into.delta_t_high = from.delta_t_high;
  into.delta_t_used = true;
}

void append_value(float value, std::string& out) {
  char text[single_text_capacity];
  const char* const end = put_value(value, text);
  out.append(text, static_cast<size_t>(end - text));
}

char* put_value(float value, char* out) {
  char text[single_text_capacity];
  const int32_t n = single_text(value, text);
  const int32_t blank = n > 0 && text[0] == ' ';
  // A copy of fixed length is a few moves; the bytes past the text are
  // overwritten or trimmed by the caller.
  std::memcpy(out, text + blank, single_text_capacity - 1);
  return out + (n - blank);
}
