// What the form tests share: the application object as the program sets it
// up, and the two forms created and removed around each test.
#pragma once

#include "about.h"
#include "platform/application.h"
#include "telo.h"

#include <QTest>

// Creates the main window and the about box, in the program's order, and
// shows the main window; the test waits for it to become active.
inline TForm1* CreateForms() {
    auto* form = new TForm1;
    AboutBox = new TAboutBox;
    form->show();
    return form;
}

inline void DestroyForms(TForm1*& form) {
    delete AboutBox;
    AboutBox = nullptr;
    delete form;
    form = nullptr;
}

template <class Test> int RunFormTest(int argc, char* argv[]) {
    platform::Application application(argc, argv);
    application.setTitle(QStringLiteral("KavloTRIMESK 1.0"));
    Test test;
    return QTest::qExec(&test, argc, argv);
}
