#include "app/qt/browser_box.h"

#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace wy {

namespace {

// A page that never shows dialogs of its own and never opens a window.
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

}  // namespace

BrowserBox::BrowserBox(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
}

void BrowserBox::ensureView() {
    if (view_) return;
    view_ = new QWebEngineView(this);
    auto* page = new SilentPage(QWebEngineProfile::defaultProfile(), [this] { if (newWindowHandler_) newWindowHandler_(); }, view_);
    view_->setPage(page);
    view_->setZoomFactor(1.0);  // the middle text size
    connect(page, &QWebEnginePage::linkHovered, this, [this](const QString& url) { statusText_ = url; });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    view_->show();
}

void BrowserBox::navigate(const QString& address) {
    ensureView();
    address_ = address;
    QByteArray encoded = address.toUtf8();
    if (!encoded.contains("://")) encoded.prepend("http://");
    QUrl url = QUrl::fromEncoded(encoded);
    if (url.toEncoded() == encoded) {
        view_->setUrl(url);
        return;
    }
    // QUrl rewrites some addresses on the way to the engine: it decodes the
    // percent-encoded bytes of letters and digits ("%41" becomes "A"). The
    // engine itself keeps a query as written, so a small page hands it the
    // exact bytes.
    QByteArray quoted;
    for (char c : encoded) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\' || c == '<' || c == '>') {
            quoted += '%' + QByteArray::number(byte, 16).rightJustified(2, '0').toUpper();
        } else {
            quoted += c;
        }
    }
    view_->setHtml(QStringLiteral("<script>location.replace(\"%1\")</script>").arg(QString::fromLatin1(quoted)));
}

}  // namespace wy
