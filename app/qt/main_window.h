// The Qt window: the controls at their places, in their colours and fonts,
// implementing the operations the shell's handlers use, and each control's
// events wired to its handler. The behaviour itself is the shell's.
#pragma once

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>

#include "app/qt/text_recognizer.h"
#include "app/shell.h"
#include "app/window.h"

class QLineEdit;
class QTimer;

namespace wy {

class BrowserBox;
class LineListModel;
class ListBox;
class SearchBox;

class MainWindow : public QWidget, public Window {
    Q_OBJECT
public:
    // programDirectory: where the program keeps its files; empty means the
    // directory of the executable (tests pass a fresh folder).
    explicit MainWindow(std::string programDirectory = {});
    ~MainWindow() override;

    Shell& shell() { return *shell_; }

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
    bool CanCaptureRegion() const override;
    void StartRegionCapture() override;

    // The address the browser was last sent to.
    QString browserAddress() const;

protected:
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void fitOuterSize();
    QLineEdit* editBox(EditBox box) const;
    void clipboardChanged();

    bool firstShow_ = true;
    QMargins frameMargins_;  // the frame the outer size was last fitted to

    SearchBox* searchBox_ = nullptr;    // 搜索编辑框
    ListBox* listBox_ = nullptr;        // 列表框
    LineListModel* listModel_ = nullptr;
    BrowserBox* browserBox_ = nullptr;  // 超文本浏览框
    QLineEdit* info_[5] = {};           // 信息1 .. 信息5
    QTimer* timer_ = nullptr;           // 时钟1

    QMetaObject::Connection clipboardWatch_;
    bool copying_ = false;  // the window itself is putting text on the clipboard
    // mutable: whether it can read is learnt on the first question
    mutable TextRecognizer recognizer_;
    QPointer<QWidget> overlay_;  // the region overlay while it is open

    // Last member: destroyed first, so its workers are joined while the
    // controls they report to still exist.
    std::unique_ptr<Shell> shell_;
};

}  // namespace wy
