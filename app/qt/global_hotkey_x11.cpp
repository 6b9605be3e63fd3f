// The hotkey on X11: the key is grabbed on the root window (with and
// without Num Lock and Caps Lock, which X counts as modifiers), and its
// presses are picked out of the event stream before Qt sees them.
#include <QAbstractNativeEventFilter>
#include <QGuiApplication>

#include <cstdlib>
#include <memory>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include "app/qt/global_hotkey.h"

namespace wy {

namespace {
constexpr std::uint16_t kModifiers = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;  // Ctrl+Alt
constexpr std::uint16_t kIgnored[] = {0, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK};
}  // namespace

struct GlobalHotkey::Grab : QAbstractNativeEventFilter {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_keycode_t key = 0;
    GlobalHotkey* owner = nullptr;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_KEY_PRESS) return false;
        auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
        if (press->detail != key || (press->state & kModifiers) != kModifiers || press->event != root) return false;
        emit owner->pressed();
        return true;
    }
};

GlobalHotkey::GlobalHotkey(QObject* parent) : QObject(parent) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || !x11->display()) return;
    auto grab = std::make_unique<Grab>();
    grab->connection = x11->connection();
    grab->owner = this;
    grab->root = xcb_setup_roots_iterator(xcb_get_setup(grab->connection)).data->root;
    grab->key = XKeysymToKeycode(x11->display(), XK_q);
    if (grab->key == 0) return;
    for (std::uint16_t ignored : kIgnored) {
        xcb_void_cookie_t cookie = xcb_grab_key_checked(grab->connection, 1, grab->root, kModifiers | ignored, grab->key,
                                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t* error = xcb_request_check(grab->connection, cookie)) {
            // Another program holds the key: leave it to that program.
            free(error);
            xcb_ungrab_key(grab->connection, grab->key, grab->root, XCB_MOD_MASK_ANY);
            xcb_flush(grab->connection);
            return;
        }
    }
    qApp->installNativeEventFilter(grab.get());
    grab_ = grab.release();
}

GlobalHotkey::~GlobalHotkey() {
    if (!grab_) return;
    qApp->removeNativeEventFilter(grab_);
    for (std::uint16_t ignored : kIgnored) xcb_ungrab_key(grab_->connection, grab_->key, grab_->root, kModifiers | ignored);
    xcb_flush(grab_->connection);
    delete grab_;
}

bool GlobalHotkey::grabbed() const { return grab_ != nullptr; }

}  // namespace wy
