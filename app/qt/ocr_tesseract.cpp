// The recognition engine: Tesseract with its simplified Chinese data, built
// as the module wenyuan_ocr (see modules.h) and loaded the first time the
// window asks whether it can read the screen.
#include <tesseract/baseapi.h>

#include "app/qt/text_recognizer.h"

namespace wy {

namespace {

class TesseractEngine : public OcrEngine {
public:
    bool load() {
        // The data is found where the system's Tesseract keeps it, or in
        // TESSDATA_PREFIX.
        if (api_.Init(nullptr, "chi_sim") != 0) return false;
        // A screen region is one block of text, often a single line.
        api_.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
        return true;
    }
    QString read(const QImage& image) override {
        if (image.isNull()) return {};
        // Read at the screen's own size: enlarged, screen text was read worse.
        QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        api_.SetImage(grey.constBits(), grey.width(), grey.height(), 1, static_cast<int>(grey.bytesPerLine()));
        api_.SetSourceResolution(96);
        std::unique_ptr<char[]> text(api_.GetUTF8Text());
        api_.Clear();
        return text ? QString::fromUtf8(text.get()) : QString();
    }

private:
    tesseract::TessBaseAPI api_;
};

}  // namespace

}  // namespace wy

// The engine with its language data loaded, or nullptr where the data is
// missing; the caller owns it.
extern "C" Q_DECL_EXPORT wy::OcrEngine* WenyuanLoadOcrEngine() {
    auto engine = std::make_unique<wy::TesseractEngine>();
    return engine->load() ? engine.release() : nullptr;
}
