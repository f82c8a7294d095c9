#pragma once
// Where the rows go. What -o names decides how it is written:
// - a new name, or an existing regular file (also at the end of a chain of
//   symlinks, which stay links): written under a temporary name in the same
//   folder, synced, and renamed over the real name only when the run has
//   succeeded, so that neither a failure nor a power cut leaves half a file
//   or an empty one there; an existing file keeps its permissions (and its
//   owner and group where the process may set them);
// - a name under /dev/ or /proc/, or a link that leads there (/dev/stdout,
//   /dev/fd/N): written straight through, whatever it is, an already open
//   descriptor shared rather than opened anew;
// - anything else that is not a regular file (a FIFO, a device): written
//   straight through.
// A replaced file is synced behind the writing, on a thread of its own, so
// that the final sync waits for the last megabytes alone; a failure of
// those syncs fails the final one.
#include <cstddef>
#include <cstdint>
#include <string>

struct output_sink {
  int fd = -1;
  bool owns_fd = false;
  std::string shown;      // the name in messages
  std::string target;     // the file the temporary replaces; empty when written straight through
  std::string temp_path;  // where the rows are written until the rename
  std::string folder;     // the target's folder, synced after the rename
  int unfinished_slot = -1;  // where a signal handler finds the temporary's name
  std::string buffer;
  uint64_t written = 0;         // bytes written to fd
  uint64_t writeback_from = 0;  // where the writeback not yet started begins
  uint64_t synced_at = 0;       // bytes written when a sync behind the writing was last asked for
  int sync_slot = -1;           // the file's place among those synced behind the writing
};

// "-" means standard output. False with a message.
bool open_output(const std::string& path, output_sink& out, std::string& message);
// Buffered; false with a message when a write fails.
bool write_output(output_sink& out, const char* data, size_t n, std::string& message);
// Flushes; for a replaced file syncs it, renames it to its real name and
// syncs the folder.
bool finish_output(output_sink& out, std::string& message);
// Removes the temporary file of a run that failed.
void abandon_output(output_sink& out);

// The same for every output the process has open, safe inside a signal
// handler or on a critical error.
void remove_unfinished_output();
