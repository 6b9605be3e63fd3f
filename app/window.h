// The window as the handlers see it: the few operations they use on the
// window and its controls, with no toolkit behind them. Each front end (the
// Qt window, the Windows window) implements this once; the shell's tests use
// a fake that records what the handlers do.
//
// Every text is GBK bytes. Every operation is called on the UI thread, except
// Post, which any thread may call.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "text/text_array.h"

namespace wy {

enum class EditBox { Search, Info1, Info2, Info3, Info4, Info5 };
// The two controls that lie on top of each other; the one raised is seen.
enum class Layer { ListBox, Browser };
enum class Menu { ListBox, SearchBox, Tools };

// A menu item that may carry a check mark or be greyed out.
struct MenuItem {
    std::string text;
    bool checkable = false;
    bool checked = false;
    bool enabled = true;
};

// Virtual-key codes the handlers use.
inline constexpr int kEnterKey = 13;
inline constexpr int kControlKey = 17;
inline constexpr int kKeyC = 67;
inline constexpr int kKeyV = 86;

// The message box: information icon, OK button, system-modal.
inline constexpr int kUsageBoxFlags = 4160;

class Window {
public:
    virtual ~Window() = default;

    virtual void SetCaption(std::string_view text) = 0;
    virtual void Raise(Layer layer) = 0;

    // Edit boxes.
    virtual std::string Text(EditBox box) const = 0;
    virtual void SetText(EditBox box, std::string_view text) = 0;
    virtual void SetEnabled(EditBox box, bool enabled) = 0;
    // -1 puts the caret behind the last character with nothing selected.
    virtual void SetSelectionStart(EditBox box, int start) = 0;

    // The list box. It never selects an item by itself: after a removal or a
    // refill nothing is selected (index -1).
    virtual int SelectedIndex() const = 0;
    virtual int ItemCount() const = 0;
    virtual std::string ItemText(int index) const = 0;  // "" outside the list
    virtual void AppendItem(std::string_view text) = 0;
    virtual void DeleteItem(int index) = 0;
    // Keeps the selection and the scroll position.
    virtual void ReplaceItem(int index, std::string_view text) = 0;
    virtual void ClearItems() = 0;
    // Removes all items and appends these, in one step (a million lines list
    // at once).
    virtual void SetItems(TextArray items) = 0;

    // The open-file dialog, shown modally: kind 0 opens a file; the filter is
    // "name|pattern|name|pattern...". Returns the file name property: the
    // name the user confirmed, or fileName unchanged when cancelled.
    virtual std::string AskFileName(int kind, std::string_view fileName, std::string_view filter) = 0;
    // Shows the menu at the mouse cursor + 3 pixels and returns the index of
    // the chosen item once it has closed, or -1 when it was dismissed.
    virtual int PopUpMenu(Menu menu, const std::vector<std::string>& items) = 0;
    // A message box with no owner window; returns when it is closed.
    virtual void ShowMessageBox(std::string_view text, int flags, std::string_view title) = 0;

    // The embedded browser: writing the address navigates.
    virtual void SetBrowserAddress(std::string_view address) = 0;
    // The status text the browser last reported (the link under the mouse).
    virtual std::string BrowserStatusText() const = 0;

    // Synthesised input: key1 down, key2 down, key1 up, key2 up, to
    // whichever control has the focus when it is processed.
    virtual void SimulateKeys(int key1, int key2) = 0;
    // The desktop shell opens the address with its default handler.
    virtual void OpenAddress(std::string_view address) = 0;

    // Runs the task on the UI thread later, never while the caller waits.
    virtual void Post(std::function<void()> task) = 0;

    // The tools on the picture box. A front end that lacks one keeps the
    // default below, which does nothing (or shows a plain menu).

    // As PopUpMenu, for items with check marks or greyed out. By default the
    // plain menu of the items' texts: the shell ignores a greyed-out choice.
    virtual int PopUpCheckMenu(Menu menu, const std::vector<MenuItem>& items) {
        std::vector<std::string> texts;
        for (const MenuItem& item : items) texts.push_back(item.text);
        return PopUpMenu(menu, texts);
    }
    // While on, every new text another program puts on the clipboard goes to
    // Shell::SearchCapturedText; the window's own copies do not.
    virtual void WatchClipboard(bool /*on*/) {}
    // Keeps the window above other windows, or no longer.
    virtual void SetStayOnTop(bool /*on*/) {}
    // Brings the window above other windows without taking the keyboard
    // focus from the program the user is in.
    virtual void ShowAboveOthers() {}
    // Whether a screen region can be read (a recogniser and its language
    // data are present).
    virtual bool CanCaptureRegion() const { return false; }
    // Lets the user drag a rectangle over the screen (Esc cancels) and hands
    // the text recognised in it to Shell::SearchCapturedText, later.
    virtual void StartRegionCapture() {}
};

}  // namespace wy
