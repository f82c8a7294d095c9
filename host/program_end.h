#pragma once
// The end of the dialogue: "Press any key to continue" on the bottom row,
// then the orderly exit once a key arrives.

// Shows the prompt on row 25 of the shown page, discards type-ahead, waits
// for a new key (polling every 100 ms), sets end_requested and parks the
// main routine. Parks at once if the orderly exit begins while it waits.
[[noreturn]] void end_program();
