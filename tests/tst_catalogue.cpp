// The supported-PID catalogue on its own: grid places, names by text position and sensor layout,
// the selector entries with their value letters, and what the live-value windows may open.
// Every text n of the table reads "<n>", so the expectations show positions.
#include "common/General.h"
#include "obd/PidCatalogue.h"
#include "obd/PidTable.h"

#include <QtTest>

using namespace PidCatalogue;

// Checks the PID catalogue as plain functions, without a car or a window. The start-up slot fills
// the shared text table with position markers, and every later expectation compares against those
// markers, so a wrong text number shows up as a wrong "<n>". The data-driven slots feed PIDs,
// mostly with a bank layout, into the lookup functions. The other slots walk whole ranges to check
// that grids, PID table, selector entries and letters read back from text agree with one another.
Q_DECLARE_METATYPE(PidCatalogue::Layout)

namespace {

constexpr Layout kTwo = Layout::TwoBanks, kFour = Layout::FourBanks;

// Builds the marker that initTestCase stores at position n, so t(490) is "<490>". The data slots
// call this instead of reading the table, which keeps expected values independent of what the
// catalogue looks up.
QString t(int n) { return QStringLiteral("<%1>").arg(n); }

// "text|letter" for each entry.
QStringList described(const QList<Entry> &entries)
{
    QStringList all;
    for (const Entry &e : entries)
        all << e.text + QLatin1Char('|') + e.letter;
    return all;
}

// Support flags indexed directly by PID, so index 0 and everything above 0x4E stay false. The
// range includes 0x1D, which makes the array overload of entriesOf choose the four-bank layout.
std::array<bool, 257> allUpTo4E()
{
    std::array<bool, 257> supported{};
    for (int pid = 1; pid <= 0x4E; ++pid)
        supported[pid] = true;
    return supported;
}

} // namespace

// QtTest finds the private slots through the meta-object, runs initTestCase before the others, and
// pairs each test with its table by the _data suffix. Renaming one half of such a pair leaves the
// test without its rows.
class tst_Catalogue : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void gridPlacesAndNameTexts_data();
    void gridPlacesAndNameTexts();
    void gridsHoldEveryPidOfTheTable();
    void namesByLayout_data();
    void namesByLayout();
    void entriesOfOnePid_data();
    void entriesOfOnePid();
    void entryCounts();
    void lettersReadBackFromTheText();
    void lettersOfTypedTexts_data();
    void lettersOfTypedTexts();
    void liveWindows_data();
    void liveWindows();
    void valueNames();
};

void tst_Catalogue::initTestCase()
{
    // Overwrites the global table in place, up to its own size. The catalogue's names come out as
    // markers only because this has run first.
    for (int n = 0; n < int(Lang.size()); ++n)
        Lang[n] = t(n);
}

void tst_Catalogue::gridPlacesAndNameTexts_data()
{
    QTest::addColumn<int>("pid");
    QTest::addColumn<int>("grid"); // -1: no row
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("nameText");
    QTest::newRow("01") << 0x01 << 0 << 1 << 479;
    QTest::newRow("10, last of the first grid") << 0x10 << 0 << 16 << 494;
    QTest::newRow("11") << 0x11 << 1 << 1 << 495;
    QTest::newRow("1F") << 0x1F << 1 << 15 << 509;
    // A skipped PID uses up neither a row nor a text number: 1F has text 509 and 21 has 510. The
    // offset from PID to text therefore drops by one at each gap: 0x1F is 31 + 478, 0x21 is 33 +
    // 477, 0x41 is 65 + 476.
    QTest::newRow("21, after the skipped 20") << 0x21 << 2 << 1 << 510;
    QTest::newRow("31") << 0x31 << 3 << 1 << 526;
    QTest::newRow("3F") << 0x3F << 3 << 15 << 540;
    QTest::newRow("41, after the skipped 40") << 0x41 << 4 << 1 << 541;
    QTest::newRow("4E") << 0x4E << 4 << 14 << 554;
    QTest::newRow("00") << 0x00 << -1 << 0 << -1;
    QTest::newRow("20") << 0x20 << -1 << 0 << -1;
    QTest::newRow("40") << 0x40 << -1 << 0 << -1;
    QTest::newRow("4F") << 0x4F << -1 << 0 << -1;
}

void tst_Catalogue::gridPlacesAndNameTexts()
{
    QFETCH(int, pid);
    QFETCH(int, grid);
    QFETCH(int, row);
    QFETCH(int, nameText);
    QCOMPARE(nameTextOf(quint8(pid)), nameText);
    const std::optional<GridCell> cell = cellOf(quint8(pid));
    QCOMPARE(cell.has_value(), grid >= 0);
    // Rows expecting grid -1 end here, since an empty cell must not be dereferenced below.
    if (!cell)
        return;
    QCOMPARE(cell->grid, grid);
    QCOMPARE(cell->row, row);
    // The reverse lookup has to lead back to the same PID, so cellOf and pidAt cannot drift apart.
    QCOMPARE(pidAt(grid, row), std::optional<quint8>(quint8(pid)));
}

void tst_Catalogue::gridsHoldEveryPidOfTheTable()
{
    // A PID the table gains past what the grids hold fails here: it needs another grid page.
    QList<quint8> listed;
    // Rows count from 1 and a grid ends at its first empty place. A hole in the middle would cut
    // the list short and fail the comparison.
    for (int grid = 0; grid < kGridCount; ++grid)
        for (int row = 1; pidAt(grid, row); ++row)
            listed << *pidAt(grid, row);
    QList<quint8> asked;
    for (const PidTable::Row *row : PidTable::rows())
        if (PidTable::askedOfTheCar(*row))
            asked << row->pid;
    // List equality includes order, so the table's asked PIDs must come in the same sequence as
    // the grids, not merely be the same set.
    QCOMPARE(listed, asked);
}

void tst_Catalogue::namesByLayout_data()
{
    QTest::addColumn<int>("pid");
    // Layout travels through QMetaType between addColumn and QFETCH, which is what the declaration
    // at the top of the file provides for.
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<QString>("grid");
    QTest::newRow("0C") << 0x0C << kFour << t(490);
    QTest::newRow("06 two banks") << 0x06 << kTwo << t(484) + " (B1)";
    QTest::newRow("06 four banks") << 0x06 << kFour << t(484) + " (B1+B3)";
    QTest::newRow("08 two banks: its own text") << 0x08 << kTwo << t(486) + " (B2)";
    QTest::newRow("09 four banks") << 0x09 << kFour << t(487) + " (B2+B4)";
    QTest::newRow("14 sensor 1 alike") << 0x14 << kFour << t(466) + " (B1S1)";
    QTest::newRow("16 two banks") << 0x16 << kTwo << t(466) + " (B1S3)";
    // The same PID names a different sensor in each layout: 16 is bank 1 sensor 3 with two banks,
    // but bank 2 sensor 1 with four.
    QTest::newRow("16 four banks") << 0x16 << kFour << t(466) + " (B2S1)";
    QTest::newRow("18 two banks") << 0x18 << kTwo << t(466) + " (B2S1)";
    QTest::newRow("26 four banks") << 0x26 << kFour << t(515) + " (B2S1)";
    QTest::newRow("3B four banks") << 0x3B << kFour << t(536) + " (B4S2)";
    QTest::newRow("3B two banks") << 0x3B << kTwo << t(536) + " (B2S4)";
}

void tst_Catalogue::namesByLayout()
{
    QFETCH(int, pid);
    QFETCH(Layout, layout);
    QFETCH(QString, grid);
    QCOMPARE(gridName(quint8(pid), layout), grid);
    // At load the sensor rows 14-1B keep their own texts, in the two-bank layout.
    if (pid >= 0x14 && pid <= 0x1B)
        QCOMPARE(loadName(quint8(pid)), t(nameTextOf(quint8(pid))) + sensorSuffix(quint8(pid), kTwo));
    else
        QCOMPARE(loadName(quint8(pid)), gridName(quint8(pid), kTwo));
}

void tst_Catalogue::entriesOfOnePid_data()
{
    QTest::addColumn<int>("pid");
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("0C") << 0x0C << kTwo << QStringList{"0C " + t(490) + "|A"};
    QTest::newRow("4E") << 0x4E << kFour << QStringList{"4E " + t(554) + "|A"};
    // One row for each PID that offers no selector entry. The number is padded to two hex digits
    // to keep the row names distinct, so 0x01 reads "01 gives none".
    for (int pid : {0x01, 0x02, 0x03, 0x12, 0x13, 0x1C, 0x1D, 0x1E, 0x20, 0x40, 0x4F})
        QTest::newRow(qPrintable(QStringLiteral("%1 gives none").arg(pid, 2, 16, QChar('0')))) << pid << kFour
                                                                                              << QStringList{};
    QTest::newRow("06 two banks") << 0x06 << kTwo << QStringList{"06 " + t(484) + " (B1)|A"};
    QTest::newRow("06 four banks") << 0x06 << kFour << QStringList{"06 " + t(484) + " (B1)|A", "06 " + t(484) + " (B3)|B"};
    // The selector differs from the grid here: the grid shows 08 under its own text 486, while its
    // entries use 484, the text of 06.
    QTest::newRow("08 takes the name of 06") << 0x08 << kFour
                                             << QStringList{"08 " + t(484) + " (B2)|A", "08 " + t(484) + " (B4)|B"};
    QTest::newRow("09 takes the name of 07") << 0x09 << kTwo << QStringList{"09 " + t(485) + " (B2)|A"};
    QTest::newRow("14 four banks, sensor 1") << 0x14 << kFour
                                             << QStringList{"14 " + t(821) + " (B1S1)|A", "14 " + t(484) + " (B1S1)|B"};
    QTest::newRow("16 two banks") << 0x16 << kTwo
                                  << QStringList{"16 " + t(821) + " (B1S3)|A", "16 " + t(484) + " (B1S3)|B"};
    // With four banks the values of 16 get the letters C and D, while the same PID with two banks
    // gets A and B. The letter thus depends on PID and layout together.
    QTest::newRow("16 four banks") << 0x16 << kFour
                                   << QStringList{"16 " + t(821) + " (B2S1)|C", "16 " + t(484) + " (B2S1)|D"};
    QTest::newRow("26 four banks") << 0x26 << kFour
                                   << QStringList{"26 " + t(820) + " (B2S1)|C", "26 " + t(513) + " (B2S1)|D"};
    QTest::newRow("2A two banks") << 0x2A << kTwo
                                  << QStringList{"2A " + t(820) + " (B2S3)|A", "2A " + t(513) + " (B2S3)|B"};
    QTest::newRow("35 four banks, sensor 2") << 0x35 << kFour
                                             << QStringList{"35 " + t(820) + " (B1S2)|A", "35 " + t(529) + " (B1S2)|B"};
}

void tst_Catalogue::entriesOfOnePid()
{
    QFETCH(int, pid);
    QFETCH(Layout, layout);
    QFETCH(QStringList, entries);
    QCOMPARE(described(entriesOf(quint8(pid), layout)), entries);
}

void tst_Catalogue::entryCounts()
{
    std::array<bool, 257> supported = allUpTo4E();
    // Worked out: of the 78 PIDs, 10 give no entry, 40 give one, and 28 are named by layout. Those
    // 28 are 4 fuel trims and 24 sensors with two entries each. Four banks give 40 + 4 * 2 + 24 *
    // 2 = 96.
    QCOMPARE(entriesOf(supported).size(), 96); // 1D is among them: four banks
    supported[0x1D] = false;
    // Without 1D the two-bank layout applies and each fuel trim falls back to one entry: 40 + 4 +
    // 48 = 92.
    QCOMPARE(entriesOf(supported).size(), 92);
    supported[0x20] = supported[0x40] = true; // the bitmaps add nothing
    QCOMPARE(entriesOf(supported).size(), 92);

    std::array<bool, 257> twoValued{};
    for (int pid = 1; pid <= 0x4E; ++pid)
        twoValued[pid] = isLayoutNamed(quint8(pid));
    // Only the layout-named PIDs are set, and 1D is not among them, so two banks apply: 4 + 48 =
    // 52.
    QCOMPARE(entriesOf(twoValued).size(), 52);
    twoValued[0x1D] = true;
    // 1D has no entry of its own. The four extra entries are the second values that the fuel trims
    // gain with four banks.
    QCOMPARE(entriesOf(twoValued).size(), 56);

    // Simulation's four PIDs, in PID order.
    std::array<bool, 257> simulated{};
    // Set out of order on purpose of the check below: the entries must follow the PID index, not
    // the order of assignment.
    simulated[0x10] = simulated[0x05] = simulated[0x0D] = simulated[0x0C] = true;
    QCOMPARE(described(entriesOf(simulated)),
             (QStringList{"05 " + t(483) + "|A", "0C " + t(490) + "|A", "0D " + t(491) + "|A", "10 " + t(494) + "|A"}));
}

void tst_Catalogue::lettersReadBackFromTheText()
{
    // Whoever reads an entry by its text alone finds the letter it was built with.
    for (Layout layout : {kTwo, kFour})
        for (int pid = 1; pid <= 0x4E; ++pid)
            for (const Entry &e : entriesOf(quint8(pid), layout)) {
                // codeOf and letterOf receive no layout, so the text must carry enough to recover
                // both. For 16 the suffix decides: (B1S3) reads back as A and (B2S1) as C.
                QCOMPARE(codeOf(e.text), e.code);
                QCOMPARE(letterOf(e.text), std::optional<QString>(e.letter));
            }
    // The voltage entry belongs to no PID in the loop above, so its letter and its exact text are
    // checked separately.
    QCOMPARE(letterOf(voltageEntry().text), std::optional<QString>("A"));
    QCOMPARE(voltageEntry().text, "FF " + t(465) + " ELM327");
}

void tst_Catalogue::lettersOfTypedTexts_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("letter"); // "" for none
    QTest::newRow("18 with the two-bank suffix of 16's four-bank name") << "18 " + t(821) + " (B2S1)" << "A";
    QTest::newRow("16 with the same name part") << "16 " + t(821) + " (B2S1)" << "C";
    QTest::newRow("1B second value, four banks") << "1B " + t(484) + " (B4S2)" << "D";
    QTest::newRow("15 has no four-bank name") << "15 " + t(821) + " (B1S2)" << "A";
    QTest::newRow("07 bank 3") << "07 " + t(485) + " (B3)" << "B";
    QTest::newRow("08 bank 4") << "08 " + t(484) + " (B4)" << "B";
    // For 08 the suffix (B4) selects B. (B3) is a suffix of 06 and 07, so it does not count as the
    // second value and the letter is A.
    QTest::newRow("08 ending in (B3) is bank 2") << "08 " + t(484) + " (B3)" << "A";
    QTest::newRow("14 with a foreign name") << "14 Lambda (B1S1)" << "";
    // The name part has to fit the PID: 821 is accepted for 14 to 1B, whereas the 24 group uses
    // 820, so no letter results.
    QTest::newRow("24 with the name of 14") << "24 " + t(821) + " (B1S1)" << "";
    // With a single value there is nothing to tell apart, so the name is not checked and the
    // letter is A.
    QTest::newRow("a one-value PID") << "0C anything" << "A";
}

void tst_Catalogue::lettersOfTypedTexts()
{
    QFETCH(QString, entry);
    QFETCH(QString, letter);
    // An empty cell in the table stands for nullopt. An optional holding an empty string would not
    // pass as "no letter".
    QCOMPARE(letterOf(entry), letter.isEmpty() ? std::nullopt : std::optional<QString>(letter));
}

void tst_Catalogue::liveWindows_data()
{
    QTest::addColumn<int>("pid");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("asksTwoBanks");
    QTest::addColumn<bool>("asksFourBanks");
    QTest::newRow("03") << 0x03 << false << false << false;
    QTest::newRow("04") << 0x04 << true << false << false;
    // A fuel trim holds one value with two banks and two with four, so only the four-bank layout
    // has to ask which one to show. The sensor PIDs carry two values in either layout and ask in
    // both.
    QTest::newRow("06 fuel trim") << 0x06 << true << false << true;
    QTest::newRow("09 fuel trim") << 0x09 << true << false << true;
    QTest::newRow("11") << 0x11 << true << false << false;
    QTest::newRow("12") << 0x12 << false << false << false;
    QTest::newRow("13") << 0x13 << false << false << false;
    QTest::newRow("14") << 0x14 << true << true << true;
    QTest::newRow("1B") << 0x1B << true << true << true;
    QTest::newRow("1C") << 0x1C << false << false << false;
    QTest::newRow("1E") << 0x1E << false << false << false;
    QTest::newRow("1F") << 0x1F << true << false << false;
    QTest::newRow("21") << 0x21 << true << false << false;
    QTest::newRow("24") << 0x24 << true << true << true;
    QTest::newRow("3B") << 0x3B << true << true << true;
    QTest::newRow("3C") << 0x3C << true << false << false;
    QTest::newRow("41") << 0x41 << true << false << false;
    QTest::newRow("4E") << 0x4E << true << false << false;
    QTest::newRow("4F") << 0x4F << false << false << false;
}

void tst_Catalogue::liveWindows()
{
    QFETCH(int, pid);
    QFETCH(bool, opens);
    QFETCH(bool, asksTwoBanks);
    QFETCH(bool, asksFourBanks);
    QCOMPARE(opensLiveWindow(quint8(pid)), opens);
    QCOMPARE(asksValue(quint8(pid), kTwo), asksTwoBanks);
    QCOMPARE(asksValue(quint8(pid), kFour), asksFourBanks);
}

void tst_Catalogue::valueNames()
{
    using Pair = std::optional<std::pair<QString, QString>>;
    // For fuel trims both bank names come back even with two banks, although entriesOf offers only
    // the first there. The class qualifier is needed because the plain name would find this test
    // slot.
    QCOMPARE(PidCatalogue::valueNames(0x06, kTwo), Pair({t(484) + " (B1)", t(484) + " (B3)"}));
    QCOMPARE(PidCatalogue::valueNames(0x09, kFour), Pair({t(485) + " (B2)", t(485) + " (B4)"}));
    QCOMPARE(PidCatalogue::valueNames(0x15, kTwo), Pair({t(821) + " (B1S2)", t(484) + " (B1S2)"}));
    QCOMPARE(PidCatalogue::valueNames(0x2B, kTwo), Pair({t(820) + " (B2S4)", t(513) + " (B2S4)"}));
    QCOMPARE(PidCatalogue::valueNames(0x3B, kFour), Pair({t(820) + " (B4S2)", t(529) + " (B4S2)"}));
    // A one-value PID has no pair to choose from and yields an empty optional, not a pair of empty
    // strings.
    QCOMPARE(PidCatalogue::valueNames(0x0C, kFour), Pair());
}

QTEST_GUILESS_MAIN(tst_Catalogue)
#include "tst_catalogue.moc"
