#include "WindowTour.h"

#include "PictureWorld.h"

#include "common/General.h"
#include "frame/frmControl.h"
#include "frame/frmMDI.h"
#include "livedata/frmRealtime.h"
#include "multiwindow/frmRealtimeMin.h"
#include "multiwindow/LiveValueWindow.h"
#include "obd/frmDTC.h"
#include "obd/frmECU.h"
#include "obd/PidCatalogue.h"
#include "platform/frmInfo.h"
#include "platform/Hints.h"
#include "platform/MdiChild.h"
#include "platform/ProgramFolder.h"
#include "sim/Presets.h"
#include "support/DiscoveryDialogs.h"
#include "support/ProgramWindows.h"
#include "support/SimulatedLink.h"
#include "tools/frmUtil.h"
#include "tools/reports/frmPrintNew.h"
#include "tools/reports/ReportPage.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTest>
#include <QTimer>
#include <cstdio>

namespace {

// The scans of every live run pictured: the same count in every picture of it.
constexpr int kScans = 20;

bool said(const QString &problem)
{
    std::fprintf(stderr, "kelvaro-pictures: %s\n", qPrintable(problem));
    return false;
}

bool saved(QWidget *window, const QString &path)
{
    return PictureWorld::save(window, path) || said(QStringLiteral("%1 could not be written").arg(path));
}

// Shown as the program shows it, its timers stopped before their first tick: a blinking label
// stays as it was shown.
void show(QWidget *window)
{
    if (auto *child = qobject_cast<MdiChild *>(window))
        child->showWindow();
    else
        window->show();
    for (QTimer *timer : window->findChildren<QTimer *>())
        timer->stop();
    QTest::qWait(50);
}

void hide(QWidget *window)
{
    if (auto *child = qobject_cast<MdiChild *>(window))
        child->hideWindow();
    else
        window->hide();
}

// A live run of the channels' values: once kScans scans have been shown, the picture is taken
// (the displays go back to zero at the stop), then the run is stopped as the user's Stop does.
bool liveRun(const QStringList &channels, const QString &path)
{
    frmRealtime &live = frmRealtime::instance();
    live.tabRealTime->setCurrentIndex(0);
    for (int i = 0; i < channels.size(); ++i)
        pickChannel(i + 1, channels[i]);
    live.chkLED->setChecked(true); // the channel lamps do not flash
    bool written = false;
    QTimer stop;
    QObject::connect(&stop, &QTimer::timeout, &live, [&] {
        if (live.lblCount->text().trimmed().toInt() < kScans)
            return;
        stop.stop();
        written = saved(&frmMDI::instance(), path);
        live.cmdStop->click();
    });
    stop.start(5);
    live.cmdStart->click(); // returns when the run has stopped
    return written;
}

// The HTML report as its load builds it, dated at one fixed time.
void dateReportFixed()
{
    frmPrintNew &report = frmPrintNew::instance();
    const QDateTime fixed(QDate(2026, 12, 16), QTime(14, 30));
    const ReportPage page = BuildReportPage(report.Header, currentDiagnosis(), Lang, ProgramFolder::deliveredPath(), fixed);
    report.PageBody = page.body;
    report.PageText = page.page;
    report.reportBrowser->setHtml(page.page);
}

// The pages of a window's tab controls, each in front in turn; the first page is left in front.
bool savePages(QWidget *window, const QString &base)
{
    int page = 0;
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        for (int i = 1; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            if (!saved(window, QStringLiteral("%1-page%2.png").arg(base).arg(++page)))
                return false;
        }
        tabs->setCurrentIndex(0);
    }
    return true;
}

} // namespace

namespace WindowTour {

bool documentPictures(const QString &folder)
{
    PictureWorld world(QStringLiteral("English"), sim::presets::can11WithCodes());
    frmMDI &frame = frmMDI::instance();
    frmControl &panel = frmControl::instance();

    // The port is chosen before the connect, as a user first does.
    panel.cmdUtil->click();
    if (!saved(&frame, folder + QStringLiteral("/utilities.png")))
        return false;
    QComboBox *ports = frmUtil::instance().cboPort;
    ports->showPopup();
    QTest::qWait(100);
    const bool listed = saved(ports->view()->window(), folder + QStringLiteral("/port-list.png"));
    ports->hidePopup();
    if (!listed)
        return false;

    if (!world.connect())
        return said(QStringLiteral("the simulated car was not read"));
    panel.cmdDTC->click();
    if (!saved(&frame, folder + QStringLiteral("/trouble-codes.png")))
        return false;
    frmDTC::instance().SSTab1->setCurrentIndex(1);
    if (!saved(&frame, folder + QStringLiteral("/freeze-frame.png")))
        return false;
    frmDTC::instance().SSTab1->setCurrentIndex(0);

    panel.cmdRealData->click();
    return liveRun({QStringLiteral("0C"), QStringLiteral("0D"), QStringLiteral("05"), QStringLiteral("11")},
                   folder + QStringLiteral("/live-data.png"));
}

bool everyWindow(const QString &language, const QString &folder)
{
    PictureWorld world(language, sim::presets::fullCan11());
    if (!world.connect())
        return said(QStringLiteral("the simulated car was not read"));
    DiscoveryDialogs::setDefaultAnswers(false); // the discovery's dialogs stay up to be pictured
    frmECU::instance().Form_Activate(); // its second list is filled when it shows
    if (!saved(&frmMDI::instance(), folder + QStringLiteral("/frmMDI.png")))
        return false;
    // The list is asked afresh for each window: one window's hiding may unload another, which the
    // list then loads again.
    for (qsizetype i = 0; i < ProgramWindows::all().size(); ++i) {
        QWidget *window = ProgramWindows::all().at(i);
        const QString base = folder + QLatin1Char('/') + QString::fromLatin1(window->metaObject()->className());
        show(window);
        if (window == &frmPrintNew::instance())
            dateReportFixed();
        if (!saved(window, base + QStringLiteral(".png")) || !savePages(window, base))
            return false;
        hide(window);
    }

    // The live-value windows and their master open from a click on a supported PID; the master
    // greets with a hint, which is pictured too.
    frmRealtime &live = frmRealtime::instance();
    show(&live);
    live.tabRealTime->setCurrentIndex(0);
    bool hintSaved = false;
    QTimer hint;
    QObject::connect(&hint, &QTimer::timeout, [&] {
        if (!frmInfo::isLoaded() || !frmInfo::instance().isVisible())
            return;
        hintSaved = saved(&frmInfo::instance(), folder + QStringLiteral("/frmInfo.png"));
        frmInfo::instance().okButton->click();
    });
    hint.start(5);
    for (quint8 pid : {0x0C, 0x0D}) {
        const PidCatalogue::GridCell cell = *PidCatalogue::cellOf(pid);
        live.fgdSupPID_Click(cell.grid, cell.row);
    }
    hint.stop();
    if (!hintSaved)
        return said(QStringLiteral("the live-value windows' hint did not show"));
    if (!LiveValueWindow::loaded(2))
        return said(QStringLiteral("no live-value window opened"));
    return saved(&frmRealtimeMin::instance(), folder + QStringLiteral("/frmRealtimeMin.png"))
           && saved(LiveValueWindow::loaded(2), folder + QStringLiteral("/LiveValueWindow.png"));
}

} // namespace WindowTour
