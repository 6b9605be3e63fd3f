// A window with no toolkit for the shell's tests: plain fields for the
// controls, primed answers for the dialog and the menus, and a record of
// what the handlers asked for. Its list box behaves as the real ones must:
// it never selects an item by itself.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/window.h"

class FakeWindow : public wy::Window {
public:
    // Controls.
    std::string caption;
    wy::Layer top = wy::Layer::ListBox;
    std::map<wy::EditBox, std::string> boxes;
    std::map<wy::EditBox, bool> enabled;
    std::map<wy::EditBox, int> selectionStart;
    std::vector<std::string> items;
    int selected = -1;
    std::vector<std::string> browserAddresses;
    std::string browserStatus;

    // Primed answers: file names for the next dialogs (nullopt cancels),
    // menu item texts for the next menus ("" dismisses).
    std::deque<std::optional<std::string>> fileNames;
    std::deque<std::string> menuChoices;

    // What was asked for.
    struct Dialog {
        int kind;
        std::string fileName, filter;
    };
    std::vector<Dialog> dialogs;
    std::vector<std::vector<std::string>> menusShown;
    struct Box {
        std::string text;
        int flags;
        std::string title;
    };
    std::vector<Box> messageBoxes;
    std::vector<std::pair<int, int>> keys;
    std::vector<std::string> openedAddresses;

    // The tools.
    bool canCapture = true;
    std::vector<std::vector<wy::MenuItem>> checkMenusShown;
    bool watchingClipboard = false;
    bool onTop = false;
    int shownAboveOthers = 0;
    int regionCaptures = 0;

    void SetCaption(std::string_view text) override { caption = text; }
    void Raise(wy::Layer layer) override { top = layer; }
    std::string Text(wy::EditBox box) const override {
        auto it = boxes.find(box);
        return it == boxes.end() ? std::string() : it->second;
    }
    void SetText(wy::EditBox box, std::string_view text) override { boxes[box] = text; }
    void SetEnabled(wy::EditBox box, bool on) override { enabled[box] = on; }
    void SetSelectionStart(wy::EditBox box, int start) override { selectionStart[box] = start; }
    int SelectedIndex() const override { return selected; }
    int ItemCount() const override { return static_cast<int>(items.size()); }
    std::string ItemText(int index) const override {
        return index < 0 || index >= ItemCount() ? std::string() : items[static_cast<std::size_t>(index)];
    }
    void AppendItem(std::string_view text) override { items.emplace_back(text); }
    void DeleteItem(int index) override {
        if (index < 0 || index >= ItemCount()) return;
        items.erase(items.begin() + index);
        if (selected == index) selected = -1;
        else if (selected > index) --selected;
    }
    void ReplaceItem(int index, std::string_view text) override {
        if (index >= 0 && index < ItemCount()) items[static_cast<std::size_t>(index)] = text;
    }
    void ClearItems() override {
        items.clear();
        selected = -1;
    }
    void SetItems(wy::TextArray list) override {
        items = list.toVector();
        selected = -1;
    }
    std::string AskFileName(int kind, std::string_view fileName, std::string_view filter) override {
        dialogs.push_back({kind, std::string(fileName), std::string(filter)});
        if (fileNames.empty()) return std::string(fileName);
        std::optional<std::string> name = fileNames.front();
        fileNames.pop_front();
        return name.value_or(std::string(fileName));
    }
    int PopUpMenu(wy::Menu, const std::vector<std::string>& menuItems) override {
        menusShown.push_back(menuItems);
        if (menuChoices.empty()) return -1;
        std::string choice = menuChoices.front();
        menuChoices.pop_front();
        for (std::size_t i = 0; i < menuItems.size(); ++i) {
            if (menuItems[i] == choice) return static_cast<int>(i);
        }
        return -1;
    }
    void ShowMessageBox(std::string_view text, int flags, std::string_view title) override {
        messageBoxes.push_back({std::string(text), flags, std::string(title)});
    }
    void SetBrowserAddress(std::string_view address) override { browserAddresses.emplace_back(address); }
    std::string BrowserStatusText() const override { return browserStatus; }
    void SimulateKeys(int key1, int key2) override { keys.emplace_back(key1, key2); }
    void OpenAddress(std::string_view address) override { openedAddresses.emplace_back(address); }

    int PopUpCheckMenu(wy::Menu menu, const std::vector<wy::MenuItem>& menuItems) override {
        checkMenusShown.push_back(menuItems);
        return Window::PopUpCheckMenu(menu, menuItems);  // chosen by text, as from a plain menu
    }
    void WatchClipboard(bool on) override { watchingClipboard = on; }
    void SetStayOnTop(bool on) override { onTop = on; }
    void ShowAboveOthers() override { ++shownAboveOthers; }
    bool CanCaptureRegion() const override { return canCapture; }
    void StartRegionCapture() override { ++regionCaptures; }

    // Tasks posted by workers wait here until the test runs them, as a real
    // event loop would run them later on the UI thread.
    void Post(std::function<void()> task) override {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(task));
        arrived_.notify_all();
    }
    // Waits up to the timeout for a posted task and runs every one there is.
    bool RunPosted(int timeoutMs = 20000) {
        std::deque<std::function<void()>> tasks;
        {
            std::unique_lock lock(mutex_);
            if (!arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !posted_.empty(); })) {
                return false;
            }
            tasks.swap(posted_);
        }
        for (auto& task : tasks) task();
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::function<void()>> posted_;
};
