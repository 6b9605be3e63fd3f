// Reading questions off the screen: questions of the built-in banks drawn
// with the CJK font at three sizes, read by the recogniser and searched as
// captured text in the real window; and the region overlay, opened from the
// tools menu and by Ctrl+Alt+Q, dragged over a question shown on screen.
// Runs on an X display (the overlay reads the real screen).
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QTest>

#include "app/qt/text_recognizer.h"
#include "bank/program_files.h"
#include "bank/question_line.h"
#include "gui_main.h"
#include "text/gbk_text.h"
#include "ui_driver.h"
#include "window_fixture.h"

namespace {

QString FromGbk(std::string_view bytes) { return QString::fromStdString(wy::GbkToUtf8(bytes)); }
std::string ToGbk(const QString& text) { return wy::Utf8ToGbkLossy(text.toStdString()); }

// The question as a quiz shows it: black on white, wrapped in a 520-pixel box.
QImage Render(const QString& text, int pixelSize) {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(pixelSize);
    QRect bounds = QFontMetrics(font).boundingRect(QRect(0, 0, 504, 10000), Qt::TextWrapAnywhere, text);
    QImage image(520, bounds.height() + 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(8, 8, 504, bounds.height()), Qt::TextWrapAnywhere, text);
    return image;
}

// The text as it is compared: normalised, as the search box shows it.
QString Compared(const QString& text) { return FromGbk(wy::NormalizeQuestion(ToGbk(text))).remove('\n'); }

int EditDistance(const QString& a, const QString& b) {
    std::vector<int> row(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            int above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The first listed item without its tags.
QString FirstLine(const WindowFixture& f) {
    if (f.model()->count() == 0) return {};
    QString first = f.items().first();
    for (const char* tag : {"(近似)", "(自定义)"}) {
        if (first.startsWith(QString::fromUtf8(tag))) first.remove(0, QString::fromUtf8(tag).size());
    }
    return first;
}

}  // namespace

class WindowOcrTest : public QObject {
    Q_OBJECT

    QWidget* overlay() const {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QStringLiteral("截屏识别框") && w->isVisible()) return w;
        }
        return nullptr;
    }

private slots:
    void initTestCase() {
        if (!wy::LoadOcrEngine()) QSKIP("built without the recogniser, or its language data is missing");
    }

    void renderedQuestionsAreReadAndTheirLineListedFirst() {
        WindowFixture f;
        std::unique_ptr<wy::OcrEngine> engine = wy::LoadOcrEngine();
        wy::TextArray bank = wy::BuiltInBankLines();
        const int sizes[] = {16, 20, 28};
        int found = 0, images = 0, errors = 0, characters = 0;
        QStringList missed;
        for (std::size_t i = 5; images < 100; i += 33) {
            std::string line(bank[i % bank.size()]);
            std::size_t marker = wy::FindAtBoundary(line, wy::kOpenMarker);
            if (marker == std::string::npos) continue;
            QString question = FromGbk(line.substr(0, marker)), shown = FromGbk(line);
            QString read = engine->read(Render(question, sizes[images % 3]));
            errors += EditDistance(Compared(read), Compared(question));
            characters += static_cast<int>(Compared(question).size());
            f.window->shell().SearchCapturedText(ToGbk(read));
            if (FirstLine(f) == shown) ++found;
            else missed << QStringLiteral("%1 px: %2 -> %3").arg(sizes[images % 3]).arg(question, read.simplified());
            ++images;
        }
        qInfo("listed first: %d of %d; character accuracy %.1f %% (%d errors in %d characters)", found, images,
              100.0 * (characters - errors) / characters, errors, characters);
        for (const QString& m : missed) qInfo("missed %s", qUtf8Printable(m));
        QVERIFY(found >= 95);
    }

    void theOverlayReadsTheDraggedRegionAndEscCancels() {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) QSKIP("needs an X display");
        WindowFixture f;
        const QString line = QStringLiteral("在<天体运行论>中系统提出\"日心说\"的天文学家是?【哥白尼】");
        QLabel shown;
        shown.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
        shown.setPixmap(QPixmap::fromImage(Render(QStringLiteral("在《天体运行论》中系统提出“日心说”的天文学家是？"), 20)));
        shown.move(20, 760);
        shown.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
        QTest::qWait(300);

        ChooseMenuItem(QStringLiteral("截屏识别"));
        QWidget* picture = f.control("图片框1");
        QTest::mouseClick(picture, Qt::RightButton, {}, QPoint(15, 15));
        QTRY_VERIFY(overlay());
        QRect region(overlay()->mapFromGlobal(shown.geometry().topLeft()), shown.size());
        QTest::mousePress(overlay(), Qt::LeftButton, {}, region.topLeft());
        QTest::mouseMove(overlay(), region.center());
        QTest::mouseRelease(overlay(), Qt::LeftButton, {}, region.bottomRight());
        QTRY_VERIFY(!overlay());
        QTRY_COMPARE_WITH_TIMEOUT(FirstLine(f), line, 10000);

        // Ctrl+Alt+Q from any program opens it too; Esc closes it, and nothing is searched.
        f.search(QStringLiteral("泸定桥"));
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+q")}), 0);
        QTRY_VERIFY(overlay());
        QTest::keyClick(overlay(), Qt::Key_Escape);
        QTRY_VERIFY(!overlay());
        QTest::qWait(300);
        QCOMPARE(f.model()->count(), 2);
    }
};

WENYUAN_GUI_TEST_MAIN(WindowOcrTest)
#include "window_ocr_test.moc"
