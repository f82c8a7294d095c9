#pragma once
// The reference tables of data/ (plain CSV, a header line, no quoting): read
// whole, cells kept as text, numbers taken by column name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

struct reference_table {
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;

  size_t column(const std::string& name) const {
    for (size_t i = 0; i < columns.size(); ++i)
      if (columns[i] == name) return i;
    ADD_FAILURE() << "no column " << name;
    return 0;
  }
  // NaN for an empty cell.
  double number(size_t row, size_t col) const {
    const std::string& cell = rows[row][col];
    return cell.empty() ? std::numeric_limits<double>::quiet_NaN() : std::strtod(cell.c_str(), nullptr);
  }
};

inline std::vector<std::string> split_csv_line(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream in(line);
  std::string cell;
  while (std::getline(in, cell, ',')) cells.push_back(cell);
  if (!line.empty() && line.back() == ',') cells.emplace_back();
  return cells;
}

inline reference_table read_reference_table(const std::string& file_name) {
  reference_table table;
  std::ifstream in(std::string(IRR_MODEL_DATA) + file_name);
  std::string line;
  if (!std::getline(in, line)) {
    ADD_FAILURE() << "cannot read " << file_name;
    return table;
  }
  table.columns = split_csv_line(line);
  while (std::getline(in, line)) {
    table.rows.push_back(split_csv_line(line));
    if (table.rows.back().size() != table.columns.size()) {
      ADD_FAILURE() << file_name << " line " << table.rows.size() + 1 << ": " << table.rows.back().size()
                    << " cells for " << table.columns.size() << " columns";
      table.rows.pop_back();
    }
  }
  return table;
}

// Within 1e-6 of the reference, relative, or 1e-6 W/m2 where it is near 0.
inline bool agrees(double value, double reference) {
  if (std::isnan(reference)) return std::isnan(value);
  return std::fabs(value - reference) <= std::max(1e-6 * std::fabs(reference), 1e-6);
}
