// The utilities window (the members the frame, the control panel and the terminal use so far).
#pragma once

#include "frame/MdiChild.h"
#include "platform/Forms.h"

#include <array>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;

class frmUtil : public MdiChild, public FirstUse<frmUtil>
{
    Q_OBJECT
public:
    frmUtil();
    void Form_Load();
    void discard() { MdiChild::discard(); }

    void LoadPropertySettings();
    void cmdFindOnlyCOMPort();
    void CMDAll_Click();
    void cmdSelectPort_Click();
    void Form_Paint();
    void optInterface_Click(int index);
    void OptionBaud_Click(int index);
    void cmdFindPorts_Click(); // the automatic interface search over all listed ports
    // The simulation switch.
    void cmdDebugON_Click();
    void cmdDebugOFF_Click();
    void MetricOption_Click();
    void USOption_Click();
    // Resets the recorded data, the live-data grid, bounds and gauges for the units now selected,
    // and the trouble-code grids.
    void RTInitChartGraph();

    // Code-text finder.
    void Combo3_Click();
    void Combo3_KeyUp();
    void Combo2_KeyUp();
    void cmdFindDTC_Click();
    QString findPrompt() const;

    // Colour of the two lines from the ELM327 option to the speed options (original layout).
    void setLineColour(quint32 bgr);
    quint32 lineColour() const { return m_lineColour; }
    bool saveDefaultPicture(const QString &path) const;

    QLabel *Image1 = nullptr;
    std::array<QRadioButton *, 3> optInterface{};
    std::array<QRadioButton *, 5> OptionBaud{}; // members 3 and 4
    QRadioButton *MetricOption = nullptr, *USOption = nullptr;
    QFrame *Line1 = nullptr, *Line2 = nullptr;
    QPushButton *cmdSelectPort = nullptr, *cmdFindPorts = nullptr, *CMDAll = nullptr;
    QPushButton *cmdDebugON = nullptr, *cmdDebugOFF = nullptr;
    QLabel *lblDebugMode = nullptr;
    QCheckBox *chkShowReply = nullptr, *chkPicUpdate = nullptr;
    QLabel *lblFindPorts = nullptr;
    QComboBox *cboPort = nullptr;
    QComboBox *Combo1 = nullptr; // languages
    QTimer *Timer2 = nullptr;     // picture rotation
    QGroupBox *Frame1 = nullptr;   // the code-text finder
    QComboBox *Combo3 = nullptr;   // filter letter
    QComboBox *Combo2 = nullptr;   // code list
    QPushButton *cmdFindDTC = nullptr;
    QLabel *lblDTC = nullptr;
    QString LastFilterText;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectPortSelection();
    void createFinder();
    void loadFinder();
    void createSimulationSwitch();
    void showSimulationState(bool on);
    // Selects a unit option and runs its click handler, as selecting it by code does.
    void selectUnit(bool metric);
    void storeUnits(const QString &value);
    bool m_metricBeforeSimulation = true;
    quint32 m_lineColour = 0;
    int m_selectedPort = 0; // taken from the list by the last set-port click
};
