// What the form tests share: the program's start-up, as main() does it,
// afresh for each test.
#pragma once

#include "about.h"
#include "process_settings.h"
#include "telo.h"

#include <QApplication>
#include <QRect>
#include <QTest>
#include <QWidget>

#include <optional>

class ProgramForms {
public:
    // The application object with the program's own process settings, and
    // the main window shown; the test waits for it to become active. A test
    // may run the event loop to its end.
    TForm1* start() {
        application_.emplace(argc_, argv_);
        useProcessSettings(*application_);
        form_.emplace();
        form_->show();
        return &*form_;
    }

    // Ends the main window, its about box with it, and then the application
    // object.
    void end() {
        form_.reset();
        application_.reset();
    }

    // The about box, found among the application's windows rather than
    // through the main window, so that a box the main window does not own
    // shows as such.
    static TAboutBox* aboutBox() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<TAboutBox*>(window)) {
                return box;
            }
        }
        return nullptr;
    }

private:
    static inline int argc_ = 1;
    static inline char programName_[] = "form_test";
    static inline char* argv_[] = {programName_, nullptr};
    std::optional<QApplication> application_;
    std::optional<TForm1> form_;
};

// A table of designed geometry: one row a control, written out in the test.
// Labels size themselves to their text in the font at hand, so they may
// differ from their designed size by LabelSlack; a label designed with width
// -1 is as wide as its own text and must stay inside its parent.
inline constexpr int LabelSlack = 6;

inline void addGeometryColumns() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("designed");
    QTest::addColumn<int>("textSlack");
}

inline void addControlRow(const char* name, int left, int top, int width, int height) {
    QTest::newRow(name) << QString::fromLatin1(name) << QRect(left, top, width, height) << 0;
}

inline void addLabelRow(const char* name, int left, int top, int width, int height) {
    QTest::newRow(name) << QString::fromLatin1(name) << QRect(left, top, width, height)
                        << LabelSlack;
}

// Checks the current row of the table against the control of that name in
// `form`.
inline void checkDesignedGeometry(const QWidget* form) {
    QFETCH(QString, name);
    QFETCH(QRect, designed);
    QFETCH(int, textSlack);

    const QWidget* widget = form->findChild<QWidget*>(name);
    QVERIFY2(widget != nullptr, qPrintable(name));
    const QRect actual = widget->geometry();
    const QString message = QStringLiteral("%1 at %2,%3 size %4x%5")
                                .arg(name)
                                .arg(actual.x())
                                .arg(actual.y())
                                .arg(actual.width())
                                .arg(actual.height());
    QVERIFY2(actual.topLeft() == designed.topLeft(), qPrintable(message));
    if (designed.width() < 0) {
        QVERIFY2(actual.right() < widget->parentWidget()->width() - 1, qPrintable(message));
    } else {
        QVERIFY2(qAbs(actual.width() - designed.width()) <= textSlack, qPrintable(message));
    }
    QVERIFY2(qAbs(actual.height() - designed.height()) <= textSlack, qPrintable(message));
}
