#include <X11/Xlib.h>

#include "calc/main_routine.h"
#include "host/startup.h"

static void main_routine_thread() { main_routine(); }

int main(int argc, char** argv) {
  // Message boxes open their own X connections from other threads.
  XInitThreads();
  run_program(argc, argv, main_routine_thread);
}
