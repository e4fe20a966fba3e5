// The voltage calibration window: its pure helpers, the LED readout's drawing rule, and the
// window end to end against the simulated ELM327 on a pty behind COM1.
#include "common/General.h"
#include "displays/LedReadout.h"
#include "frame/frmControl.h"
#include "frame/frmMDI.h"
#include "link/frmCalibrate.h"
#include "link/LinkState.h"
#include "livedata/frmRealtime.h"
#include "platform/SerialPortControl.h"
#include "sim/Presets.h"
#include "support/SimulatedLink.h"

#include <QFrame>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace sim;

using Wheels = std::array<int, 4>;
// Lets a set of four digits travel through QVariant, as test data columns and QFETCH need. The
// alias is required here: the comma in std::array<int, 4> would split the macro argument.
Q_DECLARE_METATYPE(Wheels)

class tst_Calibrate : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test and each data row, so every window test begins with start() and a
    // window that has read nothing.
    void cleanup();

    void reading_data();
    void reading();
    void calibrationRequest_data();
    void calibrationRequest();
    void readoutDrawing_data();
    void readoutDrawing();

    void freshWindowRefusesCalibration();
    void digitsStandBeforeTheirWheels();
    void readShowsTheVoltage_data();
    void readShowsTheVoltage();
    void calibrationExchange_data();
    void calibrationExchange();
    void valueOverLimitSendsNothing();
    void timedOutReadIsRefused();
    void calibrateButtonNeedsOpenPort();

private:
    // The program started and connected to a simulated ELM327 that reads the given voltage.
    void start(const QString &voltage = QStringLiteral("12.6V"));
    void setWheels(const Wheels &w);
    QStringList sentSince(qsizetype from) const;
    QString wheelDigits() const;

    // A single link object, started by start() and stopped by cleanup(). The tests of the pure
    // helpers never start it.
    SimulatedLink link;
};

// Connects through the control window's own handler, so the program's link state is the same as
// after a user's connect. A failed check returns from this helper only.
void tst_Calibrate::start(const QString &voltage)
{
    ChipConfig chip = presets::elm327v21();
    // The text the chip gives as its answer to ATRV, unit included.
    chip.voltage = voltage;
    QVERIFY2(link.start(chip, presets::can11(), 1, 0.05), qPrintable(link.errorText()));
    frmControl::instance().cmdConnect_Click();
    QVERIFY(Link::instance().Comm1->isOpen());
    // Drops what connecting may have reported, so a test can count its own messages from 0.
    link.env().messages.clear();
}

// The window goes before the link it talks over.
void tst_Calibrate::cleanup()
{
    frmCalibrate::unload();
    link.stop();
}

// The digits run from tens to hundredths, so {1, 3, 8, 0} stands for 13.80. The readout follows
// the wheels. A fitting read sets them again, so tests call this after the read.
void tst_Calibrate::setWheels(const Wheels &w)
{
    frmCalibrate &c = frmCalibrate::instance();
    c.tensWheel->setDigit(w[0]);
    c.unitsWheel->setDigit(w[1]);
    c.tenthsWheel->setDigit(w[2]);
    c.hundredthsWheel->setDigit(w[3]);
}

// Takes the number of lines received earlier as its mark and returns those that came later. This
// leaves out the commands sent while connecting.
QStringList tst_Calibrate::sentSince(qsizetype from) const
{
    return link.simulator().receivedLines().mid(from);
}

// Gives four digits without a separator, 12.30 as "1230". Calibration::wheelDigits, in contrast,
// takes a reading text and yields only three digits, as a reading has one decimal.
QString tst_Calibrate::wheelDigits() const
{
    frmCalibrate &c = frmCalibrate::instance();
    return QStringLiteral("%1%2%3%4").arg(c.tensWheel->digit()).arg(c.unitsWheel->digit()).arg(c.tenthsWheel->digit())
        .arg(c.hundredthsWheel->digit());
}

// ---- Pure helpers ------------------------------------------------------------------------

void tst_Calibrate::reading_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("readout"); // what the readout is given
    QTest::addColumn<QString>("wheels");  // the three wheel digits, empty: none
    QTest::newRow("12.3") << "12.3" << "12.3" << "123";
    QTest::newRow("9.8 gets a zero in front") << "9.8" << "09.8" << "098";
    // An empty answer is padded to four zeros and so counts as 00.0. The character at the
    // separator's place is not checked.
    QTest::newRow("empty") << "" << "0000" << "000";
    QTest::newRow("two decimals overflow") << "12.34" << "XXERR" << "";
    // Digits do stand at the three wheel places here, yet the wheels get none, because the text is
    // too long.
    QTest::newRow("a data line overflows") << "4100BE3EB813" << "XXERR" << "";
    // The readout and the wheels judge apart: the text fits the readout, but the question mark
    // gives no digit for the units wheel.
    QTest::newRow("no digit at a wheel's place") << "1?.3" << "1?.3" << "";
}

// The padded text feeds both the readout format and the wheel digits, as the two have to agree on
// the places.
void tst_Calibrate::reading()
{
    QFETCH(QString, answer);
    QFETCH(QString, readout);
    QFETCH(QString, wheels);
    const QString padded = Calibration::readingText(answer);
    QCOMPARE(Calibration::kReadoutFormat.fitted(padded), readout);
    const auto digits = Calibration::wheelDigits(padded);
    QCOMPARE(digits.has_value(), !wheels.isEmpty());
    if (digits)
        QCOMPARE(QStringLiteral("%1%2%3").arg((*digits)[0]).arg((*digits)[1]).arg((*digits)[2]), wheels);
}

// The request is ATCV with the four wheel digits and no separator; leading zeros stay. The limit
// is 28.00 inclusive, so 2800 is sent and 2801 is not.
void tst_Calibrate::calibrationRequest_data()
{
    QTest::addColumn<Wheels>("wheels");
    QTest::addColumn<QString>("request"); // empty: refused
    QTest::newRow("13.80") << Wheels{1, 3, 8, 0} << "ATCV1380";
    QTest::newRow("zero") << Wheels{0, 0, 0, 0} << "ATCV0000";
    QTest::newRow("limit itself") << Wheels{2, 8, 0, 0} << "ATCV2800";
    QTest::newRow("one over the limit") << Wheels{2, 8, 0, 1} << "";
    QTest::newRow("highest wheels") << Wheels{9, 9, 9, 9} << "";
}

void tst_Calibrate::calibrationRequest()
{
    QFETCH(Wheels, wheels);
    QFETCH(QString, request);
    // A refusal is an empty optional. It is turned into an empty string to match the empty cell in
    // the data.
    QCOMPARE(Calibration::calibrationRequest(wheels).value_or(QString()), request);
}

// A place that is not drawn keeps the 8 it starts with: "12.3" fills four of five places and gives
// "12.38". A character without a glyph still uses up its place, so "1A2" gives 1, the old 8, 2 and
// two more 8s.
void tst_Calibrate::readoutDrawing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("left to right, no padding") << "12.3" << "12.38";
    QTest::newRow("comma is the separator") << "9,8" << "9.888";
    QTest::newRow("error text") << "XXERR" << "XXERR";
    QTest::newRow("minus") << "-1" << "-1888";
    QTest::newRow("no glyph keeps the place") << "1A2" << "18288";
    QTest::newRow("beyond the places") << "1234567" << "12345";
}

void tst_Calibrate::readoutDrawing()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // A new readout for each row, since places left undrawn would otherwise show the text of the
    // row before.
    LedReadout readout(5);
    readout.draw(text);
    QCOMPARE(readout.shown(), shown);
}

// ---- The window against the simulated chip ------------------------------------------------

void tst_Calibrate::freshWindowRefusesCalibration()
{
    start();
    const qsizetype sent = link.simulator().receivedLines().size();
    frmCalibrate &c = frmCalibrate::instance();
    QCOMPARE(c.windowTitle(), Lang[281] + QStringLiteral(" ELM327"));
    // These are the starting digits, not a reading. At 88.80 they lie above the limit, yet the
    // message below is the one for a missing read, so that check comes before the one for the
    // limit.
    QCOMPARE(c.voltageReadout->shown(), QStringLiteral("88.80"));
    QCOMPARE(wheelDigits(), QStringLiteral("8880"));
    c.OKButton->click();
    QCOMPARE(link.env().messages.size(), 1);
    QCOMPARE(link.env().messages[0].text, Lang[288]);
    QVERIFY(sentSince(sent).isEmpty());
}

void tst_Calibrate::digitsStandBeforeTheirWheels()
{
    start();
    frmCalibrate &c = frmCalibrate::instance();
    // childAt finds visible widgets only, and the geometry is settled once the window is exposed.
    c.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c));
    // Readout and wheels overlap inside one frame. At the middle of a wheel the readout has to be
    // on top, while two pixels inside the upper and lower ends the wheel itself has to be
    // reachable by the mouse.
    for (DigitWheel *wheel : {c.tensWheel, c.unitsWheel, c.tenthsWheel, c.hundredthsWheel}) {
        const QRect w = wheel->geometry();
        QCOMPARE(c.voltageFrame->childAt(w.center()), c.voltageReadout); // the digit is not covered
        QCOMPARE(c.voltageFrame->childAt(QPoint(w.center().x(), w.top() + 2)), wheel); // its ends stay at hand
        QCOMPARE(c.voltageFrame->childAt(QPoint(w.center().x(), w.bottom() - 2)), wheel);
    }
    c.hide();
}

// A reading has one decimal, so the hundredths become 0: 12.3 shows as 12.30. The row that does
// not fit leaves the wheels at their starting 8880.
void tst_Calibrate::readShowsTheVoltage_data()
{
    QTest::addColumn<QString>("voltage");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("wheels");
    QTest::addColumn<bool>("fits");
    QTest::newRow("12.3V") << "12.3V" << "12.30" << "1230" << true;
    QTest::newRow("9.8V") << "9.8V" << "09.80" << "0980" << true;
    QTest::newRow("two decimals") << "12.34V" << "XXERR" << "8880" << false;
}

void tst_Calibrate::readShowsTheVoltage()
{
    QFETCH(QString, voltage);
    QFETCH(QString, shown);
    QFETCH(QString, wheels);
    QFETCH(bool, fits);
    // The voltage has to be set before the link starts, as it is part of the chip's configuration.
    start(voltage);
    const qsizetype sent = link.simulator().receivedLines().size();
    frmCalibrate &c = frmCalibrate::instance();
    c.ReadButton->click();
    QCOMPARE(sentSince(sent), QStringList{QStringLiteral("ATRV")});
    QCOMPARE(c.voltageReadout->shown(), shown);
    QCOMPARE(wheelDigits(), wheels);
    // A reading that does not fit disables the wheels and does not count as a read. No message box
    // appears; the error text in the readout is the only sign.
    QCOMPARE(c.tensWheel->isEnabled(), fits);
    QCOMPARE(c.hundredthsWheel->isEnabled(), fits);
    QCOMPARE(c.readDone(), fits);
    QVERIFY(link.env().messages.isEmpty());

    if (!fits) { // the next read that fits enables the wheels again
        Fault answer(Fault::Raw);
        // Replaces the chip's answer with these exact bytes. The ">" is the ELM327 prompt that
        // ends a reply, so the read finishes without a time-out.
        answer.raw = "12.3V\r\r>";
        link.simulator().chip().setFault(QStringLiteral("ATRV"), answer);
        c.ReadButton->click();
        QVERIFY(c.tensWheel->isEnabled());
        QCOMPARE(c.voltageReadout->shown(), QStringLiteral("12.30"));
    }
}

// The last column is the index in Lang of the expected message: 291 when the chip accepts the
// value, 292 when it answers "?" or not at all.
void tst_Calibrate::calibrationExchange_data()
{
    QTest::addColumn<Wheels>("wheels");
    QTest::addColumn<QString>("atcvFault"); // "refused": "?", "silent": no answer
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("message");
    QTest::newRow("13.80 accepted") << Wheels{1, 3, 8, 0} << "" << "ATCV1380" << 291;
    QTest::newRow("the limit is sent") << Wheels{2, 8, 0, 0} << "" << "ATCV2800" << 291;
    QTest::newRow("chip answers ?") << Wheels{1, 3, 8, 0} << "refused" << "ATCV1380" << 292;
    // The chip's last answer before was "OK" (to ATRV's predecessors): a time-out is no "OK".
    QTest::newRow("no answer") << Wheels{1, 3, 8, 0} << "silent" << "ATCV1380" << 292;
}

// Runs read, wheels and calibrate in the order a user would. Without the read the button refuses,
// and the wheels come after it because the read sets them to 12.30.
void tst_Calibrate::calibrationExchange()
{
    QFETCH(Wheels, wheels);
    QFETCH(QString, atcvFault);
    QFETCH(QString, request);
    QFETCH(int, message);
    start(QStringLiteral("12.3V"));
    if (atcvFault == QLatin1String("refused"))
        link.simulator().chip().config().refused << QStringLiteral("ATCV");
    else if (atcvFault == QLatin1String("silent"))
        link.simulator().chip().setFault(request, Fault(Fault::Silence));
    frmCalibrate &c = frmCalibrate::instance();
    c.ReadButton->click();
    setWheels(wheels);
    // Simulates the worst case for the silent row: an old OK must not be taken for the chip's
    // answer to this request.
    LastReplyLine = QStringLiteral("OK"); // left over from an earlier command
    // Marked after the read, so ATRV is not among the lines compared below.
    const qsizetype sent = link.simulator().receivedLines().size();
    c.OKButton->click();
    QCOMPARE(sentSince(sent), QStringList{request});
    QCOMPARE(link.env().messages.size(), 1);
    QCOMPARE(link.env().messages[0].text, Lang[message]);
    // The read is used up whether the chip accepted the value or not.
    QVERIFY(!c.readDone());

    // A further calibration needs a new read.
    c.OKButton->click();
    QCOMPARE(link.env().messages.size(), 2);
    QCOMPARE(link.env().messages[1].text, Lang[288]);
    // Still the one line from the first click, so the second click sent nothing.
    QCOMPARE(sentSince(sent).size(), 1);
}

void tst_Calibrate::valueOverLimitSendsNothing()
{
    start(QStringLiteral("12.3V"));
    frmCalibrate &c = frmCalibrate::instance();
    c.ReadButton->click();
    setWheels({2, 8, 0, 1});
    // 28.01 is one hundredth above the limit and is shown as dialled; the limit is checked only
    // when the button is clicked.
    QCOMPARE(c.voltageReadout->shown(), QStringLiteral("28.01"));
    const qsizetype sent = link.simulator().receivedLines().size();
    c.OKButton->click();
    QVERIFY(sentSince(sent).isEmpty());
    QCOMPARE(link.env().messages.size(), 1);
    QCOMPARE(link.env().messages[0].text, Lang[289] + QStringLiteral(" 28.00V , ") + Lang[290]);
    QVERIFY(c.readDone()); // corrected wheels can be sent without a new read

    setWheels({2, 8, 0, 0});
    c.OKButton->click();
    // Counted from before the refused click, so this single line also shows that the refusal sent
    // nothing.
    QCOMPARE(sentSince(sent), QStringList{QStringLiteral("ATCV2800")});
    QCOMPARE(link.env().messages.last().text, Lang[291]);
}

void tst_Calibrate::timedOutReadIsRefused()
{
    start(QStringLiteral("12.3V"));
    // Set after start(), so that the connection is made with a chip that answers normally.
    link.simulator().chip().setFault(QStringLiteral("ATRV"), Fault(Fault::Silence));
    frmCalibrate &c = frmCalibrate::instance();

    // First read times out, whether nothing or an old answer waits in RxString.
    for (const QString &left : {QString(), QStringLiteral("4100BE3EB813"), QStringLiteral("12.6")}) {
        // The last of these texts would pass as a good reading of 12.6 volts. It must not be
        // shown, because the chip did not send it in answer to this read.
        RxString = left;
        c.ReadButton->click();
        QVERIFY(TimeoutFlag);
        QCOMPARE(c.voltageReadout->shown(), QStringLiteral("88.80"));
        QCOMPARE(wheelDigits(), QStringLiteral("8880"));
        // A time-out leaves the wheels enabled, unlike an answer that does not fit.
        QVERIFY(c.tensWheel->isEnabled());
        QVERIFY(!c.readDone());
    }
    // The three time-outs raised no message, so the one counted here comes from this click.
    c.OKButton->click();
    QCOMPARE(link.env().messages.size(), 1);
    QCOMPARE(link.env().messages[0].text, Lang[288]);

    // After a good read a timed-out one keeps the reading and the user's wheels.
    link.simulator().chip().clearFaults();
    c.ReadButton->click();
    setWheels({1, 3, 8, 0});
    link.simulator().chip().setFault(QStringLiteral("ATRV"), Fault(Fault::Silence));
    c.ReadButton->click();
    // The good read gave 12.30, so 13.80 is the user's setting and was not put back. The earlier
    // read still counts, and the value could be sent.
    QCOMPARE(c.voltageReadout->shown(), QStringLiteral("13.80"));
    QVERIFY(c.readDone());
}

void tst_Calibrate::calibrateButtonNeedsOpenPort()
{
    start();
    frmRealtime &rt = frmRealtime::instance();
    QCOMPARE(rt.Calibrate->text(), Lang[446]);

    // Open port: the window is shown modally and unloaded when it is closed.
    bool shownModal = false;
    // Context object of the timer below. If the test returns early, it is destroyed and the
    // pending call is dropped, so the lambda never touches locals that are gone.
    QObject guard;
    // Has to be queued before the click, which does not return while the modal window is open. The
    // timer fires inside that window's event loop, and reject() ends it.
    QTimer::singleShot(0, &guard, [&] {
        // Calling instance() on an unloaded window would create one and hide the failure.
        if (!frmCalibrate::isLoaded())
            return;
        frmCalibrate &c = frmCalibrate::instance();
        shownModal = c.isVisible() && c.isModal();
        c.reject();
    });
    rt.Calibrate_Click();
    QVERIFY(shownModal);
    QVERIFY(!frmCalibrate::isLoaded());
    QVERIFY(link.env().messages.isEmpty());

    frmControl::instance().cmdClosePort_Click();
    QVERIFY(!Link::instance().Comm1->isOpen());
    // Leaves only the message from the click on the closed port.
    link.env().messages.clear();
    rt.Calibrate_Click();
    QCOMPARE(link.env().messages.size(), 1);
    const MessageBox::Request &box = link.env().messages[0];
    QCOMPARE(box.icon, MessageBox::Icon::Critical);
    QCOMPARE(box.buttons, MessageBox::Buttons::Ok);
    QCOMPARE(box.title, Lang[254]);
    QCOMPARE(box.text, Lang[252] + QStringLiteral("\r\n") + Lang[253] + QLatin1Char('"') + Lang[1] + QLatin1Char('"'));
    // Makes sure the comparison above was made with real text, as two empty strings would also be
    // equal.
    QVERIFY(!Lang[252].isEmpty());
    // The refusal comes before the window is made.
    QVERIFY(!frmCalibrate::isLoaded());
}

QTEST_MAIN(tst_Calibrate)
#include "tst_calibrate.moc"
