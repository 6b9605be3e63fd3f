#include "app/win32/skin.h"

#include <commctrl.h>

#include <string>

#include "app/win32/wide_text.h"

namespace wy {

namespace {

constexpr COLORREF kButtonTop = RGB(0xfb, 0xfb, 0xfd);
constexpr COLORREF kButtonBottom = RGB(0xd8, 0xd8, 0xe4);
constexpr COLORREF kButtonBorder = RGB(0xa5, 0xa4, 0xbd);
constexpr COLORREF kButtonPressed = RGB(0xc3, 0xc2, 0xd6);

COLORREF Blend(COLORREF a, COLORREF b, int step, int steps) {
    auto mix = [&](int x, int y) { return x + (y - x) * step / (steps > 1 ? steps - 1 : 1); };
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

void FillSolid(HDC dc, const RECT& r, COLORREF colour) {
    SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

void Frame(HDC dc, const RECT& r, COLORREF colour, int roundness) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    RoundRect(dc, r.left, r.top, r.right, r.bottom, roundness, roundness);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

LRESULT CALLBACK GroupBoxProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_DRAWITEM:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            return SendMessageW(GetParent(hwnd), message, w, l);
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RECT r;
            GetClientRect(hwnd, &r);
            FillSolid(dc, r, kBlack);
            HGDIOBJ oldFont = SelectObject(dc, GuiFont());
            TEXTMETRICW metrics;
            GetTextMetricsW(dc, &metrics);
            RECT frame = r;
            frame.top = metrics.tmHeight / 2;
            Frame(dc, frame, kEditFrame, 5);
            std::wstring title = WindowText(hwnd);
            SetTextColor(dc, kMagenta);
            SetBkColor(dc, kBlack);
            SetBkMode(dc, OPAQUE);
            RECT titleArea{6, 0, r.right - 6, metrics.tmHeight};
            DrawTextW(dc, (L" " + title + L" ").c_str(), -1, &titleArea, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
            SelectObject(dc, oldFont);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        default:
            return DefWindowProcW(hwnd, message, w, l);
    }
}

// The inset that centres one line of the box's font in its height.
int CentringInset(HWND edit, int height) {
    HDC dc = GetDC(edit);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(edit, dc);
    return height > metrics.tmHeight ? (height - metrics.tmHeight) / 2 : 0;
}

LRESULT CALLBACK EditFrameProc(HWND hwnd, UINT message, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) {
    switch (message) {
        case WM_NCCALCSIZE: {
            // A one-pixel frame, and the rest of the height above and below
            // the line of text.
            RECT& r = reinterpret_cast<NCCALCSIZE_PARAMS*>(l)->rgrc[0];
            InflateRect(&r, -1, -1);
            int inset = CentringInset(hwnd, r.bottom - r.top);
            r.top += inset;
            r.bottom -= inset;
            return 0;
        }
        case WM_SETFONT: {
            LRESULT result = DefSubclassProc(hwnd, message, w, l);
            SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
            return result;
        }
        case WM_NCPAINT: {
            HDC dc = GetWindowDC(hwnd);
            RECT window, inner;
            GetWindowRect(hwnd, &window);
            RECT outer{0, 0, window.right - window.left, window.bottom - window.top};
            POINT origin{0, 0};
            ClientToScreen(hwnd, &origin);
            GetClientRect(hwnd, &inner);
            OffsetRect(&inner, origin.x - window.left, origin.y - window.top);
            ExcludeClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
            FillSolid(dc, outer, kBlack);
            Frame(dc, outer, kEditFrame, 0);
            ReleaseDC(hwnd, dc);
            return 0;
        }
        default:
            return DefSubclassProc(hwnd, message, w, l);
    }
}

}  // namespace

HFONT GuiFont() {
    static HFONT font = [] {
        LOGFONTW face{};
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof face, &face);
        face.lfCharSet = GB2312_CHARSET;
        return CreateFontIndirectW(&face);
    }();
    return font;
}

void RegisterGroupBoxClass(HINSTANCE instance) {
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = GroupBoxProc;
    c.hInstance = instance;
    c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    c.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    c.lpszClassName = kGroupBoxClass;
    RegisterClassExW(&c);
}

void DrawButton(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    RECT r = item.rcItem;
    bool pressed = item.itemState & ODS_SELECTED;
    FillSolid(dc, r, kBlack);  // the corners outside the rounded frame
    int height = r.bottom - r.top;
    for (int y = 1; y < height - 1; ++y) {
        RECT line{r.left + 1, r.top + y, r.right - 1, r.top + y + 1};
        FillSolid(dc, line, pressed ? kButtonPressed : Blend(kButtonTop, kButtonBottom, y, height));
    }
    Frame(dc, r, kButtonBorder, 4);
    std::wstring text = WindowText(item.hwndItem);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, (item.itemState & ODS_DISABLED) ? GetSysColor(COLOR_GRAYTEXT) : kBlack);
    HGDIOBJ old = SelectObject(dc, GuiFont());
    if (pressed) OffsetRect(&r, 1, 1);
    DrawTextW(dc, text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
}

void SkinEditBox(HWND edit) {
    SetWindowSubclass(edit, EditFrameProc, 1, 0);
    SetWindowPos(edit, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

}  // namespace wy
