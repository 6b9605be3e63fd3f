// The browser engine's view as 超文本浏览框 uses it. The engine lives in the
// module wenyuan_browser (browser_engine.cpp, see modules.h), loaded the
// first time a web search is shown: its libraries take tens of MiB once
// loaded.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace wy {

class BrowserView {
public:
    virtual ~BrowserView() = default;
    // The view's widget, a child of the parent it was made with.
    virtual QWidget* widget() = 0;
    virtual void setUrl(const QUrl& url) = 0;
    virtual void setHtml(const QString& html) = 0;
};

struct BrowserViewHandlers {
    std::function<void()> newWindow;                  // instead of a new window
    std::function<void(const QString&)> linkHovered;  // the link under the mouse
};

// The module's entry point: makes a view owned by the parent widget.
using CreateBrowserViewFunction = BrowserView* (*)(QWidget* parent, BrowserViewHandlers handlers);
inline constexpr char kCreateBrowserViewSymbol[] = "WenyuanCreateBrowserView";

}  // namespace wy
