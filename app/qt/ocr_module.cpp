// Built with the recognition engine: it is loaded from its module
// (ocr_tesseract.cpp) when first asked for.
#include "app/qt/modules.h"
#include "app/qt/text_recognizer.h"

namespace wy {

std::unique_ptr<OcrEngine> LoadOcrEngine() {
    auto load = reinterpret_cast<OcrEngine* (*)()>(ModuleFunction("wenyuan_ocr", "WenyuanLoadOcrEngine"));
    return std::unique_ptr<OcrEngine>(load ? load() : nullptr);
}

bool OcrBuiltIn() { return true; }

}  // namespace wy
