#include "app/qt/dialogs.h"

#include <QCursor>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>

namespace wy {

namespace {
bool primedFileName = false;
std::optional<QString> nextFileName;
}  // namespace

QString AskOpenFileName(QWidget* parent, const OpenFileRequest& request) {
    if (primedFileName) {
        primedFileName = false;
        return nextFileName.value_or(request.presetName);
    }
    // Qt's own dialog, also where the desktop has one: a desktop's open
    // dialog refuses a name that does not exist, and the name the user types
    // (the preset among them) must reach the caller whatever it is.
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(request.filters);
    dialog.selectFile(request.presetName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return request.presetName;
    return dialog.selectedFiles().first();
}

QAction* PopUpMenu(QMenu& menu) { return menu.exec(QCursor::pos() + QPoint(3, 3)); }

void ShowInformation(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

namespace testing {
void SetNextOpenFileName(std::optional<QString> path) {
    primedFileName = true;
    nextFileName = std::move(path);
}
}  // namespace testing

}  // namespace wy
