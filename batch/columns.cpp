#include "batch/columns.h"

#include <algorithm>

namespace {

std::string normalized(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  std::string out = s.substr(b, e - b);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return out;
}

int find_column(const std::vector<std::string>& header, const std::string& name) {
  const std::string wanted = normalized(name);
  for (size_t i = 0; i < header.size(); ++i)
    if (normalized(header[i]) == wanted) return static_cast<int>(i);
  return -1;
}

std::string quoted_list(const std::vector<std::string>& header) {
  std::string out;
  for (size_t i = 0; i < header.size(); ++i) {
    if (i > 0) out += ", ";
    out += '"' + header[i] + '"';
  }
  return out.empty() ? "none" : out;
}

}  // namespace

bool plan_columns(const std::vector<std::string>& header, const column_names& names, column_plan& plan,
                  std::string& message) {
  plan = column_plan{};
  plan.header_fields = header.size();
  const int month = find_column(header, names.month);
  const int day = find_column(header, names.day);
  const int time = find_column(header, names.time);
  const int total = find_column(header, names.total);
  const int timestamp = find_column(header, names.timestamp);

  reading_layout layout;
  if (names.layout_forced)
    layout = names.forced_layout;
  else if (month >= 0 && day >= 0 && time >= 0)
    layout = reading_layout::month_day_time;
  else if (timestamp >= 0)
    layout = reading_layout::timestamp;
  else
    layout = reading_layout::month_day_time;

  std::vector<std::string> missing;
  if (layout == reading_layout::month_day_time) {
    if (month < 0) missing.push_back(names.month);
    if (day < 0) missing.push_back(names.day);
    if (time < 0) missing.push_back(names.time);
  } else if (timestamp < 0) {
    missing.push_back(names.timestamp);
  }
  if (total < 0) missing.push_back(names.total);
  if (!missing.empty()) {
    message = "the header has no column " + quoted_list(missing) + " (columns found: " + quoted_list(header) +
              "); a reading needs month, day, time and total, or timestamp and total (rename them with "
              "--month-column and the like)";
    return false;
  }

  plan.layout = layout;
  plan.total = total;
  plan.total_name = header[total];
  if (layout == reading_layout::month_day_time) {
    plan.month = month;
    plan.day = day;
    plan.time = time;
    plan.month_name = header[month];
    plan.day_name = header[day];
    plan.time_name = header[time];
  } else {
    plan.timestamp = timestamp;
    plan.timestamp_name = header[timestamp];
  }
  return true;
}

std::vector<std::string> header_texts(const std::vector<csv_field>& fields) {
  std::vector<std::string> out;
  out.reserve(fields.size());
  for (const csv_field& f : fields) out.emplace_back(reinterpret_cast<const char*>(f.data), f.length);
  return out;
}
