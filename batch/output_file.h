#pragma once
// Where the rows go: standard output, or a file that is written under a
// temporary name beside it and renamed only when the run has succeeded, so
// that a failed run never leaves half a file under the real name.
#include <cstddef>
#include <cstdint>
#include <string>

struct output_sink {
  int fd = -1;
  std::string path;       // the real name; empty for standard output
  std::string temp_path;  // where the rows are written until the rename
  std::string buffer;
};

// "-" or an empty path means standard output. False with a message.
bool open_output(const std::string& path, output_sink& out, std::string& message);
// Buffered; false with a message when a write fails.
bool write_output(output_sink& out, const char* data, size_t n, std::string& message);
// Flushes, and for a file syncs and renames it to its real name.
bool finish_output(output_sink& out, std::string& message);
// Removes the temporary file of a run that failed.
void abandon_output(output_sink& out);

// The same for the process's open output, safe inside a signal handler or
// on a critical error.
void remove_unfinished_output();
