#include "telo.h"

#include "about.h"
#include "platform/accessibility.h"
#include "platform/on_screen.h"
#include "platform/simple_message_box.h"

#include <QStringList>
#include <QVBoxLayout>

namespace {

constexpr QPoint DesignedPlace(202, 125);

} // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setupUi(this);
    // The menu's keys work wherever the program has the keyboard: its only
    // other windows are modal dialogs, which block them while shown. Keys tied
    // to the active window died now and then on Wayland after a dialog
    // closed, where a late word on activation can leave Qt counting the
    // closed dialog as the active window.
    for (QAction* action : {About1, Skoni1}) {
        action->setShortcutContext(Qt::ApplicationShortcut);
    }
    // The tool bar runs along the top of the form, across its whole width
    // however wide the window is; the other controls keep their places.
    auto* topEdge = new QVBoxLayout(FormContents);
    topEdge->setContentsMargins(QMargins());
    topEdge->setSpacing(0);
    topEdge->addWidget(ToolBar1);
    topEdge->addStretch();
    setWindowTitle(QString::fromUtf8(split::ProgramTitle));
    // Sizeable, with no maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // The client area under the menu is the form as designed; given less, the
    // form scrolls.
    const QSize designed = FormContents->minimumSize();
    resize(designed.width(), designed.height() + MainMenu1->sizeHint().height());
    move(DesignedPlace);
    // Where the designed place does not fit (a small screen, a large scale),
    // the window moves just enough to be whole.
    platform::fitOnScreen(this);
    // Labels are as wide as their text in the font at hand, which is not the
    // font they were designed in; a count grows to the right.
    Label1->adjustSize();
    for (const ResultRow& row : resultRows()) {
        row.description->adjustSize();
        // A screen reader reads a count with what it counts, as its label.
        row.description->setBuddy(row.count);
        showCount(row, row.count->text());
    }
    // Made after the form's own controls, some of which bear the same names
    // as the box's (Label1, Panel1): a search by name from the main window
    // finds the main window's own first.
    AboutBox = new TAboutBox(this);
}

std::array<TForm1::ResultRow, split::DenominationCount> TForm1::resultRows() const {
    // In the order of split::Denominations.
    return {{{Label2, c5000},
             {Label3, c1000},
             {Label4, c500},
             {Label5, c200},
             {Label6, c100},
             {Label7, c50},
             {Label8, c20},
             {Label9, c10},
             {Label10, c5},
             {Label11, c2},
             {Label12, c1}}};
}

void TForm1::showCount(const ResultRow& row, const QString& count) {
    row.count->setText(count);
    row.count->adjustSize();
}

void TForm1::Button1Click() {
    const split::SplitOutcome outcome = split::splitCommand(cislo->checkedValue());
    if (!outcome.accepted) {
        platform::showSimpleMessage(this, QString::fromStdString(outcome.message));
        return;
    }
    setWindowTitle(QString::fromStdString(outcome.title));
    const auto rows = resultRows();
    QStringList spoken;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        showCount(rows[row], QString::fromStdString(outcome.countTexts[row]));
        spoken << rows[row].description->text() + QLatin1Char(' ') + rows[row].count->text();
    }
    // The focus stays in the field, so a screen reader would not notice the
    // new result by itself.
    platform::announce(this, spoken.join(QStringLiteral(", ")));
}

void TForm1::Skoni1Click() {
    close();
}

void TForm1::About1Click() {
    AboutBox->exec();
}
