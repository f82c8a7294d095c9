#pragma once
// Thread start and sleeps. Threads are detached: none is ever joined.
#include <cstdint>

void start_thread(void (*procedure)());
void sleep_ms(int ms);     // sleep_ms(0) yields the processor once
uint64_t monotonic_ms();   // milliseconds from a monotonic clock
