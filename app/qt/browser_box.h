// 超文本浏览框: the embedded browser that shows a web search when nothing in
// the banks matches. The engine is loaded and started the first time the
// browser is needed, which keeps start-up fast and small; until then it is
// an empty black area. Where the engine's module cannot be loaded, the
// address opens in the default browser instead.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace wy {

class BrowserView;

class BrowserBox : public QWidget {
    Q_OBJECT
public:
    explicit BrowserBox(QWidget* parent);

    // Goes to the address; one without a scheme is taken as a web address.
    void navigate(const QString& address);
    QString address() const { return address_; }
    // The address of the link under the mouse, as the engine last reported it.
    QString statusText() const { return statusText_; }
    // Called instead of opening a new window; the page stays where it is
    // unless the handler navigates.
    void setNewWindowHandler(std::function<void()> handler) { newWindowHandler_ = std::move(handler); }

private:
    // Loads the engine and makes its view the first time; false when the
    // engine's module cannot be loaded.
    bool ensureView();

    BrowserView* view_ = nullptr;  // a child widget of this box
    bool engineMissing_ = false;
    QString address_;
    QString statusText_;
    std::function<void()> newWindowHandler_;
};

}  // namespace wy
