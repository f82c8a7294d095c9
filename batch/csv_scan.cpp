#include "batch/csv_scan.h"

#include <cstring>

bool find_record_end(csv_boundary_scanner& s, const uint8_t* data, size_t n, size_t& consumed) {
  size_t i = 0;
  csv_state state = s.state;
  while (i < n) {
    if (state == csv_state::quoted) {
      // Inside quotes only a quote can change anything.
      const void* q = std::memchr(data + i, '"', n - i);
      if (q == nullptr) {
        i = n;
        break;
      }
      i = static_cast<size_t>(static_cast<const uint8_t*>(q) - data) + 1;
      state = csv_state::quote_closed;
      continue;
    }
    if (state == csv_state::quote_closed) {
      const uint8_t b = data[i++];
      if (b == '\n') {
        s.state = csv_state::field_start;
        consumed = i;
        return true;
      }
      state = b == '"' ? csv_state::quoted : b == ',' ? csv_state::field_start : csv_state::unquoted;
      continue;
    }
    // Outside quotes only a line feed or a quote matters; whether a quote
    // opens a field depends on the byte before it.
    const uint8_t* from = data + i;
    const auto* lf = static_cast<const uint8_t*>(std::memchr(from, '\n', n - i));
    const uint8_t* stop = lf ? lf : data + n;
    const auto* quote = static_cast<const uint8_t*>(std::memchr(from, '"', static_cast<size_t>(stop - from)));
    if (quote == nullptr) {
      if (lf) {
        s.state = csv_state::field_start;
        consumed = static_cast<size_t>(lf - data) + 1;
        return true;
      }
      if (stop > from) state = stop[-1] == ',' ? csv_state::field_start : csv_state::unquoted;
      i = n;
      break;
    }
    const bool opens = quote == from ? state == csv_state::field_start : quote[-1] == ',';
    state = opens ? csv_state::quoted : csv_state::unquoted;
    i = static_cast<size_t>(quote - data) + 1;
  }
  s.state = state;
  consumed = n;
  return false;
}

csv_record_bytes record_without_line_end(const uint8_t* data, size_t length) {
  if (length > 0 && data[length - 1] == '\n') --length;
  if (length > 0 && data[length - 1] == '\r') --length;
  return {data, length};
}

bool is_blank_record(csv_record_bytes r) {
  for (size_t i = 0; i < r.length; ++i)
    if (r.data[i] != ' ' && r.data[i] != '\t') return false;
  return true;
}

void split_csv_record(csv_record_bytes r, std::vector<csv_field>& fields, std::vector<uint8_t>& scratch) {
  fields.clear();
  scratch.clear();
  // Quoted values are at most as long as the record: reserving once keeps
  // the scratch pointers stable while the fields are collected.
  scratch.reserve(r.length);
  const uint8_t* p = r.data;
  const uint8_t* end = r.data + r.length;
  for (;;) {
    if (p < end && *p == '"') {
      // Quoted field: copy the value, a doubled quote becoming one; after
      // the closing quote, anything up to the comma is kept as data.
      const size_t start = scratch.size();
      ++p;
      for (;;) {
        if (p == end) break;
        if (*p == '"') {
          if (p + 1 < end && p[1] == '"') {
            scratch.push_back('"');
            p += 2;
            continue;
          }
          ++p;
          while (p < end && *p != ',') scratch.push_back(*p++);
          break;
        }
        scratch.push_back(*p++);
      }
      fields.push_back({scratch.data() + start, static_cast<uint32_t>(scratch.size() - start)});
    } else {
      const uint8_t* comma = static_cast<const uint8_t*>(std::memchr(p, ',', static_cast<size_t>(end - p)));
      const uint8_t* stop = comma ? comma : end;
      fields.push_back({p, static_cast<uint32_t>(stop - p)});
      p = stop;
    }
    if (p == end) return;
    ++p;  // the comma
  }
}
