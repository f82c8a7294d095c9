#pragma once
// The path of the running executable; false when it cannot be read.
bool executable_path(char* buf, int size);
