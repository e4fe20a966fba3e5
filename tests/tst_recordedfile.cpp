// The recorded-data file on files alone: the lines the writer puts down, what the reader accepts,
// refuses and makes of short, broken or endless files, the separators of every region, the Data
// folder's names, and the channel names, units and bounds of a header. Every text n of the table
// reads "<n>".
#include "common/General.h"
#include "livedata/recordings/RecordedChannels.h"
#include "livedata/recordings/RecordedDataFile.h"
#include "livedata/recordings/RecordingFiles.h"
#include "livedata/statistics/PIDMinMax.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "support/FileSizeLimit.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QRandomGenerator>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>
#include <bit>
#include <charconv>
#include <cmath>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

QString t(int n) { return QStringLiteral("<%1>").arg(n); }

using namespace TestFiles;

// Sample lines of n samples: channel c of sample j at time 100 j + c, value 1000 j + c.
QStringList sampleLines(int n)
{
    QStringList lines;
    for (int j = 1; j <= n; ++j)
        for (int c = 1; c <= 4; ++c)
            lines << QString::number(100 * j + c) << QString::number(1000 * j + c);
    return lines;
}

// The two-sample run on 0D, 11, 14 (B1S1) and 06 (B3).
void fillExampleRun(Recording &rec)
{
    const double times[2][4] = {{12, 25, 37, 49}, {62, 75, 87, 99}};
    const double values[2][4] = {{500, 745, 45, 156}, {625, 1234.5, -250, 0}};
    for (int j = 1; j <= 2; ++j)
        for (int c = 1; c <= 4; ++c) {
            rec.channel(c).time[j] = times[j - 1][c - 1];
            rec.channel(c).value[j] = values[j - 1][c - 1];
        }
    rec.sampleCount = 2;
}

} // namespace

class tst_RecordedFile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void writesTheRunLineByLine();
    void writesTheRegionalSeparatorAndReadsBoth();
    void everyRegionWritesASeparatorTheReaderTakes_data();
    void everyRegionWritesASeparatorTheReaderTakes();
    void unusedChannelKeepsTheHeaderPlaces();
    void failedWriteKeepsTheOldFile();
    void readsAFileBackAsItWasWritten();
    void largestNumbersReadBack();
    void numbersAsTheToolkitWritesThem_data();
    void numbersAsTheToolkitWritesThem();
    void randomNumbersAsTheToolkitWritesThem();
    void plainLinesReadAsTheGeneralParser();
    void progressComesEveryBlock();
    void reads_data();
    void reads();
    void failedLoadShowsNoRecording();
    void linesLongerThanTheFormatHoldsFail_data();
    void linesLongerThanTheFormatHoldsFail();
    void onlyRegularFilesAreOpened();
    void firstLine();
    void resolvesNamesInsideTheDataFolder_data();
    void resolvesNamesInsideTheDataFolder();
    void storesChosenFiles();
    void channelNames_data();
    void channelNames();
    void channelUnitsAndBounds();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Recording> m_rec;
    QString path(const QString &name) const { return m_dir->filePath(name); }
};

void tst_RecordedFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    ProgramFolder::setPath(m_dir->path());
    QDir(m_dir->path()).mkdir(QStringLiteral("Data"));
    Settings::clearAll();
    m_rec = std::make_unique<Recording>();
    QLocale::setDefault(QLocale::c());
}

void tst_RecordedFile::cleanup()
{
    QLocale::setDefault(QLocale::c());
}

void tst_RecordedFile::writesTheRunLineByLine()
{
    fillExampleRun(*m_rec);
    const QString header = RecordedDataFile::header({"0D", "11", "14", "06"}, {"A", "A", "A", "B"}, 2);
    QCOMPARE(header, QStringLiteral("0DA11A14A06B2"));
    QList<int> progress;
    const auto outcome = RecordedDataFile::write(path("run.obd2met"), *m_rec, header, 2,
                                                 [&](int line) { progress << line; });
    QVERIFY(outcome.ok);
    QCOMPARE(contents(path("run.obd2met")),
             QByteArray("0DA11A14A06B2\r\n"
                        "12\r\n500\r\n25\r\n745\r\n37\r\n45\r\n49\r\n156\r\n"
                        "62\r\n625\r\n75\r\n1234.5\r\n87\r\n-250\r\n99\r\n0\r\n"));
    QCOMPARE(progress.size(), 16);
    QCOMPARE(progress.last(), 16);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"run.obd2met"});
}

void tst_RecordedFile::writesTheRegionalSeparatorAndReadsBoth()
{
    fillExampleRun(*m_rec);
    m_rec->channel(2).value[2] = std::nullopt; // no value came
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QVERIFY(RecordedDataFile::write(path("de.obd2met"), *m_rec, "0DA11A14A06B2", 2).ok);
    const QList<QByteArray> lines = contents(path("de.obd2met")).split('\n');
    QCOMPARE(lines.at(12), QByteArray("\r")); // the empty value of channel 2, sample 2
    QVERIFY(!contents(path("de.obd2met")).contains('.'));

    writeFile(path("mixed.obd2met"), fileOf("0DA11A14A06B1", {"12,5", "1234,5", "25.5", "7.45", "37", "", "49", "x"}));
    QLocale::setDefault(QLocale::c());
    QVERIFY(RecordedDataFile::read(path("mixed.obd2met"), *m_rec));
    QCOMPARE(m_rec->channel(1).time[1], 12.5);
    QCOMPARE(m_rec->channel(1).value[1], std::optional<double>(1234.5));
    QCOMPARE(m_rec->channel(2).time[1], 25.5);
    QCOMPARE(m_rec->channel(2).value[1], std::optional<double>(7.45));
    QCOMPARE(m_rec->channel(3).value[1], std::nullopt); // empty line
    QCOMPARE(m_rec->channel(4).value[1], std::nullopt); // not a number
}

void tst_RecordedFile::everyRegionWritesASeparatorTheReaderTakes_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QByteArray>("line"); // of 4530.5
    QTest::newRow("C") << QLocale::c() << QByteArray("4530.5");
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << QByteArray("4530,5");
    // Their separator is not a single-byte character: the point.
    QTest::newRow("Persian") << QLocale(QLocale::Persian, QLocale::Iran) << QByteArray("4530.5");
    QTest::newRow("Arabic") << QLocale(QLocale::Arabic, QLocale::Egypt) << QByteArray("4530.5");
}

void tst_RecordedFile::everyRegionWritesASeparatorTheReaderTakes()
{
    QFETCH(QLocale, locale);
    QFETCH(QByteArray, line);
    QLocale::setDefault(locale);
    m_rec->channel(1).time[1] = 12;
    m_rec->channel(1).value[1] = 4530.5;
    m_rec->channel(2).time[1] = 0.25;
    QVERIFY(RecordedDataFile::write(path("r.obd2met"), *m_rec, "0DA11A14A06B1", 1).ok);
    QCOMPARE(contents(path("r.obd2met")).split('\n').at(2), line + '\r');
    Recording back;
    QVERIFY(RecordedDataFile::read(path("r.obd2met"), back));
    QCOMPARE(back.channel(1).value[1], std::optional<double>(4530.5));
    QCOMPARE(back.channel(2).time[1], 0.25);
}

void tst_RecordedFile::unusedChannelKeepsTheHeaderPlaces()
{
    const QString header = RecordedDataFile::header({"0C", "", "05", "10"}, {"A", "", "A", "A"}, 7);
    QCOMPARE(header, QStringLiteral("0CA---05A10A7"));
    QCOMPARE(RecHeader::sampleCount(header), std::optional<int>(7));
    QCOMPARE(RecHeader::pidCode(header, 3), QStringLiteral("05"));
    QCOMPARE(RecordedChannels::pidOf(RecHeader::pidCode(header, 2)), std::nullopt);
}

void tst_RecordedFile::failedWriteKeepsTheOldFile()
{
    const QString target = path("Data/Trip.obd2met");
    writeFile(target, "old recording\r\n");
    for (int j = 1; j <= 4000; ++j)
        for (int c = 1; c <= 4; ++c) {
            m_rec->channel(c).time[j] = 100000 + j;
            m_rec->channel(c).value[j] = 123456 + j;
        }
    RecordedDataFile::Outcome outcome;
    {
        FileSizeLimit limit(16 * 1024);
        outcome = RecordedDataFile::write(target, *m_rec, "0CA0DA05A10A4000", 4000);
    }
    QVERIFY(!outcome.ok);
    QVERIFY(!outcome.error.isEmpty());
    QCOMPARE(contents(target), QByteArray("old recording\r\n"));
    QCOMPARE(QDir(path("Data")).entryList(QDir::Files | QDir::Hidden), QStringList{"Trip.obd2met"});

    // A folder that does not exist cannot take the file: the error, and nothing made.
    outcome = RecordedDataFile::write(path("missing/Trip.obd2met"), *m_rec, "0CA0DA05A10A1", 1);
    QVERIFY(!outcome.ok);
    QVERIFY(!outcome.error.isEmpty());
}

void tst_RecordedFile::readsAFileBackAsItWasWritten()
{
    fillExampleRun(*m_rec);
    QVERIFY(RecordedDataFile::write(path("run.obd2met"), *m_rec, "0DA11A14A06B2", 2).ok);
    Recording back;
    QVERIFY(RecordedDataFile::read(path("run.obd2met"), back));
    QCOMPARE(back.header, QStringLiteral("0DA11A14A06B2"));
    QCOMPARE(back.sampleCount, 2);
    for (int j = 1; j <= 2; ++j)
        for (int c = 1; c <= 4; ++c) {
            QCOMPARE(back.channel(c).time[j], m_rec->channel(c).time[j]);
            QCOMPARE(back.channel(c).value[j], m_rec->channel(c).value[j]);
        }
}

void tst_RecordedFile::largestNumbersReadBack()
{
    // Rounded to fifteen digits, these would pass the largest double and fail to read.
    const double largest = std::numeric_limits<double>::max();
    m_rec->channel(1).time[1] = largest;
    m_rec->channel(1).value[1] = -largest;
    QVERIFY(RecordedDataFile::write(path("big.obd2met"), *m_rec, "0DA11A14A06B1", 1).ok);
    Recording back;
    QVERIFY(RecordedDataFile::read(path("big.obd2met"), back));
    QCOMPARE(back.sampleCount, 1);
    QCOMPARE(back.channel(1).time[1], 1.79769313486231e308);
    QCOMPARE(back.channel(1).value[1], -1.79769313486231e308);
}

void tst_RecordedFile::numbersAsTheToolkitWritesThem_data()
{
    QTest::addColumn<double>("value");
    // Fifteen significant digits as files have always held them: the toolkit rounds a tie away
    // from zero, where "%.15g" would round it to even.
    for (double v : {1234.5, 1234.0000000000002, 0.1, 1.0 / 3, -12.25, 1e-4, 9.99999999999999e-5, 0.30000000000000004,
                     123456789012345.6, 99999999999999.95, 999999999999999.4, 308589308733472.5, 4343106980632525.0,
                     1e15, 1e21, -0.0, 3921.56862745098})
        QTest::newRow(qPrintable(QString::number(v, 'g', 17))) << v;
}

void tst_RecordedFile::numbersAsTheToolkitWritesThem()
{
    QFETCH(double, value);
    QCOMPARE(RecordedDataFile::numberText(value), QString::number(value, 'g', 15));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(RecordedDataFile::numberText(value), QString::number(value, 'g', 15).replace('.', ','));
}

void tst_RecordedFile::randomNumbersAsTheToolkitWritesThem()
{
    // Whole numbers of every length, the hundredths a formula gives, fifteen digits and more, and
    // any double between 1e-6 and 1e17, in both regions' separators.
    QRandomGenerator random(25);
    QList<double> values;
    for (int n = 0; n < 20000; ++n) {
        const double whole = double(random.bounded(qint64(1), qint64(1'000'000'000'000'000)) >> random.bounded(50));
        values << whole << -whole << std::round(random.generateDouble() * 2e6 - 1e6) / 100
               << random.generateDouble() * std::pow(10.0, random.bounded(-6, 17))
               << -std::bit_cast<double>(std::bit_cast<quint64>(1e-6) + random.bounded(std::bit_cast<quint64>(1e17)
                                                                                       - std::bit_cast<quint64>(1e-6)));
    }
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        const QChar point = locale.decimalPoint().at(0);
        for (double value : std::as_const(values)) {
            const QString written = RecordedDataFile::numberText(value);
            if (written != QString::number(value, 'g', 15).replace('.', point))
                QFAIL(qPrintable(QStringLiteral("%1 written as %2").arg(QString::number(value, 'g', 17), written)));
        }
    }
}

void tst_RecordedFile::plainLinesReadAsTheGeneralParser()
{
    // "[-]digits[.digits]" with up to 25 digits, the point at any place, leading zeros, and the
    // numbers next to 2^53, where whole numbers stop being exact; the reader must give for each
    // the double that std::from_chars gives.
    QRandomGenerator random(53);
    QStringList lines{"9007199254740992", "9007199254740993", "-9007199254740995", "900719925474099.3",
                      "0.0000000000000000000001", "1.0000000000000000000001", "-0", "-0.0", "0,5",
                      "179769313486231000000", "99999999999999.95", "4343106980632525"};
    while (lines.size() < 8 * 4000) {
        QString digits;
        for (int n = random.bounded(1, 26); n > 0; --n)
            digits += QChar('0' + random.bounded(10));
        if (random.bounded(4) > 0)
            digits.insert(random.bounded(1, int(digits.size()) + 1), random.bounded(2) ? '.' : ',');
        if (digits.endsWith('.') || digits.endsWith(','))
            digits.chop(1);
        lines << (random.bounded(3) == 0 ? "-" : "") + digits;
    }
    // The fifteen-digit forms the writer puts, the longest among them.
    for (int n = 0; n < 4000; ++n)
        lines << RecordedDataFile::numberText(-random.generateDouble() * std::pow(10.0, random.bounded(-4, 15)));
    while (lines.size() % 8 != 0)
        lines << "1";
    const int samples = int(lines.size() / 8);
    writeFile(path("plain.obd2met"), fileOf("0CA0DA05A10A" + QString::number(samples), lines));
    QVERIFY(RecordedDataFile::read(path("plain.obd2met"), *m_rec));
    QCOMPARE(m_rec->sampleCount, samples);
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray text = lines[i].toLatin1().replace(',', '.');
        double expected = 0;
        QVERIFY(std::from_chars(text.begin(), text.end(), expected).ptr == text.end());
        const RecordedChannel &channel = m_rec->channel(i % 8 / 2 + 1);
        const double read = i % 2 == 0 ? channel.time[i / 8 + 1] : channel.value[i / 8 + 1].value_or(NAN);
        if (std::bit_cast<quint64>(read) != std::bit_cast<quint64>(expected))
            QFAIL(qPrintable(QStringLiteral("%1 read as %2").arg(lines[i], QString::number(read, 'g', 17))));
    }
}

void tst_RecordedFile::progressComesEveryBlock()
{
    // The windows take the progress a block of lines at a time: after every block, and after the
    // last line (25 with the header, 16 written).
    writeFile(path("good.obd2met"), fileOf("0CA0DA05A10A3", sampleLines(3)));
    QList<qint64> read;
    QVERIFY(RecordedDataFile::read(path("good.obd2met"), *m_rec, [&](qint64 n) { read << n; }, 8));
    QCOMPARE(read, (QList<qint64>{1, 9, 17, 25}));
    read.clear();
    QVERIFY(RecordedDataFile::read(path("good.obd2met"), *m_rec, [&](qint64 n) { read << n; }, 10));
    QCOMPARE(read, (QList<qint64>{1, 11, 21, 25}));

    fillExampleRun(*m_rec);
    QList<int> written;
    QVERIFY(RecordedDataFile::write(path("run.obd2met"), *m_rec, "0DA11A14A06B2", 2, [&](int n) { written << n; }, 6)
                .ok);
    QCOMPARE(written, (QList<int>{6, 12, 16}));
    written.clear();
    QVERIFY(RecordedDataFile::write(path("run.obd2met"), *m_rec, "0DA11A14A06B2", 2, [&](int n) { written << n; }, 100)
                .ok);
    QCOMPARE(written, QList<int>{16});
}

void tst_RecordedFile::reads_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("samples"); // the count afterwards
    QTest::addColumn<QString>("header");

    const QString fail = kNoRecording;
    QTest::newRow("complete") << fileOf("0CA0DA05A10A3", sampleLines(3)) << true << 3 << "0CA0DA05A10A3";
    QTest::newRow("no samples") << fileOf("0CA0DA05A10A0", {}) << true << 0 << "0CA0DA05A10A0";
    QTest::newRow("LF line ends") << fileOf("0CA0DA05A10A1", sampleLines(1)).replace("\r\n", "\n") << true << 1
                                    << "0CA0DA05A10A1";
    // Cut off inside sample 3: the two complete samples, the count and header saying so.
    QTest::newRow("truncated") << fileOf("0CA0DA05A10A5", sampleLines(3).mid(0, 19)) << true << 2 << "0CA0DA05A10A2";
    QTest::newRow("header only, count 4") << fileOf("0CA0DA05A10A4", {}) << true << 0 << "0CA0DA05A10A0";
    // Cut inside a line: the writer ends every line, so one without its end is no whole value
    // ("3004" cut to "300"), nor a time that is no number yet; a cut before the line feed alone
    // leaves the line whole.
    QTest::newRow("cut inside the last value") << fileOf("0CA0DA05A10A3", sampleLines(3)).chopped(3) << true << 2
                                               << "0CA0DA05A10A2";
    QTest::newRow("cut inside the last value, LF") << fileOf("0CA0DA05A10A3", sampleLines(3)).replace("\r\n", "\n").chopped(2)
                                                   << true << 2 << "0CA0DA05A10A2";
    QTest::newRow("cut inside a time") << fileOf("0CA0DA05A10A3", sampleLines(2)) + "-" << true << 2 << "0CA0DA05A10A2";
    QTest::newRow("cut before the last line feed") << fileOf("0CA0DA05A10A3", sampleLines(3)).chopped(1) << true << 3
                                                   << "0CA0DA05A10A3";
    QTest::newRow("cut inside the header's count") << QByteArray("0CA0DA05A10A3") << true << 0 << "0CA0DA05A10A0";
    QTest::newRow("header of no samples, no line end") << QByteArray("0CA0DA05A10A0") << true << 0 << "0CA0DA05A10A0";
    // Lines read over 8, rounded to even, may not pass the count: line 20 of a two-sample file
    // still loads (2.5 rounds to 2), line 21 fails.
    QTest::newRow("line 20 of 2 samples") << fileOf("0CA0DA05A10A2", sampleLines(3).mid(0, 19)) << true << 2 << "0CA0DA05A10A2";
    QTest::newRow("line 21 of 2 samples") << fileOf("0CA0DA05A10A2", sampleLines(3).mid(0, 20)) << false << 0 << fail;
    QTest::newRow("count abc") << fileOf("0CA0DA05A10Aabc", sampleLines(1)) << false << 0 << fail;
    QTest::newRow("count 99999") << fileOf("0CA0DA05A10A99999", sampleLines(1)) << false << 0 << fail;
    QTest::newRow("count -1") << fileOf("0CA0DA05A10A-1", sampleLines(1)) << false << 0 << fail;
    QTest::newRow("count missing") << fileOf("0CA0DA", {}) << false << 0 << fail;
    QTest::newRow("empty file") << QByteArray() << false << 0 << fail;
    QStringList emptyTime = sampleLines(2);
    emptyTime[10] = QString();
    QTest::newRow("empty time line") << fileOf("0CA0DA05A10A2", emptyTime) << false << 0 << fail;
    QStringList badTime = sampleLines(2);
    badTime[8] = QStringLiteral("12s");
    QTest::newRow("time not a number") << fileOf("0CA0DA05A10A2", badTime) << false << 0 << fail;
}

void tst_RecordedFile::reads()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, ok);
    QFETCH(int, samples);
    QFETCH(QString, header);
    writeFile(path("x.obd2met"), file);
    m_rec->sampleCount = 17;
    const RecordedDataFile::Loaded loaded = RecordedDataFile::read(path("x.obd2met"), *m_rec);
    QCOMPARE(loaded.ok, ok);
    QCOMPARE(m_rec->sampleCount, samples);
    QCOMPARE(m_rec->header, header);
    // What the header announced, against which the caller sees a file cut short.
    if (ok)
        QCOMPARE(loaded.announced, QString::fromLatin1(file).section(QRegularExpression("[\\r\\n]"), 0, 0).mid(12).toInt());
    if (ok && samples > 0) {
        QCOMPARE(m_rec->channel(4).time[samples], 100.0 * samples + 4);
        QCOMPARE(m_rec->channel(4).value[samples], std::optional<double>(1000.0 * samples + 4));
    }
}

void tst_RecordedFile::failedLoadShowsNoRecording()
{
    writeFile(path("good.obd2met"), fileOf("0CA0DA05A10A3", sampleLines(3)));
    QVERIFY(RecordedDataFile::read(path("good.obd2met"), *m_rec));
    QVERIFY(!RecordedDataFile::read(path("missing.obd2met"), *m_rec));
    QCOMPARE(m_rec->sampleCount, 0);
    QCOMPARE(m_rec->header, kNoRecording);

    // The same file read again after a failure loads at once; progress counts every line.
    QList<qint64> lines;
    QVERIFY(RecordedDataFile::read(path("good.obd2met"), *m_rec, [&](qint64 n) { lines << n; }));
    QCOMPARE(m_rec->sampleCount, 3);
    QCOMPARE(lines.size(), 25);
    QCOMPARE(lines.last(), 25);
}

void tst_RecordedFile::linesLongerThanTheFormatHoldsFail_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("samples");
    // A line of 64 characters loads, one of 65 fails, whether it ends in CR LF, in LF alone or is
    // the file's last line without a line end (a line cut short, whose sample is not loaded).
    const QString blanks(RecordedDataFile::kLongestLine - 1, QLatin1Char(' '));
    auto with = [](int at, const QString &line) {
        QStringList lines = sampleLines(1);
        lines[at] = line;
        return fileOf("0CA0DA05A10A1", lines);
    };
    auto withLast = [](const QString &line) {
        QStringList lines = sampleLines(1);
        lines.last() = line;
        return fileOf("0CA0DA05A10A1", lines).chopped(2);
    };
    QTest::newRow("value of 64, CR LF") << with(1, "1" + blanks) << true << 1;
    QTest::newRow("value of 65, CR LF") << with(1, "1 " + blanks) << false << 0;
    QTest::newRow("value of 64, LF") << with(1, "1" + blanks).replace("\r\n", "\n") << true << 1;
    QTest::newRow("value of 65, LF") << with(1, "1 " + blanks).replace("\r\n", "\n") << false << 0;
    QTest::newRow("last value of 64, no line end") << withLast("1" + blanks) << true << 0;
    QTest::newRow("last value of 65, no line end") << withLast("1 " + blanks) << false << 0;
    QTest::newRow("last value of 64, CR alone") << withLast("1" + blanks).append('\r') << true << 1;
    QTest::newRow("time of 64 digits") << with(2, QString(63, '0') + "1") << true << 1;
    QTest::newRow("time of 80 digits") << with(2, QString(79, '0') + "1") << false << 0;
    QTest::newRow("header of 64") << fileOf("0CA0DA05A10A1" + QString(51, ' '), sampleLines(1)) << true << 1;
    QTest::newRow("header of 65") << fileOf("0CA0DA05A10A1" + QString(52, ' '), sampleLines(1)) << false << 0;
    QTest::newRow("last line, no line end") << fileOf("0CA0DA05A10A1", sampleLines(1)).append(QByteArray(65, '1'))
                                            << false << 0;
    QTest::newRow("one line of 8 MB") << QByteArray(8 << 20, '7') << false << 0;
}

void tst_RecordedFile::linesLongerThanTheFormatHoldsFail()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, ok);
    QFETCH(int, samples);
    writeFile(path("x.obd2met"), file);
    QCOMPARE(RecordedDataFile::read(path("x.obd2met"), *m_rec).ok, ok);
    QCOMPARE(m_rec->sampleCount, samples);
    // The header line is handed on cut: no more than the longest line and one byte.
    QVERIFY(RecordedDataFile::firstLine(path("x.obd2met")).size() <= RecordedDataFile::kLongestLine + 1);
}

void tst_RecordedFile::onlyRegularFilesAreOpened()
{
    // A FIFO blocks its reader's open until a writer comes: here a writer brings a recording that
    // would load, and is let go unread.
    const QByteArray fifo = QFile::encodeName(path("Data/Trip.obd2met"));
    QCOMPARE(mkfifo(fifo.constData(), 0600), 0);
    auto fromFifo = [&](const std::function<void()> &reader) {
        std::thread writer([&] {
            const int fd = ::open(fifo.constData(), O_WRONLY);
            const QByteArray recording = fileOf("0CA0DA05A10A1", sampleLines(1));
            (void)!::write(fd, recording.constData(), size_t(recording.size()));
            ::close(fd);
        });
        reader();
        const int release = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
        writer.join();
        ::close(release);
    };
    bool read = true;
    QString first;
    fromFifo([&] { read = RecordedDataFile::read(QFile::decodeName(fifo), *m_rec).ok; });
    fromFifo([&] { first = RecordedDataFile::firstLine(QFile::decodeName(fifo)); });
    QVERIFY(!read);
    QCOMPARE(first, kNoRecording);

    // /dev/zero never ends its first line.
    QVERIFY(!RecordedDataFile::read(QStringLiteral("/dev/zero"), *m_rec));
    QCOMPARE(RecordedDataFile::firstLine(QStringLiteral("/dev/zero")), kNoRecording);
}

void tst_RecordedFile::firstLine()
{
    QCOMPARE(RecordedDataFile::firstLine(path("missing.obd2met")), kNoRecording);
    writeFile(path("empty.obd2met"), QByteArray());
    QCOMPARE(RecordedDataFile::firstLine(path("empty.obd2met")), kNoRecording);
    writeFile(path("run.obd2met"), fileOf("0CA0DA05A10A1234", {"1", "2"}));
    QCOMPARE(RecordedDataFile::firstLine(path("run.obd2met")), QStringLiteral("0CA0DA05A10A1234"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), (QStringList{"empty.obd2met", "run.obd2met"}));
}

void tst_RecordedFile::resolvesNamesInsideTheDataFolder_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("file"); // relative to the program folder; "" refused; "/..." itself
    QTest::newRow("bare name") << "Trip.obd2met" << "Data/Trip.obd2met";
    QTest::newRow("parent") << "../Trip.obd2met" << "";
    QTest::newRow("parent inside") << "a/../../Trip.obd2met" << "";
    QTest::newRow("subfolder") << "sub/Trip.obd2met" << "";
    QTest::newRow("backslash") << "..\\..\\Trip.obd2met" << "";
    QTest::newRow("full path") << "/srv/trips/Trip.obd2met" << "/srv/trips/Trip.obd2met";
    QTest::newRow("full path with parent") << "/srv/trips/../Trip.obd2met" << "";
    QTest::newRow("empty") << "" << "";
}

void tst_RecordedFile::resolvesNamesInsideTheDataFolder()
{
    QFETCH(QString, stored);
    QFETCH(QString, file);
    const QString expected = file.isEmpty() || file.startsWith('/') ? file : path(file);
    QCOMPARE(RecordingFiles::resolve(stored), expected);

    // A refused name in the settings gives way to the default.
    Settings::save(QStringLiteral("DataFileUS"), stored);
    QCOMPARE(RecordingFiles::currentFile(false), expected.isEmpty() ? path("Data/Data.obd2us") : expected);
}

void tst_RecordedFile::storesChosenFiles()
{
    RecordingFiles::store(true, path("Data/Trip.obd2met"));
    QCOMPARE(Settings::get("DataFileMet"), QStringLiteral("Trip.obd2met"));
    QCOMPARE(RecordingFiles::currentFile(true), path("Data/Trip.obd2met"));
    // Outside the Data folder the full path is kept, and read back as it is.
    RecordingFiles::store(false, path("Elsewhere/Trip.obd2us"));
    QCOMPARE(Settings::get("DataFileUS"), path("Elsewhere/Trip.obd2us"));
    QCOMPARE(RecordingFiles::currentFile(false), path("Elsewhere/Trip.obd2us"));
    QCOMPARE(Settings::get("DataFileMet"), QStringLiteral("Trip.obd2met"));

    QVERIFY(RecordingFiles::hasUnitEnding("x.met", true));
    QVERIFY(!RecordingFiles::hasUnitEnding("x.MET", true));
    QVERIFY(!RecordingFiles::hasUnitEnding("x.obd2us", true));
    QVERIFY(RecordingFiles::hasUnitEnding("x.obd2us", false));
    QVERIFY(!RecordingFiles::hasUnitEnding("x.obd2met", false));
}

void tst_RecordedFile::channelNames_data()
{
    for (int n = 0; n < 1000; ++n)
        Lang[n] = t(n);
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("name"); // "(kept)": the field keeps its text
    QTest::newRow("14 A") << 1 << "14" << "A" << t(821) + " (B1S1)";
    QTest::newRow("14 D") << 1 << "14" << "D" << t(484) + " (B1S1)";
    QTest::newRow("16 A") << 2 << "16" << "A" << t(821) + " (B1S3)";
    QTest::newRow("16 C") << 2 << "16" << "C" << t(821) + " (B2S1)";
    QTest::newRow("2B D") << 3 << "2B" << "D" << t(513) + " (B4S2)";
    QTest::newRow("34 B") << 3 << "34" << "B" << t(529) + " (B1S1)";
    QTest::newRow("06 B") << 4 << "06" << "B" << t(484) + " (B3)";
    QTest::newRow("08 A") << 4 << "08" << "A" << t(486) + " (B2)";
    QTest::newRow("0C any letter") << 1 << "0C" << "D" << t(490);
    QTest::newRow("2C") << 1 << "2C" << "A" << t(521);
    QTest::newRow("42") << 1 << "42" << "A" << t(542);
    QTest::newRow("FF") << 1 << "FF" << "B" << t(580);
    QTest::newRow("lower-case code") << 1 << "0c" << "A" << t(490);
    QTest::newRow("oxygen sensor, letter X") << 1 << "14" << "X" << "(kept)";
    QTest::newRow("unused") << 2 << "--" << "-" << "PID2";
    QTest::newRow("no name text") << 3 << "20" << "A" << "PID3";
    QTest::newRow("not hex") << 4 << "G1" << "A" << "PID4";
}

void tst_RecordedFile::channelNames()
{
    QFETCH(int, channel);
    QFETCH(QString, code);
    QFETCH(QString, letter);
    QFETCH(QString, name);
    QCOMPARE(RecordedChannels::name(channel, code, letter).value_or("(kept)"), name);
}

void tst_RecordedFile::channelUnitsAndBounds()
{
    using PIDCalcs::Units;
    QCOMPARE(RecordedChannels::toolTip(3, "0D"), QStringLiteral("PID3-H0D"));
    QCOMPARE(RecordedChannels::unit("05", "A", Units::Metric, false), QString::fromUtf8("°C"));
    QCOMPARE(RecordedChannels::unit("05", "A", Units::US, false), QString::fromUtf8("°F"));
    QCOMPARE(RecordedChannels::unit("14", "B", Units::Metric, false), QStringLiteral("%"));
    QCOMPARE(RecordedChannels::unit("1F", "A", Units::Metric, false), QStringLiteral("s"));
    QCOMPARE(RecordedChannels::unit("1F", "A", Units::Metric, true), QStringLiteral("s"));
    QCOMPARE(RecordedChannels::unit("4D", "A", Units::Metric, true), QStringLiteral("min"));
    QCOMPARE(RecordedChannels::unit("--", "-", Units::Metric, false), QString());

    InitMINMAX(Units::Metric);
    QCOMPARE(RecordedChannels::bounds("05", "A"), (DisplayBounds{PIDMin[5], PIDMax[5]}));
    QCOMPARE(RecordedChannels::bounds("14", "B"), (DisplayBounds{PIDMin2[0x14], PIDMax2[0x14]}));
    QCOMPARE(RecordedChannels::bounds("0C", "B"), DisplayBounds{}); // no second value: 0 to 255
    QCOMPARE(RecordedChannels::bounds("--", "-"), DisplayBounds{});
}

QTEST_GUILESS_MAIN(tst_RecordedFile)
#include "tst_recordedfile.moc"
