// Program entry: makes the program directory current, creates the window,
// runs its message loop, and releases the shared state once the window is
// gone.
//
// --screenshot FILE.bmp saves a picture of the window once it has been drawn,
// then quits; --quit-when-shown draws the window once and quits (start-up
// timing).
#include <windows.h>
#include <ole2.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/shared_state.h"
#include "app/win32/main_window.h"
#include "app/win32/screenshot.h"
#include "text/files.h"
#include "text/os.h"

namespace {
constexpr UINT_PTR kScreenshotTimer = 2;
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
    OleInitialize(nullptr);
    std::wstring screenshot;
    bool quitWhenShown = false;
    int argc = 0;
    if (wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc)) {
        for (int i = 1; i < argc; ++i) {
            std::wstring arg = argv[i];
            if (arg == L"--screenshot" && i + 1 < argc) {
                // A relative name is taken from where the program was started.
                wchar_t full[MAX_PATH];
                DWORD n = GetFullPathNameW(argv[++i], MAX_PATH, full, nullptr);
                screenshot = n > 0 && n < MAX_PATH ? full : argv[i];
            }
            if (arg == L"--quit-when-shown") quitWhenShown = true;
        }
        LocalFree(argv);
    }
    std::error_code ec;
    std::filesystem::current_path(wy::os::NativePath(wy::ProgramDirectory()), ec);

    wy::InitGlobals();
    int code = 0;
    {
        wy::MainWindow window;
        window.shell().StartUp();
        ShowWindow(window.hwnd(), show == SW_HIDE ? SW_SHOWNORMAL : show);
        UpdateWindow(window.hwnd());
        if (quitWhenShown) PostMessageW(window.hwnd(), WM_CLOSE, 0, 0);
        if (!screenshot.empty()) SetTimer(nullptr, kScreenshotTimer, 1000, nullptr);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            if (msg.message == WM_TIMER && msg.hwnd == nullptr && !screenshot.empty()) {
                KillTimer(nullptr, msg.wParam);
                if (!wy::SaveWindowPicture(window.hwnd(), screenshot)) code = 1;
                PostMessageW(window.hwnd(), WM_CLOSE, 0, 0);
                continue;
            }
            if (window.PreTranslate(msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (code == 0) code = static_cast<int>(msg.wParam);
    }
    wy::FreeGlobals();
    OleUninitialize();
    return code;
}
