/*
 * Turns the rows of the PID table into what the live-data window shows: grid positions, page
 * captions, names, selector entries and value letters. Nothing is cached here: the table and the
 * texts in Lang are read at each call, so a changed row or text takes effect the next time. The
 * bank layout follows from a single support mark and decides the suffixes and letters. entriesOf
 * writes entry texts that letterOf later takes apart, so both must keep the same suffixes. cellOf
 * and pidAt both count through gridPids, which makes them undo each other.
 */
#include "obd/PidCatalogue.h"

#include "common/General.h"
#include "obd/ObdState.h"
#include "obd/PidTable.h"

namespace PidCatalogue {

namespace {

// The PIDs grid g may list: sixteen, then the fifteen after them, of each support bitmap's range.
struct GridRange
{
    int first;
    int last;
};
GridRange rangeOf(int grid)
{
    // Integer division puts two grids on one bitmap range: grid 3 gives base 0x20 and, being odd,
    // 0x31 to 0x3F. The odd grid ends at 0x1F past the base because the next multiple of 0x20 is a
    // bitmap PID.
    const int base = 0x20 * (grid / 2);
    return grid % 2 == 0 ? GridRange{base + 0x01, base + 0x10} : GridRange{base + 0x11, base + 0x1F};
}

// The PIDs of the table grid g lists, in row order.
QList<quint8> gridPids(int grid)
{
    QList<quint8> pids;
    // An unknown grid number yields an empty list; pidAt and gridShown rely on this instead of
    // checking the number themselves.
    if (grid < 0 || grid >= kGridCount)
        return pids;
    const GridRange range = rangeOf(grid);
    // rows() runs by ascending PID, so an index in the result plus one is the grid row.
    for (const PidTable::Row *row : PidTable::rows())
        if (PidTable::askedOfTheCar(*row) && row->pid >= range.first && row->pid <= range.last)
            pids << row->pid;
    return pids;
}

using PidTable::Naming;

// The row of pid when it names its values the naming way.
const PidTable::Row *namedBy(quint8 pid, Naming naming)
{
    const PidTable::Row *row = PidTable::find(pid);
    // Null stands for an unlisted PID as well as for another naming, so callers use the pointer
    // both as the test and as the row.
    return row && row->naming == naming ? row : nullptr;
}
const PidTable::Row *fuelTrim(quint8 pid) { return namedBy(pid, Naming::FuelTrim); }
const PidTable::Row *oxygenSensor(quint8 pid) { return namedBy(pid, Naming::OxygenSensor); }

// Fuel trims of the first bank pair name banks 1 and 3, the second pair banks 2 and 4.
bool isBankOneTrim(const PidTable::Row &trim) { return trim.place == 0; }

// The entries and the value chooser name both bank pairs alike: short and long term trim.
QString trimValueName(const PidTable::Row &trim) { return Lang[trim.firstValueText]; }

QString entryText(quint8 pid, const QString &name) { return pidCode(pid) + QLatin1Char(' ') + name; }

} // namespace

Layout layoutOf(const std::array<bool, 257> &supported)
{
    return supported[0x1D] ? Layout::FourBanks : Layout::TwoBanks;
}

Layout currentLayout() { return layoutOf(PIDSupported); }

std::optional<GridCell> cellOf(quint8 pid)
{
    const PidTable::Row *row = PidTable::find(pid);
    // Apart from the range, these are the conditions of gridPids, so the indexOf below finds the
    // PID. The interface voltage FF drops out by lying past the last grid PID.
    if (!row || !PidTable::askedOfTheCar(*row) || pid > kLastGridPid || pid % 0x20 == 0)
        return std::nullopt;
    // Remainders up to 0x10 belong to the even grid: 0x2C gives 2 * 1 + 0 = grid 2, while 0x31 has
    // remainder 0x11 and gives grid 3.
    const int grid = 2 * (pid / 0x20) + (pid % 0x20 > 0x10 ? 1 : 0);
    return GridCell{grid, int(gridPids(grid).indexOf(pid)) + 1};
}

std::optional<quint8> pidAt(int grid, int row)
{
    const QList<quint8> pids = gridPids(grid);
    if (row < 1 || row > pids.size())
        return std::nullopt;
    return pids[row - 1];
}

bool gridShown(int grid) { return !gridPids(grid).isEmpty(); }

QString pageCaption(int page)
{
    const QList<quint8> pids = gridPids(2 * page) + gridPids(2 * page + 1);
    // A page without PIDs is captioned with its whole range, page 2 with 41-5F; the test also
    // keeps first() and last() off an empty list.
    const int first = pids.isEmpty() ? rangeOf(2 * page).first : pids.first();
    const int last = pids.isEmpty() ? rangeOf(2 * page + 1).last : pids.last();
    return QStringLiteral("PID ") + pidCode(quint8(first)) + QLatin1Char('-') + pidCode(quint8(last));
}

int nameTextOf(quint8 pid)
{
    const PidTable::Row *row = PidTable::find(pid);
    return row ? row->nameText : -1;
}

QString pidCode(quint8 pid) { return ByteToHex(pid); }

bool isLayoutNamed(quint8 pid)
{
    const PidTable::Row *row = PidTable::find(pid);
    return row && row->naming != Naming::Plain;
}

QString sensorSuffixAt(int k, Layout layout)
{
    // Place 5 is the sixth sensor: with four per bank it becomes " (B2S2)", with two per bank "
    // (B3S2)".
    const int perBank = layout == Layout::FourBanks ? 2 : 4;
    return QStringLiteral(" (B%1S%2)").arg(1 + k / perBank).arg(1 + k % perBank);
}

QString sensorSuffix(quint8 pid, Layout layout)
{
    const PidTable::Row *sensor = oxygenSensor(pid);
    return sensor ? sensorSuffixAt(sensor->place, layout) : QString();
}

QString gridName(quint8 pid, Layout layout)
{
    const int text = nameTextOf(pid);
    // Past this return the row is known to exist, so find(pid) below can be dereferenced without a
    // test.
    if (text < 0)
        return QString();
    if (const PidTable::Row *trim = fuelTrim(pid)) {
        if (layout == Layout::FourBanks)
            return Lang[text] + (isBankOneTrim(*trim) ? QStringLiteral(" (B1+B3)") : QStringLiteral(" (B2+B4)"));
        return Lang[text] + (isBankOneTrim(*trim) ? QStringLiteral(" (B1)") : QStringLiteral(" (B2)"));
    }
    const int gridText = PidTable::find(pid)->gridText;
    // A gridText of -1 falls back to the PID's own name. The suffix is empty for plain PIDs, so
    // one expression serves both kinds.
    return Lang[gridText < 0 ? text : gridText] + sensorSuffix(pid, layout);
}

QString loadName(quint8 pid)
{
    // Going through nameTextOf leaves out gridText, which gridName would prefer.
    if (oxygenSensor(pid))
        return Lang[nameTextOf(pid)] + sensorSuffix(pid, Layout::TwoBanks);
    return gridName(pid, Layout::TwoBanks);
}

QList<Entry> entriesOf(quint8 pid, Layout layout)
{
    const QString a = QStringLiteral("A"), b = QStringLiteral("B");
    const PidTable::Row *row = PidTable::find(pid);
    if (!row || !PidTable::offered(*row))
        return {};
    if (row->naming == Naming::FuelTrim) {
        const QString name = trimValueName(*row);
        const bool bankOne = isBankOneTrim(*row);
        QList<Entry> entries{{pidCode(pid), a, entryText(pid, name + (bankOne ? QStringLiteral(" (B1)") : QStringLiteral(" (B2)")))}};
        // With two banks the trim's second byte gets no entry, so only letter A appears.
        if (layout == Layout::FourBanks)
            entries.append({pidCode(pid), b, entryText(pid, name + (bankOne ? QStringLiteral(" (B3)") : QStringLiteral(" (B4)")))});
        return entries;
    }
    // Both values get an entry in either layout. With four banks PID 18 gets C and D with "
    // (B3S1)", while PID 14 keeps A and B with " (B1S1)".
    if (row->naming == Naming::OxygenSensor) {
        // Sensors 1 and 2 are named alike in both layouts and keep "A" and "B".
        const bool fourBankName = layout == Layout::FourBanks && PidTable::namedApartInFourBanks(*row);
        const QString suffix = sensorSuffix(pid, layout);
        return {{pidCode(pid), fourBankName ? QStringLiteral("C") : a, entryText(pid, Lang[row->firstValueText] + suffix)},
                {pidCode(pid), fourBankName ? QStringLiteral("D") : b, entryText(pid, Lang[row->secondValueText] + suffix)}};
    }
    return {nameEntry(pid, gridName(pid, layout))};
}

QList<Entry> entriesOf(const std::array<bool, 257> &supported)
{
    const Layout layout = layoutOf(supported);
    QList<Entry> all;
    // The interface voltage has an entry of its own.
    for (const PidTable::Row *row : PidTable::rows())
        if (row->pid != kVoltagePid && supported[row->pid])
            all += entriesOf(row->pid, layout);
    return all;
}

Entry noneEntry() { return {QString(), QString(), Lang[Text::NoneEntry]}; }

Entry voltageEntry()
{
    return {pidCode(kVoltagePid), QStringLiteral("A"),
            entryText(kVoltagePid, Lang[Text::BatteryVoltageEntry] + QStringLiteral(" ELM327"))};
}

Entry nameEntry(quint8 pid, const QString &name) { return {pidCode(pid), QStringLiteral("A"), entryText(pid, name)}; }

QString codeOf(const QString &entryText) { return entryText.left(2); }

std::optional<QString> letterOf(const QString &entryText)
{
    const QString code = codeOf(entryText);
    bool ok = false;
    const uint value = code.toUInt(&ok, 16);
    // Text that does not start with two hex digits becomes PID 0, which has no row in kRows; both
    // lookups below then fail and the letter is "A".
    const quint8 pid = ok && code.size() == 2 && value <= 0xFF ? quint8(value) : 0;
    if (const PidTable::Row *trim = fuelTrim(pid)) {
        const QString secondBank = isBankOneTrim(*trim) ? QStringLiteral("(B3)") : QStringLiteral("(B4)");
        // The opening bracket matters: the grid name's " (B1+B3)" does not end with "(B3)" and so
        // reads as A.
        return entryText.endsWith(secondBank) ? QStringLiteral("B") : QStringLiteral("A");
    }
    const PidTable::Row *sensor = oxygenSensor(pid);
    if (!sensor)
        return QStringLiteral("A");
    // The candidates in the order A, B, C, D; a later match wins.
    const QString name = entryText.mid(3);
    // A suffix means nothing without its PID: " (B2S1)" is the four-bank name of PID 16 (place 2)
    // but the two-bank name of PID 18 (place 4). Hence both candidates are built from this
    // sensor's place.
    const QString two = sensorSuffixAt(sensor->place, Layout::TwoBanks), four = sensorSuffixAt(sensor->place, Layout::FourBanks);
    const bool apart = PidTable::namedApartInFourBanks(*sensor);
    std::optional<QString> letter;
    // The comparison uses the texts in Lang now, so an entry written with other texts matches
    // nothing and yields no letter.
    if (name == Lang[sensor->firstValueText] + two)
        letter = QStringLiteral("A");
    if (name == Lang[sensor->secondValueText] + two)
        letter = QStringLiteral("B");
    if (apart && name == Lang[sensor->firstValueText] + four)
        letter = QStringLiteral("C");
    if (apart && name == Lang[sensor->secondValueText] + four)
        letter = QStringLiteral("D");
    return letter;
}

bool isFirstValue(const QString &letter) { return letter == QLatin1String("A") || letter == QLatin1String("C"); }

bool opensLiveWindow(quint8 pid)
{
    const PidTable::Row *row = PidTable::find(pid);
    return row && PidTable::offered(*row);
}

bool asksValue(quint8 pid, Layout layout)
{
    return oxygenSensor(pid) || (fuelTrim(pid) && layout == Layout::FourBanks);
}

std::optional<std::pair<QString, QString>> valueNames(quint8 pid, Layout layout)
{
    if (const PidTable::Row *trim = fuelTrim(pid)) {
        const QString name = trimValueName(*trim);
        // The layout is not looked at for trims: both bank names come back even with two banks,
        // and asksValue tells whether there is a choice to offer.
        if (isBankOneTrim(*trim))
            return std::pair{name + QStringLiteral(" (B1)"), name + QStringLiteral(" (B3)")};
        return std::pair{name + QStringLiteral(" (B2)"), name + QStringLiteral(" (B4)")};
    }
    if (const PidTable::Row *sensor = oxygenSensor(pid)) {
        const QString suffix = sensorSuffix(pid, layout);
        return std::pair{Lang[sensor->firstValueText] + suffix, Lang[sensor->secondValueText] + suffix};
    }
    return std::nullopt;
}

} // namespace PidCatalogue
