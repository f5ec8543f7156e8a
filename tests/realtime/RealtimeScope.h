#pragma once

extern "C" void __rtsan_realtime_enter();
extern "C" void __rtsan_realtime_exit();

namespace wrtx::testing
{

/** While one exists, RealtimeSanitizer treats this thread as an audio thread: any allocation, lock
    or wait ends the program with a report. */
struct RealtimeScope
{
    RealtimeScope() { __rtsan_realtime_enter(); }
    ~RealtimeScope() { __rtsan_realtime_exit(); }
    RealtimeScope (const RealtimeScope&) = delete;
    RealtimeScope& operator= (const RealtimeScope&) = delete;
};

} // namespace wrtx::testing
