/*
 * Turns the system's time of day into milliseconds in unsigned arithmetic.
 */
#include "search/clock.h"

#include <sys/time.h>

uint32_t now_ms()
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<uint32_t>(tv.tv_sec) * 1000u + static_cast<uint32_t>(tv.tv_usec / 1000);
}
