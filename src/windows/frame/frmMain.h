// The main window: traffic list, terminal and events buttons on the left, the vehicle data page
// on the right, and the tool and report buttons.
#pragma once

#include "platform/Forms.h"
#include "platform/MdiChild.h"

#include <QStringList>
#include <array>

struct MonitorReport;
enum class InfoList;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QTimer;
class TrafficListBox;

class frmMain : public MdiChild, public FirstUse<frmMain>
{
    Q_OBJECT
public:
    frmMain();
    void Form_Load();
    void discard() { MdiChild::discard(); }

    QString LanguageBackupFile;
    void InitMainForm();
    void ELM327Baudrate();
    void ClearEvents_Click();
    [[noreturn]] void CRCError(const QString &file);
    // "File-ERROR" in the chosen language, the heading of every box about a data file.
    static QString fileErrorHeading();
    // The start-up's copy of a delivered table (Codes.dbf) under the name the check reads
    // (Codes.bak), put in place only once whole.
    static void makeBackupCopy(const QString &table, const QString &backup);
    // The start-up could not write a backup copy beside its table: the folder is not the user's
    // to write (built by another user), or its disk is full, which is said with the system's
    // reason (errorCode its number).
    [[noreturn]] void FolderNotWritable(const QString &file, int errorCode, const QString &reason);

    // Vehicle data page.
    QGroupBox *fmeContMon = nullptr, *fmeNonContMon = nullptr, *fmeFuelStatus1 = nullptr,
              *fmeFuelStatus2 = nullptr, *fmeVehicle = nullptr;
    std::array<QLabel *, 8> lblCM{}, lblNCMSup{}, lblNCMComp{};
    QLabel *lblFuelStatus1 = nullptr, *lblFuelStatus2 = nullptr, *lblOBD = nullptr, *lblVIN = nullptr;
    QComboBox *CALIDCombo = nullptr, *CALVERNOCombo = nullptr, *INUSEPCombo = nullptr;
    // Row labels and column heads of the page.
    std::array<QLabel *, 4> continuousMonitorLabels{};
    std::array<QLabel *, 8> nonContinuousMonitorLabels{};
    std::array<QLabel *, 5> vehicleInfoLabels{};
    QLabel *continuousSupportedHeading = nullptr, *continuousCompletedHeading = nullptr,
           *nonContinuousSupportedHeading = nullptr, *nonContinuousCompletedHeading = nullptr;

    // Traffic list, events pop-up and progress.
    TrafficListBox *lstDataTraffic = nullptr;
    QLabel *eventsLabel = nullptr, *progressLabel = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *EventsButton = nullptr, *SaveEvents = nullptr, *ClearEvents = nullptr;
    QTimer *hidePopUpsTimer = nullptr;
    QTextEdit *SaveText = nullptr;

    // Terminal.
    QGroupBox *FrameTerminal = nullptr;
    QPushButton *terminalButton = nullptr, *SendTerminal = nullptr, *CloseTerminal = nullptr;
    QComboBox *ComboMode = nullptr, *ComboData1 = nullptr, *ComboData2 = nullptr;
    QLabel *pidLabel = nullptr, *dataLabel = nullptr;
    QLineEdit *requestEdit = nullptr;
    QCheckBox *DecodeInfo = nullptr;
    bool ShowReplyForced = false;

    // Tool and report buttons.
    QPushButton *cmdPrintReport = nullptr, *htmlReportButton = nullptr, *SaveReportButton = nullptr,
                *LoadReportButton = nullptr, *cmdHelpus = nullptr, *calculatorButton = nullptr,
                *asciiTableButton = nullptr;

    // Handlers.
    void Form_Activate();
    void EventsButton_Click();
    void SaveEvents_Click();
    void hidePopUpsTimer_Timer();
    void lstDataTraffic_Click();
    void lstDataTraffic_KeyPress(int character);
    void terminalButton_Click();
    void CloseTerminal_Click();
    void ComboMode_Click();
    void ComboMode_KeyUp();
    void ComboData1_Click();
    void ComboData2_Click();
    void ComboData_KeyUp(QComboBox *list, int key, Qt::KeyboardModifiers modifiers);
    void requestEdit_Click();
    void requestEdit_KeyUp(int key, Qt::KeyboardModifiers modifiers);
    void SendTerminal_Click();
    void htmlReportButton_Click();
    void SaveReportButton_Click();
    void LoadReportButton_Click();
    void cmdPrintReport_Click();
    void cmdHelpus_Click();
    void calculatorButton_Click();
    void asciiTableButton_Click();

    // Appends one line to the traffic list and selects it.
    void addTrafficLine(const QString &line);
    void clearTrafficList();

    // What the decoder read, shown on the vehicle data page: the monitors, fuel system 1 or 2,
    // the OBD standard, the VIN's characters (first: the VIN's first frame) and a calibration
    // list (first: the list's first frame, `building` the entry still incomplete).
    void showMonitors(const MonitorReport &report);
    void showFuelStatus(int system, quint8 value);
    void showObdStandard(const QString &text);
    void addVehicleId(bool first, const QString &characters);
    void showInfoList(InfoList which, bool first, const QStringList &completed, const QString &building);
    // In place of the result of `request` (0902, 011C, 0904, 0906; others are not shown here):
    // the brief text, the whole one as its tool tip `tip`.
    void showResultMissing(const QString &request, const QString &brief, const QString &tip);
    QString obdStandardShown() const;
    QString vinShown() const;
    // The monitors' and the vehicle data's frames name the control unit read.
    void nameUnit(const QString &name);
    void showDiscoveryProgress(int done, int total);
    void clearDiscoveryProgress();
    // The vehicle information button, live once a car's link is ready.
    void enableVehicleInfo(bool enabled);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildVehiclePage();
    void buildTrafficSide();
    void setCaptions();
    void checkDataFiles();
    void hidePopUps();
    QString builtRequest() const;
    // The file dialog with one pattern as filter and extension; the empty text when cancelled.
    static QString chooseFile(const QString &pattern, const QString &folder, const QString &name, bool save);
};
