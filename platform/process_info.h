#pragma once
// The path of the running executable, written with a terminating zero;
// false when it cannot be read or does not fit in size bytes.
bool executable_path(char* buf, int size);
