#include "app/qt/main_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <functional>
#include <limits>

#include "app/qt/browser_box.h"
#include "app/qt/controls.h"
#include "app/qt/dialogs.h"
#include "app/qt/global_hotkey.h"
#include "app/qt/line_list_model.h"
#include "app/qt/region_overlay.h"
#include "app/qt/skin.h"
#include "text/files.h"
#include "text/gbk_text.h"
#include "text/gbk_unicode.h"

namespace wy {

namespace {

constexpr int kWindowWidth = 655, kWindowHeight = 350;

QString FromGbk(std::string_view bytes) {
    std::string utf8 = GbkToUtf8(bytes);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string ToGbk(const QString& text) { return Utf8ToGbkLossy(text.toStdString()); }

QFont LargeFont() {
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                      QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(16);
    font.setWeight(QFont::Normal);
    return font;
}

// A square image of one character, blue on white.
QPixmap CharacterImage(const QString& character, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = LargeFont();
    font.setPixelSize(size * 7 / 8);
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 255));
    painter.drawText(pixmap.rect(), Qt::AlignCenter, character);
    return pixmap;
}

void SetColours(QWidget* widget, const QColor& text, const QColor& background) {
    QPalette p = widget->palette();
    for (auto role : {QPalette::Text, QPalette::WindowText}) p.setColor(role, text);
    for (auto role : {QPalette::Base, QPalette::Window}) p.setColor(role, background);
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
}

template <typename T>
T* Named(T* widget, const char* name, QRect geometry) {
    widget->setObjectName(QString::fromUtf8(name));
    widget->setAccessibleName(widget->objectName());
    widget->setGeometry(geometry);
    return widget;
}

QString MenuName(Menu menu) {
    switch (menu) {
        case Menu::ListBox: return QStringLiteral("列表框菜单");
        case Menu::SearchBox: return QStringLiteral("搜索框菜单");
        case Menu::Tools: return QStringLiteral("工具菜单");
    }
    return {};
}

QLineEdit* StatusBox(QWidget* parent, const char* name, QRect geometry) {
    auto* box = Named(new QLineEdit(parent), name, geometry);
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignCenter);
    box->setFocusPolicy(Qt::ClickFocus);
    SetColours(box, Qt::yellow, Qt::black);
    return box;
}

QGroupBox* GroupBox(QWidget* parent, const QString& title, const char* name, QRect geometry) {
    auto* group = Named(new QGroupBox(title, parent), name, geometry);
    group->setAlignment(Qt::AlignLeft);
    SetColours(group, QColor(255, 0, 255), Qt::black);
    return group;
}

QPushButton* Button(QWidget* parent, const QString& text, const char* name, QRect geometry) {
    auto* b = Named(new QPushButton(text, parent), name, geometry);
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setFocusPolicy(Qt::ClickFocus);  // buttons take no part in Tab navigation
    return b;
}

// A virtual-key code as a Qt key (letters and the keys the handlers send).
Qt::Key QtKey(int virtualKey) {
    if (virtualKey >= 'A' && virtualKey <= 'Z') return static_cast<Qt::Key>(Qt::Key_A + (virtualKey - 'A'));
    if (virtualKey == kControlKey) return Qt::Key_Control;
    if (virtualKey == kEnterKey) return Qt::Key_Return;
    return static_cast<Qt::Key>(virtualKey);
}

}  // namespace

MainWindow::MainWindow(std::string programDirectory) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setObjectName(QStringLiteral("窗口"));
    setWindowIcon(QIcon(CharacterImage(QStringLiteral("答"), 48)));
    SetColours(this, Qt::yellow, Qt::black);
    resize(kWindowWidth, kWindowHeight);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect s = screen->geometry();
        move(s.x() + (s.width() - kWindowWidth) / 2, s.y() + (s.height() - kWindowHeight) / 2);
    }
    shell_ = std::make_unique<Shell>(*this, programDirectory.empty() ? ProgramDirectory() : std::move(programDirectory));
    buildControls();
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("时钟1"));
    connect(timer_, &QTimer::timeout, this, [this] { shell_->TrimWorkingSet(); });
    timer_->start(1000);
    // Ctrl+Alt+Q reads a screen region from any program, where the program
    // can read one at all.
    if (OcrBuiltIn()) connect(new GlobalHotkey(this), &GlobalHotkey::pressed, this, [this] { shell_->CaptureRegion(); });
}

MainWindow::~MainWindow() { shell_.reset(); }

void MainWindow::buildControls() {
    Shell* shell = shell_.get();
    auto* picture = Named(new PictureBox(this), "图片框1", QRect(0, 1, 30, 30));
    picture->setPixmap(CharacterImage(QStringLiteral("问"), 32));
    picture->setAlignment(Qt::AlignCenter);
    picture->setAutoFillBackground(true);
    picture->setPalette(QApplication::palette());
    picture->setToolTip(QStringLiteral("右键: 工具"));
    connect(picture, &PictureBox::rightPressed, this, [shell] { shell->ShowToolsMenu(); });

    searchBox_ = Named(new SearchBox(this), "搜索编辑框", QRect(30, 1, 400, 30));
    searchBox_->setFont(LargeFont());
    searchBox_->setAlignment(Qt::AlignCenter);
    searchBox_->setMaxLength(std::numeric_limits<int>::max());
    searchBox_->setFocusPolicy(Qt::StrongFocus);
    SetColours(searchBox_, Qt::yellow, Qt::black);
    searchBox_->setText(QStringLiteral("输入题目概要按回车搜索(支持语句首拼音搜索)"));
    connect(searchBox_, &SearchBox::keyPressed, this, [shell](int key, Qt::KeyboardModifiers m) {
        int shift = (m & Qt::ControlModifier ? 1 : 0) | (m & Qt::ShiftModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
        shell->RunSearch(key == Qt::Key_Return || key == Qt::Key_Enter ? kEnterKey : key, shift);
    });
    connect(searchBox_, &SearchBox::rightPressed, this, [shell] { shell->ShowSearchBoxMenu(); });
    connect(searchBox_, &SearchBox::doubleClicked, this, [shell] { shell->ClearSearchBox(); });

    info_[3] = StatusBox(this, "信息4", QRect(430, 1, 70, 30));

    listModel_ = new LineListModel(this);
    listModel_->setItemHeight(QFontMetrics(LargeFont()).height() + 1);
    listBox_ = Named(new ListBox(this), "列表框", QRect(0, 32, 500, 280));
    listBox_->setModel(listModel_);
    listBox_->setUniformItemSizes(true);
    listBox_->setSelectionMode(QAbstractItemView::SingleSelection);
    listBox_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    listBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listBox_->setTextElideMode(Qt::ElideNone);
    listBox_->setFont(LargeFont());
    listBox_->setFocusPolicy(Qt::ClickFocus);
    listBox_->setFrameShape(QFrame::StyledPanel);
    listBox_->setFrameShadow(QFrame::Sunken);
    SetColours(listBox_, Qt::yellow, Qt::black);
    connect(listBox_, &ListBox::itemSelected, this, [shell] { shell->ShowAnswer(); });
    connect(listBox_, &ListBox::itemDoubleClicked, this, [shell] { shell->DeleteQuestion(); });
    connect(listBox_, &ListBox::rightPressed, this, [shell] { shell->ShowListMenu(); });

    browserBox_ = Named(new BrowserBox(this), "超文本浏览框", QRect(0, 34, 500, 280));
    browserBox_->setNewWindowHandler([shell] { shell->RedirectNewWindow(); });

    auto button = [this, shell](QWidget* parent, const QString& text, const char* name, QRect geometry, auto handler) {
        connect(Button(parent, text, name, geometry), &QPushButton::clicked, this, [shell, handler] { std::invoke(handler, shell); });
    };
    QGroupBox* group5 = GroupBox(this, QStringLiteral("信息"), "分组框5", QRect(502, 2, 140, 45));
    info_[4] = StatusBox(group5, "信息5", QRect(4, 17, 132, 24));

    QGroupBox* group4 = GroupBox(this, QStringLiteral("题库"), "分组框4", QRect(502, 50, 140, 70));
    info_[1] = StatusBox(group4, "信息2", QRect(4, 15, 65, 24));
    button(group4, QStringLiteral("自定题库"), "自定题库按钮", QRect(71, 15, 65, 24), &Shell::ChooseCustomBank);
    button(group4, QStringLiteral("添加搜索框题目到题库"), "添加新题目按钮", QRect(4, 42, 132, 24), &Shell::AddQuestion);

    QGroupBox* group1 = GroupBox(this, QStringLiteral("处理"), "分组框1", QRect(504, 123, 140, 70));
    info_[0] = StatusBox(group1, "信息1", QRect(4, 15, 65, 24));
    info_[0]->setText(QStringLiteral("0/0"));
    button(group1, QStringLiteral("上"), "核对文本处理上按钮", QRect(71, 15, 32, 24), &Shell::BatchPrevious);
    button(group1, QStringLiteral("下"), "核对文本处理下按钮", QRect(104, 15, 32, 24), &Shell::BatchNext);
    button(group1, QStringLiteral("核对题库(批量搜索)"), "核对文本按钮", QRect(4, 42, 132, 24), &Shell::LoadBatchList);

    QGroupBox* group3 = GroupBox(this, QStringLiteral("设置"), "分组框3", QRect(504, 196, 140, 70));
    info_[2] = StatusBox(group3, "信息3", QRect(4, 15, 65, 24));
    button(group3, QStringLiteral("更换题库"), "更换题库按钮", QRect(71, 15, 65, 24), &Shell::ReplaceBank);
    button(group3, QStringLiteral("保存列表中题库"), "保存现题库按钮", QRect(4, 41, 132, 24), &Shell::SaveBank);

    QGroupBox* group2 = GroupBox(this, QStringLiteral("官方"), "分组框2", QRect(504, 269, 140, 45));
    button(group2, QStringLiteral("查看更新"), "更新按钮", QRect(4, 17, 65, 24), &Shell::OpenUpdatePage);
    button(group2, QStringLiteral("使用说明"), "说明按钮", QRect(71, 17, 65, 24), &Shell::ShowUsage);

    setTabOrder(searchBox_, searchBox_);
    setStyleSheet(SkinStyleSheet(SkinScheme::Silver));
}

// ---------------------------------------------------------------- window events

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!firstShow_) return;
    firstShow_ = false;
    fitOuterSize();
    searchBox_->setFocus();
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    fitOuterSize();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitOuterSize();
}

// The outer size, frame and title bar included, is 655 x 350. A window
// manager frames the window some time after it is shown, so the inner size
// is corrected whenever the frame it has changes; a size the user drags
// later is left alone, because the frame stays the same.
void MainWindow::fitOuterSize() {
    if (!windowHandle() || !isVisible()) return;
    QMargins frame = windowHandle()->frameMargins();
    if (frame == frameMargins_) return;
    frameMargins_ = frame;
    resize(kWindowWidth - frame.left() - frame.right(), kWindowHeight - frame.top() - frame.bottom());
}

bool MainWindow::focusNextPrevChild(bool) {
    searchBox_->setFocus(Qt::TabFocusReason);
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A running duplicate removal is told to stop; it works on its own copy,
    // so nothing of the bank is lost, and the window waits for it to end.
    shell_->StopWorkers();
    if (overlay_) overlay_->close();  // a region being chosen goes with the window
    event->accept();
}

// ---------------------------------------------------------------- the window as the shell sees it

QLineEdit* MainWindow::editBox(EditBox box) const {
    switch (box) {
        case EditBox::Search: return searchBox_;
        case EditBox::Info1: return info_[0];
        case EditBox::Info2: return info_[1];
        case EditBox::Info3: return info_[2];
        case EditBox::Info4: return info_[3];
        case EditBox::Info5: return info_[4];
    }
    return searchBox_;
}

void MainWindow::SetCaption(std::string_view text) { setWindowTitle(FromGbk(text)); }

void MainWindow::Raise(Layer layer) {
    if (layer == Layer::ListBox) {
        listBox_->raise();
    } else {
        browserBox_->raise();
    }
}

std::string MainWindow::Text(EditBox box) const {
    if (box == EditBox::Search) return searchBox_->gbk();
    return ToGbk(editBox(box)->text());
}

void MainWindow::SetText(EditBox box, std::string_view text) {
    if (box == EditBox::Search) {
        searchBox_->setGbk(text);
    } else {
        editBox(box)->setText(FromGbk(text));
    }
}

void MainWindow::SetEnabled(EditBox box, bool enabled) { editBox(box)->setEnabled(enabled); }

void MainWindow::SetSelectionStart(EditBox box, int start) {
    QLineEdit* edit = editBox(box);
    edit->deselect();
    edit->setCursorPosition(start < 0 ? static_cast<int>(edit->text().size()) : start);
}

int MainWindow::SelectedIndex() const {
    QModelIndexList selected = listBox_->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

int MainWindow::ItemCount() const { return listModel_->count(); }

std::string MainWindow::ItemText(int index) const { return std::string(listModel_->itemText(index)); }

void MainWindow::AppendItem(std::string_view text) { listModel_->append(text); }

void MainWindow::DeleteItem(int index) { listModel_->removeAt(index); }

void MainWindow::ReplaceItem(int index, std::string_view text) { listModel_->replaceAt(index, text); }

void MainWindow::ClearItems() { listModel_->clear(); }

void MainWindow::SetItems(TextArray items) { listModel_->setItems(std::move(items)); }

std::string MainWindow::AskFileName(int, std::string_view fileName, std::string_view filter) {
    // "name|pattern|name|pattern": Qt reads the pattern from the name itself.
    QStringList names;
    TextArray parts = Split(filter, "|");
    for (std::size_t i = 0; i < parts.size(); i += 2) names << FromGbk(parts[i]);
    return ToGbk(AskOpenFileName(this, {FromGbk(fileName), names}));
}

int MainWindow::PopUpMenu(Menu menu, const std::vector<std::string>& items) {
    std::vector<MenuItem> plain;
    for (const std::string& item : items) plain.push_back({item});
    return PopUpCheckMenu(menu, plain);
}

int MainWindow::PopUpCheckMenu(Menu menu, const std::vector<MenuItem>& items) {
    QMenu popup(this);
    popup.setObjectName(MenuName(menu));
    for (const MenuItem& item : items) {
        QAction* action = popup.addAction(FromGbk(item.text));
        action->setCheckable(item.checkable);
        action->setChecked(item.checked);
        action->setEnabled(item.enabled);
    }
    QAction* chosen = wy::PopUpMenu(popup);
    return chosen ? static_cast<int>(popup.actions().indexOf(chosen)) : -1;
}

void MainWindow::ShowMessageBox(std::string_view text, int, std::string_view title) {
    ShowInformation(FromGbk(title), FromGbk(text));
}

void MainWindow::SetBrowserAddress(std::string_view address) {
    browserBox_->navigate(QString::fromStdString(std::string(address)));
}

std::string MainWindow::BrowserStatusText() const { return browserBox_->statusText().toStdString(); }

QString MainWindow::browserAddress() const { return browserBox_->address(); }

void MainWindow::SimulateKeys(int key1, int key2) {
    // Typed into whichever control has the focus once the event queue
    // reaches them (after the menu that asked for them has closed).
    Qt::KeyboardModifiers modifiers = key1 == kControlKey ? Qt::ControlModifier : Qt::NoModifier;
    Qt::Key key = QtKey(key2);
    QTimer::singleShot(0, this, [this, key, modifiers] {
        QWidget* target = QApplication::focusWidget();
        if (!target) return;
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        copying_ = true;  // a copy made here is the window's own
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
        copying_ = false;
    });
}

void MainWindow::OpenAddress(std::string_view address) {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(std::string(address))));
}

void MainWindow::Post(std::function<void()> task) {
    QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

// ---------------------------------------------------------------- the tools

void MainWindow::WatchClipboard(bool on) {
    disconnect(clipboardWatch_);
    if (on) clipboardWatch_ = connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &MainWindow::clipboardChanged);
}

// Text another program put on the clipboard is searched; the window's own
// copies (复制选中, or Ctrl+C in its boxes) are not.
void MainWindow::clipboardChanged() {
    QClipboard* clipboard = QApplication::clipboard();
    if (copying_ || clipboard->ownsClipboard()) return;
    // Only the start of a copy is searched, so a whole copied page is cut
    // before it is converted.
    QString text = clipboard->text().left(4096);
    if (!text.isEmpty()) shell_->SearchCapturedText(ToGbk(text));
}

void MainWindow::SetStayOnTop(bool on) {
    // Changing a shown widget's flags would hide it; the native window's
    // flags change in place.
    if (windowHandle() && isVisible()) {
        windowHandle()->setFlag(Qt::WindowStaysOnTopHint, on);
    } else {
        setWindowFlag(Qt::WindowStaysOnTopHint, on);
    }
}

void MainWindow::ShowAboveOthers() {
    // Shown without being activated: the keyboard stays with the program the
    // user is in.
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    if (isMinimized()) showNormal();
    raise();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
}

bool MainWindow::CanCaptureRegion() const { return recognizer_.available(); }

void MainWindow::StartRegionCapture() {
    if (overlay_) return;  // one region at a time
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    auto* overlay = new RegionOverlay(screen);
    connect(overlay, &RegionOverlay::chosen, this, [this](const QImage& region) {
        recognizer_.readLater(region, this, [this](const QString& text) { shell_->SearchCapturedText(ToGbk(text)); });
    });
    overlay_ = overlay;
    overlay->show();
    overlay->activateWindow();
    overlay->setFocus();
}

}  // namespace wy
