// The browser engine's side of 超文本浏览框, built as a module of its own
// (see browser_view.h): a web view whose page never shows dialogs of its
// own and never opens a window.
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "app/qt/browser_view.h"

namespace wy {

namespace {

class SilentPage : public QWebEnginePage {
public:
    SilentPage(QWebEngineProfile* profile, std::function<void()> onNewWindow, QObject* parent)
        : QWebEnginePage(profile, parent), onNewWindow_(std::move(onNewWindow)) {}

protected:
    QWebEnginePage* createWindow(WebWindowType) override {
        if (onNewWindow_) onNewWindow_();
        return nullptr;
    }
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }

private:
    std::function<void()> onNewWindow_;
};

class EngineView : public QWebEngineView, public BrowserView {
public:
    EngineView(QWidget* parent, BrowserViewHandlers handlers) : QWebEngineView(parent) {
        auto* page = new SilentPage(QWebEngineProfile::defaultProfile(), std::move(handlers.newWindow), this);
        setPage(page);
        setZoomFactor(1.0);  // the middle text size
        connect(page, &QWebEnginePage::linkHovered, this, std::move(handlers.linkHovered));
    }
    QWidget* widget() override { return this; }
    void setUrl(const QUrl& url) override { QWebEngineView::setUrl(url); }
    void setHtml(const QString& html) override { QWebEngineView::setHtml(html); }
};

}  // namespace

}  // namespace wy

extern "C" Q_DECL_EXPORT wy::BrowserView* WenyuanCreateBrowserView(QWidget* parent, wy::BrowserViewHandlers handlers) {
    return new wy::EngineView(parent, std::move(handlers));
}
