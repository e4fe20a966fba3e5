// The names of the monitor IDs and of the standardised test IDs of service 06, in English,
// German and French. Monitors that come in banks, sensors or cylinders are named by a pattern
// with the number filled in.
#include "obd/OnBoardTests.h"

namespace OnBoardTests {

namespace {

// The values 0, 1 and 2 index the name arrays below, so their order must match the order of the
// texts in every row.
enum Lang { En, De, Fr };

// Expects the language's English name in any case: "german" gives De, while "de" or an empty
// string falls through to English.
Lang languageOf(const QString &language)
{
    if (language.compare(QLatin1String("German"), Qt::CaseInsensitive) == 0)
        return De;
    if (language.compare(QLatin1String("French"), Qt::CaseInsensitive) == 0)
        return Fr;
    return En;
}

// A range of monitor IDs from first to last with one name pattern: %1 the bank (or the number of
// a single-numbered monitor), %2 the sensor; sensors counts the sensors a bank (0: one number).
struct MonitorRange
{
    // Both ends belong to the range. The name's numbers are counted from first, so moving first
    // renumbers every monitor in the range.
    quint8 first, last;
    // Also the divisor that splits an ID into bank and sensor, which is why 0 has to be handled
    // apart.
    int sensors;
    // One text each for En, De and Fr. A text left out would be a null pointer, which fromUtf8
    // turns into an empty name.
    std::array<const char *, 3> names;
};

// The ranges do not overlap, so the order of the rows does not affect the result; a new row must
// keep clear of the others, as the first match wins. A range of several IDs needs %1 in all three
// texts, one with sensors %2 as well, and a single-ID range has neither.
const MonitorRange kMonitors[] = {
    {0x01, 0x10, 4, {"O2 Sensor Monitor Bank %1 - Sensor %2", "Lambdasonde Bank %1 - Sonde %2",
                     "Sonde à oxygène banc %1 - sonde %2"}},
    {0x21, 0x24, 0, {"Catalyst Monitor Bank %1", "Katalysator Bank %1", "Catalyseur banc %1"}},
    {0x31, 0x34, 0, {"EGR Monitor Bank %1", "Abgasrückführung Bank %1", "Recirculation des gaz (EGR) banc %1"}},
    {0x35, 0x38, 0, {"VVT Monitor Bank %1", "Variable Ventilsteuerung Bank %1", "Distribution variable banc %1"}},
    {0x39, 0x39, 0, {"EVAP Monitor (Cap Off / 0.150\")", "Tankentlüftung (Deckel offen / 0,150\")",
                     "EVAP (bouchon ouvert / 0,150\")"}},
    {0x3A, 0x3A, 0, {"EVAP Monitor (0.090\")", "Tankentlüftung (Leck 0,090\")", "EVAP (fuite 0,090\")"}},
    {0x3B, 0x3B, 0, {"EVAP Monitor (0.040\")", "Tankentlüftung (Leck 0,040\")", "EVAP (fuite 0,040\")"}},
    {0x3C, 0x3C, 0, {"EVAP Monitor (0.020\")", "Tankentlüftung (Leck 0,020\")", "EVAP (fuite 0,020\")"}},
    {0x3D, 0x3D, 0, {"Purge Flow Monitor", "Tankentlüftung Spülstrom", "Débit de purge EVAP"}},
    {0x41, 0x50, 4, {"O2 Sensor Heater Monitor Bank %1 - Sensor %2", "Lambdasondenheizung Bank %1 - Sonde %2",
                     "Chauffage sonde à oxygène banc %1 - sonde %2"}},
    {0x61, 0x64, 0, {"Heated Catalyst Monitor Bank %1", "Beheizter Katalysator Bank %1", "Catalyseur chauffé banc %1"}},
    {0x71, 0x74, 0, {"Secondary Air Monitor %1", "Sekundärluft %1", "Air secondaire %1"}},
    {0x81, 0x84, 0, {"Fuel System Monitor Bank %1", "Kraftstoffsystem Bank %1", "Système de carburant banc %1"}},
    {0x85, 0x86, 0, {"Boost Pressure Control Monitor Bank %1", "Ladedruckregelung Bank %1",
                     "Régulation de suralimentation banc %1"}},
    {0x90, 0x91, 0, {"NOx Absorber Monitor Bank %1", "NOx-Speicherkatalysator Bank %1", "Piège à NOx banc %1"}},
    {0x98, 0x99, 0, {"NOx Catalyst Monitor Bank %1", "NOx-Katalysator Bank %1", "Catalyseur NOx banc %1"}},
    {0xA1, 0xA1, 0, {"Misfire Monitor General Data", "Verbrennungsaussetzer allgemein",
                     "Ratés d'allumage, données générales"}},
    {0xA2, 0xAD, 0, {"Misfire Cylinder %1 Data", "Verbrennungsaussetzer Zylinder %1", "Ratés d'allumage cylindre %1"}},
    {0xB0, 0xB1, 0, {"PM Filter Monitor Bank %1", "Partikelfilter Bank %1", "Filtre à particules banc %1"}},
};

// Test IDs 01 to 0C; 01 to 0A in the oxygen-sensor window's words (its run Text::OxygenSensorTestNames).
const std::array<std::array<const char *, 3>, 12> kTests{{
    {"Rich to lean sensor threshold voltage", "Schwellspannung der Sonde fett nach mager",
     "Tension de seuil de la sonde riche vers pauvre"},
    {"Lean to rich sensor threshold voltage", "Schwellspannung der Sonde mager nach fett",
     "Tension de seuil de la sonde pauvre vers riche"},
    {"Low sensor voltage for switch time calculation", "Niedrige Sondenspannung für die Berechnung der Umschaltzeit",
     "Tension basse de la sonde pour le calcul du temps de basculement"},
    {"High sensor voltage for switch time calculation", "Hohe Sondenspannung für die Berechnung der Umschaltzeit",
     "Tension haute de la sonde pour le calcul du temps de basculement"},
    {"Rich to lean sensor switch time", "Umschaltzeit der Sonde fett nach mager",
     "Temps de basculement de la sonde riche vers pauvre"},
    {"Lean to rich sensor switch time", "Umschaltzeit der Sonde mager nach fett",
     "Temps de basculement de la sonde pauvre vers riche"},
    {"Minimum sensor voltage for test cycle", "Minimale Sondenspannung im Testzyklus",
     "Tension minimale de la sonde pendant le cycle de test"},
    {"Maximum sensor voltage for test cycle", "Maximale Sondenspannung im Testzyklus",
     "Tension maximale de la sonde pendant le cycle de test"},
    {"Time between sensor transitions", "Zeit zwischen Sondenwechseln", "Temps entre les transitions de la sonde"},
    {"Sensor period", "Sondenperiode", "Période de la sonde"},
    {"Average misfire counts for last ten driving cycles", "Mittlere Aussetzer der letzten zehn Fahrzyklen",
     "Ratés moyens des dix derniers cycles de conduite"},
    {"Misfire counts for last/current driving cycles", "Aussetzer im letzten/aktuellen Fahrzyklus",
     "Ratés du dernier cycle / cycle en cours"},
}};

} // namespace

// Finds the range that holds mid, takes its pattern in the wanted language and fills in the
// numbers from the distance to the start of the range. An ID in no range still gets a label, so
// the result is never empty for the rows as they stand.
QString monitorName(quint8 mid, const QString &language)
{
    const Lang lang = languageOf(language);
    for (const MonitorRange &range : kMonitors) {
        if (mid < range.first || mid > range.last)
            continue;
        // The texts hold accents and umlauts, so they must be read as UTF-8; reading them as
        // Latin-1 would garble the German and French names.
        const QString pattern = QString::fromUtf8(range.names[lang]);
        // Counted from 0, hence the + 1 wherever a number is shown.
        const int n = mid - range.first;
        // A single-ID range such as A1 has no placeholder, and calling arg on it would only make
        // Qt log a warning. Otherwise the ID is numbered straight through: A7 is 5 past A2 and
        // becomes cylinder 6.
        if (range.sensors == 0)
            return range.first == range.last ? pattern : pattern.arg(n + 1);
        // IDs run through all sensors of one bank before the next bank starts. For 06, n is 5: 5 /
        // 4 + 1 gives bank 2 and 5 % 4 + 1 gives sensor 2. The first arg fills %1 and the second
        // %2, so bank has to come before sensor.
        return pattern.arg(n / range.sensors + 1).arg(n % range.sensors + 1);
    }
    // An ID in a gap between the ranges is shown by its number, padded to two digits; toUpper is
    // there for the hex letters, so 1f reads "MID $1F".
    return QStringLiteral("MID $%1").arg(mid, 2, 16, QLatin1Char('0')).toUpper();
}

// An empty result means the test ID has no standard name here; unlike monitorName, this leaves the
// substitute label to the caller.
QString testName(quint8 tid, const QString &language)
{
    // Test IDs start at 1 and the table at 0. Without the check, 0 would index before the first
    // row and anything above 12 past the last.
    if (tid < 1 || tid > kTests.size())
        return QString();
    // For example, test 05 reads row 4, the rich to lean switch time.
    return QString::fromUtf8(kTests[tid - 1][languageOf(language)]);
}

} // namespace OnBoardTests
