#pragma once
// A start by a chaining program of the same runtime leaves a state file
// named at the end of the command line. This program never chains, so the
// check only removes such a file and the tag, and starts as usual.

// Acts only when the named file is a plain file name ending in ".tmp" of a
// regular file (not a link) in the working directory; anything else is an
// ordinary start and nothing is touched.
void chained_start_check();

// True when name may be removed: no path separator, not "." or "..",
// ends in ".tmp".
bool is_plain_state_file_name(const char* name, int length);
