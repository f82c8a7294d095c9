#pragma once
// The inputs of one run, read as one table: every file starts with the same
// header, and their rows follow each other in the order given.
#include <cstdint>
#include <string>
#include <vector>

#include "batch/csv_input.h"

struct input_set {
  std::vector<std::string> names;   // "-" is standard input
  std::vector<uint8_t> header;      // the shared header record, line end stripped
  std::vector<std::string> header_names;  // its fields
  uint64_t total_bytes = 0;         // the files' sizes; 0 when one is not a file
  size_t index = 0;                 // the input being read
  bool reading = false;
  csv_input current;
  csv_input standard_input;         // held open from the header check
  bool standard_input_held = false;
  uint64_t bytes_done_before = 0;   // of the inputs already read
};

// Opens every input and checks that all share the first one's header.
// False with a message (a file that cannot be read, a header that differs,
// an input without a header). Files are closed again, to be opened in turn.
bool check_inputs(input_set& inputs, std::string& message);

// The next chunk of whole rows across all inputs, each input's header
// skipped. False at the end, or with a message on a read error.
bool next_rows(input_set& inputs, size_t target, csv_chunk& chunk, std::string& message);

uint64_t input_bytes_done(const input_set& inputs);
