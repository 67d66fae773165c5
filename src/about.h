// The about box: names the program and its version.
#pragma once

#include "platform/dialog_form.h"
#include "ui_about.h"

class TAboutBox : public platform::DialogForm, private Ui::TAboutBox {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);

private slots:
    void SpeedButton1Click();
};
