#include "platform/process_info.h"

#include <unistd.h>

bool executable_path(char* buf, int size)
{
    if (buf == nullptr || size <= 0)
        return false;
    buf[0] = '\0';
    const ssize_t n = readlink("/proc/self/exe", buf, static_cast<size_t>(size));
    // readlink does not terminate the text; a result that fills the whole
    // buffer may have been cut short.
    if (n <= 0 || n >= size)
    {
        buf[0] = '\0';
        return false;
    }
    buf[n] = '\0';
    return true;
}
