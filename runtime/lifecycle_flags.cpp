#include "runtime/lifecycle_flags.h"

std::atomic<int32_t> statement_event_flag{0};
std::atomic<uint32_t> pending_error{0};
std::atomic<int32_t> error_line{0};
std::atomic<uint8_t> paused{0};
std::atomic<uint8_t> end_requested{0};
std::atomic<uint32_t> close_requested{0};
std::atomic<uint8_t> exit_in_progress{0};
std::atomic<uint32_t> stopped_threads{0};
std::atomic<int32_t> auto_display{1};
std::atomic<uint32_t> frame_counter{0};
