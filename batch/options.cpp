#include "batch/options.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "batch/message_text.h"

#ifndef IRR_VERSION
#define IRR_VERSION "0"
#endif

namespace {

constexpr const char* description =
    "Splits measured global horizontal irradiance into diffuse and direct-normal\n"
    "parts for 36.2 N, 139.26 E, clock time UTC+9, with the calculator's digits.\n"
    "Reads CSV FILEs (none or -: standard input), writes CSV.";

constexpr const char* footer =
    "Columns: month, day, time, total; or timestamp, total (any case). time as typed\n"
    "in the calculator (12:30); timestamp YYYY-MM-DD HH:MM[:SS][Z|+hh:mm], site time\n"
    "without an offset; seconds are dropped. Adds altitude_deg, diffuse_w_m2,\n"
    "direct_normal_w_m2, error (and note with --min-altitude).\n"
    "Exit status: 0 all rows computed, 1 some rows flagged, 2 failure.";

// A usage error: the reason and where to look, on standard error.
options_outcome usage_error(const std::string& reason) {
  std::fprintf(stderr, "irradiance-split: %s\nTry 'irradiance-split --help'.\n", reason.c_str());
  return options_outcome::usage_error;
}

options_outcome bad_value(const std::string& option, const std::string& value, const std::string& wanted) {
  return usage_error(option + ": '" + shown_text(value, 40) + "' is not " + wanted);
}

// Help and version go to standard output like any other output: a write
// that fails is an error (a closed pipe ends the program by its signal).
options_outcome print_and_check(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return options_outcome::done;
  std::fprintf(stderr, "irradiance-split: standard output: %s\n", std::strerror(errno));
  return options_outcome::write_error;
}

// Usage first, then the description, the options and the notes: the whole
// help fits one screen.
class compact_help : public CLI::Formatter {
 public:
  std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override {
    return make_usage(app, name) + "\n" + make_description(app) + make_groups(app, mode) + "\n" + make_footer(app);
  }
};

}  // namespace

bool read_decimal(const std::string& text, double& value) {
  std::string_view t = text;
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);  // from_chars takes a minus only
  if (t.empty() || t[0] == '+') return false;
  double v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
  if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

bool read_whole_number(const std::string& text, long min, long max, long& value) {
  long v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < min || v > max) return false;
  value = v;
  return true;
}

options_outcome parse_batch_options(int argc, char** argv, batch_options& options) {
  CLI::App app{description, "irradiance-split"};
  app.footer(footer);
  app.set_version_flag("--version", std::string("irradiance-split ") + IRR_VERSION);
  auto help = std::make_shared<compact_help>();
  help->column_width(26);
  help->label("REQUIRED", "");
  app.formatter(help);

  std::string month, day, time, total, timestamp, min_altitude, jobs;
  app.add_option("FILE", options.files, "CSV input files")->type_name("");
  CLI::Option* output =
      app.add_option("-o,--output", options.output, "write to FILE, renamed into place at the end")->type_name("FILE");
  CLI::Option* renames[] = {
      app.add_option("--month-column", month, "name of the month column")->type_name("NAME"),
      app.add_option("--day-column", day, "name of the day column")->type_name("NAME"),
      app.add_option("--time-column", time, "name of the clock-time column")->type_name("NAME"),
      app.add_option("--total-column", total, "name of the total (W/m2) column")->type_name("NAME"),
      app.add_option("--timestamp-column", timestamp, "name of the timestamp column")->type_name("NAME"),
  };
  CLI::Option* guard =
      app.add_option("--min-altitude", min_altitude, "below DEG altitude: no diffuse or direct normal")->type_name("DEG");
  CLI::Option* workers = app.add_option("-j,--jobs", jobs, "worker processes (default: one per CPU)")->type_name("N");
  app.add_flag("-q,--quiet", options.quiet, "no progress bar, no summary");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return print_and_check(app.help());
  } catch (const CLI::CallForVersion& e) {
    return print_and_check(std::string(e.what()) + "\n");
  } catch (const CLI::ParseError& e) {
    return usage_error(e.what());
  }

  if (output->count() > 0 && options.output.empty()) return usage_error("--output: the file name is empty");
  for (CLI::Option* o : renames)
    if (o->count() > 0 && o->as<std::string>().empty()) return usage_error(o->get_name() + ": the column name is empty");
  const bool by_date = !month.empty() || !day.empty() || !time.empty();
  if (by_date && !timestamp.empty())
    return usage_error("--timestamp-column cannot be combined with --month-column, --day-column or --time-column");
  if (!month.empty()) options.names.month = month;
  if (!day.empty()) options.names.day = day;
  if (!time.empty()) options.names.time = time;
  if (!total.empty()) options.names.total = total;
  if (!timestamp.empty()) options.names.timestamp = timestamp;
  if (by_date || !timestamp.empty()) {
    options.names.layout_forced = true;
    options.names.forced_layout = by_date ? reading_layout::month_day_time : reading_layout::timestamp;
  }
  if (guard->count() > 0) {
    if (!read_decimal(min_altitude, options.rows.min_altitude))
      return bad_value("--min-altitude", min_altitude, "a number of degrees");
    options.rows.min_altitude_given = true;
  }
  if (workers->count() > 0) {
    long n = 0;
    if (!read_whole_number(jobs, 1, 256, n)) return bad_value("--jobs", jobs, "a number of processes from 1 to 256");
    options.jobs = static_cast<int>(n);
  }
  int standard_inputs = 0;
  for (const std::string& f : options.files) standard_inputs += f == "-";
  if (standard_inputs > 1) return usage_error("standard input (-) can be read only once");
  return options_outcome::run;
}
