// Traffic lines, the terminal's request and the events file as values.
#include "common/TrafficText.h"
#include "platform/CodePage.h"

#include <QtTest>

// Checks the text functions behind the traffic display, the terminal and the events file by
// calling them with plain values. There is no window, link or file, so the tests share no state
// and can run in any order. Most slots take their cases from the matching _data() slot. Two slots
// bear the name of the function they test, which is why those calls start with a double colon;
// without it the slot itself would be found.
class tst_TrafficText : public QObject
{
    Q_OBJECT
private slots:
    void trafficLine_data();
    void trafficLine();
    void terminalRequest_data();
    void terminalRequest();
    void eventsFile();
    void eventsFileCodePage_data();
    void eventsFileCodePage();
};

void tst_TrafficText::trafficLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");
    QTest::newRow("final CR shown") << "ATZ\r" << "14:03:07> ATZ<CR>";
    QTest::newRow("plain") << "ATZ" << "14:03:07> ATZ";
    QTest::newRow("empty") << "" << "14:03:07> ";
    // The text ends in LF here, so its CR is not the last character and is not turned into a
    // visible mark.
    QTest::newRow("CR LF kept") << "ATZ\r\n" << "14:03:07> ATZ\r\n";
    QTest::newRow("only the last CR") << "A\rB\r" << "14:03:07> A\rB<CR>";
}

void tst_TrafficText::trafficLine()
{
    QFETCH(QString, text);
    QFETCH(QString, line);
    QCOMPARE(::trafficLine(QTime(14, 3, 7), text), line);
    QCOMPARE(::trafficLine(QTime(9, 5, 3), QStringLiteral("x")), QStringLiteral("09:05:03> x"));
    // Milliseconds are cut off, not rounded up to the next second.
    QCOMPARE(::trafficLine(QTime(0, 0, 0, 999), QStringLiteral("x")), QStringLiteral("00:00:00> x"));
    QCOMPARE(::trafficLine(QTime(23, 59, 59), QStringLiteral("x")), QStringLiteral("23:59:59> x"));
}

void tst_TrafficText::terminalRequest_data()
{
    QTest::addColumn<int>("service");
    QTest::addColumn<QString>("d1");
    QTest::addColumn<QString>("d2");
    QTest::addColumn<QString>("request");
    // NA stands for a byte that is not sent. The service number becomes two hex digits, so 1 gives
    // 01.
    QTest::newRow("service only") << 1 << "NA" << "NA" << "01";
    QTest::newRow("service and PID") << 1 << "0C" << "NA" << "010C";
    QTest::newRow("both bytes") << 1 << "0C" << "00" << "010C00";
    // The second byte counts only after a first one; otherwise the request would carry it in the
    // wrong position.
    QTest::newRow("second ignored without first") << 1 << "NA" << "00" << "01";
    QTest::newRow("vehicle information") << 9 << "02" << "NA" << "0902";
}

void tst_TrafficText::terminalRequest()
{
    QFETCH(int, service);
    QFETCH(QString, d1);
    QFETCH(QString, d2);
    QFETCH(QString, request);
    QCOMPARE(::terminalRequest(service, d1, d2), request);
}

void tst_TrafficText::eventsFile()
{
    // Day, month, year, then the time without separators: 14 December 2024, 03:59:01 becomes
    // 14122024035901.
    QCOMPARE(eventsFileName(QDateTime(QDate(2024, 12, 14), QTime(3, 59, 1))),
             QStringLiteral("Event14122024035901.txt"));
    // Every line gets its own CR LF and one more closes the block, so blocks are set apart by a
    // blank line when they follow one another.
    QCOMPARE(eventsFileContent({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                               CodePage::windows1252()),
             QByteArray("a\r\nb\r\nc\r\n\r\n"));
}

// Lines that carry texts of the chosen language keep their letters in that language's code page.
void tst_TrafficText::eventsFileCodePage_data()
{
    QTest::addColumn<bool>("centralEuropean");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QByteArray>("bytes");
    // The byte literal is split after \x9e because a hex escape takes every hex digit that
    // follows, and the next letter, e, is one.
    QTest::newRow("Czech in 1250") << true << QStringLiteral("Ud\u00e1losti : ulo\u017eeno \u0159")
                                   << QByteArray("Ud\xe1losti : ulo\x9e" "eno \xf8");
    // These three characters lie beyond Latin-1 but have places in Windows-1252, so a plain
    // Latin-1 conversion would lose them.
    QTest::newRow("1252 beyond Latin-1") << false << QStringLiteral("\u20ac \u0153 \u0161")
                                         << QByteArray("\x80 \x9c \x9a");
    QTest::newRow("not in the code page") << false << QStringLiteral("\u0159") << QByteArray("?");
}

void tst_TrafficText::eventsFileCodePage()
{
    QFETCH(bool, centralEuropean);
    QFETCH(QString, line);
    QFETCH(QByteArray, bytes);
    const SingleByteCodePage &page = centralEuropean ? CodePage::windows1250() : CodePage::windows1252();
    // A single line is followed by two line ends, its own and the closing one.
    QCOMPARE(eventsFileContent({line}, page), bytes + "\r\n\r\n");
}

// No application object is created, since nothing here needs an event loop or widgets.
QTEST_APPLESS_MAIN(tst_TrafficText)
#include "tst_traffictext.moc"
