// The oxygen-sensor test window: the service 05 tests of one chosen sensor in a grid and in ten
// result fields on a drawn sensor-signal diagram; a grid click highlights a test's field.
#pragma once

#include "platform/FlexGrid.h"
#include "platform/Forms.h"
#include "platform/MdiChild.h"

#include <QList>
#include <QPair>
#include <QPixmap>
#include <QStringList>
#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

// The sensor (1 to 8) whose tests the window shows; 0 before the first choice.
inline qint16 SelectedO2Sensor = 0;

class frmMode5 : public MdiChild, public FirstUse<frmMode5>
{
    Q_OBJECT
public:
    frmMode5();
    void discard() { MdiChild::discard(); }

    // Public operations in slot order.
    void Form_Load();
    void UpdateTIDSupported();
    void O2Sensor_Click(int index);
    void InitMode5Grid();

    // The sensor list emptied with the tests' grid, the progress full (the car listed none yet);
    // or emptied with the prompt to connect first, after a close.
    void forgetSensors();
    void showConnectPrompt();
    // The list's text while it has no choice.
    void showSensorPrompt(const QString &prompt);
    // The sensors the car has, each entry with its number; a prompt shown stays.
    void addSensors(const QList<QPair<QString, int>> &sensors);
    // The tests' progress: begun for `count` tests, back to empty as a connect begins, and one
    // test's result in its row and field.
    void startTestProgress(int count);
    void clearTestProgress();
    void showTestResult(int tid, const QStringList &results);

    // Event handlers.
    void Form_Activate();
    void MSFlexGrid1_Click(int row);
    void Timer1_Timer();

    // The label ("$01" ... "$0A") and the result field of test t (1 to 10).
    QLabel *testLabel(int t) const;
    QLineEdit *resultField(int t) const;
    // The range hint of test t's field while the test is supported.
    QString rangeHint(int t) const;

    // The diagram for the window's size at load, and the drawing scale it is drawn with.
    const QPixmap &diagram() const;
    double diagramHeightUnits() const { return m_heightUnits; }

    std::array<QLabel *, 2> Label7{}; // "Rich" and "Lean"
    QLabel *Label4 = nullptr, *Label5 = nullptr, *Label9 = nullptr, *Label10 = nullptr, *Label11 = nullptr,
           *Label12 = nullptr, *Label13 = nullptr, *Label14 = nullptr, *Label15 = nullptr, *Label16 = nullptr;
    QLineEdit *Text7 = nullptr, *Text8 = nullptr, *Text9 = nullptr, *Text10 = nullptr, *Text11 = nullptr,
              *Text12 = nullptr, *Text13 = nullptr, *Text14 = nullptr, *Text15 = nullptr, *Text16 = nullptr;
    QLabel *Label8 = nullptr;
    QComboBox *O2Sensor = nullptr; // each entry's data is the sensor number it stands for
    FlexGrid *MSFlexGrid1 = nullptr;
    QLabel *Label17 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *cmdMode6 = nullptr; // opens the on-board monitoring test window
    QTimer *Timer1 = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layOut();
    void drawDiagram() const;
    void runTests(int sensor);

    mutable QPixmap m_diagram; // drawn on first use
    QSize m_diagramSize;
    double m_heightUnits = 0;
    bool m_testsRunning = false;
    int m_testedIndex = 0; // the list entry of the sensor under test
};
