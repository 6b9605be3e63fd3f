#include "app/qt/text_recognizer.h"

#include <QMetaObject>

namespace wy {

TextRecognizer::~TextRecognizer() {
    if (worker_.joinable()) worker_.join();
}

bool TextRecognizer::available() {
    if (!tried_) {
        tried_ = true;
        engine_ = LoadOcrEngine();
    }
    return engine_ != nullptr;
}

void TextRecognizer::readLater(QImage image, QObject* receiver, std::function<void(const QString&)> done) {
    if (!available() || busy_) return;
    if (worker_.joinable()) worker_.join();  // the last reading has ended
    busy_ = true;
    worker_ = std::thread([this, image = std::move(image), target = QPointer<QObject>(receiver), done = std::move(done)] {
        QString text = engine_->read(image);
        busy_ = false;
        // Queued to the receiver's thread; dropped with the receiver.
        if (target) QMetaObject::invokeMethod(target, [done, text] { done(text); }, Qt::QueuedConnection);
    });
}

}  // namespace wy
