#pragma once
// Campbell Scientific TOA5 files, as dataloggers write them: a first record
// that begins with the field TOA5 (the station and the program), then the
// header, a record of units and a record of how each value was processed,
// and then the rows. "NAN" stands for a value the logger did not have.
#include <string>

#include "batch/csv_scan.h"

// True when a file's first record marks it as TOA5.
bool is_toa5_first_record(csv_record_bytes record, uint8_t delimiter);

// The unit a TOA5 units record gives the column at `index`, trimmed; empty
// when the record is too short or leaves it blank.
std::string toa5_unit_of(csv_record_bytes units, uint8_t delimiter, int index);

// The missing-value marker every TOA5 file uses.
inline constexpr const char* toa5_missing_marker = "NAN";
