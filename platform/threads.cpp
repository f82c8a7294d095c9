#include "platform/threads.h"

#include <chrono>
#include <system_error>
#include <thread>

bool start_thread(void (*procedure)())
{
    if (procedure == nullptr)
        return false;
    try
    {
        std::thread(procedure).detach();
        return true;
    }
    catch (const std::system_error&)
    {
        return false;
    }
}

void sleep_ms(int ms)
{
    if (ms <= 0)
    {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

uint64_t monotonic_ms()
{
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}
