#pragma once
// The command line of irradiance-split.
#include <string>
#include <vector>

#include "batch/columns.h"
#include "batch/reading_row.h"

struct batch_options {
  std::vector<std::string> files;  // empty: standard input
  std::string output;              // empty or "-": standard output
  column_names names;
  row_options rows;
  int jobs = 0;                    // 0: one per processor
  bool quiet = false;
};

enum class options_outcome { run, done, usage_error };

// Parses the command line. Help and version are printed here (outcome done);
// a usage error is reported on standard error (outcome usage_error).
options_outcome parse_batch_options(int argc, char** argv, batch_options& options);
