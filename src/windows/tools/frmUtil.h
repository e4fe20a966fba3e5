// The utilities window: language and units, the program settings with the interface, speed and
// port choice, the simulation switch, the rotating "Live Link" pictures, the code-text finder and
// the contact information.
#pragma once

#include "platform/Forms.h"
#include "platform/MdiChild.h"
#include "tools/utilities/PictureRotation.h"

#include <QElapsedTimer>
#include <QMap>
#include <array>

class BleScan;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;
class UrlLabel;

// The "Live Link" pictures' update has started in this run.
inline bool PicUpdateStarted = false;

class frmUtil : public MdiChild, public FirstUse<frmUtil>
{
    Q_OBJECT
public:
    // The setting with the host the pictures are fetched from; empty (the default) fetches nothing.
    static inline const QString kPictureHostKey = QStringLiteral("PictureHost");

    frmUtil();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();
    void discard();

    // Public operations.
    void LoadPropertySettings();
    void chkPicUpdate_Click();
    void cmdDebugOFF_Click();
    void cmdDebugON_Click();
    // The program ends while simulating: the units stored are those the user had before.
    void storeUnitsBeforeSimulation();
    void cmdFindPorts_Click(); // the automatic interface search over all listed ports
    void GetPicture();
    void MetricOption_Click();
    // The unit options show the stored units, without their click's reset.
    void showStoredUnits();
    void optInterface_Click(int index);
    void cmdFindOnlyCOMPort();
    void USOption_Click();
    // Resets the recorded data, the live-data grid, bounds and gauges for the units now selected,
    // and the trouble-code grids.
    void RTInitChartGraph();
    // The stored units taken at the start, by a click on their option.
    void takeStoredUnits(bool metric);

    // A connect: locked, the controls whose choice it reads are held, all in this one list;
    // released, they are free again.
    void lockForConnect(bool locked);
    // The interface option `index` (0 ELM32x, 1 ELM327, 2 mOByDic) and the speed option `index`
    // (3 9600, 4 38400) chosen through their handlers, as a click does; shown only, the speed
    // option without its handler's effects.
    void chooseInterface(int index);
    void chooseSpeedOption(int index);
    void showSpeedOption(int index);
    void enableSimulationSwitch(bool enabled);
    // What the port search says now, which a hint quotes.
    QString searchStatus() const;
    // The picture rotation stops while another main window is shown.
    void stopPictureRotation();
    // The terminal holds "Show all COM data" on while it is open: held, the box cannot be
    // changed; turned on, true when it was off; turned off after the terminal forced it on.
    void holdShowReply(bool held);
    bool turnOnShowReply();
    void turnOffShowReply();
    static bool FileExists(const QString &path);

    // Event handlers.
    void languageCombo_Click(int position);
    void languageCombo_KeyUp();
    void writeLogCheckBox_Click();
    void XPStyle_Click();
    void pictureRotationTimer_Timer();
    void CMDAll_Click();
    void cmdSelectPort_Click();
    // Adds the network address in txtNetworkPort to the stored ones, or removes it when stored.
    void cmdNetworkPort_Click();
    // Starts the bounded Bluetooth LE search, or stops the one running.
    void cmdBleScan_Click();
    // Keeps the adapter chosen in cboBle as a COM port, or forgets it when kept.
    void cmdBlePort_Click();
    void setBleScanTimeForTest(int ms) { m_bleScanMs = ms; }
    void Form_Paint();
    void OptionBaud_Click(int index);

    // Code-text finder.
    void codeFilterCombo_Click();
    void codeFilterCombo_KeyUp();
    void codeListCombo_KeyUp();
    void cmdFindDTC_Click();
    QString findPrompt() const;

    // Colour of the two lines from the ELM327 option to the speed options (original layout).
    void setLineColour(quint32 bgr);
    quint32 lineColour() const { return m_lineColour; }
    bool saveDefaultPicture(const QString &path) const;

    // Language.
    QGroupBox *languageGroup = nullptr;
    QComboBox *languageCombo = nullptr;
    QWidget *unitsPanel = nullptr;
    QRadioButton *MetricOption = nullptr, *USOption = nullptr;
    // Program settings with the interface and speed choice.
    QGroupBox *settingsGroup = nullptr;
    QCheckBox *XPStyle = nullptr, *chkPicUpdate = nullptr, *writeLogCheckBox = nullptr, *chkShowReply = nullptr;
    QGroupBox *interfaceGroup = nullptr;
    std::array<QRadioButton *, 3> optInterface{};
    std::array<QRadioButton *, 5> OptionBaud{}; // members 3 and 4
    QFrame *speedLineAcross = nullptr, *speedLineDown = nullptr;
    // COM port.
    QGroupBox *fmeCommPort = nullptr;
    QPushButton *cmdSelectPort = nullptr, *cmdFindPorts = nullptr, *CMDAll = nullptr;
    QComboBox *cboPort = nullptr;
    QLineEdit *txtNetworkPort = nullptr; // host:port of a network adapter
    QPushButton *cmdNetworkPort = nullptr; // adds or removes it
    QLabel *lblFindPorts = nullptr;
    // Bluetooth LE adapters: the search, what it found and the button that keeps one.
    QGroupBox *fmeBle = nullptr;
    QPushButton *cmdBleScan = nullptr;
    QProgressBar *prgBleScan = nullptr;
    QComboBox *cboBle = nullptr; // name, address and signal strength; the address as data
    QPushButton *cmdBlePort = nullptr;
    // Simulation.
    QGroupBox *simulationGroup = nullptr;
    QPushButton *cmdDebugON = nullptr, *cmdDebugOFF = nullptr;
    QLabel *lblDebugMode = nullptr, *simulationNoteLabel = nullptr;
    // Picture.
    QGroupBox *fmeLiveLink = nullptr;
    QLabel *liveLinkImage = nullptr;
    QTimer *pictureRotationTimer = nullptr;
    // Code-text finder.
    QGroupBox *codeFinderGroup = nullptr;
    QComboBox *codeFilterCombo = nullptr; // by the code's letter
    QComboBox *codeListCombo = nullptr;
    QPushButton *cmdFindDTC = nullptr;
    QLabel *lblDTC = nullptr;
    QString LastFilterText;
    // Contacts.
    QGroupBox *contactGroup = nullptr, *supportGroup = nullptr;
    QLabel *internetLabel = nullptr, *emailLabel = nullptr, *addressLabel = nullptr, *supportLabel = nullptr;
    QLabel *addressLinesLabel = nullptr, *questionsLabel = nullptr, *versionLabel = nullptr;
    std::array<UrlLabel *, 4> UrlLabels{}; // UrlLabel1 to UrlLabel4

    // The number of the picture the next tick shows.
    int PicIndex() const { return m_rotation.next(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createLanguageGroup();
    void createProgramSettings();
    void createPortGroup();
    void createPictureGroup();
    void createContacts();
    void setLoadedCaptions();
    void loadLanguageList();
    void connectPortSelection();
    // A port list entry, with the COM table's path as its data.
    void addPortEntry(int number, const QMap<int, QString> &table);
    // The list's network and Bluetooth LE entries afresh from the COM table (the latter are
    // numbered after the former); the one whose shown path is selected becomes the choice.
    void listAdapterPorts(const QString &selected);
    // After a removal the numbers of the adapters behind it have moved: the choice follows its own.
    void followChosenAdapter(bool removed);
    void showNetworkPortButton();
    void createBleSearch();
    void showBleFindings();
    // Shows the kept adapter in cboBle (listed there if the search did not find it), chosen.
    void offerBleAdapter(const QString &address);
    void bleScanEnded(bool stoppedByUser, const QString &failure);
    // A kept adapter the search saw under another name of its own keeps that name.
    void followBleNames();
    // The entry's whole text as its tool tip and accessible text, and the closed list's.
    void setWholeBleEntry(int index, const QString &whole);
    void showBlePortButton();
    void createFinder();
    void loadFinder();
    // The code list of every record and its count in the frame's caption: read from the code
    // table when the finder is first shown, which spares the start-up the table's reading.
    void fillCodeList();
    bool m_codeListFilled = false;
    void createSimulationSwitch();
    void showSimulationState(bool on);
    // Selects a unit option and runs its click handler, as selecting it by code does.
    void selectUnit(bool metric);
    void storeUnits(const QString &value);
    QString storedLanguage() const;
    // The stored language as the language list names it.
    QString shownLanguage() const;

    bool m_metricBeforeSimulation = true;
    quint32 m_lineColour = 0;
    int m_selectedPort = 0; // taken from the list by the last set-port click
    bool m_showingStored = false; // the paint selects the stored interface option
    PictureRotation m_rotation;
    BleScan *m_bleScan = nullptr;
    QTimer *m_bleProgress = nullptr; // runs while the search does
    QElapsedTimer m_bleClock;
    int m_bleScanMs = 0; // 0: the search's own default
};
