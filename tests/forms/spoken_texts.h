// Collects what the program hands a screen reader to speak of its own accord.
// Qt passes accessibility events on only while a reader's bridge is active,
// and the offscreen platform has none, so what is observed is the step that
// makes a reader speak: a notification appearing (Qt before 6.8). A reader
// says its name, then its labels, which it also shows in braille: the name
// is what the text is about (Subject), the labels the text.
#pragma once

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class SpokenTexts : public QObject {
public:
    struct Spoken {
        QPointer<QWidget> source;
        QString subject;
        QString text;
    };

    SpokenTexts() { qApp->installEventFilter(this); }
    ~SpokenTexts() override { qApp->removeEventFilter(this); }

    const QList<Spoken>& spoken() const { return texts_; }
    QStringList all() const {
        QStringList result;
        for (const Spoken& text : texts_) {
            result << text.text;
        }
        return result;
    }
    void clear() { texts_.clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            QAccessibleInterface* source = QAccessible::queryAccessibleInterface(watched);
            if (source != nullptr && source->role() == QAccessible::Notification) {
                texts_.append({static_cast<QWidget*>(watched), source->text(QAccessible::Name),
                               labels(source)});
            }
        }
        return false;
    }

private:
    static QString labels(QAccessibleInterface* source) {
        QStringList found;
        for (int child = 0; child < source->childCount(); ++child) {
            if (source->child(child)->role() == QAccessible::StaticText) {
                found << source->child(child)->text(QAccessible::Name);
            }
        }
        return found.join(QLatin1Char('|'));
    }

    QList<Spoken> texts_;
};

// Qt 6.8 announces through an accessibility event, which only an active
// bridge receives.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
#define SKIP_UNLESS_ANNOUNCEMENTS_OBSERVABLE()                                                     \
    QSKIP("Qt 6.8 announces through an event that the offscreen platform does not pass on")
#else
#define SKIP_UNLESS_ANNOUNCEMENTS_OBSERVABLE()
#endif
