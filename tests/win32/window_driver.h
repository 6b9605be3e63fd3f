// Drives the real Windows window in the test process with the messages a
// user's input produces, and reads it back through its controls' own
// messages. Every message goes through the window's own message loop step.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <functional>
#include <string>

#include "app/win32/main_window.h"
#include "app/win32/wide_text.h"

namespace driver {

// The UTF-16 form of a UTF-8 literal, by the system's own conversion (not
// the program's table, which is under test).
inline std::wstring W(const char* utf8) {
    std::wstring out(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, out.data(), static_cast<int>(out.size()));
    out.pop_back();  // the terminating zero
    return out;
}

// Runs every message waiting for the thread, as the program's loop does.
// A WM_QUIT is kept in *quitCode when asked for.
inline void Pump(wy::MainWindow* window, int* quitCode = nullptr) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            if (quitCode) *quitCode = static_cast<int>(msg.wParam);
            continue;
        }
        if (window && window->PreTranslate(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Pumps until the condition holds or the time is up.
inline bool WaitFor(wy::MainWindow* window, const std::function<bool()>& done, int ms = 20000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Pump(window);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

inline std::wstring TextOf(HWND hwnd) { return wy::WindowText(hwnd); }

inline int ItemCount(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

// The item's text as the control reports it to anyone who asks.
inline std::wstring ItemText(HWND list, int index) {
    std::wstring buffer(4096, L'\0');
    LVITEMW item{};
    item.iSubItem = 0;
    item.pszText = buffer.data();
    item.cchTextMax = static_cast<int>(buffer.size());
    auto n = SendMessageW(list, LVM_GETITEMTEXTW, index, reinterpret_cast<LPARAM>(&item));
    return std::wstring(item.pszText, static_cast<std::size_t>(n));
}

inline int SelectedItem(HWND list) { return ListView_GetNextItem(list, -1, LVNI_SELECTED); }

inline LPARAM ItemPoint(HWND list, int index) {
    RECT r{};
    ListView_GetItemRect(list, index, &r, LVIR_LABEL);
    return MAKELPARAM(r.left + 5, (r.top + r.bottom) / 2);
}

}  // namespace driver
