#pragma once
// The program's arguments joined by single blanks (empty when there are
// none), built at start-up. Only the chained-start check reads it.
struct managed_string;
extern managed_string* command_line;
