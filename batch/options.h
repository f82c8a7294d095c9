#pragma once
// The command line of irradiance-split.
#include <string>
#include <vector>

#include "batch/columns.h"
#include "batch/reading_row.h"

struct batch_options {
  std::vector<std::string> files;  // empty: standard input
  std::string output = "-";        // "-": standard output
  column_names names;
  row_options rows;
  int jobs = 0;                    // 0: one per processor
  bool quiet = false;
};

enum class options_outcome { run, done, usage_error, write_error };

// Parses the command line. Help and version are printed here (outcome done,
// or write_error with a message when standard output refused them); a
// usage error is reported on standard error (outcome usage_error).
options_outcome parse_batch_options(int argc, char** argv, batch_options& options);

// Strict readings of option values: the whole text, nothing else.
bool read_decimal(const std::string& text, double& value);  // finite
bool read_whole_number(const std::string& text, long min, long max, long& value);
