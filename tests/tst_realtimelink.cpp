// The live-data window after real connects to the simulated car: the supported PIDs of its
// bitmap in the grids and selectors, a second discovery, closing the port, and a grid click.
#include "common/General.h"
#include "frame/frmControl.h"
#include "frame/frmMDI.h"
#include "livedata/frmRealtime.h"
#include "multiwindow/frmRealtimeMin.h"
#include "multiwindow/LiveWindows.h"
#include "obd/frmDTC.h"
#include "obd/ObdState.h"
#include "platform/FlexGrid.h"
#include "platform/frmInfo.h"
#include "platform/Hints.h"
#include "sim/Presets.h"
#include "support/SimulatedLink.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace sim;

namespace {

QStringList items(const QComboBox *list)
{
    QStringList all;
    for (int i = 0; i < list->count(); ++i)
        all << list->itemText(i);
    return all;
}

// A car on CAN whose engine supports 04, 05, 0C and 0D, with the lamp on.
Car fourPidCar()
{
    Car car = presets::can11();
    Ecu &engine = car.ecus[0];
    engine.answers.remove(QStringLiteral("0100"));
    engine.answer(QStringLiteral("0100"), hex("41 00 18 18 00 00"));
    return car;
}

} // namespace

class tst_RealtimeLink : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { link.stop(); }
    void supportedPidsAfterDiscovery();

private:
    SimulatedLink link;
};

void tst_RealtimeLink::supportedPidsAfterDiscovery()
{
    QVERIFY2(link.start(presets::elm327v21(), fourPidCar(), 1), qPrintable(link.errorText()));
    frmControl::instance().cmdConnect_Click();
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);

    frmRealtime &w = frmRealtime::instance();
    const QStringList values{"04 " + Lang[482], "05 " + Lang[483], "0C " + Lang[490], "0D " + Lang[491]};
    const QStringList voltage{Lang[445], "FF " + Lang[465] + " ELM327"};
    const auto expectLists = [&] {
        QCOMPARE(items(w.cboGen1), voltage + values);
        for (int channel = 2; channel <= 4; ++channel)
            QCOMPARE(items(w.cboGen(channel)), QStringList{Lang[445]} + values);
    };
    expectLists();
    for (int row = 1; row <= 16; ++row)
        QCOMPARE(w.fgdSupPID1Fa->text(row, 1), Lang[row == 4 || row == 5 || row == 12 || row == 13 ? 467 : 468]);
    QCOMPARE(w.fgdSupPID1Fb->text(1, 1), Lang[468]);
    // The lamp of the car's answer to 0101, mirrored into the freeze-frame grid.
    QCOMPARE(frmControl::instance().lblMIL->text(), Lang[165]);
    FlexGrid *ff = frmDTC::instance().fgdFFData;
    QCOMPARE(ff->text(1, 2), Lang[767]);
    QCOMPARE(ff->text(1, 3), Lang[165]);
    QCOMPARE(ff->text(3, 2), QStringLiteral("?")); // no freeze frame to hold a fuel system

    // Discovery again, as the trouble-code window starts it: nothing listed twice.
    w.chooseEntry(2, 3);
    Link::instance().Refresh();
    expectLists();
    QCOMPARE(w.cboGen2->currentText(), "0C " + Lang[490]);

    // A click on a supported row opens the master window; on an unsupported one, hint 8.
    LiveWin = {};
    LiveWinOpenCount = 0;
    frmRealtimeMin::HintShown = true; // the master's opening hint is not this test's
    QList<int> hints;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        if (frmInfo::isLoaded() && frmInfo::instance().isVisible()) {
            hints << HintNumber;
            frmInfo::instance().okButton->click();
        }
    });
    answer.start(5);
    w.fgdSupPID_Click(0, 13);
    QVERIFY(LiveWin[1].open);
    QCOMPARE(LiveWin[1].pid, QStringLiteral("0D"));
    w.fgdSupPID_Click(0, 16);
    QCOMPARE(hints, QList<int>{8});

    // Closing the port leaves the reset's entries and no supported row.
    frmControl::instance().cmdClosePort_Click();
    QCOMPARE(items(w.cboGen1), voltage);
    QCOMPARE(items(w.cboGen3), QStringList{Lang[445]});
    QCOMPARE(w.fgdSupPID1Fa->text(12, 1), Lang[468]);
    w.fgdSupPID_Click(0, 12);
    QCOMPARE(hints, (QList<int>{8, 9}));
}

QTEST_MAIN(tst_RealtimeLink)
#include "tst_realtimelink.moc"
