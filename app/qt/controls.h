// The window's own control classes: the search box, which remembers the
// bytes it was given; the picture box, whose right click opens the tools
// menu; and the list box, whose right click opens a menu without moving the
// selection and which selects nothing by itself.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QListView>

#include <string>

namespace wy {

class SearchBox : public QLineEdit {
    Q_OBJECT
public:
    // Like a native one-line edit, the box keeps only the first line of what
    // is pasted into it: a line break from a copied web page would otherwise
    // make the search find nothing and split a question added to the bank.
    explicit SearchBox(QWidget* parent = nullptr);

    // Shows a GBK text; gbk() gives those exact bytes back while the shown
    // text is unchanged, so a line that is not valid GBK survives the trip.
    void setGbk(std::string_view bytes);
    std::string gbk() const;

signals:
    void keyPressed(int key, Qt::KeyboardModifiers modifiers);
    void rightPressed();
    void doubleClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::string bytes_;
    QString shown_;
};

// The picture box: its right click opens the tools menu.
class PictureBox : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void rightPressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

class ListBox : public QListView {
    Q_OBJECT
public:
    using QListView::QListView;

signals:
    void itemSelected();
    void itemDoubleClicked();
    void rightPressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // A single-selection view selects the neighbour of a removed selected
    // row by itself; a list box never selects anything on its own.
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
};

}  // namespace wy
