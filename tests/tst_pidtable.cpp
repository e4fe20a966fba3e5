// The PID table and its readers: a row for a PID the program does not know reaches the catalogue,
// the calculator, the formulas with their byte check, the charts' spans, kelvaro-cli's heading and
// the simulator, and leaves them all when it goes; past 4E it also takes a grid row, the mOByDic's
// records, freeze-frame rows and its second value's bounds; the shipped rows' byte counts agree
// with each other.
#include "LiveTable.h"
#include "common/General.h"
#include "link/AnswerCheck.h"
#include "link/LinkState.h"
#include "link/MobyFrames.h"
#include "livedata/channels/LiveAnswer.h"
#include "livedata/statistics/PIDMinMax.h"
#include "obd/FreezeFrame.h"
#include "obd/ObdState.h"
#include "obd/PIDCalcs.h"
#include "obd/PidCatalogue.h"
#include "obd/PidTable.h"
#include "platform/RegionalNumbers.h"
#include "sim/LiveData.h"
#include "tools/calculator/CalculatorPids.h"

#include <QtTest>

namespace {

constexpr quint8 kNewPid = 0x4F;
constexpr int kNameText = 990;

// A pressure over A and B, a tenth of a bar each, in PSI for US units.
const PidTable::Formula kNewFormula{[](const PidTable::DataBytes &d) { return (256 * d[0] + d[1]) / 10.0; },
                                    [](const PidTable::DataBytes &d) { return (256 * d[0] + d[1]) * 1.45038; },
                                    PidTable::Fmt::R1, PidTable::Fmt::R1, "bar", "PSI", nullptr, 2};
const PidTable::Spans kNewSpans{{0, 300}, {0, 4350}, std::nullopt};
const PidTable::Row kNewRow{kNewPid, kNameText, -1, -1, -1, PidTable::Naming::Plain, 0, "A", &kNewFormula, nullptr, 2, 2, &kNewSpans};

// Two percentages in A and B, the second spanning apart: a two-value PID of one byte a value.
const PidTable::Formula kPercentOf[2]{
    {[](const PidTable::DataBytes &d) { return d[0] / 2.55; }, [](const PidTable::DataBytes &d) { return d[0] / 2.55; },
     PidTable::Fmt::Plain, PidTable::Fmt::Plain, "%", "%", nullptr, 1},
    {[](const PidTable::DataBytes &d) { return d[1] / 2.55; }, [](const PidTable::DataBytes &d) { return d[1] / 2.55; },
     PidTable::Fmt::Plain, PidTable::Fmt::Plain, "%", "%", nullptr, 2}};
const PidTable::Spans kPairSpans{{0, 100}, {0, 100}, PidTable::Span{-50, 50}};
PidTable::Row pairRow(quint8 pid)
{
    return {pid, kNameText, -1, -1, -1, PidTable::Naming::Plain, 0, "A", &kPercentOf[0], &kPercentOf[1], 2, 1, &kPairSpans};
}

QString request(const char *service, int pid) { return QLatin1String(service) + PidCatalogue::pidCode(quint8(pid)); }

QStringList entryTexts(const QList<PidCatalogue::Entry> &entries)
{
    QStringList texts;
    for (const PidCatalogue::Entry &e : entries)
        texts << e.code + QLatin1Char('|') + e.letter + QLatin1Char('|') + e.text;
    return texts;
}

// The live value of an answer "41 4F" with the data bytes given, as the live runs read it.
QString liveValue(const QByteArray &data)
{
    TimeoutFlag = false;
    AnswerUnitsDisagree = false;
    RxBuf.fill(0);
    RxBuf[1] = 0x41;
    RxBuf[2] = kNewPid;
    for (qsizetype i = 0; i < data.size(); ++i)
        RxBuf[3 + i] = quint8(data[i]);
    AnswerBytes = int(2 + data.size());
    return LiveAnswer::value(QStringLiteral("014F"), true);
}

} // namespace

class tst_PidTable : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void newRowReachesEveryReader();
    void rowPastTheShippedPids_data();
    void rowPastTheShippedPids();
    void shippedRowsAgreeOnTheirBytes();
};

void tst_PidTable::initTestCase()
{
    Lang[kNameText] = QStringLiteral("Boost pressure");
    PIDSupported.fill(false);
    PIDSupported[kNewPid] = true;
}

void tst_PidTable::newRowReachesEveryReader()
{
    const QString point = RegionalNumbers::decimalPoint();
    const PIDCalcs::DataBytes data{0x01, 0x02, 0, 0}; // 258: 25.8 bar
    const QString newEntry = QStringLiteral("4F|A|4F Boost pressure");
    {
        const PidTable::Extension added(kNewRow);

        QCOMPARE(PidCatalogue::nameTextOf(kNewPid), kNameText);
        QCOMPARE(entryTexts(PidCatalogue::entriesOf(PIDSupported)), QStringList{newEntry});
        QVERIFY(PidCatalogue::opensLiveWindow(kNewPid));
        QVERIFY(entryTexts(CalculatorPids::entries([](quint8 pid) { return PidCatalogue::gridName(pid, PidCatalogue::Layout::TwoBanks); }))
                    .contains(newEntry));
        QVERIFY(CalculatorPids::takesTwoBytes(kNewPid));

        QCOMPARE(PIDCalcs::valueText(kNewPid, data, PIDCalcs::Units::Metric, true, point), QStringLiteral("25") + point + QStringLiteral("8"));
        QCOMPARE(PIDCalcs::valueText(kNewPid, data, PIDCalcs::Units::US, true, point), QStringLiteral("374") + point + QStringLiteral("2"));
        QCOMPARE(PIDCalcs::unitText(kNewPid, PIDCalcs::Units::US, true, false), QStringLiteral("PSI"));
        QCOMPARE(PIDCalcs::dataBytes(kNewPid, true), 2);
        // The byte check: one data byte is no value of a two-byte formula.
        QCOMPARE(liveValue(QByteArray("\x01", 1)), QString());
        QCOMPARE(liveValue(QByteArray("\x01\x02", 2)), PIDCalcs::valueText(kNewPid, data, PIDCalcs::currentUnits(), true, point));

        QCOMPARE(Cli::liveHeading(Cli::liveRequest(QStringLiteral("014F"))),
                 QStringLiteral("014F Boost pressure (") + PIDCalcs::unitText(kNewPid, PIDCalcs::currentUnits(), true, false) + QLatin1Char(')'));

        QVERIFY(sim::isLivePid(kNewPid));
        QCOMPARE(sim::liveData(kNewPid, 7).size(), 2);

        InitMINMAX(PIDCalcs::Units::US);
        QCOMPARE(displayBounds(kNewPid, true), (DisplayBounds{0, 4350}));
        InitMINMAX(PIDCalcs::Units::Metric);
        QCOMPARE(displayBounds(kNewPid, true), (DisplayBounds{0, 300}));
    }
    // Gone with its row.
    QCOMPARE(PidCatalogue::nameTextOf(kNewPid), -1);
    QVERIFY(PidCatalogue::entriesOf(PIDSupported).isEmpty());
    QVERIFY(!PidCatalogue::opensLiveWindow(kNewPid));
    QCOMPARE(PIDCalcs::valueText(kNewPid, data, PIDCalcs::Units::Metric, true, point), QString());
    QCOMPARE(Cli::liveHeading(Cli::liveRequest(QStringLiteral("014F"))), QStringLiteral("014F PID 4F"));
    QVERIFY(!sim::isLivePid(kNewPid));
    InitMINMAX(PIDCalcs::Units::Metric);
    QCOMPARE(displayBounds(kNewPid, true), DisplayBounds{});
}

void tst_PidTable::rowPastTheShippedPids_data()
{
    QTest::addColumn<int>("pid");
    QTest::addColumn<int>("grid"); // -1: none
    QTest::newRow("4F, after 4E") << 0x4F << 4;
    QTest::newRow("50, the last of that grid") << 0x50 << 4;
    QTest::newRow("51, the first of the grid beside it") << 0x51 << 5;
    QTest::newRow("5F, the last the grids hold") << 0x5F << 5;
    QTest::newRow("61, past the grids") << 0x61 << -1;
}

void tst_PidTable::rowPastTheShippedPids()
{
    QFETCH(int, pid);
    QFETCH(int, grid);
    const QString lastPage = PidCatalogue::pageCaption(2);
    {
        const PidTable::Extension added(pairRow(quint8(pid)));

        // Its grid lists it in PID order, and shows; past the grids, nothing changes there.
        const std::optional<PidCatalogue::GridCell> cell = PidCatalogue::cellOf(quint8(pid));
        QCOMPARE(cell.has_value(), grid >= 0);
        if (cell) {
            QCOMPARE(cell->grid, grid);
            QCOMPARE(PidCatalogue::pidAt(grid, cell->row), std::optional<quint8>(quint8(pid)));
            QVERIFY(cell->row == 1 || *PidCatalogue::pidAt(grid, cell->row - 1) < pid);
            QVERIFY(PidCatalogue::pidAt(grid, cell->row + 1).value_or(0xFF) > pid);
            QVERIFY(PidCatalogue::gridShown(grid));
        } else {
            QCOMPARE(PidCatalogue::pageCaption(2), lastPage);
        }

        // The mOByDic's record of one unit: the service, the PID and two data bytes, and in
        // service 02 the frame number as well.
        QVERIFY(Moby::isListed(request("01", pid)));
        QCOMPARE(Moby::recordLength(request("01", pid), QStringLiteral("NOCAN")), 10);
        QVERIFY(Moby::isListed(request("02", pid)));
        QCOMPARE(Moby::recordLength(request("02", pid), QStringLiteral("NOCAN")), 12);
        QCOMPARE(Moby::recordLength(request("01", pid), QStringLiteral("CAN11")), 14);

        QVERIFY(FreezeFrame::hasRows(quint8(pid)));
        InitMINMAX(PIDCalcs::Units::Metric);
        QCOMPARE(displayBounds(pid, false), (DisplayBounds{-50, 50}));
    }
    QVERIFY(!PidCatalogue::hasRow(quint8(pid)));
    QCOMPARE(PidCatalogue::pageCaption(2), lastPage);
    QVERIFY(!Moby::isListed(request("01", pid)));
    QCOMPARE(Moby::recordLength(request("01", pid), QStringLiteral("NOCAN")), 0);
    QCOMPARE(FreezeFrame::hasRows(quint8(pid)), pid <= 0x50); // 4F and 50 by the service's numbering
    InitMINMAX(PIDCalcs::Units::Metric);
    QCOMPARE(displayBounds(pid, false), DisplayBounds{});
}

void tst_PidTable::shippedRowsAgreeOnTheirBytes()
{
    // A row's three byte counts answer three questions, but a value answer must hold what its
    // formulas read, and the calculator's bytes are one value's share of it.
    for (const PidTable::Row *row : PidTable::rows()) {
        const QByteArray pid = QByteArray::number(row->pid, 16);
        if (PidTable::offered(*row))
            QVERIFY2(row->nameText >= 0, pid.constData());
        if (row->answerBytes == 0)
            continue;
        QVERIFY2(row->first && row->first->metric, pid.constData());
        QVERIFY2(row->first->reads <= row->answerBytes, pid.constData());
        if (row->second) {
            QVERIFY2(row->second->reads <= row->answerBytes, pid.constData());
            QCOMPARE(row->typedBytes * 2, row->answerBytes);
        } else {
            QCOMPARE(row->typedBytes, row->answerBytes);
        }
    }
}

QTEST_MAIN(tst_PidTable)
#include "tst_pidtable.moc"
