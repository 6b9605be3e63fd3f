// A key combination that reaches the program whichever program has the
// keyboard: grabbed on the X display where there is one. Where it cannot be
// grabbed (no X display, or another program holds it) it simply does nothing.
#pragma once

#include <QObject>

namespace wy {

class GlobalHotkey : public QObject {
    Q_OBJECT
public:
    // Ctrl+Alt+Q.
    explicit GlobalHotkey(QObject* parent = nullptr);
    ~GlobalHotkey() override;
    bool grabbed() const;

signals:
    void pressed();

private:
    struct Grab;
    Grab* grab_ = nullptr;
};

}  // namespace wy
