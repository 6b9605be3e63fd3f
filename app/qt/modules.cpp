#include "app/qt/modules.h"

#include <QCoreApplication>
#include <QLibrary>

namespace wy {

QFunctionPointer ModuleFunction(const char* name, const char* symbol) {
    const QString file = QString::fromLatin1(name);
    const QString installed = QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/wenyuan/") + file;
    const QString built = QStringLiteral(WENYUAN_BUILT_MODULE_DIR "/") + file;
    for (const QString& path : {installed, built}) {
        if (QFunctionPointer function = QLibrary(path).resolve(symbol)) return function;
    }
    return nullptr;
}

}  // namespace wy
