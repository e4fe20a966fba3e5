// Conversions between bytes and hex, binary and decimal texts; unscrambling; progress colours;
// the delay.
#include "common/General.h"
#include "platform/EventPump.h"
#include "platform/RegionalNumbers.h"
#include "platform/TextScramble.h"
#include "platform/WindowHelpers.h"

#include <QElapsedTimer>
#include <QProgressBar>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <stdexcept>

class tst_General : public QObject
{
    Q_OBJECT
private slots:
    // Tests with a _data partner run once for each row, and cleanup() follows each of these runs.
    void hexToByte_data();
    void hexToByte();
    void hexToByteAboveAByteThrows_data();
    void hexToByteAboveAByteThrows();
    void byteTexts_data();
    void byteTexts();
    void binToDec_data();
    void binToDec();
    void binToDecFrom2To31Throws();
    void unscrambleKeepsLengthAndOutsideCodes();
    void unscrambleUndoesTheStoredRotation();
    void progressBarColoursFromOriginalLayout();
    void delayNegativeProcessesNothing();
    void delayZeroProcessesEvents();
    void delayWaitsItsTimeAndHandlersRun();
    void regionalNumbersReadAsTheLocaleDoes();
    // The default locale belongs to the whole process. It is put back here and not at the end of
    // the test that changes it, because a failed check returns from the middle of that test.
    void cleanup() { QLocale::setDefault(QLocale::system()); }
};

void tst_General::hexToByte_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("small letters") << "0a" << 10;
    QTest::newRow("capitals") << "0A" << 10;
    QTest::newRow("FF") << "FF" << 255;
    QTest::newRow("empty") << "" << 0;
    // Reading stops at the first character that is no hex digit, and what was read so far counts:
    // nothing here, so 0, and 1 for "1G" below.
    QTest::newRow("no hex digit first") << "ZZ" << 0;
    QTest::newRow("stops at the first non-hex") << "1G" << 1;
    // The limit is on the value, not on the length of the text: eight digits are fine as long as
    // they make 255 or less.
    QTest::newRow("leading zeros") << "000000FF" << 255;
    QTest::newRow("one digit") << "7" << 7;
}

void tst_General::hexToByte()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(int(HexToByte(text)), value);
}

void tst_General::hexToByteAboveAByteThrows_data()
{
    QTest::addColumn<QString>("text");
    // 0x100 is 256, the first value that no longer fits into a byte.
    QTest::newRow("100") << "100";
    // 80 bits, all ones. A sum that silently wrapped would end in FF and pass for 255, so the
    // excess has to be noticed while reading.
    QTest::newRow("long, beyond 32 bits") << "FFFFFFFFFFFFFFFFFFFF";
}

void tst_General::hexToByteAboveAByteThrows()
{
    QFETCH(QString, text);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, HexToByte(text));
}

void tst_General::byteTexts_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("bin");
    QTest::newRow("0") << 0 << "00" << "00000000";
    QTest::newRow("1") << 1 << "01" << "00000001";
    QTest::newRow("10") << 10 << "0A" << "00001010";
    QTest::newRow("128") << 128 << "80" << "10000000";
    QTest::newRow("165") << 165 << "A5" << "10100101";
    QTest::newRow("255") << 255 << "FF" << "11111111";
}

void tst_General::byteTexts()
{
    QFETCH(int, value);
    QFETCH(QString, hex);
    QFETCH(QString, bin);
    QCOMPARE(ByteToHex(quint8(value)), hex);
    QCOMPARE(ByteToBin(quint8(value)), bin);
    // Both texts are also read back, which ties the two directions together: 165 becomes "A5" and
    // "10100101", and each must give 165 again.
    QCOMPARE(int(HexToByte(hex)), value);
    QCOMPARE(BinToDec(bin), QString::number(value));
}

void tst_General::binToDec_data()
{
    QTest::addColumn<QString>("bin");
    QTest::addColumn<QString>("dec");
    QTest::newRow("empty") << "" << "0";
    QTest::newRow("101") << "101" << "5";
    QTest::newRow("leading zeros") << "00000101" << "5";
    // Unlike the hex reading, this one does not stop at a foreign character. The letter keeps its
    // place as a 0: 4 + 0 + 1 = 5.
    QTest::newRow("a letter counts as 0") << "1x1" << "5";
    QTest::newRow("no digits") << "abc" << "0";
    // The largest result, 2^31 - 1.
    QTest::newRow("31 ones") << QString(31, QLatin1Char('1')) << "2147483647";
    // 42 characters, yet only the last two carry value. Length alone must not raise the exception.
    QTest::newRow("zeros beyond 31 places") << QString(40, QLatin1Char('0')) + "11" << "3";
}

void tst_General::binToDec()
{
    QFETCH(QString, bin);
    QFETCH(QString, dec);
    QCOMPARE(BinToDec(bin), dec);
}

void tst_General::binToDecFrom2To31Throws()
{
    // A 1 with 31 zeros is 2^31, one above the largest result. The 71 digits of the next line go
    // beyond 64 bits as well, where a wrapped sum could look like a small number.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, BinToDec("1" + QString(31, QLatin1Char('0'))));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, BinToDec("1" + QString(70, QLatin1Char('0'))));
}

void tst_General::unscrambleKeepsLengthAndOutsideCodes()
{
    QCOMPARE(UnscrambleText(QString()), QString());

    // Codes below 32 and above 127 must come back unchanged, also one beyond a single byte such as
    // U+20AC.
    const QString outside = QStringLiteral("\r\n\t\u00E9\u00FF\u20AC");
    QCOMPARE(UnscrambleText(outside), outside);

    QString all;
    // All 96 codes that can change are tried, and each result must stay within 32 to 127.
    for (int c = 32; c <= 127; ++c)
        all += QChar(c);
    const QString plain = UnscrambleText(all);
    QCOMPARE(plain.size(), all.size());
    for (const QChar c : plain)
        QVERIFY2(c.unicode() >= 32 && c.unicode() <= 127, qPrintable(QString::number(c.unicode())));
}

void tst_General::unscrambleUndoesTheStoredRotation()
{
    const QString text = QStringLiteral("Don't show this info again !\r\n~ {x}");
    QString stored;
    // The text has only codes below 128, so the narrowing to one byte loses nothing.
    for (const QChar c : text)
        stored += QChar(TextScramble::scramble(static_cast<unsigned char>(c.unicode())));
    // Without this, a scramble and an unscramble that both do nothing would pass the round trip.
    QVERIFY(stored != text);
    QCOMPARE(UnscrambleText(stored), text);
}

void tst_General::progressBarColoursFromOriginalLayout()
{
    QProgressBar bar;
    // Green is the middle byte (0xC0 is 192) and the grey has three equal bytes, so these colours
    // look the same in either byte order. Only the second pair shows that red is the low byte.
    SetProgressBarColors(&bar, 0x0000C000, 0x00E0E0E0);
    QCOMPARE(bar.palette().color(QPalette::Highlight), QColor(0, 192, 0));
    QCOMPARE(bar.palette().color(QPalette::Base), QColor(224, 224, 224));

    SetProgressBarColors(&bar, 0x000000FF, 0x00FF0000); // red in the low byte, blue in the high
    QCOMPARE(bar.palette().color(QPalette::Highlight), QColor(255, 0, 0));
    QCOMPARE(bar.palette().color(QPalette::Base), QColor(0, 0, 255));
}

void tst_General::delayNegativeProcessesNothing()
{
    bool ran = false;
    // The timer is still pending when this test ends. As its context object, guard cancels it on
    // destruction, so the lambda can't write to ran after that variable is gone.
    QObject guard;
    QTimer::singleShot(0, &guard, [&] { ran = true; });
    Delay(-1);
    QVERIFY(!ran);
}

void tst_General::delayZeroProcessesEvents()
{
    bool ran = false;
    QObject guard;
    // A zero timer fires as soon as events are processed, so one pass through the event loop is
    // enough to set ran.
    QTimer::singleShot(0, &guard, [&] { ran = true; });
    Delay(0);
    QVERIFY(ran);
}

void tst_General::delayWaitsItsTimeAndHandlersRun()
{
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(5);
    QElapsedTimer clock;
    clock.start();
    Delay(49);
    // Delay(49) has to last until 50 whole milliseconds are counted, so it runs past the number it
    // is given.
    QVERIFY(clock.elapsed() >= 50);
    // A 5 ms timer could fire about ten times in this span. Asking for two leaves room for a busy
    // machine and still shows that handlers run during the wait.
    QVERIFY(ticks >= 2);
}

void tst_General::regionalNumbersReadAsTheLocaleDoes()
{
    // Whatever the locale's own parser makes of a text, the quick reading makes of it too, and the
    // decimal point follows a change of the default locale.
    const QStringList texts{"0", "7", "12", "1460", "12.5", "12,5", "-3,25", "-3.25", "1.234", "1,234",
                            "1.234,5", "1,234.5", "007", "0.5", "0,5", ",5", "5,", "5.", "1e3", "+5", " 5", "5 ",
                            QString(QChar(0x2212)) + "5", QString(QChar(0x2212)) + "5,5", QString(QChar(0x663)),
                            "", "-", "12.5.6", "1 234", "--5", "inf", "nan", "99999999999999999999.5"};
    // The same text can mean different numbers: "1.234" is 1234 in German and 1.234 in the C
    // locale. The expected value is therefore computed for each locale and not written down, which
    // also allows the system's own locale in the list.
    const QList<QLocale> locales{QLocale::c(), QLocale(QLocale::German, QLocale::Germany),
                                 QLocale(QLocale::English, QLocale::UnitedStates),
                                 QLocale(QLocale::Swedish, QLocale::Sweden), QLocale(QLocale::Arabic, QLocale::Egypt),
                                 QLocale(QLocale::French, QLocale::Switzerland), QLocale::system()};
    for (const QLocale &locale : locales) {
        QLocale::setDefault(locale);
        QCOMPARE(RegionalNumbers::decimalPoint(), QLocale().decimalPoint());
        for (const QString &text : texts) {
            bool ok = false;
            const double expected = QLocale().toDouble(text, &ok);
            const std::optional<double> got = RegionalNumbers::toDouble(text);
            // The loops have no data rows to name a failure, so the message carries the locale and
            // the text.
            const QByteArray what = (locale.name() + " \"" + text + "\"").toUtf8();
            QVERIFY2(got.has_value() == ok, what.constData());
            // NaN is unequal even to itself, so for it only the acceptance is compared. The sign
            // bit is checked separately because 0.0 == -0.0 holds.
            if (ok && !std::isnan(expected))
                QVERIFY2(*got == expected && std::signbit(*got) == std::signbit(expected), what.constData());
        }
    }
}

// QProgressBar is a widget and needs the QApplication that this main creates. A guiless main would
// not do.
QTEST_MAIN(tst_General)
#include "tst_general.moc"
