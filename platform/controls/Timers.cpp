#include "platform/controls/Timers.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/controls/WindowTable.h"

namespace {

using TClock = std::chrono::steady_clock;

struct TTimer {
    HWND Window;
    UINT_PTR Id;
    std::chrono::milliseconds Elapse;
    TClock::time_point Due;
};

std::vector<TTimer>& Timers()
{
    static auto* timers = new std::vector<TTimer>();
    return *timers;
}

}  // namespace

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs)
{
    if (!IsWindow(window))
        return 0;
    // The framework's floor: a zero interval would keep the loop from ever resting.
    const auto elapse = std::chrono::milliseconds(std::max<UINT>(elapseMs, 10));
    KillTimer(window, id);
    Timers().push_back(TTimer{window, id, elapse, TClock::now() + elapse});
    return id;
}

BOOL KillTimer(HWND window, UINT_PTR id)
{
    const size_t removed = std::erase_if(Timers(), [&](const TTimer& t) { return t.Window == window && t.Id == id; });
    return removed ? TRUE : FALSE;
}

void PostDueTimers()
{
    std::erase_if(Timers(), [](const TTimer& t) { return !IsWindow(t.Window); });
    const auto now = TClock::now();
    // A copy: a timer's window may go while the others are posted.
    std::vector<TTimer> due;
    for (TTimer& t : Timers())
        if (t.Due <= now) {
            due.push_back(t);
            // Missed intervals are not made up for, as on the framework's platform.
            t.Due = now + t.Elapse;
        }
    for (const TTimer& t : due)
        PostMessage(t.Window, WM_TIMER, t.Id, 0);
}

int MillisecondsToNextTimer()
{
    std::erase_if(Timers(), [](const TTimer& t) { return !IsWindow(t.Window); });
    if (Timers().empty())
        return -1;
    auto next = Timers().front().Due;
    for (const TTimer& t : Timers())
        next = std::min(next, t.Due);
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - TClock::now()).count();
    return static_cast<int>(std::clamp<long long>(wait, 0, 24 * 3600 * 1000));
}
