#include "app/qt/browser_box.h"

#include <QDesktopServices>
#include <QVBoxLayout>

#include "app/qt/browser_view.h"
#include "app/qt/modules.h"

namespace wy {

BrowserBox::BrowserBox(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
}

bool BrowserBox::ensureView() {
    if (view_ || engineMissing_) return view_ != nullptr;
    auto create = reinterpret_cast<CreateBrowserViewFunction>(ModuleFunction("wenyuan_browser", kCreateBrowserViewSymbol));
    if (!create) {
        qWarning("The browser engine's module cannot be loaded: web searches open in the default browser.");
        engineMissing_ = true;
        return false;
    }
    view_ = create(this, {[this] { if (newWindowHandler_) newWindowHandler_(); },
                          [this](const QString& url) { statusText_ = url; }});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_->widget());
    view_->widget()->show();
    return true;
}

void BrowserBox::navigate(const QString& address) {
    address_ = address;
    QByteArray encoded = address.toUtf8();
    if (!encoded.contains("://")) encoded.prepend("http://");
    QUrl url = QUrl::fromEncoded(encoded);
    if (!ensureView()) {
        QDesktopServices::openUrl(url);
        return;
    }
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
