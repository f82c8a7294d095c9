#pragma once
// Reading a CSV stream in chunks of whole records, so that a record is never
// cut between two chunks and memory stays bounded whatever the input's size.
// A UTF-8 byte-order mark at the start is dropped; the first record that is
// not a blank line is the header.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "batch/csv_scan.h"

struct csv_input {
  std::string name;        // as given on the command line; "-" for standard input
  int fd = -1;
  bool owns_fd = false;
  std::vector<uint8_t> buffer;
  size_t begin = 0;        // first byte not yet handed out
  size_t scanned = 0;      // boundary scanning has reached here
  size_t end = 0;          // bytes read so far end here
  size_t last_boundary = 0;  // end of the last whole record found
  bool at_eof = false;
  bool at_start = true;    // the byte-order mark may still come
  csv_boundary_scanner scanner;
  uint64_t line = 1;       // line number of the byte at begin, for messages
  uint64_t bytes_consumed = 0;
};

// A run of whole records, each with its line end (the last one may lack it
// at the end of the input); valid until the next call on the same input.
struct csv_chunk {
  const uint8_t* data = nullptr;
  size_t length = 0;
};

// Opens a file, or takes standard input for "-". False with a message.
bool open_csv_input(const std::string& name, csv_input& in, std::string& message);
void close_csv_input(csv_input& in);

// The header: the first record that is not blank, line end stripped, into
// header (which owns its bytes). False with a message on a read error or
// an input without any record.
bool read_csv_header(csv_input& in, std::vector<uint8_t>& header, std::string& message);

// The next chunk of about `target` bytes (more when one record is longer).
// Returns false at the end of the input. A read error, an input that ends
// inside a quoted field, or a record beyond the size limit sets message.
bool next_csv_chunk(csv_input& in, size_t target, csv_chunk& chunk, std::string& message);

// The longest record accepted: a quote left open would otherwise swallow
// the rest of the input into memory.
constexpr size_t csv_record_limit = size_t{16} << 20;
