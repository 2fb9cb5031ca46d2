/*
 * Keeps the process's windows as entries in one map from handle number to target object, and moves
 * messages to the targets either directly or through one queue. Message calls look the handle up
 * when it is used, so a destroyed window answers zero, false or null. Device contexts handed out
 * for windows are recorded as loans, and a release undoes the newest loan of that context in the
 * way it was obtained. GDI reaches these two functions through a provider installed along with the
 * first window handle.
 */
#include "platform/controls/WindowTable.h"

#include <deque>
#include <unordered_map>

#include "platform/controls/DisplayBackEnd.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDevices.h"

namespace {

struct TWindowEntry {
    TWindowTarget* Target = nullptr;
    bool Topmost = false;
    HDC PaintDC = nullptr;  // set while the window is painted
};

struct TPosted {
    HWND Window;
    TMessage Message;
};

// A DC handed out by GetDC: the paint DC with a save level to go back to, a
// scratch image to delete, or one the display lent and takes back.
struct TLentDC {
    HWND Window;
    int SaveLevel;
    bool Scratch;
    bool Display = false;
};

struct TWindowTable {
    std::unordered_map<uintptr_t, TWindowEntry> Windows;
    std::deque<TPosted> Queue;
    // Loans of one DC form a stack, because nested GetDC calls during a painting all get the same
    // paint DC, each with its own save level.
    std::unordered_map<HDC, std::deque<TLentDC>> Lent;
    uintptr_t NextHandle = 0x10000;
    bool ProviderInstalled = false;
};

// Kept for the whole process: windows destroyed during shut-down still look it up.
TWindowTable& Table()
{
    static auto* table = new TWindowTable();
    return *table;
}

uintptr_t Key(HWND window) { return reinterpret_cast<uintptr_t>(window); }

TWindowEntry* Entry(HWND window)
{
    auto& windows = Table().Windows;
    auto it = windows.find(Key(window));
    return it == windows.end() ? nullptr : &it->second;
}

HDC WindowDC(HWND window)
{
    TWindowEntry* entry = Entry(window);
    if (!entry)
        return nullptr;
    if (entry->PaintDC) {
        // The level is kept in the loan so that the release can undo whatever the borrower changes
        // in the shared paint DC.
        int level = SaveDC(entry->PaintDC);
        Table().Lent[entry->PaintDC].push_back(TLentDC{window, level, false});
        return entry->PaintDC;
    }
    if (HDC shown = CurrentDisplay().BorrowWindowDC(window)) {
        Table().Lent[shown].push_back(TLentDC{window, 0, false, true});
        return shown;
    }
    SIZE size = entry->Target->WindowClientSize();
    GdiRasterDevice device = GdiGetScreen();
    // An empty client area still gets an image: a size of 0 by 40 gives 1 by 40.
    device.Width = size.cx > 0 ? size.cx : 1;
    device.Height = size.cy > 0 ? size.cy : 1;
    HDC dc = GdiCreateImageDC(device);
    if (dc)
        Table().Lent[dc].push_back(TLentDC{window, 0, true});
    return dc;
}

int ReleaseWindowDC(HWND window, HDC dc)
{
    auto& lent = Table().Lent;
    auto it = lent.find(dc);
    if (it == lent.end() || it->second.empty())
        return 0;
    // Copied out, because the pop and the erase below destroy the stored loan while its details
    // are still needed.
    TLentDC loan = it->second.back();
    it->second.pop_back();
    if (it->second.empty())
        lent.erase(it);
    if (loan.Display)
        CurrentDisplay().ReturnWindowDC(loan.Window, dc);
    else if (loan.Scratch)
        DeleteDC(dc);
    else if (loan.SaveLevel > 0)
        RestoreDC(dc, loan.SaveLevel);
    return 1;
}

void InstallProvider()
{
    TWindowTable& table = Table();
    if (!table.ProviderInstalled) {
        GdiSetWindowDCProvider(&WindowDC, &ReleaseWindowDC);
        table.ProviderInstalled = true;
    }
}

}  // namespace

HWND AllocateWindowHandle(TWindowTarget* target)
{
    InstallProvider();
    TWindowTable& table = Table();
    uintptr_t key = table.NextHandle++;
    // The table holds a bare pointer and does not delete the target, so the handle must be
    // destroyed before the target is.
    table.Windows[key] = TWindowEntry{target};
    return reinterpret_cast<HWND>(key);
}

void DestroyWindowHandle(HWND window)
{
    Table().Windows.erase(Key(window));
}

bool IsWindow(HWND window) { return Entry(window) != nullptr; }

TWindowTarget* FindWindowTarget(HWND window)
{
    TWindowEntry* entry = Entry(window);
    return entry ? entry->Target : nullptr;
}

LRESULT SendMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    TWindowTarget* target = FindWindowTarget(window);
    if (!target)
        return 0;
    TMessage message{msg, wParam, lParam, 0};
    target->WindowMessage(message);
    return message.Result;
}

BOOL PostMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!IsWindow(window))
        return FALSE;
    Table().Queue.push_back(TPosted{window, TMessage{msg, wParam, lParam, 0}});
    return TRUE;
}

bool DispatchPostedMessage()
{
    auto& queue = Table().Queue;
    if (queue.empty())
        return false;
    // Copied and removed before the handler runs, so a handler that posts or dispatches messages
    // itself does not meet this one again.
    TPosted posted = queue.front();
    queue.pop_front();
    // Looked up now, not when posted: the window may have gone meanwhile.
    if (TWindowTarget* target = FindWindowTarget(posted.Window))
        target->WindowMessage(posted.Message);
    return true;
}

size_t PostedMessageCount() { return Table().Queue.size(); }

void DiscardPostedMessages() { Table().Queue.clear(); }

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    TWindowEntry* entry = Entry(window);
    if (!entry)
        return FALSE;
    if (insertAfter == HWND_TOPMOST)
        entry->Topmost = true;
    else if (insertAfter == HWND_NOTOPMOST)
        entry->Topmost = false;
    return TRUE;
}

bool IsWindowTopmost(HWND window)
{
    TWindowEntry* entry = Entry(window);
    return entry && entry->Topmost;
}

TWindowPaintScope::TWindowPaintScope(HWND window, HDC dc) : FWindow(window), FPrevious(nullptr)
{
    if (TWindowEntry* entry = Entry(window)) {
        // The outer context is remembered, so paint scopes on the same window can nest.
        FPrevious = entry->PaintDC;
        entry->PaintDC = dc;
    }
}

TWindowPaintScope::~TWindowPaintScope()
{
    // Looked up again instead of keeping the entry's address, since the window may be destroyed
    // while it is painted.
    if (TWindowEntry* entry = Entry(FWindow))
        entry->PaintDC = FPrevious;
}
