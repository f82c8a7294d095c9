#include "batch/options.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>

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

// Usage first, then the description, the options and the notes: the whole
// help fits one screen.
// A usage error: the reason and where to look, on standard error.
options_outcome usage_error(const std::string& reason) {
  std::fprintf(stderr, "irradiance-split: %s\nTry 'irradiance-split --help'.\n", reason.c_str());
  return options_outcome::usage_error;
}

class compact_help : public CLI::Formatter {
 public:
  std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override {
    return make_usage(app, name) + "\n" + make_description(app) + make_groups(app, mode) + "\n" + make_footer(app);
  }
};

}  // namespace

options_outcome parse_batch_options(int argc, char** argv, batch_options& options) {
  CLI::App app{description, "irradiance-split"};
  app.footer(footer);
  app.set_version_flag("--version", std::string("irradiance-split ") + IRR_VERSION);
  auto help = std::make_shared<compact_help>();
  help->column_width(26);
  help->label("REQUIRED", "");
  app.formatter(help);

  std::string month, day, time, total, timestamp;
  double min_altitude = 0;
  app.add_option("FILE", options.files, "CSV input files")->type_name("");
  app.add_option("-o,--output", options.output, "write to FILE, renamed into place at the end")->type_name("FILE");
  app.add_option("--month-column", month, "name of the month column")->type_name("NAME");
  app.add_option("--day-column", day, "name of the day column")->type_name("NAME");
  app.add_option("--time-column", time, "name of the clock-time column")->type_name("NAME");
  app.add_option("--total-column", total, "name of the total (W/m2) column")->type_name("NAME");
  app.add_option("--timestamp-column", timestamp, "name of the timestamp column")->type_name("NAME");
  CLI::Option* guard = app.add_option("--min-altitude", min_altitude,
                                      "below DEG altitude: no diffuse or direct normal")
                           ->type_name("DEG");
  app.add_option("-j,--jobs", options.jobs, "worker processes (default: one per CPU)")
      ->type_name("N")
      ->check(CLI::Range(1, 256).description(""));
  app.add_flag("-q,--quiet", options.quiet, "no progress bar, no summary");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    return options_outcome::done;
  } catch (const CLI::CallForVersion& e) {
    std::printf("%s\n", e.what());
    return options_outcome::done;
  } catch (const CLI::ParseError& e) {
    return usage_error(e.what());
  }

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
    if (!std::isfinite(min_altitude))
      return usage_error("--min-altitude: " + guard->as<std::string>() + " is not a number of degrees");
    options.rows.min_altitude_given = true;
    options.rows.min_altitude = min_altitude;
  }
  int standard_inputs = 0;
  for (const std::string& f : options.files) standard_inputs += f == "-";
  if (standard_inputs > 1) {
    std::fprintf(stderr, "irradiance-split: standard input (-) can be read only once\n");
    return options_outcome::usage_error;
  }
  return options_outcome::run;
}
