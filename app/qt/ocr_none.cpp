// Built without a recognition engine: screen regions cannot be read.
#include "app/qt/text_recognizer.h"

namespace wy {

std::unique_ptr<OcrEngine> LoadOcrEngine() { return nullptr; }
bool OcrBuiltIn() { return false; }

}  // namespace wy
