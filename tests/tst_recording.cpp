// The recording's header line: PID codes, value letters and the sample count by position.
#include "livedata/channels/Recording.h"

#include <QtTest>

// Feeds header strings to RecHeader row by row and compares each channel's code joined to its
// letter, then the count, so that a shifted position shows up in the first channel it touches.
class tst_Recording : public QObject
{
    Q_OBJECT
private slots:
    void header_data();
    void header();
};

void tst_Recording::header_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QStringList>("channels"); // code and letter of channels 1 to 4
    QTest::addColumn<int>("count");            // -1: not a whole number
    QTest::newRow("gauge PIDs") << "0CA0DA05A10A1234" << QStringList{"0CA", "0DA", "05A", "10A"} << 1234;
    QTest::newRow("second values") << "14B06D0CA11A2" << QStringList{"14B", "06D", "0CA", "11A"} << 2;
    QTest::newRow("no recording") << kNoRecording << QStringList{"---", "NOF", "ILE", "---"} << 0;
    QTest::newRow("count not a number") << "0CA0DA05A10Aabc" << QStringList{"0CA", "0DA", "05A", "10A"} << -1;
    // Three characters serve channel 1 alone: channels 2 to 4 must come back as empty strings, and
    // the count as no value.
    QTest::newRow("short header") << "0CA" << QStringList{"0CA", "", "", ""} << -1;
}

void tst_Recording::header()
{
    QFETCH(QString, header);
    QFETCH(QStringList, channels);
    QFETCH(int, count);
    // Channels count from 1, the expected list from 0.
    for (int c = 1; c <= kRecordedChannels; ++c)
        QCOMPARE(RecHeader::pidCode(header, c) + RecHeader::valueLetter(header, c), channels[c - 1]);
    // An optional without a value becomes -1 here.
    QCOMPARE(RecHeader::sampleCount(header).value_or(-1), count);
}

QTEST_GUILESS_MAIN(tst_Recording)
#include "tst_recording.moc"
