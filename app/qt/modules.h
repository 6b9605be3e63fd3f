// Parts of the window that need large libraries (the browser engine, the
// text recogniser) are built as modules of their own and loaded the first
// time they are used, so a window that never uses them never holds them.
#pragma once

#include <QFunctionPointer>

namespace wy {

// The function `symbol` of the module `name` ("wenyuan_browser"), loaded
// from where an installed program keeps its modules (lib/wenyuan beside its
// bin folder), else from the build tree; nullptr when neither has it. A
// module once loaded stays loaded.
QFunctionPointer ModuleFunction(const char* name, const char* symbol);

}  // namespace wy
