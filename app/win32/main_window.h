// The Windows window: the platform's own controls at their places, in their
// colours and fonts, implementing the operations the shell's handlers use,
// and each control's events wired to its handler. The behaviour itself is
// the shell's.
#pragma once

#include <windows.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "app/shell.h"
#include "app/win32/browser_box.h"
#include "app/window.h"
#include "text/text_array.h"

namespace wy {

// Control identifiers; the window's children (those inside a group box too)
// are found by them through MainWindow::control.
enum ControlId : int {
    kPicture = 100,
    kSearchBox,
    kInfo1,
    kInfo2,
    kInfo3,
    kInfo4,
    kInfo5,
    kListBox,
    kBrowser,
    kGroup1,
    kGroup2,
    kGroup3,
    kGroup4,
    kGroup5,
    kCustomBankButton,   // 自定题库按钮
    kAddQuestionButton,  // 添加新题目按钮
    kBatchUpButton,      // 核对文本处理上按钮
    kBatchDownButton,    // 核对文本处理下按钮
    kBatchButton,        // 核对文本按钮
    kReplaceBankButton,  // 更换题库按钮
    kSaveBankButton,     // 保存现题库按钮
    kUpdateButton,       // 更新按钮
    kUsageButton,        // 说明按钮
};

class MainWindow : public Window {
public:
    // programDirectory: where the program keeps its files; empty means the
    // directory of the executable (tests pass a fresh folder). The window is
    // created hidden.
    explicit MainWindow(std::string programDirectory = {});
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    HWND hwnd() const { return hwnd_; }
    HWND control(ControlId id) const;
    Shell& shell() { return *shell_; }

    // Keys the window handles before any control sees them (Tab moves the
    // focus to the search box from anywhere). True when the message was used;
    // the message loop calls it for every message.
    bool PreTranslate(const MSG& msg);

    // The address the browser was last sent to, and whether the browser
    // control could be created (otherwise addresses go to the default browser).
    const std::wstring& browserAddress() const { return browserAddress_; }
    bool browserCreated() const { return browser_.created(); }

    // Window
    void SetCaption(std::string_view text) override;
    void Raise(Layer layer) override;
    std::string Text(EditBox box) const override;
    void SetText(EditBox box, std::string_view text) override;
    void SetEnabled(EditBox box, bool enabled) override;
    void SetSelectionStart(EditBox box, int start) override;
    int SelectedIndex() const override;
    int ItemCount() const override;
    std::string ItemText(int index) const override;
    void AppendItem(std::string_view text) override;
    void DeleteItem(int index) override;
    void ReplaceItem(int index, std::string_view text) override;
    void ClearItems() override;
    void SetItems(TextArray items) override;
    std::string AskFileName(int kind, std::string_view fileName, std::string_view filter) override;
    int PopUpMenu(Menu menu, const std::vector<std::string>& items) override;
    void ShowMessageBox(std::string_view text, int flags, std::string_view title) override;
    void SetBrowserAddress(std::string_view address) override;
    std::string BrowserStatusText() const override;
    void SimulateKeys(int key1, int key2) override;
    void OpenAddress(std::string_view address) override;
    void Post(std::function<void()> task) override;
    int PopUpCheckMenu(Menu menu, const std::vector<MenuItem>& items) override;
    void WatchClipboard(bool on) override;
    void SetStayOnTop(bool on) override;
    void ShowAboveOthers() override;

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM w, LPARAM l);
    static LRESULT CALLBACK SearchBoxProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    static LRESULT CALLBACK ListBoxProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    static LRESULT CALLBACK PictureProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    LRESULT handle(UINT message, WPARAM w, LPARAM l);
    LRESULT handleListNotification(NMHDR* header);
    void onCommand(int id);
    void buildControls();
    HWND add(HWND parent, const wchar_t* kind, const wchar_t* text, DWORD style, int id, RECT area);
    HWND editBox(EditBox box) const;
    void selectNothing();
    void updateItemCount(DWORD flags);
    void runPosted();
    void clipboardChanged();

    HWND hwnd_ = nullptr;
    HWND searchBox_ = nullptr;
    HWND listBox_ = nullptr;
    HWND browserHost_ = nullptr;
    HWND info_[5] = {};
    HWND lastFocus_ = nullptr;  // the control that had the focus when the window was deactivated
    HFONT largeFont_ = nullptr;
    HBITMAP picture_ = nullptr;
    HWND pictureTip_ = nullptr;
    bool watchingClipboard_ = false;
    int clipboardTries_ = 0;  // the times the clipboard was found held open since it changed
    bool stayOnTop_ = false;

    // The search box remembers the bytes it was given, so a line that is not
    // valid GBK goes back to the bank unchanged while nobody edits it.
    std::string searchBytes_;
    std::wstring searchShown_;

    // 列表框's lines: the control holds none of them and asks for the ones
    // it draws.
    TextArray items_;
    std::wstring itemShown_;  // the text of the item the control last asked for
    bool answeredThisClick_ = false;

    BrowserBox browser_;
    std::wstring browserAddress_;

    std::mutex postedMutex_;
    std::deque<std::function<void()>> posted_;
    std::atomic<HWND> postTarget_{nullptr};

    // Last member: destroyed first, so its workers are joined while the
    // controls they report to still exist.
    std::unique_ptr<Shell> shell_;
};

}  // namespace wy
