// Windows without a display: a window is a number in one in-process table,
// standing for the object that handles its messages. SendMessage dispatches
// at once; PostMessage queues and the queue runs in order when the
// application processes messages. A handle is never used twice, so a message
// for a window that has gone is dropped rather than reaching a newcomer.
#pragma once

#include <cstddef>

#include "platform/controls/Messages.h"
#include "platform/gdi/GdiTypes.h"

// What a window handle stands for.
class TWindowTarget {
public:
    virtual ~TWindowTarget() = default;
    virtual void WindowMessage(TMessage& message) = 0;
    // The client area's size, for device contexts made on the window.
    virtual SIZE WindowClientSize() const = 0;
};

HWND AllocateWindowHandle(TWindowTarget* target);
// Forgets the window; messages still queued for it are dropped when their turn comes.
void DestroyWindowHandle(HWND window);
bool IsWindow(HWND window);
TWindowTarget* FindWindowTarget(HWND window);

// Zero for a window that does not exist.
LRESULT SendMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
// FALSE for a window that does not exist.
BOOL PostMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

// Runs the first queued message; false when the queue was empty.
bool DispatchPostedMessage();
size_t PostedMessageCount();
// Throws away everything queued (for a test that starts afresh).
void DiscardPostedMessages();

// The topmost band of stacked windows; other insert-after markers leave it unchanged.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
bool IsWindowTopmost(HWND window);

// While a window is painted into a device context (PaintTo, Repaint), GetDC on
// it answers that context, with the window's origin at the context's (0, 0)
// and its state restored by ReleaseDC. Otherwise GetDC answers a scratch
// image as big as the client area, thrown away by ReleaseDC.
class TWindowPaintScope {
public:
    TWindowPaintScope(HWND window, HDC dc);
    ~TWindowPaintScope();
    TWindowPaintScope(const TWindowPaintScope&) = delete;
    TWindowPaintScope& operator=(const TWindowPaintScope&) = delete;

private:
    HWND FWindow;
    HDC FPrevious;
};
