// The open-file dialog, the popup menus and the information box.
//
// The file dialog is the one thing a test cannot always drive (a desktop may
// put its own dialog in its place), so it sits behind a small seam that tests
// prime before they trigger an action. Menus and the information box are
// always the real ones.
#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

#include <optional>

class QAction;
class QMenu;
class QWidget;

namespace wy {

struct OpenFileRequest {
    QString presetName;   // stands in the file name field when the dialog opens
    QStringList filters;  // e.g. "文本文件(*.txt)"
};

// Shows an open-file dialog and returns its file name property: whatever
// name the user confirmed (it need not exist: opening it is the caller's
// business), or the preset name when the user cancels.
QString AskOpenFileName(QWidget* parent, const OpenFileRequest& request);

// Shows the menu with its top-left corner 3 pixels right of and below the
// mouse cursor and returns the chosen action, or nullptr when the menu was
// dismissed. The action is not triggered: the caller runs its handler.
QAction* PopUpMenu(QMenu& menu);

// An information box with one OK button that stays above other windows.
void ShowInformation(const QString& title, const QString& text);

namespace testing {
// The next AskOpenFileName returns this path without showing anything;
// std::nullopt stands for a cancel.
void SetNextOpenFileName(std::optional<QString> path);
}  // namespace testing

}  // namespace wy
