#include "platform/x_display.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace {

std::once_flag threads_once;
std::mutex handler_lock;
std::atomic<XErrorHandler> forward_handler{nullptr};

// A connection is only ever used by the thread that opened it, so errors on
// it are dispatched on that thread: a thread-local list suffices.
constexpr int max_quiet = 8;
thread_local Display* quiet_displays[max_quiet] = {};

bool is_quiet(Display* display)
{
    for (Display* d : quiet_displays)
        if (d == display)
            return true;
    return false;
}

int quiet_error_handler(Display* display, XErrorEvent* event)
{
    if (is_quiet(display))
        return 0;
    XErrorHandler next = forward_handler.load();
    return next != nullptr ? next(display, event) : 0;
}

void install_error_handler()
{
    // Another part of the program may have replaced the handler since the
    // last connection; put ours back in front and pass the rest on to it.
    std::lock_guard<std::mutex> guard(handler_lock);
    XErrorHandler previous = XSetErrorHandler(quiet_error_handler);
    if (previous != quiet_error_handler)
        forward_handler.store(previous);
}

}  // namespace

void prepare_x_threads()
{
    std::call_once(threads_once, [] { XInitThreads(); });
}

Display* open_x_display()
{
    prepare_x_threads();
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || name[0] == '\0')
        return nullptr;
    Display* display = XOpenDisplay(name);
    if (display == nullptr)
        return nullptr;
    install_error_handler();
    for (Display*& slot : quiet_displays)
        if (slot == nullptr)
        {
            slot = display;
            break;
        }
    return display;
}

void close_x_display(Display* display)
{
    if (display == nullptr)
        return;
    XSync(display, False);  // errors of the last requests still count as ours
    for (Display*& slot : quiet_displays)
        if (slot == display)
            slot = nullptr;
    XCloseDisplay(display);
}
