// The windows of an installed program, run by tst_installation as a user who may not write the
// installation: the start, a connect, a saved recording and a support record, each file in that
// user's data folder; and a port of root's, which the program explains. Not a test of its own:
// without the installation it has nothing to run.
#include "common/General.h"
#include "frame/frmControl.h"
#include "frame/frmMDI.h"
#include "livedata/frmRealtime.h"
#include "platform/FileDialog.h"
#include "platform/ProgramFolder.h"
#include "platform/SerialRights.h"
#include "platform/Settings.h"
#include "sim/Presets.h"
#include "support/SimulatedLink.h"
#include "vehicle/SupportTable.h"
#include "vehicle/frmOBDInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>
#include <unistd.h>

namespace {

frmControl &panel() { return frmControl::instance(); }

// The index is set first and the window's own handler called after it, so the handler already sees
// the new choice. The text must match an entry exactly, case included. When it is missing,
// QVERIFY2 records the failure and returns from this helper alone; the calling test goes on with
// its next line.
void choose(QComboBox *list, const QString &text, void (frmOBDInfo::*click)())
{
    const int index = list->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    list->setCurrentIndex(index);
    (frmOBDInfo::instance().*click)();
}

} // namespace

// initTestCase() fixes the two folders the tests compare with and points the program at the
// installation. Both tests then drive the program through the shared link, and cleanup() stops it
// after each. A skip or failure in initTestCase() keeps QtTest from running either test.
class tst_InstalledWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void startConnectRecordAndSupportRecord();
    void portOfAnotherUserIsExplained();

private:
    QString m_bin;
    QString m_data;
    SimulatedLink link;
};

void tst_InstalledWindows::initTestCase()
{
    m_bin = qEnvironmentVariable("KELVARO_INSTALLED_BIN");
    if (m_bin.isEmpty())
        QSKIP("run by tst_installation, with KELVARO_INSTALLED_BIN naming an installation's bin folder");
    // access() returns 0 when the folder is writable, as it is for root; files written beside the
    // program would then go unnoticed, so the run stops here.
    QVERIFY2(::access(QFile::encodeName(m_bin).constData(), W_OK) != 0, "this user may write the installation");
    m_data = QDir::homePath() + QStringLiteral("/.local/share/Kelvaro");
    CoreTestEnvironment::useInstalledProgram(m_bin);
}

void tst_InstalledWindows::cleanup()
{
    // The recording test installs a lambda that refers to its local variable offered. Replacing it
    // here, even after a failed test, keeps a later dialog from writing to a variable that is
    // gone.
    FileDialog::setInterceptor([](const FileDialog::Request &) { return FileDialog::Result{}; });
    link.stop();
}

void tst_InstalledWindows::startConnectRecordAndSupportRecord()
{
    QVERIFY2(link.start(sim::presets::elm327v21(), sim::presets::liveCan11()), qPrintable(link.errorText()));
    QVERIFY2(link.env().messages.isEmpty(), qPrintable(link.env().messages.value(0).text));
    QCOMPARE(ProgramFolder::path(), m_data);
    // cleanPath() resolves the step up: with /opt/k/bin in m_bin the expected path is
    // /opt/k/share/kelvaro.
    QCOMPARE(ProgramFolder::deliveredPath(), QDir::cleanPath(m_bin + QStringLiteral("/../share/kelvaro")));
    QVERIFY(QFile::exists(m_data + QStringLiteral("/Log/KelvaroLog.txt")));
    QVERIFY(QFile::exists(m_data + QStringLiteral("/Default.jpg")));

    panel().cmdConnect_Click();
    QCOMPARE(panel().cmdConnect->text(), Lang[10]);

    // One logged cycle of four values, saved where the save window offers it.
    frmRealtime &rt = frmRealtime::instance();
    for (const auto &[channel, pid] : {std::pair{1, "0D"}, {2, "0C"}, {3, "05"}, {4, "10"}})
        pickChannel(channel, QLatin1String(pid));
    rt.Check1->setChecked(true);
    rt.HScroll6->setValue(1);
    QString offered;
    // Must be in place before cmdStart_Click(), which does not return until the save window is
    // done. It notes the folder the program offers and accepts it with a file name added, so the
    // offer and the written file can be checked separately.
    FileDialog::setInterceptor([&](const FileDialog::Request &r) {
        offered = r.folder;
        return FileDialog::Result{r.folder + QStringLiteral("/Drive.obd2met")};
    });
    rt.cmdStart_Click(); // returns after the save window
    QCOMPARE(QDir::cleanPath(offered), m_data + QStringLiteral("/Data"));
    QVERIFY(QFile::exists(m_data + QStringLiteral("/Data/Drive.obd2met")));

    frmOBDInfo &info = frmOBDInfo::instance();
    choose(info.Combo2, QStringLiteral("TOYOTA"), &frmOBDInfo::Combo2_Click);
    choose(info.Combo4, QStringLiteral("YARIS"), &frmOBDInfo::Combo4_Click);
    choose(info.Combo5, QStringLiteral("1.3 2SZ-FE"), &frmOBDInfo::Combo5_Click);
    choose(info.Combo6, QStringLiteral("DENSO ECM"), &frmOBDInfo::Combo6_Click);
    choose(info.Combo3, QStringLiteral("2004"), &frmOBDInfo::Combo3_Click);
    choose(info.Combo7, Lang[355], &frmOBDInfo::Combo7_Click);
    info.Label1_Click(7);
    // Command1_Click() is called directly and would run even with the button disabled, so the
    // state is checked first.
    QVERIFY(info.Command1->isEnabled());
    info.Command1_Click();
    QCOMPARE(SupportTable::path(), m_data + QStringLiteral("/Support.dbf"));
    QCOMPARE(SupportTable::count(), 1);
    QVERIFY2(link.env().messages.isEmpty(), qPrintable(link.env().messages.value(0).text));
}

void tst_InstalledWindows::portOfAnotherUserIsExplained()
{
    const QString device = qEnvironmentVariable("KELVARO_DENIED_DEVICE");
    if (device.isEmpty())
        QSKIP("no device of another user given (KELVARO_DENIED_DEVICE)");
    link.startWithPorts({QStringLiteral("1=") + device});
    panel().cmdConnect_Click();
    QCOMPARE(panel().cmdConnect->text(), Lang[1]);
    QCOMPARE(link.env().messages.size(), 1);
    // The box names the port number, then the device, then the explanation and the command for
    // this user. The comparison is exact, line breaks included.
    QCOMPARE(link.env().messages.first().text,
             Lang[194] + QStringLiteral("1\n") + Lang[892] + QStringLiteral(": ") + device + QLatin1Char('\n') + Lang[893]
                 + QStringLiteral("\nsudo usermod -aG dialout ") + SerialRights::userName());
    QVERIFY(hasTraffic(Lang[892] + QStringLiteral(": ") + device));
}

QTEST_MAIN(tst_InstalledWindows)
#include "tst_installedwindows.moc"
