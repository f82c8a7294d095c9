#include "batch/input_set.h"

#include <sys/stat.h>
#include <utility>

#include "batch/columns.h"

namespace {

// The fields of a header record as text.
std::vector<std::string> field_texts(const std::vector<uint8_t>& record) {
  std::vector<csv_field> fields;
  std::vector<uint8_t> scratch;
  split_csv_record({record.data(), record.size()}, fields, scratch);
  return header_texts(fields);
}

// Opens input k and reads past its header.
bool open_input(input_set& inputs, size_t k, std::string& message) {
  const std::string& name = inputs.names[k];
  if (name == "-" && inputs.standard_input_held) {
    inputs.current = std::move(inputs.standard_input);
    inputs.standard_input_held = false;
    return true;
  }
  std::vector<uint8_t> header;
  return open_csv_input(name, inputs.current, message) && read_csv_header(inputs.current, header, message);
}

}  // namespace

bool check_inputs(input_set& inputs, std::string& message) {
  if (inputs.names.empty()) inputs.names.push_back("-");
  bool sizes_known = true;
  inputs.total_bytes = 0;
  for (size_t k = 0; k < inputs.names.size(); ++k) {
    const std::string& name = inputs.names[k];
    csv_input in;
    std::vector<uint8_t> header;
    if (!open_csv_input(name, in, message)) return false;
    if (!read_csv_header(in, header, message)) {
      close_csv_input(in);
      return false;
    }
    struct stat st {};
    if (fstat(in.fd, &st) == 0 && S_ISREG(st.st_mode))
      inputs.total_bytes += static_cast<uint64_t>(st.st_size);
    else
      sizes_known = false;
    if (k == 0) {
      inputs.header = header;
      inputs.header_names = field_texts(header);
    } else if (field_texts(header) != inputs.header_names) {
      message = name + ": its header differs from the header of " + inputs.names[0];
      close_csv_input(in);
      return false;
    }
    if (name == "-") {
      inputs.standard_input = std::move(in);
      inputs.standard_input_held = true;
    } else {
      close_csv_input(in);
    }
  }
  if (!sizes_known) inputs.total_bytes = 0;
  inputs.index = 0;
  inputs.reading = false;
  return true;
}

bool next_rows(input_set& inputs, size_t target, csv_chunk& chunk, std::string& message) {
  message.clear();
  while (inputs.index < inputs.names.size()) {
    if (!inputs.reading) {
      if (!open_input(inputs, inputs.index, message)) return false;
      inputs.reading = true;
    }
    if (next_csv_chunk(inputs.current, target, chunk, message)) return true;
    if (!message.empty()) return false;
    inputs.bytes_done_before += inputs.current.bytes_consumed;
    close_csv_input(inputs.current);
    inputs.reading = false;
    ++inputs.index;
  }
  return false;
}

uint64_t input_bytes_done(const input_set& inputs) {
  return inputs.bytes_done_before + (inputs.reading ? inputs.current.bytes_consumed : 0);
}
