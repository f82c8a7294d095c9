#pragma once
// The calculator's main routine: month and day once, then clock times and
// totals until the time "0". Runs on its own thread and never returns: it
// ends in end_program or park_main_routine.
[[noreturn]] void main_routine();
