// The main window: the amount field, the split button, the eleven result rows
// and the menu. Everything it shows comes from its form description and from
// the split command; it does no arithmetic of its own.
#pragma once

#include "split/amount_split.h"
#include "ui_telo.h"

#include <QMainWindow>

#include <array>

class TAboutBox;

class TForm1 : public QMainWindow, private Ui::TForm1 {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);

private slots:
    void Button1Click();
    void Skoni1Click();
    void About1Click();

private:
    struct ResultRow {
        QLabel* description;
        QLabel* count;
    };
    std::array<ResultRow, split::DenominationCount> resultRows() const;
    static void showCount(const ResultRow& row, const QString& count);

    // The main window's own window: it goes with the main window, and window
    // managers stack, place and minimise the two together.
    TAboutBox* AboutBox = nullptr;
};
