// Built without X11: no global hotkey.
#include "app/qt/global_hotkey.h"

namespace wy {

GlobalHotkey::GlobalHotkey(QObject* parent) : QObject(parent) {}
GlobalHotkey::~GlobalHotkey() = default;
bool GlobalHotkey::grabbed() const { return false; }

}  // namespace wy
