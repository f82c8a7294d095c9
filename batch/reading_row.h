#pragma once
// One CSV row through the calculator's own statements: its fields are taken
// as the calculator's input line takes a typed entry, the entry is computed
// by the same statements with the same gate checks, and the three values
// come out in the calculator's number form without its leading blank.
#include <cstdint>
#include <string>

#include "batch/columns.h"
#include "batch/csv_scan.h"
#include "batch/missing_values.h"
#include "batch/reading_moment.h"
#include "batch/site.h"
#include "batch/total_unit.h"

struct row_options {
  bool min_altitude_given = false;
  double min_altitude = 0;  // degrees
  uint8_t delimiter = ',';  // of the input's fields and the output's cells
  station_site site;
  reading_interval interval;
  total_unit unit;
  missing_values missing;
};

// What became of the row computed last: for sums over days and charts.
struct row_facts {
  bool moment_known = false;
  sun_moment moment;      // the site clock minute the row was computed for
  bool computed = false;  // not flagged
  bool below_guard = false;
  float total = 0;        // W/m2, as the statements took it
  float altitude = 0;     // degrees
  float diffuse = 0;
  float direct_normal = 0;
};

// The cells added to every row, after the input fields.
std::string added_header_cells(const row_options& options);

// Makes this process ready to compute rows: the floating-point precision,
// the SIGFPE handler, the static pool, the string storage and the
// calculator's variables with pi_value set. Once per process.
void start_reading_runtime();

// Splits one record and runs it through the statements, leaving the values
// in the calculator's variables; false when the row is flagged. The first
// half of append_reading_row.
bool compute_reading_row(const column_plan& plan, const row_options& options, csv_record_bytes record);

// Appends the output row of one record (line end stripped, not blank): its
// fields as they were, padded with empty fields to the header's width, then
// the sun's time with an interval, altitude, diffuse, direct normal, error
// (and the note) and a line feed. Returns true when the row is flagged.
bool append_reading_row(const column_plan& plan, const row_options& options, csv_record_bytes record,
                        std::string& out);

const row_facts& last_row_facts();

// The calculator's text of a value, without the blank before a positive
// one: how every value cell is written.
void append_value(float value, std::string& out);
