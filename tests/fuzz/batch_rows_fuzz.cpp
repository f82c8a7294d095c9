// Any bytes as one CSV document through the batch program's row path: the
// header picks the columns (or, when it names none, the first columns are
// taken as month, day, time and total, or as timestamp and total; the
// message that says so quotes the header as short printable text), every
// record is run through the calculator's statements. No crash, no
// sanitizer report, and one output row per input row, each with the four
// added cells.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "batch/columns.h"
#include "batch/csv_scan.h"
#include "batch/reading_row.h"
#include "batch/row_pipeline.h"

namespace {

// Splits a document into records as the program's reader does; false when
// it ends inside a quoted field, which the program rejects before any row.
bool records_of(const uint8_t* data, size_t size, std::vector<csv_record_bytes>& records) {
  csv_boundary_scanner s;
  size_t at = 0;
  while (at < size) {
    size_t consumed = 0;
    find_record_end(s, data + at, size - at, consumed);
    records.push_back(record_without_line_end(data + at, consumed));
    at += consumed;
  }
  return !s.inside_quotes();
}

column_plan fallback_plan(bool by_timestamp, size_t header_fields) {
  column_plan plan;
  plan.header_fields = header_fields;
  plan.total_name = "total";
  if (by_timestamp) {
    plan.layout = reading_layout::timestamp;
    plan.timestamp = 0;
    plan.total = 1;
    plan.timestamp_name = "timestamp";
  } else {
    plan.month = 0;
    plan.day = 1;
    plan.time = 2;
    plan.total = 3;
    plan.month_name = "month";
    plan.day_name = "day";
    plan.time_name = "time";
  }
  return plan;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  start_reading_runtime();
  std::vector<csv_record_bytes> records;
  if (size == 0 || !records_of(data, size, records)) return 0;

  // The first record that is not blank is the header.
  size_t first = 0;
  while (first < records.size() && is_blank_record(records[first])) ++first;
  if (first == records.size()) return 0;
  std::vector<csv_field> fields;
  std::vector<uint8_t> scratch;
  split_csv_record(records[first], fields, scratch);
  column_plan plan;
  std::string message;
  if (!plan_columns(records[first], ',', column_names{}, plan, message)) {
    // The message quotes the header: one line of printable text, short.
    if (message.size() > 4096) std::abort();
    for (size_t i = 0; i < message.size(); ++i) {
      const auto c = static_cast<unsigned char>(message[i]);
      const bool c1 = c == 0xC2 && i + 1 < message.size() && (static_cast<unsigned char>(message[i + 1]) & 0xE0) == 0x80;
      if (c < 0x20 || c == 0x7f || c1) std::abort();
    }
    plan = fallback_plan(data[0] & 1, fields.size());
  }
  row_options options;
  options.min_altitude_given = (data[size - 1] & 3) == 0;
  options.min_altitude = 5;

  const uint8_t* body = records[first].data + records[first].length;
  while (body < data + size && *body != '\n') ++body;
  if (body < data + size) ++body;
  std::string out;
  row_totals totals;
  append_chunk_rows(plan, options, body, static_cast<size_t>(data + size - body), out, totals);

  size_t expected = 0;
  for (size_t k = first + 1; k < records.size(); ++k) expected += !is_blank_record(records[k]);
  if (totals.rows != expected) std::abort();
  // Each output row: the input record, then the added cells, then a line feed.
  std::vector<csv_record_bytes> rows;
  if (!records_of(reinterpret_cast<const uint8_t*>(out.data()), out.size(), rows) || rows.size() != expected)
    std::abort();
  const size_t added = options.min_altitude_given ? 5 : 4;
  for (const csv_record_bytes& r : rows) {
    split_csv_record(r, fields, scratch);
    if (fields.size() < plan.header_fields + added) std::abort();
  }
  return 0;
}
