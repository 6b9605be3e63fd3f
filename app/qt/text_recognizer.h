// Reads the text of a screen region: the recognition engine behind a small
// interface (Tesseract with its simplified Chinese data where the program is
// built with it, nothing elsewhere), and a worker that runs it off the
// window's thread so the window never waits for it.
#pragma once

#include <QImage>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace wy {

class OcrEngine {
public:
    virtual ~OcrEngine() = default;
    // The text in the image as recognised, line breaks and spaces included.
    virtual QString read(const QImage& image) = 0;
};

// The engine with its language data loaded, or nullptr where there is none
// (not built in, or its data not found).
std::unique_ptr<OcrEngine> LoadOcrEngine();
// Whether the program was built with an engine at all.
bool OcrBuiltIn();

class TextRecognizer {
public:
    ~TextRecognizer();  // waits for a reading in progress

    // Whether images can be read; the engine is loaded on the first call.
    bool available();
    // Reads the image on a worker thread; done gets the text on the
    // receiver's thread, unless the receiver is gone by then. A reading
    // asked for while one runs is dropped.
    void readLater(QImage image, QObject* receiver, std::function<void(const QString&)> done);

private:
    bool tried_ = false;
    std::unique_ptr<OcrEngine> engine_;
    std::thread worker_;
    std::atomic<bool> busy_{false};
};

}  // namespace wy
