#include "batch/csv_input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t read_size = size_t{1} << 20;

std::string system_message(const std::string& name) { return name + ": " + std::strerror(errno); }

// Moves the unread bytes to the front, makes room and reads more. False
// on a read error.
bool fill(csv_input& in, std::string& message) {
  if (in.begin > 0) {
    const size_t keep = in.end - in.begin;
    std::memmove(in.buffer.data(), in.buffer.data() + in.begin, keep);
    in.scanned -= in.begin;
    in.last_boundary -= in.begin;
    in.end = keep;
    in.begin = 0;
  }
  if (in.buffer.size() - in.end < read_size / 2) in.buffer.resize(std::max(in.buffer.size() * 2, read_size));
  for (;;) {
    const ssize_t n = read(in.fd, in.buffer.data() + in.end, in.buffer.size() - in.end);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      message = system_message(in.name);
      return false;
    }
    if (n == 0) in.at_eof = true;
    in.end += static_cast<size_t>(n);
    return true;
  }
}

// Drops a byte-order mark once the first three bytes are there.
bool skip_byte_order_mark(csv_input& in, std::string& message) {
  while (in.end - in.begin < 3 && !in.at_eof)
    if (!fill(in, message)) return false;
  if (in.end - in.begin >= 3 && std::memcmp(in.buffer.data() + in.begin, "\xEF\xBB\xBF", 3) == 0) {
    in.begin += 3;
    in.bytes_consumed += 3;
  }
  in.scanned = in.last_boundary = in.begin;
  in.at_start = false;
  return true;
}

// Scans for record ends until the whole records found reach target bytes
// or the bytes read run out.
void scan(csv_input& in, size_t target) {
  while (in.scanned < in.end && in.last_boundary - in.begin < target) {
    size_t consumed = 0;
    const bool found = find_record_end(in.scanner, in.buffer.data() + in.scanned, in.end - in.scanned, consumed);
    in.scanned += consumed;
    if (found) in.last_boundary = in.scanned;
  }
}

uint64_t count_lines(const uint8_t* p, size_t n) {
  uint64_t lines = 0;
  const uint8_t* end = p + n;
  while ((p = static_cast<const uint8_t*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) != nullptr) {
    ++lines;
    ++p;
  }
  return lines;
}

void hand_out(csv_input& in, size_t until, csv_chunk& chunk) {
  chunk.data = in.buffer.data() + in.begin;
  chunk.length = until - in.begin;
  in.line += count_lines(chunk.data, chunk.length);
  in.bytes_consumed += chunk.length;
  in.begin = until;
}

}  // namespace

bool open_csv_input(const std::string& name, csv_input& in, std::string& message) {
  in = csv_input{};
  in.name = name;
  if (name == "-") {
    in.fd = STDIN_FILENO;
    return true;
  }
  in.fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (in.fd < 0) {
    message = system_message(name);
    return false;
  }
  in.owns_fd = true;
  struct stat st {};
  if (fstat(in.fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    message = name + ": is a directory";
    close_csv_input(in);
    return false;
  }
  return true;
}

void close_csv_input(csv_input& in) {
  if (in.owns_fd && in.fd >= 0) close(in.fd);
  in.fd = -1;
  in.owns_fd = false;
  std::vector<uint8_t>().swap(in.buffer);
}

bool read_csv_header(csv_input& in, std::vector<uint8_t>& header, std::string& message) {
  csv_chunk chunk;
  for (;;) {
    // One record at a time: a chunk target of 1 byte hands out exactly one.
    if (!next_csv_chunk(in, 1, chunk, message)) {
      if (message.empty()) message = in.name + ": no header line (the input is empty)";
      return false;
    }
    const csv_record_bytes r = record_without_line_end(chunk.data, chunk.length);
    if (is_blank_record(r)) continue;
    header.assign(r.data, r.data + r.length);
    return true;
  }
}

bool next_csv_chunk(csv_input& in, size_t target, csv_chunk& chunk, std::string& message) {
  message.clear();
  if (in.at_start && !skip_byte_order_mark(in, message)) return false;
  for (;;) {
    scan(in, target);
    if (in.last_boundary > in.begin && (in.last_boundary - in.begin >= target || in.at_eof)) {
      hand_out(in, in.last_boundary, chunk);
      return true;
    }
    if (in.at_eof) {
      if (in.begin == in.end) return false;
      if (in.scanner.inside_quotes()) {
        message = in.name + ": line " + std::to_string(in.line) + ": the input ends inside a quoted field";
        return false;
      }
      hand_out(in, in.end, chunk);  // a last record without its line end
      return true;
    }
    if (in.end - in.last_boundary > csv_record_limit) {
      message = in.name + ": line " + std::to_string(in.line + count_lines(in.buffer.data() + in.begin, in.last_boundary - in.begin)) +
                ": a record longer than " + std::to_string(csv_record_limit >> 20) + " MB (a quote left open?)";
      return false;
    }
    if (!fill(in, message)) return false;
  }
}
