// The flat silver skin: owner-drawn push buttons, the frames of the edit
// boxes and the group boxes. 列表框 and the browser keep the platform look.
#pragma once

#include <windows.h>

namespace wy {

inline constexpr COLORREF kYellow = RGB(255, 255, 0);
inline constexpr COLORREF kBlack = RGB(0, 0, 0);
inline constexpr COLORREF kMagenta = RGB(255, 0, 255);
inline constexpr COLORREF kEditFrame = RGB(198, 197, 215);

// The platform's default GUI font in the GB2312 character set, so the
// controls' Chinese texts show on a system of any language.
HFONT GuiFont();

// Registers the group box class (kGroupBoxClass): a titled frame whose
// children's notifications go on to its parent.
void RegisterGroupBoxClass(HINSTANCE instance);
inline constexpr wchar_t kGroupBoxClass[] = L"WenyuanGroupBox";

// Draws an owner-drawn push button (WM_DRAWITEM).
void DrawButton(const DRAWITEMSTRUCT& item);

// Gives an edit box a flat frame and its text a vertically centred line:
// installs itself on the box (non-client size and painting).
void SkinEditBox(HWND edit);

}  // namespace wy
