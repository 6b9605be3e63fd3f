// 超文本浏览框 on Windows: the system's web browser control hosted in place
// in a child window, silent, in its latest document mode. It reports the
// link under the mouse (StatusTextChange) and refuses every new window
// (NewWindow2/NewWindow3), telling its owner instead.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

namespace wy {

class BrowserBox {
public:
    BrowserBox();
    ~BrowserBox();
    BrowserBox(const BrowserBox&) = delete;
    BrowserBox& operator=(const BrowserBox&) = delete;

    // Hosts the control in the window, filling it. False when the control or
    // its page engine cannot be created (a stripped system): then nothing is
    // hosted, and the caller opens addresses another way.
    bool Create(HWND host, std::function<void()> onNewWindow);
    bool created() const;
    void Navigate(const std::wstring& address);
    const std::wstring& statusText() const;

    class Site;

private:
    std::unique_ptr<Site> site_;
};

}  // namespace wy
