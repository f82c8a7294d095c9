#pragma once
// What every statement of the main routine does around its own work.
#include <cstdint>

#include "runtime/error_gate.h"
#include "runtime/lifecycle_flags.h"
#include "runtime/numeric.h"

// The check after each statement: the gate runs when something is pending.
inline void gate_check(int32_t line) {
  if (statement_event_flag.load() != 0) statement_gate(line);
}

// An array element is stored only while no error is pending; the target's
// subscript has already been evaluated by then.
inline void store_element(single_array& a, uint32_t offset, float value) {
  if (pending_error.load() == 0) a.data[offset] = value;
}
