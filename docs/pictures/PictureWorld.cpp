#include "PictureWorld.h"

#include "common/General.h"
#include "displays/AnalogGauges.h"
#include "frame/TrafficListBox.h"
#include "frame/frmControl.h"
#include "frame/frmMDI.h"
#include "frame/frmMain.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "livedata/frmRealtime.h"
#include "platform/ComPortTable.h"
#include "platform/MdiChild.h"
#include "platform/Settings.h"
#include "platform/transport/TcpTransport.h"
#include "platform/transport/Transports.h"
#include "sim/Presets.h"
#include "support/MemoryTransport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

// The device the pictures show; the simulator's in-process line stands behind it.
const QString kDevice = QStringLiteral("/dev/ttyUSB0");
// The time every clock shows.
constexpr int kHour = 14;
constexpr int kMinute = 30;
const QString kClock = QStringLiteral("%1:%2").arg(kHour).arg(kMinute);

QtMessageHandler &toolkitMessages()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

QString &memoryLinePath()
{
    static QString path;
    return path;
}

// The in-memory transport under the device's name: the port list and the status bar show a USB
// adapter, and the bytes go to the simulator's line.
class DeviceOnMemoryLine : public MemoryTransport
{
public:
    CommError open(const Opening &opening) override
    {
        Opening onLine = opening;
        onLine.path = memoryLinePath();
        return MemoryTransport::open(onLine);
    }
};

// The time stamps of the traffic list, each "hh:mm:ss > text", at one fixed time a second apart
// from the first line on, so that a picture does not change with the hour it was made.
void fixTrafficTimes()
{
    if (!frmMain::isLoaded())
        return;
    TrafficListBox *list = frmMain::instance().lstDataTraffic;
    static const QRegularExpression stamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d> "));
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->text(i);
    list->clear();
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (stamp.match(line).hasMatch())
            line.replace(0, 8, QStringLiteral("%1:%2").arg(kClock).arg(i % 60, 2, 10, QLatin1Char('0')));
        list->addLine(line);
    }
    QTest::qWait(50); // the list shows new lines at the pace of the screen
}

} // namespace

void PictureWorld::prepareProcess(const QTemporaryDir &home)
{
    // A screen of fixed size and resolution, whatever the machine has; nothing reaches a display.
    const QString screen = home.filePath(QStringLiteral("screen.json"));
    QFile file(screen);
    if (file.open(QIODevice::WriteOnly))
        file.write(R"({"screens": [{"name": "pictures", "x": 0, "y": 0, "width": 1280, "height": 1024,)"
                   R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    qputenv("QT_QPA_PLATFORM", QStringLiteral("offscreen:configfile=%1").arg(screen).toLocal8Bit());
    // The settings, the data folder and the numbers' region are the pictures' own, never the user's.
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        qputenv(name, QFile::encodeName(home.path()));
    qputenv("LC_ALL", "C.UTF-8");
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    if (QDir().mkpath(runtime))
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    // The offscreen screen has no window manager to raise a window or size it: its notes on that
    // say nothing about the pictures.
    toolkitMessages() = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
        if (!message.startsWith(QLatin1String("This plugin does not support")))
            toolkitMessages()(type, context, message);
    });
    qputenv(ComPortTable::kVariable, QStringLiteral("1=%1").arg(kDevice).toLocal8Bit());
}

PictureWorld::PictureWorld(const QString &language, const sim::Car &car)
{
    m_simulator = std::make_unique<sim::Simulator>(sim::presets::elm327v21(), car);
    m_simulator->startInMemory();
    memoryLinePath() = m_simulator->devicePath();
    Transports::install({kDevice, MemoryTransport::kHas, [] { return std::make_unique<DeviceOnMemoryLine>(); }});

    m_env = std::make_unique<TestEnvironment>();
    TimeoutScale = 0.05; // the simulator answers at once: the waits for a silent one need not be long
    Settings::save(QStringLiteral("Language"), language);
    Settings::save(QStringLiteral("SelIF"), QStringLiteral("1"));
    Settings::save(QStringLiteral("CommPort"), QStringLiteral("1"));
    Settings::save(QStringLiteral("ELM327Baud"), QStringLiteral("38400"));
    ComPortTable::setStoredAddresses(TcpTransport::kind(), {QStringLiteral("192.168.0.10:35000")});
    Settings::save(QStringLiteral("BlePorts"), QStringLiteral("AA:BB:CC:11:22:33 OBDII"));
    frmMDI::instance().show();
    frmMDI::instance().clockTimer->stop(); // the status bar's clock and the clock gauge keep their fixed time
    QApplication::setCursorFlashTime(0); // a text cursor drawn the same in every picture
    QTest::qWait(100);
}

PictureWorld::~PictureWorld()
{
    m_env.reset(); // the windows go while the simulator's line is still there
    Transports::uninstall(kDevice);
    m_simulator.reset();
}

bool PictureWorld::connect()
{
    frmControl &panel = frmControl::instance();
    panel.cmdConnect->click();
    return panel.cmdConnect->text() == Lang[10];
}

bool PictureWorld::save(QWidget *window, const QString &path)
{
    fixTrafficTimes();
    Link::instance().setPanelText(Link::stbTime, kClock);
    if (frmRealtime::isLoaded())
        frmRealtime::instance().Gauge->drawClock(kHour, kMinute);
    QTest::qWait(50);
    QWidget *drawn = window;
    if (auto *child = qobject_cast<MdiChild *>(window); child && child->subWindow())
        drawn = child->subWindow();
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    return drawn->grab().save(path, "PNG");
}
