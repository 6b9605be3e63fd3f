// Times the Windows window's own work on a large bank, under wine or on
// Windows: memory after start-up, 添加题库 of the bank through the real
// button path, and a search typed into the box with the list filled. Run by
// bench/window_windows.sh; prints one "name value" line per figure.
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <vector>
#include <cstdio>
#include <string>

#include "app/shared_state.h"
#include "app/win32/dialogs.h"
#include "app/win32/main_window.h"

namespace {

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void Pump(wy::MainWindow& window) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (window.PreTranslate(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

long WorkingSetKb() {
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return static_cast<long>(counters.WorkingSetSize / 1024);
}

// Types the text into the search box, presses Enter, and times it to the
// list filled and painted: the median of 7 runs (the first one also builds
// the bank's search caches).
double SearchMs(wy::MainWindow& window, const std::wstring& text) {
    HWND box = window.control(wy::kSearchBox);
    std::vector<double> times;
    for (int i = 0; i < 7; ++i) {
        SetWindowTextW(box, text.c_str());
        auto start = std::chrono::steady_clock::now();
        SendMessageW(box, WM_KEYDOWN, VK_RETURN, 1);
        UpdateWindow(window.control(wy::kListBox));
        times.push_back(MsSince(start));
        Pump(window);
    }
    std::printf("  (%d items, first run %.1f ms)\n",
                static_cast<int>(SendMessageW(window.control(wy::kListBox), LVM_GETITEMCOUNT, 0, 0)), times[0]);
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: win32_window_bench BANK_FILE WORK_DIR\n");
        return 2;
    }
    OleInitialize(nullptr);
    wy::InitGlobals();
    {
        std::wstring dir = argv[2];
        wy::MainWindow window(std::string(dir.begin(), dir.end()));  // an ASCII folder
        window.shell().StartUp();
        ShowWindow(window.hwnd(), SW_SHOWNORMAL);
        UpdateWindow(window.hwnd());
        Pump(window);
        std::printf("working_set_kb_after_startup %ld\n", WorkingSetKb());

        wy::testing::SetNextOpenFileName(argv[1]);
        auto start = std::chrono::steady_clock::now();
        window.shell().AppendBank();
        UpdateWindow(window.hwnd());
        std::printf("load_large_bank_ms %.0f\n", MsSince(start));
        std::printf("large_bank_lines %zu\n", wy::Globals().Bank.size());
        std::printf("working_set_kb_large_bank %ld\n", WorkingSetKb());
        std::printf("search_large_chinese_ms %.1f\n", SearchMs(window, L"长江"));
        std::printf("search_large_pinyin_ms %.1f\n", SearchMs(window, L"SJ"));
        std::printf("search_large_everything_ms %.1f\n", SearchMs(window, L""));
    }
    wy::FreeGlobals();
    OleUninitialize();
    return 0;
}
