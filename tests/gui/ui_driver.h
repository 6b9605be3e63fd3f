// Drives the toolkit's own popup menus, file dialogs and message boxes the
// way a user does: the test arms a helper, then makes the click that opens
// the menu or dialog; while it is open (inside its event loop) the helper
// finds it, acts on it with keys and clicks, and so closes it.
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// Runs act on the first widget of type T that shows up as the active popup
// or modal widget within a few seconds. Arm it before the click that opens it.
template <typename T>
void WhenShown(std::function<void(T*)> act) {
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
        QWidget* w = QApplication::activePopupWidget();
        if (!qobject_cast<T*>(w)) w = QApplication::activeModalWidget();
        T* shown = qobject_cast<T*>(w);
        if (!shown && ++*tries < 500) return;
        timer->stop();
        timer->deleteLater();
        if (shown) act(shown);
    });
    timer->start();
}

struct MenuSeen {
    QString name;
    QStringList items;
    QPoint position;
    QStringList checkable, checked, disabled;  // the items that are so
};

// Chooses the menu item with this text by the keyboard, as a user would
// (arrow keys to it, then Enter); an empty text dismisses the menu with Esc.
// What the menu showed is written to seen.
inline void ChooseMenuItem(const QString& text, std::shared_ptr<MenuSeen> seen = nullptr) {
    WhenShown<QMenu>([text, seen](QMenu* menu) {
        if (seen) {
            seen->name = menu->objectName();
            seen->position = menu->pos();
            for (QAction* a : menu->actions()) {
                seen->items << a->text();
                if (a->isCheckable()) seen->checkable << a->text();
                if (a->isChecked()) seen->checked << a->text();
                if (!a->isEnabled()) seen->disabled << a->text();
            }
        }
        if (text.isEmpty()) {
            QTest::keyClick(menu, Qt::Key_Escape);
            return;
        }
        for (qsizetype i = 0; i < menu->actions().size(); ++i) {
            if (menu->activeAction() && menu->activeAction()->text() == text) break;
            QTest::keyClick(menu, Qt::Key_Down);
        }
        QTest::keyClick(menu, Qt::Key_Return);
    });
}

// Types a name into the open dialog's file name field and presses Enter;
// a null name cancels the dialog instead.
inline void AnswerFileDialog(const QString& name, std::shared_ptr<QString> presetSeen = nullptr) {
    WhenShown<QFileDialog>([name, presetSeen](QFileDialog* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (presetSeen && edit) *presetSeen = edit->text();
        if (name.isNull() || !edit) {
            dialog->reject();
            return;
        }
        edit->setText(name);  // typed at once: a completion popup would take the Enter
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

struct BoxSeen {
    QString title, text;
    bool onTop = false;
};

// Reads the message box and clicks its OK button.
inline void CloseMessageBox(std::shared_ptr<BoxSeen> seen) {
    WhenShown<QMessageBox>([seen](QMessageBox* box) {
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->onTop = box->windowFlags() & Qt::WindowStaysOnTopHint;
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
}
