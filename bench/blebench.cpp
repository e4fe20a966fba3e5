// kelvaro-blebench: the live-data loop over a Bluetooth LE adapter, beside the least a program on
// Qt Bluetooth can do for one exchange (write the request to the adapter's input characteristic,
// wait in the event loop for the notifications up to the prompt), against the same peer: the BlueZ
// stand-in on a private system bus with the simulated ELM327 behind it, answering at once in
// notifications of 20 bytes. The live-data window runs in fast mode with the live chart, as a user
// has it, and SendCommand with PIDValue alone; each right after the minimal client in every round,
// the program letting go of the adapter meanwhile. Each is timed over its exchanges alone: the
// client's connect and discovery, like the program's, come before its timing. Printed: the best
// exchanges per second of each, the ratio of the bests and the median of the pairs' ratios to the
// client. Run by hand:
// ./build/bench/kelvaro-blebench [--seconds 2] [--rounds 5]
#include "BenchFigures.h"
#include "BenchHome.h"

#include "bluez/PrivateBluez.h"
#include "common/General.h"
#include "frame/DiagWindows.h"
#include "frame/frmControl.h"
#include "frame/frmMDI.h"
#include "link/Link.h"
#include "link/SendCommand.h"
#include "livedata/frmRealtime.h"
#include "obd/PIDCalcs.h"
#include "platform/ComPortTable.h"
#include "platform/SerialPortControl.h"
#include "platform/Settings.h"
#include "support/TestEnvironment.h"
#include "tools/frmUtil.h"

#include <QApplication>
#include <QBluetoothAddress>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLowEnergyController>
#include <QLowEnergyDescriptor>
#include <QLowEnergyService>
#include <QPushButton>
#include <QRadioButton>
#include <QTextStream>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

QTextStream out(stdout);

const QString kAddress = QStringLiteral("AA:BB:CC:11:22:33");

// Waits in the event loop until done() holds or ms have passed.
bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.start(50);
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return done();
}

// The least a program on Qt Bluetooth does: one controller and the FFF0 service, notifications on,
// then the request written without response and the notifications read up to the prompt. Only the
// exchanges are timed, as the program's are: the connect and the discovery come before, and the
// disconnect after.
Rate runQtBluetooth(double seconds, QString &error)
{
    std::unique_ptr<QLowEnergyController> controller(
        QLowEnergyController::createCentral(QBluetoothDeviceInfo(QBluetoothAddress(kAddress), QString(), 0)));
    controller->setRemoteAddressType(QLowEnergyController::PublicAddress);
    bool discovered = false;
    QObject::connect(controller.get(), &QLowEnergyController::connected, [&] { controller->discoverServices(); });
    QObject::connect(controller.get(), &QLowEnergyController::discoveryFinished, [&] { discovered = true; });
    controller->connectToDevice();
    const QBluetoothUuid serviceId(quint16(0xFFF0)), notifyId(quint16(0xFFF1)), writeId(quint16(0xFFF2));
    const auto disconnect = [&] {
        controller->disconnectFromDevice();
        waitFor([&] { return controller->state() == QLowEnergyController::UnconnectedState; }, 3000);
    };
    if (!waitFor([&] { return discovered; }, 15000)) {
        error = QStringLiteral("no services");
        return {};
    }
    std::unique_ptr<QLowEnergyService> service(controller->createServiceObject(serviceId));
    if (!service) {
        error = QStringLiteral("no FFF0 service");
        disconnect();
        return {};
    }
    service->discoverDetails(QLowEnergyService::SkipValueDiscovery);
    if (!waitFor([&] { return service->state() == QLowEnergyService::RemoteServiceDiscovered; }, 15000)) {
        error = QStringLiteral("no characteristics");
        disconnect();
        return {};
    }
    bool prompt = false, notifying = false;
    QObject::connect(service.get(), &QLowEnergyService::characteristicChanged,
                     [&](const QLowEnergyCharacteristic &, const QByteArray &value) { prompt = prompt || value.contains('>'); });
    QObject::connect(service.get(), &QLowEnergyService::descriptorWritten, [&] { notifying = true; });
    const QLowEnergyCharacteristic input = service->characteristic(writeId);
    service->writeDescriptor(service->characteristic(notifyId).descriptor(
                                 QBluetoothUuid::DescriptorType::ClientCharacteristicConfiguration),
                             QByteArray::fromHex("0100"));
    if (!waitFor([&] { return notifying; }, 5000)) {
        error = QStringLiteral("notifications not switched on");
        disconnect();
        return {};
    }
    // One timer for the whole run wakes the loop now and then, so an answer that never comes ends
    // it; the program's request time-out is one timer too.
    QTimer tick;
    tick.start(250);
    QElapsedTimer clock, waiting;
    const Rate rate = measure([&] {
        qint64 count = 0;
        clock.start();
        while (error.isEmpty() && clock.nsecsElapsed() < qint64(seconds * 1e9)) {
            prompt = false;
            service->writeCharacteristic(input, QByteArrayLiteral("010C\r"), QLowEnergyService::WriteWithoutResponse);
            waiting.start();
            while (!prompt && error.isEmpty()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
                if (!prompt && waiting.elapsed() > 1000)
                    error = QStringLiteral("no answer");
            }
            if (prompt)
                ++count;
        }
        return double(count);
    });
    disconnect();
    return rate;
}

// The minimal client with the program's port closed meanwhile, opened again after it.
Rate runClient(double seconds, QString &error)
{
    SerialPortControl *port = Link::instance().Comm1;
    port->close();
    const Rate r = runQtBluetooth(seconds, error);
    if (error.isEmpty() && port->open() != CommError::None)
        error = port->errorText();
    return r;
}

// The window's own loop in fast mode on engine speed, the live chart shown, for the given time.
Rate runLoop(double seconds)
{
    frmRealtime &rt = frmRealtime::instance();
    rt.chkFastMode->setChecked(false);
    for (int n = 1; n <= 4; ++n)
        rt.chooseEntry(n, 0);
    QComboBox *list = rt.cboGen(1);
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i).startsWith(QStringLiteral("0C "))) {
            list->setCurrentIndex(i);
            emit list->activated(i);
        }
    rt.optGraphic->setChecked(true);
    rt.chkFastMode->setChecked(true);
    return measure([&] {
        QTimer::singleShot(int(seconds * 1000), &rt, [&rt] { rt.cmdStop_Click(); });
        rt.cmdStart_Click();
        return rt.lblCount->text().toDouble();
    });
}

} // namespace

int main(int argc, char **argv)
{
    BenchHome home;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvaro"));
    DiagWindows::install(); // as the window program does at its start
    // The private bus is named before the toolkit first reaches for the system bus.
    PrivateBluez bluez;
    if (!bluez.startBus() || !bluez.start()) {
        QTextStream(stderr) << bluez.errorText() << "\n";
        return 1;
    }
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Live-data loop over a Bluetooth LE adapter"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("Length of each measurement."), QStringLiteral("s"),
                      QStringLiteral("2")});
    parser.addOption({QStringLiteral("rounds"), QStringLiteral("Rounds of measurements."), QStringLiteral("n"),
                      QStringLiteral("5")});
    parser.process(app);
    const double seconds = qMax(0.5, parser.value(QStringLiteral("seconds")).toDouble());
    const int rounds = qMax(1, parser.value(QStringLiteral("rounds")).toInt());

    qputenv(ComPortTable::kVariable, (QStringLiteral("1=ble:") + kAddress).toLatin1());
    TestEnvironment env;
    Settings::save(QStringLiteral("SelIF"), QStringLiteral("1"));
    Settings::save(QStringLiteral("CommPort"), QStringLiteral("1"));
    frmMDI::instance();
    frmUtil::instance().chkShowReply->setChecked(false);
    frmControl::instance().cmdConnect_Click();
    if (frmControl::instance().cmdConnect->text() != Lang[10]) {
        QTextStream(stderr) << "The program did not connect to the adapter\n";
        return 1;
    }
    frmRealtime::instance().showWindow();

    out << "Live-data loop over Bluetooth LE (the BlueZ stand-in, 20-byte notifications): " << rounds
        << " rounds of " << seconds << " s\n";
    out.flush();
    Rate client, loop, link;
    QList<double> loopRatios, linkRatios;
    QString error;
    auto paired = [&](QList<double> &ratios, Rate &best, const std::function<Rate()> &run) {
        const Rate c = runClient(seconds, error);
        client.keepBest(c);
        if (!error.isEmpty())
            return;
        const Rate r = run();
        best.keepBest(r);
        ratios << (c.perSecond > 0 ? r.perSecond / c.perSecond : 0);
    };
    for (int round = 1; round <= rounds && error.isEmpty(); ++round) {
        paired(loopRatios, loop, [&] { return runLoop(seconds); });
        if (error.isEmpty())
            paired(linkRatios, link, [&] { return runLinkAlone(seconds); });
    }
    if (!error.isEmpty()) {
        QTextStream(stderr) << "Minimal client: " << error << "\n";
        return 1;
    }
    out << "                            best exchanges/s  ratio of bests  ratio of pairs  CPU us/exchange\n";
    out << "Qt Bluetooth alone          " << fixed(client.perSecond, 0, 16) << "                                "
        << fixed(client.cpuUsPerExchange, 1, 17) << "\n";
    auto line = [&](const char *what, const Rate &r, const QList<double> &ratios) {
        out << what << fixed(r.perSecond, 0, 16) << fixed(r.perSecond / client.perSecond, 2, 16)
            << fixed(median(ratios), 2, 16) << fixed(r.cpuUsPerExchange, 1, 17) << "\n";
    };
    line("loop, fast mode (010C)      ", loop, loopRatios);
    line("SendCommand and PIDValue    ", link, linkRatios);
    return 0;
}
