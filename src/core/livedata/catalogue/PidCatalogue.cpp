/*
 * Maps PIDs to grid cells, display names, selector entries and value letters, and reads an entry's
 * text back to its code and letter. The grid ranges and the sensor families drive most of it,
 * while the two-bank or four-bank layout decides how sensors and fuel trims are named. entriesOf
 * writes the entry texts and letterOf recovers the letter by rebuilding the same names, so both
 * must change together and need the same Lang texts.
 */
#include "livedata/catalogue/PidCatalogue.h"

#include "common/General.h"
#include "obd/ObdState.h"

namespace PidCatalogue {

namespace {

struct GridRange
{
    quint8 first;
    quint8 last;
};
// Both ends are inclusive. 0x20 and 0x40 fall between the ranges, so they have no cell.
constexpr std::array<GridRange, kGridCount> kGrids{{{0x01, 0x10}, {0x11, 0x1F}, {0x21, 0x30}, {0x31, 0x3F}, {0x41, 0x4E}}};

bool inRange(quint8 pid, int first, int last) { return pid >= first && pid <= last; }

// The three oxygen-sensor families: first PID, name of the first and of the second value.
struct SensorFamily
{
    quint8 first;
    int firstValueText;
    int secondValueText;
};
constexpr std::array<SensorFamily, 3> kSensorFamilies{{{0x14, 821, 484}, {0x24, 820, 513}, {0x34, 820, 529}}};

const SensorFamily *familyOf(quint8 pid)
{
    for (const SensorFamily &f : kSensorFamilies)
        if (inRange(pid, f.first, f.first + 7))
            return &f;
    return nullptr;
}

bool isFuelTrim(quint8 pid) { return inRange(pid, 0x06, 0x09); }

// Fuel trims 06 and 07 name banks 1 and 3, 08 and 09 banks 2 and 4.
bool isBankOneTrim(quint8 pid) { return pid == 0x06 || pid == 0x07; }

// The entries and the value chooser name 08 and 09 like 06 and 07: short and long term trim.
QString trimValueName(quint8 pid) { return Lang[484 + (pid - 0x06) % 2]; }

QString entryText(quint8 pid, const QString &name) { return pidCode(pid) + QLatin1Char(' ') + name; }

} // namespace

Layout layoutOf(const std::array<bool, 257> &supported)
{
    // Support of PID 0x1D alone selects the four-bank naming.
    return supported[0x1D] ? Layout::FourBanks : Layout::TwoBanks;
}

Layout currentLayout() { return layoutOf(PIDSupported); }

std::optional<GridCell> cellOf(quint8 pid)
{
    // Rows count from 1: 0x0C is row 12 of grid 0, and 0x21 is row 1 of grid 2.
    for (int g = 0; g < kGridCount; ++g)
        if (inRange(pid, kGrids[g].first, kGrids[g].last))
            return GridCell{g, pid - kGrids[g].first + 1};
    return std::nullopt;
}

std::optional<quint8> pidAt(int grid, int row)
{
    if (grid < 0 || grid >= kGridCount || row < 1)
        return std::nullopt;
    const int pid = kGrids[grid].first + row - 1;
    // Grids differ in length: row 16 of grid 1 would be 0x20, past its last PID 0x1F, and gives
    // none.
    if (pid > kGrids[grid].last)
        return std::nullopt;
    return quint8(pid);
}

int nameTextOf(quint8 pid)
{
    // The 76 PIDs with a row, numbered 1 to 76 in order, skipping 20 and 40.
    if (!hasRow(pid))
        return -1;
    // Closes the gaps so the text numbers run on: 0x1F gives 509 and 0x21 gives 510, 0x3F gives
    // 540 and 0x41 gives 541.
    const int skipped = pid > 0x40 ? 2 : pid > 0x20 ? 1 : 0;
    return 478 + pid - skipped;
}

QString pidCode(quint8 pid) { return ByteToHex(pid); }

bool isLayoutNamed(quint8 pid) { return isFuelTrim(pid) || familyOf(pid); }

QString sensorSuffixAt(int k, Layout layout)
{
    // Eight sensors split as 2 banks of 4 or 4 banks of 2. For k = 5 the result is (B2S2) with two
    // banks and (B3S2) with four.
    const int perBank = layout == Layout::FourBanks ? 2 : 4;
    return QStringLiteral(" (B%1S%2)").arg(1 + k / perBank).arg(1 + k % perBank);
}

QString sensorSuffix(quint8 pid, Layout layout)
{
    const SensorFamily *f = familyOf(pid);
    return f ? sensorSuffixAt(pid - f->first, layout) : QString();
}

QString gridName(quint8 pid, Layout layout)
{
    const int text = nameTextOf(pid);
    if (text < 0)
        return QString();
    if (isFuelTrim(pid)) {
        if (layout == Layout::FourBanks)
            return Lang[text] + (isBankOneTrim(pid) ? QStringLiteral(" (B1+B3)") : QStringLiteral(" (B2+B4)"));
        return Lang[text] + (isBankOneTrim(pid) ? QStringLiteral(" (B1)") : QStringLiteral(" (B2)"));
    }
    // The grid shows one shared text, Lang[466], for this family; loadName keeps the PID's own
    // text instead.
    if (inRange(pid, 0x14, 0x1B))
        return Lang[466] + sensorSuffix(pid, layout);
    return Lang[text] + sensorSuffix(pid, layout);
}

// Fixed to the two-bank layout, so the name does not depend on which PIDs the car supports.
QString loadName(quint8 pid)
{
    if (inRange(pid, 0x14, 0x1B))
        return Lang[nameTextOf(pid)] + sensorSuffix(pid, Layout::TwoBanks);
    return gridName(pid, Layout::TwoBanks);
}

QList<Entry> entriesOf(quint8 pid, Layout layout)
{
    const QString a = QStringLiteral("A"), b = QStringLiteral("B");
    if (isFuelTrim(pid)) {
        const QString name = trimValueName(pid);
        const bool bankOne = isBankOneTrim(pid);
        QList<Entry> entries{{pidCode(pid), a, entryText(pid, name + (bankOne ? QStringLiteral(" (B1)") : QStringLiteral(" (B2)")))}};
        // The letter "B" means the second bank here, not a second quantity as it does for the
        // sensors.
        if (layout == Layout::FourBanks)
            entries.append({pidCode(pid), b, entryText(pid, name + (bankOne ? QStringLiteral(" (B3)") : QStringLiteral(" (B4)")))});
        return entries;
    }
    if (const SensorFamily *f = familyOf(pid)) {
        // Sensors 1 and 2 are named alike in both layouts and keep "A" and "B".
        const bool fourBankName = layout == Layout::FourBanks && pid - f->first >= 2;
        const QString suffix = sensorSuffix(pid, layout);
        // From the third sensor on the four-bank suffix differs, so the letter changes too: 0x16
        // is "A" with (B1S3) but "C" with (B2S1).
        return {{pidCode(pid), fourBankName ? QStringLiteral("C") : a, entryText(pid, Lang[f->firstValueText] + suffix)},
                {pidCode(pid), fourBankName ? QStringLiteral("D") : b, entryText(pid, Lang[f->secondValueText] + suffix)}};
    }
    switch (pid) {
    // These PIDs have a grid row but offer no value to select; opensLiveWindow leaves out the same
    // ones.
    case 0x01: case 0x02: case 0x03: case 0x12: case 0x13: case 0x1C: case 0x1D: case 0x1E:
        return {};
    default:
        break;
    }
    if (!hasRow(pid))
        return {};
    return {nameEntry(pid, gridName(pid, layout))};
}

QList<Entry> entriesOf(const std::array<bool, 257> &supported)
{
    // The layout comes from the same array as the PIDs, so the names fit the list even when it is
    // not the current PIDSupported.
    const Layout layout = layoutOf(supported);
    QList<Entry> all;
    for (int pid = 1; pid <= kLastPid; ++pid)
        if (supported[pid])
            all += entriesOf(quint8(pid), layout);
    return all;
}

Entry noneEntry() { return {QString(), QString(), Lang[445]}; }

Entry voltageEntry()
{
    return {pidCode(kVoltagePid), QStringLiteral("A"), entryText(kVoltagePid, Lang[465] + QStringLiteral(" ELM327"))};
}

Entry nameEntry(quint8 pid, const QString &name) { return {pidCode(pid), QStringLiteral("A"), entryText(pid, name)}; }

QString codeOf(const QString &entryText) { return entryText.left(2); }

std::optional<QString> letterOf(const QString &entryText)
{
    const QString code = codeOf(entryText);
    bool ok = false;
    const uint value = code.toUInt(&ok, 16);
    // A code that does not parse as two hex digits becomes 0, which is neither a trim nor a
    // sensor, so the result is "A".
    const quint8 pid = ok && code.size() == 2 && value <= 0xFF ? quint8(value) : 0;
    if (isFuelTrim(pid)) {
        const QString secondBank = isBankOneTrim(pid) ? QStringLiteral("(B3)") : QStringLiteral("(B4)");
        // Only the four-bank entries carry (B3) or (B4); any other ending counts as the first
        // bank.
        return entryText.endsWith(secondBank) ? QStringLiteral("B") : QStringLiteral("A");
    }
    const SensorFamily *f = familyOf(pid);
    if (!f)
        return QStringLiteral("A");
    // The candidates in the order A, B, C, D; a later match wins.
    const QString name = entryText.mid(3);
    const int k = pid - f->first;
    const QString two = sensorSuffixAt(k, Layout::TwoBanks), four = sensorSuffixAt(k, Layout::FourBanks);
    std::optional<QString> letter;
    if (name == Lang[f->firstValueText] + two)
        letter = QStringLiteral("A");
    if (name == Lang[f->secondValueText] + two)
        letter = QStringLiteral("B");
    // For k = 0 and 1 both layouts give the same suffix, so without this bound "C" would overwrite
    // the "A" just found.
    if (k >= 2 && name == Lang[f->firstValueText] + four)
        letter = QStringLiteral("C");
    if (k >= 2 && name == Lang[f->secondValueText] + four)
        letter = QStringLiteral("D");
    // Stays empty when the name matches no candidate, for example a text built with other Lang
    // strings.
    return letter;
}

bool isFirstValue(const QString &letter) { return letter == QLatin1String("A") || letter == QLatin1String("C"); }

bool opensLiveWindow(quint8 pid)
{
    return inRange(pid, 0x04, 0x11) || inRange(pid, 0x14, 0x1B) || pid == 0x1F || inRange(pid, 0x21, 0x3F)
           || inRange(pid, 0x41, 0x4E);
}

bool asksValue(quint8 pid, Layout layout)
{
    // A sensor has two values in either layout, a fuel trim only when a second bank shares its
    // PID.
    return familyOf(pid) || (isFuelTrim(pid) && layout == Layout::FourBanks);
}

std::optional<std::pair<QString, QString>> valueNames(quint8 pid, Layout layout)
{
    // Trims get both bank names whatever the layout; asksValue tells whether there is a choice to
    // offer.
    if (isFuelTrim(pid)) {
        const QString name = trimValueName(pid);
        if (isBankOneTrim(pid))
            return std::pair{name + QStringLiteral(" (B1)"), name + QStringLiteral(" (B3)")};
        return std::pair{name + QStringLiteral(" (B2)"), name + QStringLiteral(" (B4)")};
    }
    if (const SensorFamily *f = familyOf(pid)) {
        const QString suffix = sensorSuffix(pid, layout);
        return std::pair{Lang[f->firstValueText] + suffix, Lang[f->secondValueText] + suffix};
    }
    return std::nullopt;
}

} // namespace PidCatalogue
