#pragma once
// Connections to the X server for the platform layers. Each thread that
// needs the server opens its own connection and uses it alone.

typedef struct _XDisplay Display;

// Makes Xlib safe for use from several threads. Must run before the first
// connection of the process; any later call does nothing.
void prepare_x_threads();

// Opens a connection to the display named by DISPLAY; nullptr when there is
// none. Protocol errors on such a connection (a window that vanished, a
// focus change that the server refuses) are ignored instead of ending the
// process; errors on every other connection go to the handler installed
// before.
Display* open_x_display();
void close_x_display(Display* display);
