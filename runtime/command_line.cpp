#include "runtime/command_line.h"

managed_string* command_line = nullptr;
