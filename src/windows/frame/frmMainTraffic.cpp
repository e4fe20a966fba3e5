// The main window's left half: traffic list, events pop-up, events file and terminal.
#include "common/ComposedText.h"
#include "common/General.h"
#include "common/TextLoader.h"
#include "common/TrafficText.h"
#include "frame/frmControl.h"
#include "frame/frmMain.h"
#include "frame/TrafficListBox.h"
#include "link/LinkState.h"
#include "link/SendCommand.h"
#include "obd/Discovery.h"
#include "platform/DateiAuswahlDialog.h"
#include "platform/Hints.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"
#include "tools/calculator/frmCalculator.h"
#include "tools/frmUtil.h"
#include "tools/reports/frmPrint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFocusEvent>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

namespace {
// Open, the list ends at 300 + 5100 = 5400, exactly where the terminal frame begins; closed, it
// ends at 6450, above the button row at 6600. Moving the frame means changing the open height.
constexpr int kListHeightClosed = 6150;
constexpr int kListHeightOpen = 5100;
} // namespace

void frmMain::buildTrafficSide()
{
    eventsLabel = new QLabel(this);
    placeTwips(eventsLabel, 240, 60, 2000, 240);
    lstDataTraffic = new TrafficListBox(this);
    lstDataTraffic->setFont(QFont(QStringLiteral("Arial"), 8));
    placeTwips(lstDataTraffic, 240, 300, 4695, kListHeightClosed);
    lstDataTraffic->installEventFilter(this);
    connect(lstDataTraffic, &TrafficListBox::clicked, this, &frmMain::lstDataTraffic_Click);

    auto button = [this](int left, int top, int width) {
        return placedTwips<QPushButton>(this, left, top, width, 360);
    };
    EventsButton = button(240, 6600, 1100);
    terminalButton = button(1440, 6600, 1100);
    calculatorButton = button(2640, 6600, 1100);
    asciiTableButton = button(3840, 6600, 1095);
    cmdPrintReport = button(240, 7080, 1100);
    htmlReportButton = button(1440, 7080, 1100);
    cmdHelpus = button(2640, 7080, 2295);
    cmdHelpus->setEnabled(false);
    // Each pop-up pair is stacked upwards from its button: SaveEvents ends at 6240 + 360 = 6600,
    // the top of EventsButton, and ClearEvents ends where SaveEvents starts. They cover the list's
    // lower end, hence hidden until asked for.
    SaveEvents = button(240, 6240, 1800);
    ClearEvents = button(240, 5880, 1800);
    SaveReportButton = button(1440, 6720, 1800);
    LoadReportButton = button(1440, 6360, 1800);
    for (QPushButton *popUp : {SaveEvents, ClearEvents, SaveReportButton, LoadReportButton})
        popUp->hide();

    progressLabel = new QLabel(this);
    placeTwips(progressLabel, 240, 7620, 1000, 300);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, Discovery::kDiscoverySteps); // a discovery reports its steps
    placeTwips(ProgressBar1, 1240, 7620, 3695, 300);

    hidePopUpsTimer = new QTimer(this);
    hidePopUpsTimer->setInterval(3000);
    // A repeating timer, so hidePopUpsTimer_Timer stops it itself; otherwise it would tick on
    // every three seconds.
    hidePopUpsTimer->setSingleShot(false);
    SaveText = new QTextEdit(this);
    SaveText->hide();

    FrameTerminal = new QGroupBox(this);
    placeTwips(FrameTerminal, 240, 5400, 4695, 1095);
    FrameTerminal->hide();
    ComboMode = new QComboBox(FrameTerminal);
    placeTwips(ComboMode, 60, 200, 1000, 315);
    pidLabel = new QLabel(QStringLiteral("PID/TID"), FrameTerminal);
    placeTwips(pidLabel, 1100, 230, 600, 255);
    ComboData1 = new QComboBox(FrameTerminal);
    ComboData1->setEditable(true);
    ComboData1->setInsertPolicy(QComboBox::NoInsert);
    // The byte lists hold two digits; what they give up lets "Decode data" be read whole.
    placeTwips(ComboData1, 1700, 200, 600, 315);
    dataLabel = new QLabel(FrameTerminal);
    placeTwips(dataLabel, 2340, 230, 500, 255);
    ComboData2 = new QComboBox(FrameTerminal);
    ComboData2->setEditable(true);
    ComboData2->setInsertPolicy(QComboBox::NoInsert);
    placeTwips(ComboData2, 2840, 200, 600, 315);
    DecodeInfo = new QCheckBox(FrameTerminal);
    DecodeInfo->setChecked(true);
    // Set by hand, since the box is ticked before its signal is connected below. From then on
    // DecodeData follows the box, also when the code changes it.
    DecodeData = true;
    TerminalShown = false;
    connect(DecodeInfo, &QCheckBox::toggled, this, [](bool on) { DecodeData = on; });
    FrameTerminal->installEventFilter(this); // its showing and hiding, for the link's traffic lines
    // Both flags live outside this window, so its end alone would not bring back their starting
    // values.
    resetWhenUnloaded(this, [] {
        DecodeData = true;
        TerminalShown = false;
    });
    placeTwips(DecodeInfo, 3480, 230, 1190, 255);
    requestEdit = new QLineEdit(FrameTerminal);
    placeTwips(requestEdit, 60, 620, 2160, 315);
    SendTerminal = new QPushButton(FrameTerminal);
    placeTwips(SendTerminal, 2280, 600, 900, 360);
    CloseTerminal = new QPushButton(QStringLiteral("Close Terminal !"), FrameTerminal);
    placeTwips(CloseTerminal, 3240, 600, 1400, 360);
    ComboData1->setCompleter(nullptr); // typed bytes are matched by the key handler, not completed
    ComboData2->setCompleter(nullptr);
    // The byte lists open up in turn: a mode enables the first, a byte chosen there enables the
    // second.
    ComboData1->setEnabled(false);
    ComboData2->setEnabled(false);
    requestEdit->installEventFilter(this);
    ComboMode->installEventFilter(this);
    // In an editable list the inner edit field gets the typed keys, so the filter watches that
    // field and not the list.
    ComboData1->lineEdit()->installEventFilter(this);
    ComboData2->lineEdit()->installEventFilter(this);

    connect(EventsButton, &QPushButton::clicked, this, &frmMain::EventsButton_Click);
    connect(SaveEvents, &QPushButton::clicked, this, &frmMain::SaveEvents_Click);
    connect(ClearEvents, &QPushButton::clicked, this, &frmMain::ClearEvents_Click);
    connect(hidePopUpsTimer, &QTimer::timeout, this, &frmMain::hidePopUpsTimer_Timer);
    connect(htmlReportButton, &QPushButton::clicked, this, &frmMain::htmlReportButton_Click);
    connect(SaveReportButton, &QPushButton::clicked, this, &frmMain::SaveReportButton_Click);
    connect(LoadReportButton, &QPushButton::clicked, this, &frmMain::LoadReportButton_Click);
    connect(cmdPrintReport, &QPushButton::clicked, this, &frmMain::cmdPrintReport_Click);
    connect(cmdHelpus, &QPushButton::clicked, this, &frmMain::cmdHelpus_Click);
    connect(calculatorButton, &QPushButton::clicked, this, &frmMain::calculatorButton_Click);
    connect(asciiTableButton, &QPushButton::clicked, this, &frmMain::asciiTableButton_Click);
    connect(terminalButton, &QPushButton::clicked, this, &frmMain::terminalButton_Click);
    connect(CloseTerminal, &QPushButton::clicked, this, &frmMain::CloseTerminal_Click);
    connect(SendTerminal, &QPushButton::clicked, this, &frmMain::SendTerminal_Click);
    connect(ComboMode, &QComboBox::activated, this, &frmMain::ComboMode_Click);
    connect(ComboData1, &QComboBox::activated, this, &frmMain::ComboData1_Click);
    connect(ComboData2, &QComboBox::activated, this, &frmMain::ComboData2_Click);
}

void frmMain::addTrafficLine(const QString &line)
{
    lstDataTraffic->addLine(line);
}

void frmMain::clearTrafficList()
{
    lstDataTraffic->clear();
}

// Gathers the key, focus and visibility events of the watched widgets and passes them to the
// handlers below. Returning true keeps an event from its widget; otherwise the widget handles it
// too.
bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FrameTerminal) {
        // isVisible also counts the parents, so TerminalShown goes off when the whole window is
        // hidden, even if the terminal was left open.
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            TerminalShown = FrameTerminal->isVisible();
    } else if (watched == lstDataTraffic && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString typed = key->text();
        if (typed == QLatin1String("-") || typed == QLatin1String("+")) {
            lstDataTraffic_KeyPress(typed.at(0).unicode());
            // Swallowed, so that the list does not also act on the character.
            return true;
        }
    } else if (watched == requestEdit) {
        // The window coming back to the front is no new visit of the field.
        const bool visited = event->type() == QEvent::MouseButtonPress
                             || (event->type() == QEvent::FocusIn
                                 && static_cast<QFocusEvent *>(event)->reason() != Qt::ActiveWindowFocusReason
                                 && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason);
        // Each visit empties the field and resets the lists. A click into the field while it
        // already has the focus counts as one too, so text typed there is lost.
        if (visited) {
            requestEdit_Click();
        } else if (event->type() == QEvent::KeyPress && requestEdit->text() == Lang[Text::RequestPrompt]
                   && !static_cast<QKeyEvent *>(event)->text().isEmpty()
                   && static_cast<QKeyEvent *>(event)->text().at(0).isPrint()) {
            // Happens when SendTerminal_Click has put the prompt back while the field kept the
            // focus. The key press still goes on to the field, so the typed character is its
            // first.
            requestEdit->clear(); // the prompt gives way to what is typed, however the field got the focus
        } else if (event->type() == QEvent::KeyRelease) {
            const auto *key = static_cast<QKeyEvent *>(event);
            requestEdit_KeyUp(key->key(), key->modifiers());
        }
    } else if (watched == ComboMode && event->type() == QEvent::KeyPress) {
        return true; // the service is chosen with the mouse only
    } else if (watched == ComboMode && event->type() == QEvent::KeyRelease) {
        ComboMode_KeyUp();
    } else if (event->type() == QEvent::KeyRelease
               && (watched == ComboData1->lineEdit() || watched == ComboData2->lineEdit())) {
        const auto *key = static_cast<QKeyEvent *>(event);
        ComboData_KeyUp(watched == ComboData1->lineEdit() ? ComboData1 : ComboData2, key->key(), key->modifiers());
    }
    return MdiChild::eventFilter(watched, event);
}

void frmMain::lstDataTraffic_Click()
{
    // Shows the current line whole as the tool tip. Nothing happens while no line is current.
    if (const int row = lstDataTraffic->currentRow(); row >= 0)
        lstDataTraffic->setToolTip(lstDataTraffic->text(row));
}

// Minus goes one line up, plus one down, and both stop at the ends: with three lines, plus on row
// 2 stays there, as 2 < 2 is false. The tool tip is renewed by hand because moving the row from
// code is no click.
void frmMain::lstDataTraffic_KeyPress(int character)
{
    const int row = lstDataTraffic->currentRow();
    if (row < 0)
        return;
    if (character == '-' && row > 0)
        lstDataTraffic->setCurrentRow(row - 1);
    else if (character == '+' && row < lstDataTraffic->count() - 1)
        lstDataTraffic->setCurrentRow(row + 1);
    lstDataTraffic_Click();
}

void frmMain::hidePopUps()
{
    SaveEvents->hide();
    ClearEvents->hide();
    SaveReportButton->hide();
    LoadReportButton->hide();
}

void frmMain::EventsButton_Click()
{
    const bool show = !SaveEvents->isVisible();
    SaveEvents->setVisible(show);
    ClearEvents->setVisible(show);
    if (show) {
        // The terminal frame was created later and would cover them when open.
        SaveEvents->raise();
        ClearEvents->raise();
        // Starting a running timer begins its three seconds anew, for the report pair as well if
        // that is open.
        hidePopUpsTimer->start();
    }
}

void frmMain::hidePopUpsTimer_Timer()
{
    hidePopUpsTimer->stop();
    hidePopUps();
}

void frmMain::ClearEvents_Click()
{
    hidePopUpsTimer->stop();
    hidePopUps();
    lstDataTraffic->clear();
}

void frmMain::SaveEvents_Click()
{
    hidePopUpsTimer->stop();
    hidePopUps();
    frmPrint::Create_Directory(ProgramFolder::path() + QStringLiteral("/Events/"));

    const QString path = chooseFile(QStringLiteral("*.txt"), ProgramFolder::path() + QStringLiteral("/Events"),
                                    eventsFileName(QDateTime::currentDateTime()), true);

    const QString head = ComposedText::fill(Lang[Text::ListCaption], {Lang[Text::EventsCaption]})
                         + QStringLiteral(" : ");
    // A cancelled dialog and an empty list end alike, with a note in the traffic and no file
    // touched, because this comes before the file is opened.
    if (path.isEmpty() || lstDataTraffic->count() == 0) {
        AddTraffic(head + Lang[Text::NothingSavedWords] + QStringLiteral(" !"));
        return;
    }
    // Copied before the closing note is added, so the saved file does not contain that note.
    QStringList lines;
    for (int i = 0; i < lstDataTraffic->count(); ++i)
        lines << lstDataTraffic->text(i);

    QFile file(path);
    // The checks run in order and stop at the first failure. The flush belongs to them: written
    // data is buffered, so a full disk may show up only there. An older file of that name is
    // already emptied by then.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(eventsFileContent(lines, languageCodePage(Language))) < 0 || !file.flush()) {
        MessageBox::show(Lang[Text::EventsNotWrittenMessage] + QStringLiteral(" : ") + file.errorString(),
                         MessageBox::Icon::Critical, MessageBox::Buttons::Ok,
                         Lang[Text::ErrorTitle] + QStringLiteral("..."));
        return;
    }
    file.close();
    AddTraffic(head + Lang[Text::SavedWord] + QStringLiteral(" !"));
}

// Shortens the list to make room for the frame. Unticking DecodeInfo also switches DecodeData off
// through its signal. CloseTerminal_Click reverses these steps, so a change here needs its
// counterpart there.
void frmMain::terminalButton_Click()
{
    placeTwips(lstDataTraffic, 240, 300, 4695, kListHeightOpen);
    FrameTerminal->show();
    frmUtil &util = frmUtil::instance();
    util.holdShowReply(true);
    DecodeInfo->setChecked(false);
    terminalButton->setEnabled(false);
    // The answer is kept for CloseTerminal_Click, which calls turnOffShowReply only if it was
    // true.
    ShowReplyForced = util.turnOnShowReply();
}

void frmMain::CloseTerminal_Click()
{
    placeTwips(lstDataTraffic, 240, 300, 4695, kListHeightClosed);
    FrameTerminal->hide();
    terminalButton->setEnabled(true);
    frmUtil &util = frmUtil::instance();
    util.holdShowReply(false);
    DecodeInfo->setChecked(true);
    frmCalculator::instance().hide();
    if (ShowReplyForced)
        util.turnOffShowReply();
}

QString frmMain::builtRequest() const
{
    return terminalRequest(ComboMode->currentIndex(), ComboData1->currentText(), ComboData2->currentText());
}

// Index 0 (NA) puts both byte lists back to NA and disables them, so no byte is left over for the
// next mode. Any other index enables the first byte list and rewrites the request field, replacing
// what was typed there.
void frmMain::ComboMode_Click()
{
    if (!FrameTerminal->isVisible())
        return;
    if (ComboMode->currentIndex() > 0) {
        ComboData1->setEnabled(true);
        requestEdit->setText(builtRequest());
    } else {
        ComboData1->setEnabled(false);
        ComboData1->setCurrentIndex(0);
        ComboData2->setEnabled(false);
        ComboData2->setCurrentIndex(0);
        requestEdit->setText(Lang[Text::RequestPrompt]);
    }
}

void frmMain::ComboData1_Click()
{
    requestEdit->setText(builtRequest());
    // The second byte needs a first one. Going back to NA here also resets the second list, so it
    // does not keep a hidden choice.
    if (ComboData1->currentText() != QLatin1String("NA")) {
        ComboData2->setEnabled(true);
    } else {
        ComboData2->setEnabled(false);
        ComboData2->setCurrentIndex(0);
    }
}

void frmMain::ComboData2_Click()
{
    requestEdit->setText(builtRequest());
}

// Any key released on the mode list returns it to NA. Setting the index from code does not emit
// activated, so the click handler is called directly.
void frmMain::ComboMode_KeyUp()
{
    ComboMode->setCurrentIndex(0);
    ComboMode_Click();
}

// Runs after each key released in a byte list. A letter a to f without Shift, Ctrl or Alt is made
// a capital, as its key code equals the capital's character: "1f" becomes "1F".
void frmMain::ComboData_KeyUp(QComboBox *list, int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers held = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    QString text = list->currentText();
    if (key >= Qt::Key_A && key <= Qt::Key_F && held == Qt::NoModifier && !text.isEmpty()) {
        text[text.size() - 1] = QChar(key);
        list->setEditText(text);
        list->lineEdit()->end(false);
    }
    // One character is no byte yet; the text stays as typed and the request is unchanged.
    if (text.size() < 2)
        return;
    // The search skips NA at index 0. "1F" is value 31 and its entry stands at index 32; a text
    // that matches no entry sets the list back to NA.
    int found = -1;
    for (int i = 1; i < list->count(); ++i)
        if (list->itemText(i) == text) {
            found = i;
            break;
        }
    list->setCurrentIndex(found > 0 ? found : 0);
    if (list == ComboData1)
        ComboData1_Click();
    else
        ComboData2_Click();
}

// Starts a request typed by hand: the lists go back to NA, so they do not show a choice that
// differs from the field. Index changes from code emit no activated, so the emptied field is not
// refilled.
void frmMain::requestEdit_Click()
{
    requestEdit->clear();
    ComboMode->setCurrentIndex(0);
    ComboData1->setEnabled(false);
    ComboData1->setCurrentIndex(0);
    ComboData2->setEnabled(false);
    ComboData2->setCurrentIndex(0);
}

void frmMain::requestEdit_KeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    // Masking leaves other modifiers out of the test, so the number pad's Enter, which reports the
    // keypad modifier, sends too.
    const Qt::KeyboardModifiers held = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && held == Qt::NoModifier)
        SendTerminal_Click();
}

void frmMain::SendTerminal_Click()
{
    // The field's own prompt is no request.
    if (requestEdit->text().isEmpty() || requestEdit->text() == Lang[Text::RequestPrompt]) {
        requestEdit->setText(Lang[Text::RequestPrompt]);
        return;
    }
    // Simulation is asked before the port, so in that mode no message about a closed port appears
    // and nothing is sent.
    if (SimulationMode) {
        ShowInfo(8);
        return;
    }
    if (!frmControl::instance().portCloseable()) {
        MessageBox::show(Lang[Text::PortNotOpenConnectMessage], MessageBox::Icon::Information);
        return;
    }
    SendCommand(true, requestEdit->text());
}

QString frmMain::chooseFile(const QString &pattern, const QString &folder, const QString &name, bool save)
{
    // ShowFileDialog takes changeable variables for these; what it leaves in them is dropped, and
    // just the chosen path is returned.
    QString initialFolder = folder;
    bool readOnly = false;
    QString shortPath;
    quint32 errorCode = 0;
    return ShowFileDialog(pattern, pattern, initialFolder, QString(), 0, name, readOnly, shortPath, errorCode, save);
}
