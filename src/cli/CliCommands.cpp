#include "CliCommands.h"

#include "common/General.h"
#include "link/PortProbe.h"
#include "livedata/recordings/RecordedDataFile.h"
#include "livedata/recordings/RecordingCsv.h"
#include "livedata/recordings/RecordingFiles.h"
#include "platform/BleScan.h"
#include "platform/ComPortTable.h"
#include "platform/EventPump.h"
#include "platform/OutsideText.h"
#include "platform/SerialPortControl.h"

#include <QFileInfo>
#include <memory>

namespace Cli {

void fail(QTextStream &err, const QString &message)
{
    // A message may name what came from outside (a device's name, a stored entry): it stays one line.
    err << QStringLiteral("kelvaro-cli: ") << OutsideText::escaped(message) << '\n';
    err.flush();
}

namespace {

// The Bluetooth LE adapters a bounded search finds, one a line: address, name, signal strength. A
// name is whatever a device nearby advertises: it is escaped and bounded, so that it cannot make
// a line of its own.
int scanBluetooth(QTextStream &out, QTextStream &err)
{
    BleScan scan;
    bool ended = false;
    QObject::connect(&scan, &BleScan::finished, [&ended] { ended = true; });
    QObject::connect(&scan, &BleScan::failed, [&ended] { ended = true; });
    scan.start();
    // The search ends itself; this bound is for a search whose end never comes.
    EventPump::waitUntil([&ended] { return ended; }, BleScan::kDefaultMs + 2000);
    // A search that Bluetooth's end cut short lists nothing: the adapter may be what it missed.
    if (scan.failure() == BleScan::Failure::SwitchedOff) {
        fail(err, QStringLiteral("the Bluetooth LE search stopped: ") + scan.errorText());
        return PortNotOpened;
    }
    if (!scan.errorText().isEmpty()) {
        fail(err, QStringLiteral("no Bluetooth LE search: ") + scan.errorText());
        return PortNotOpened;
    }
    const QList<BleScan::Device> devices = scan.devices();
    for (const BleScan::Device &device : devices)
        out << device.address.toString() << ' '
            << (device.name.isEmpty() ? QStringLiteral("-") : OutsideText::shown(device.name)) << ' '
            << (device.rssi != 0 ? QString::number(device.rssi) + QStringLiteral(" dBm") : QStringLiteral("?")) << '\n';
    if (devices.isEmpty())
        fail(err, QStringLiteral("no Bluetooth LE adapter found within %1 s: is it plugged in and the ignition on?")
                      .arg(BleScan::kDefaultMs / 1000));
    return Success;
}

} // namespace

int listPorts(const Options &options, QTextStream &out, QTextStream &err)
{
    if (options.scan)
        return scanBluetooth(out, err);
    // What the table leaves out is said, so that a mistyped entry does not just go missing; one
    // line each, escaped, as it may hold any character. A stored adapter stays stored.
    QList<ComPortTable::Refusal> refused;
    ComPortTable::current(&refused);
    for (const ComPortTable::Refusal &r : std::as_const(refused)) {
        const QString entry = r.storedBy ? QStringLiteral("stored %1 %2").arg(r.storedBy->texts.cliStored, shown(r.entry))
                                         : QStringLiteral("%1 entry %2").arg(QLatin1String(ComPortTable::kVariable), shown(r.entry));
        fail(err, entry + QStringLiteral(" left out: ") + r.reason
                      + (r.storedBy ? QStringLiteral(" (kept in the setting %1)").arg(r.storedBy->stored.key) : QString()));
    }
    SerialPortControl port;
    // An entry holds the stored names and the paths given: one line each, whatever they hold.
    for (const PortProbe::Entry &entry : PortProbe::listedPorts(port))
        out << OutsideText::shown(entry.text, OutsideText::kLineMost) << '\n';
    return Success;
}

int exportRecording(const Options &options, QTextStream &out, QTextStream &err)
{
    const QString path = options.arguments.constFirst();
    const QFileInfo file(path);
    if (!file.exists()) {
        fail(err, QStringLiteral("%1: no such file").arg(path));
        return Failed;
    }
    auto rec = std::make_unique<Recording>();
    const RecordedDataFile::Loaded loaded = RecordedDataFile::read(path, *rec);
    if (!loaded) {
        fail(err, QStringLiteral("%1: %2").arg(path, file.isFile() && file.isReadable()
                                                         ? QStringLiteral("not a recorded-data file")
                                                         : QStringLiteral("cannot be read")));
        return Failed;
    }
    // The whole samples are written; a file that lost the rest says so.
    if (rec->sampleCount < loaded.announced)
        fail(err, QStringLiteral("%1: the file ends early, cut short: its first %2 of %3 samples are exported")
                      .arg(path)
                      .arg(rec->sampleCount)
                      .arg(loaded.announced));
    // The file's ending names its unit system; any other file is read in the chosen one.
    const PIDCalcs::Units units = RecordingFiles::hasUnitEnding(path, true)    ? PIDCalcs::Units::Metric
                                  : RecordingFiles::hasUnitEnding(path, false) ? PIDCalcs::Units::US
                                                                               : PIDCalcs::currentUnits();
    const bool german = Language == QLatin1String("German");
    if (!options.csv || *options.csv == QLatin1String("-")) {
        out << QString::fromUtf8(RecordingCsv::text(*rec, units, german));
        return Success;
    }
    const QString error = RecordingCsv::write(*options.csv, *rec, units, german);
    if (!error.isEmpty()) {
        fail(err, QStringLiteral("%1: %2").arg(*options.csv, error));
        return Failed;
    }
    return Success;
}

} // namespace Cli
