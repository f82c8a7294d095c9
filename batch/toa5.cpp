#include "batch/toa5.h"

#include <cstring>
#include <vector>

bool is_toa5_first_record(csv_record_bytes record, uint8_t delimiter) {
  csv_field_reader reader = read_fields(record, delimiter);
  std::vector<uint8_t> scratch;
  csv_field first;
  return next_csv_field(reader, first, scratch) && first.length == 4 && std::memcmp(first.data, "TOA5", 4) == 0;
}

std::string toa5_unit_of(csv_record_bytes units, uint8_t delimiter, int index) {
  csv_field_reader reader = read_fields(units, delimiter);
  std::vector<uint8_t> scratch;
  csv_field f{};
  for (int i = 0; i <= index; ++i) {
    scratch.clear();
    if (!next_csv_field(reader, f, scratch)) return std::string();
  }
  const auto* b = f.data;
  const auto* e = f.data + f.length;
  while (b < e && (*b == ' ' || *b == '\t')) ++b;
  while (e > b && (e[-1] == ' ' || e[-1] == '\t')) --e;
  return std::string(reinterpret_cast<const char*>(b), static_cast<size_t>(e - b));
}
