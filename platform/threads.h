#pragma once
// Thread start and sleeps. Threads are detached: none is ever joined.
#include <cstdint>

// Starts procedure on a new detached thread; false when no thread could be
// created (the failure is not thrown).
bool start_thread(void (*procedure)());
void sleep_ms(int ms);     // sleep_ms(0) (or less) yields the processor once
uint64_t monotonic_ms();   // milliseconds from a monotonic clock
