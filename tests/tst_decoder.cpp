// The answer decoder: service 01 status answers and service 09 vehicle information, as texts
// from the bytes and as the windows show them after a started program.
#include "common/General.h"
#include "frame/frmControl.h"
#include "frame/frmMain.h"
#include "frame/frmMDI.h"
#include "link/LinkState.h"
#include "obd/DecodeAnswer.h"
#include "obd/frmDTC.h"
#include "obd/MonitorStatus.h"
#include "obd/ObdState.h"
#include "obd/VehicleInfo.h"
#include "platform/WindowHelpers.h"
#include "support/TestEnvironment.h"
#include "vehicle/frmMode5.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QLabel>
#include <QtTest>

namespace {

// Spaces are removed before the conversion, so test bytes can be written in readable groups: "41
// 1C 06" becomes the three bytes 0x41, 0x1C and 0x06.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Puts one answer into the reply buffer as the link does and decodes it.
void decode(const QByteArray &bytes, const QString &protocolClass = QStringLiteral("NOCAN"))
{
    // The buffer is cleared first, so a short answer cannot leave bytes of a longer earlier one
    // behind it.
    RxBuf.fill(0);
    // Bytes are stored from index 1 on, so the service byte lands in RxBuf[1]. At most 256 bytes
    // are copied, which makes 256 the highest index written.
    for (int i = 0; i < bytes.size() && i < 256; ++i)
        RxBuf[i + 1] = quint8(bytes[i]);
    // The text form of the same answer has capital digits and no spaces, for example "411C06".
    // Both forms must be set before DecodeAnswer() runs.
    RxString = QString::fromLatin1(bytes.toHex().toUpper());
    // This global stays set after the call. Each call therefore names its class again, through the
    // default argument when nothing else is passed.
    ProtocolClass = protocolClass;
    DecodeAnswer();
}

// The lines of one answer decoded in turn, as the link hands them over; false when what came is
// no answer.
bool decodeAnswer(const QList<QByteArray> &lines, const QString &protocolClass = QStringLiteral("NOCAN"))
{
    // Messages that belong together must lie between this call and DecodingEnded(), whose result
    // says whether they made up a complete answer. The CAN tests call decode() without this
    // bracket and still expect the windows to be filled.
    DecodingBegins();
    for (const QByteArray &line : lines)
        decode(line, protocolClass);
    return DecodingEnded();
}

// Every text position the decoder reads gets a marker "<n>".
void markTexts()
{
    // The marker shows which text position the decoder chose, so the expected values depend on no
    // language file. Positions 767 and 768 get no marker; the lamp test compares those with Lang
    // itself.
    for (int n : {58, 72, 165, 178, 752, 753, 754, 755, 756, 757, 758, 759, 760, 761, 762, 763, 764, 765, 766, 944})
        Lang[n] = QStringLiteral("<%1>").arg(n);
}

// Packs the text colour with red in the lowest byte, then green, then blue. Dark green (0, 128, 0)
// gives 128 << 8 = 32768, and dark red (128, 0, 0) gives 128, the two numbers used in the tables
// here.
quint32 colourOf(const QLabel *label)
{
    const QColor c = label->palette().color(QPalette::WindowText);
    return quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16;
}

// Reads the list entries only. Text standing in the edit field of an editable box is not among
// them and has to be checked through currentText().
QStringList items(const QComboBox *list)
{
    QStringList all;
    for (int i = 0; i < list->count(); ++i)
        all.append(list->itemText(i));
    return all;
}

QString vinText(const char *ascii)
{
    return QString::fromLatin1(ascii);
}

} // namespace

// QtTest runs the slots in the order of their declaration. The first group calls plain functions
// that return texts; the second shares one started program, so labels, lists and globals keep what
// an earlier test left. A window test must set or reset whatever it depends on.
class tst_Decoder : public QObject
{
    Q_OBJECT
private slots:
    // The plain text tests run before there is any window, so the markers have to be in place from
    // the start.
    void initTestCase() { markTexts(); }

    // Plain texts from the bytes.
    void monitorCellsTable_data();
    void monitorCellsTable();
    void fuelStatusTable_data();
    void fuelStatusTable();
    void obdStandardTable_data();
    void obdStandardTable();
    void o2SensorLayouts();
    void calibrationIdsAcrossFrames();
    void verificationNumbers();
    void inUseCounters();

    // The decoder with the windows of a started program.
    void supportedBitmaps();
    void lampAndMonitors();
    void fuelStatusLabels();
    void obdStandardAndSensors();
    void vinNoCan();
    void vinCan_data();
    void vinCan();
    void infoListsInTheWindow();
    void ignoredAnswers();
    // The shared environment lives until the last window test is done, not just until the end of
    // the test that created it.
    void cleanupTestCase() { env.reset(); }

private:
    void startProgram();
    // Empty until the first window test calls startProgram(), which also uses it as the sign that
    // the program is already up.
    std::unique_ptr<TestEnvironment> env;
};

void tst_Decoder::monitorCellsTable_data()
{
    // The first two columns are the input bits. The others are the two cell texts and the emphasis
    // of the "complete" cell: 32768 (green) when complete, 128 (red) when not, and 0 without bold
    // for an unsupported monitor.
    QTest::addColumn<bool>("supported");
    QTest::addColumn<bool>("incomplete");
    QTest::addColumn<QString>("supportedText");
    QTest::addColumn<QString>("completeText");
    QTest::addColumn<quint32>("colour");
    QTest::addColumn<bool>("bold");
    QTest::newRow("supported, complete") << true << false << "<752>" << "<752>" << 32768u << true;
    QTest::newRow("supported, not complete") << true << true << "<752>" << "<753>" << 128u << true;
    QTest::newRow("not supported") << false << false << "<753>" << "<72>" << 0u << false;
    // Same expectation as the row before: without support, the incomplete bit must not change the
    // cells.
    QTest::newRow("not supported, incomplete bit set") << false << true << "<753>" << "<72>" << 0u << false;
}

void tst_Decoder::monitorCellsTable()
{
    QFETCH(bool, supported);
    QFETCH(bool, incomplete);
    const MonitorCells cells = monitorCells(supported, incomplete);
    QTEST(cells.supported, "supportedText");
    QTEST(cells.complete, "completeText");
    QTEST(cells.colour, "colour");
    QTEST(cells.bold, "bold");
}

// Each known status is a single bit. For bit b the caption is text 755 + 2b and the tool tip the
// text after it: value 8 is bit 3, so 761 and 762. Zero has its own caption; several bits at once,
// or an unknown bit such as 32, give text 58 with no tool tip and no emphasis.
void tst_Decoder::fuelStatusTable_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<quint32>("colour");
    QTest::addColumn<bool>("bold");
    // The item number is the bit position plus one, so value 4 (bit 2) gives 3. Zero means that no
    // item belongs to the status.
    QTest::addColumn<int>("checkItem");
    QTest::newRow("0 unused") << 0 << "<754>" << "" << 0u << false << 0;
    QTest::newRow("1 open loop") << 1 << "<755>" << "<756>" << 32768u << true << 1;
    QTest::newRow("4") << 4 << "<759>" << "<760>" << 32768u << true << 3;
    QTest::newRow("8 fault") << 8 << "<761>" << "<762>" << 128u << true << 4;
    QTest::newRow("16 fault") << 16 << "<763>" << "<764>" << 128u << true << 5;
    QTest::newRow("3, two bits") << 3 << "<58>" << "" << 0u << false << 0;
    QTest::newRow("32") << 32 << "<58>" << "" << 0u << false << 0;
}

void tst_Decoder::fuelStatusTable()
{
    QFETCH(int, value);
    const FuelStatusText status = fuelStatusText(quint8(value));
    QTEST(status.caption, "caption");
    QTEST(status.toolTip, "toolTip");
    QTEST(status.colour, "colour");
    QTEST(status.bold, "bold");
    QTEST(status.checkItem, "checkItem");
}

// Values without an entry of their own, here 0, 14 and 255, fall back to text 766 followed by the
// name of the standard. Rows 13 and 14 mark the upper edge of the table.
void tst_Decoder::obdStandardTable_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "<766> SAE-J1979";
    QTest::newRow("1") << 1 << "OBD-II (California ARB)";
    QTest::newRow("5 from the texts") << 5 << "<765>";
    QTest::newRow("6") << 6 << "EOBD (Europe)";
    QTest::newRow("9") << 9 << "EOBD, OBD & OBD-II";
    QTest::newRow("13") << 13 << "JOBD, EOBD & OBD-II";
    QTest::newRow("14") << 14 << "<766> SAE-J1979";
    QTest::newRow("255") << 255 << "<766> SAE-J1979";
}

void tst_Decoder::obdStandardTable()
{
    QFETCH(int, value);
    QTEST(obdStandardText(quint8(value)), "text");
}

void tst_Decoder::o2SensorLayouts()
{
    // True means four banks of two sensors, false two banks of four. Index 2 is therefore B2S1 in
    // the first layout, while in the second index 3 is still in bank 1 (B1S4) and bank 2 starts at
    // index 4.
    const QStringList four = o2SensorNames(true), two = o2SensorNames(false);
    QCOMPARE(four.size(), 8);
    QCOMPARE(four[2], QStringLiteral("<944> (B2S1)"));
    QCOMPARE(four[7], QStringLiteral("<944> (B4S2)"));
    QCOMPARE(two[3], QStringLiteral("<944> (B1S4)"));
    QCOMPARE(two[4], QStringLiteral("<944> (B2S1)"));
}

void tst_Decoder::calibrationIdsAcrossFrames()
{
    // Two identifiers of sixteen bytes, the first padded with zeros, over eight frames.
    const QByteArray bytes = QByteArray("JM6A") + QByteArray("1234") + QByteArray("AB\0\0", 4) + QByteArray(4, '\0')
                             + QByteArray("XYZ0") + QByteArray("0000") + QByteArray("0000") + QByteArray("0001");
    // Counter and edit text carry the state from frame to frame. The counter advances by one for
    // each byte, so eight frames of four bytes take it from 1 to 33.
    int counter = 1;
    QString edit;
    QStringList added;
    for (int f = 0; f < 8; ++f) {
        const InfoFrame frame{quint8(bytes[4 * f]), quint8(bytes[4 * f + 1]), quint8(bytes[4 * f + 2]),
                              quint8(bytes[4 * f + 3])};
        // An identifier is returned as an item once its sixteen bytes are there; until then it
        // only grows in the edit text. Zero bytes at its end are dropped, but the character "0" is
        // kept, as the second identifier shows.
        const QStringList items = calIdFrame(counter, edit, frame);
        if (f == 1)
            QCOMPARE(edit, QStringLiteral("#1: JM6A1234")); // the identifier being built
        added += items;
    }
    QCOMPARE(added, QStringList({QStringLiteral("#1: JM6A1234AB"), QStringLiteral("#2: XYZ0000000000001")}));
    QCOMPARE(counter, 33);
}

// One frame holds one whole number, so each call returns an item. The counter moves by four: at 1
// the frame is #1, at 5 it is #2, and afterwards it stands at 9. Leading zero bytes belong to the
// number and stay visible.
void tst_Decoder::verificationNumbers()
{
    int counter = 1;
    QString edit;
    QCOMPARE(cvnFrame(counter, edit, {0x1A, 0x2B, 0x3C, 0x4D}), QStringList{QStringLiteral("#1 [1A 2B 3C 4D]")});
    QCOMPARE(cvnFrame(counter, edit, {0x00, 0x00, 0x12, 0x34}), QStringList{QStringLiteral("#2 [00 00 12 34]")});
    QCOMPARE(counter, 9);
}

void tst_Decoder::inUseCounters()
{
    int counter = 1;
    QString edit;
    QStringList added;
    // A frame carries two counters of two bytes, high byte first: 04 D2 is 4 * 256 + 210 = 1234.
    // Only the last frame has 80 00 as its second counter, which must read as 32768 and not turn
    // negative.
    for (int f = 0; f < 8; ++f)
        added += inUseFrame(counter, edit, {0x04, 0xD2, quint8(f == 7 ? 0x80 : 0x00), 0x00});
    QCOMPARE(added.size(), 16);
    QCOMPARE(added.first(), QStringLiteral("OBDCOND 1234 counts"));
    QCOMPARE(added[1], QStringLiteral("IGNCNTR 0 counts"));
    QCOMPARE(added.last(), QStringLiteral("EVACOND 32768 counts")); // high first byte still counts
    QCOMPARE(edit, added.last());
    // A ninth frame goes beyond the sixteen names.
    QVERIFY(inUseFrame(counter, edit, {0xFF, 0xFF, 0xFF, 0xFF}).isEmpty());
    // The counter advances by two per frame, even for the ninth, which yields no item: 1 + 9 * 2 =
    // 19.
    QCOMPARE(counter, 19);
}

// Brings up the program once; later calls return at once and keep the windows as they are. The
// environment has to exist before the first window is created, and the markers are set again
// afterwards so that they hold whatever the start put into Lang.
void tst_Decoder::startProgram()
{
    if (env)
        return;
    env = std::make_unique<TestEnvironment>();
    frmMDI::instance();
    markTexts();
}

void tst_Decoder::supportedBitmaps()
{
    startProgram();
    PIDSupported.fill(false);
    // The range of 20 is filled first, so that decoding the range of 00 afterwards shows whether
    // it leaves its neighbour alone.
    decode(hex("41 20 FF FF FF FF"));
    // The highest bit of the first data byte stands for PID 01. BE is 1011 1110 and gives 01 and
    // 03 to 07; 1F gives 0C to 10, B8 gives 11 and 13 to 15, and 10 gives 1C.
    decode(hex("41 00 BE 1F B8 10"));
    QList<int> set;
    for (int pid = 0; pid <= 0x20; ++pid)
        if (PIDSupported[pid])
            set.append(pid);
    QCOMPARE(set, QList<int>({0x01, 0x03, 0x04, 0x05, 0x06, 0x07, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x13, 0x14,
                              0x15, 0x1C}));
    QVERIFY(PIDSupported[0x21] && PIDSupported[0x40]); // the bitmap of 20 is untouched

    // A bitmap must also clear PIDs that were supported before, not merely add new ones.
    decode(hex("41 20 00 00 00 00"));
    for (int pid = 0x21; pid <= 0x40; ++pid)
        QVERIFY(!PIDSupported[pid]);
    QVERIFY(PIDSupported[0x1C]);

    // The last bit of range E0 is PID 0xE0 + 32 = 256. The array needs that index; an index cut to
    // eight bits would set entry 0 instead.
    decode(hex("41 E0 00 00 00 01"));
    QVERIFY(PIDSupported[256]);
    QVERIFY(!PIDSupported[0]);
}

void tst_Decoder::lampAndMonitors()
{
    startProgram();
    frmControl &control = frmControl::instance();
    frmMain &main = frmMain::instance();
    frmDTC &dtc = frmDTC::instance();
    // Resetting the form puts the clear button into a known disabled state, whatever earlier tests
    // decoded.
    dtc.InitDTCForm();
    // No lamp and no code leave the clear button as it was; a count or the lamp enables it.
    decode(hex("41 01 00 00 00 00"));
    QVERIFY(!dtc.cmdClear->isEnabled());
    QCOMPARE(dtc.fgdFFData->text(1, 2), Lang[768]);
    QCOMPARE(dtc.fgdFFData->text(1, 3), QStringLiteral("<178>"));
    // 02 is a count of two with the lamp bit clear, so the count alone has to enable the button.
    decode(hex("41 01 02 00 00 00"));
    QVERIFY(dtc.cmdClear->isEnabled());
    dtc.InitDTCForm();
    // 83 is the lamp bit 80 plus a count of 3. 07 marks continuous monitors 0 to 2 as supported,
    // with their incomplete bits in the high half clear. 21 marks non-continuous monitors 0 and 5
    // as supported, and 01 says that monitor 0 is not complete.
    decode(hex("41 01 83 07 21 01"));
    QVERIFY(dtc.cmdClear->isEnabled());
    QCOMPARE(dtc.fgdFFData->text(1, 2), Lang[767]);
    QCOMPARE(dtc.fgdFFData->text(1, 3), QStringLiteral("<165>"));
    QCOMPARE(control.lblMIL->text(), QStringLiteral("<165>"));
    QCOMPARE(control.lblDTC->text(), QStringLiteral("3"));
    QCOMPARE(control.milLamp->pixmap().toImage(), control.MilON->pixmap().toImage());
    // Continuous monitors 0 to 2 supported and complete, 3 not supported.
    for (int k = 0; k < 3; ++k) {
        // Entries 0 to 3 of lblCM show support, and entry k + 4 shows completion of the same
        // monitor k.
        QCOMPARE(main.lblCM[k]->text(), QStringLiteral("<752>"));
        QCOMPARE(main.lblCM[k + 4]->text(), QStringLiteral("<752>"));
        QCOMPARE(colourOf(main.lblCM[k + 4]), 32768u);
        QVERIFY(main.lblCM[k + 4]->font().bold());
    }
    QCOMPARE(main.lblCM[3]->text(), QStringLiteral("<753>"));
    QCOMPARE(main.lblCM[7]->text(), QStringLiteral("<72>"));
    QVERIFY(!main.lblCM[7]->font().bold());
    // Non-continuous: 0 supported and not complete, 5 supported and complete, 1 unsupported.
    QCOMPARE(main.lblNCMComp[0]->text(), QStringLiteral("<753>"));
    QCOMPARE(colourOf(main.lblNCMComp[0]), 128u);
    QCOMPARE(main.lblNCMComp[5]->text(), QStringLiteral("<752>"));
    QCOMPARE(main.lblNCMSup[1]->text(), QStringLiteral("<753>"));
    QCOMPARE(main.lblNCMComp[1]->text(), QStringLiteral("<72>"));

    // Lamp off; a supported monitor that is no longer supported loses its emphasis.
    decode(hex("41 01 00 00 00 00"));
    QCOMPARE(control.lblMIL->text(), QStringLiteral("<178>"));
    QCOMPARE(control.lblDTC->text(), QStringLiteral("0"));
    QCOMPARE(control.milLamp->pixmap().toImage(), control.MilOFF->pixmap().toImage());
    // Keeps the lamp checks meaningful: with two equal pictures, both comparisons would pass
    // whatever the lamp showed.
    QVERIFY(control.MilON->pixmap().toImage() != control.MilOFF->pixmap().toImage());
    // Monitor 0 was bold and green a moment ago. Colour and weight must be reset together with the
    // text, or the old emphasis would stay on an unsupported monitor.
    QCOMPARE(main.lblCM[4]->text(), QStringLiteral("<72>"));
    QVERIFY(!main.lblCM[4]->font().bold());
    QCOMPARE(colourOf(main.lblCM[4]), 0u);
    // The largest count with the lamp off: all seven count bits are set and must not be mixed up
    // with bit 7.
    decode(hex("41 01 7F 00 00 00"));
    QCOMPARE(control.lblDTC->text(), QStringLiteral("127"));
}

void tst_Decoder::fuelStatusLabels()
{
    startProgram();
    frmMain &main = frmMain::instance();
    frmDTC &dtc = frmDTC::instance();
    dtc.InitDTCForm();
    // The first byte, 02, is system 1 and gives texts 757 and 758 in green. The second, 08, is
    // system 2 and gives the fault text 761 in red.
    decode(hex("41 03 02 08"));
    // The status of now; the freeze frame's row is its own.
    QCOMPARE(dtc.fgdFFData->text(3, 3), QStringLiteral("---"));
    // Items 2 and 4 are the ones these two status values would tick, so they show whether a live
    // answer leaks into the freeze frame's boxes.
    QVERIFY(!dtc.chkFuel1[2]->isChecked() && !dtc.chkFuel2[4]->isChecked());
    QCOMPARE(main.lblFuelStatus1->text(), QStringLiteral("<757>"));
    QCOMPARE(main.lblFuelStatus1->toolTip(), QStringLiteral("<758>"));
    QCOMPARE(colourOf(main.lblFuelStatus1), 32768u);
    QCOMPARE(main.lblFuelStatus2->text(), QStringLiteral("<761>"));
    QCOMPARE(colourOf(main.lblFuelStatus2), 128u);
    QVERIFY(main.lblFuelStatus2->font().bold());
    // Two bits at once make the first status unknown. The tool tip and the bold type of the
    // previous answer have to go with it.
    decode(hex("41 03 03 00"));
    QCOMPARE(main.lblFuelStatus1->text(), QStringLiteral("<58>"));
    QCOMPARE(main.lblFuelStatus1->toolTip(), QString());
    QVERIFY(!main.lblFuelStatus1->font().bold());
    QCOMPARE(main.lblFuelStatus2->text(), QStringLiteral("<754>"));
}

void tst_Decoder::obdStandardAndSensors()
{
    startProgram();
    decode(hex("41 1C 06"));
    QCOMPARE(frmMain::instance().lblOBD->text(), QStringLiteral("EOBD (Europe)"));

    QComboBox *list = frmMode5::instance().O2Sensor;
    list->clear();
    list->setEditText(QStringLiteral("<940>")); // the prompt discovery sets before the request
    // Without PID 1D the two-bank layout applies. 11 has bits 0 and 4 set, so the list gets B1S1
    // and B2S1.
    PIDSupported[0x1D] = false;
    decode(hex("41 13 11"));
    QVERIFY(O2SensorsPresent);
    QCOMPARE(items(list), QStringList({QStringLiteral("<944> (B1S1)"), QStringLiteral("<944> (B2S1)")}));
    // The sensors are offered, none is chosen: the prompt stays.
    QCOMPARE(list->currentIndex(), -1);
    QCOMPARE(list->currentText(), QStringLiteral("<940>"));
    // The layout follows the support of PID 1D, not the PID answered; the list is not cleared.
    PIDSupported[0x1D] = true;
    decode(hex("41 13 11"));
    // The same byte in the four-bank layout names bit 4 B3S1. The first two entries are skipped
    // because the new ones were appended behind them.
    QCOMPARE(items(list).mid(2), QStringList({QStringLiteral("<944> (B1S1)"), QStringLiteral("<944> (B3S1)")}));
    QVERIFY(O2SensorBits[0] && O2SensorBits[4] && !O2SensorBits[1]);
    // A zero bitmap only withdraws the flag; the four entries already listed remain.
    decode(hex("41 1D 00"));
    QVERIFY(!O2SensorsPresent);
    QCOMPARE(list->count(), 4);
}

void tst_Decoder::vinNoCan()
{
    startProgram();
    QLabel *vin = frmMain::instance().lblVIN;
    vin->setText(QStringLiteral("old"));
    // Three zeros and seventeen characters make twenty bytes, exactly five numbered messages of
    // four.
    const QByteArray chars = QByteArray(3, '\0') + "1G1JC5444R7252367";
    QList<QByteArray> messages;
    for (int f = 0; f < 5; ++f)
        messages << hex("49 02") + char(f + 1) + chars.mid(4 * f, 4);
    // Joined by their number, in whatever order they came; the three padding zeros of the first
    // message are left out.
    std::swap(messages[1], messages[3]);
    QVERIFY(decodeAnswer(messages));
    QCOMPARE(vin->text(), vinText("1G1JC5444R7252367"));
    // A lone first message is no VIN, nor part of one.
    QVERIFY(!decodeAnswer({hex("49 02 01 00 00 00 57")}));
    QCOMPARE(vin->text(), vinText("1G1JC5444R7252367"));
}

// Only exactly seventeen characters after the count byte are taken as a VIN. One fewer, one more,
// no data, or an answer that ends before the count byte leaves the label empty.
void tst_Decoder::vinCan_data()
{
    QTest::addColumn<QString>("protocolClass");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("caption");
    QTest::newRow("CAN11, whole VIN") << "CAN11" << hex("49 02 01") + "WVWZZZ1KZAW123456" << "WVWZZZ1KZAW123456";
    QTest::newRow("CAN29, whole VIN") << "CAN29" << hex("49 02 01") + "WVWZZZ1KZAW123456" << "WVWZZZ1KZAW123456";
    QTest::newRow("CAN11, 16 characters") << "CAN11" << hex("49 02 01") + "WVWZZZ1KZAW12345" << "";
    QTest::newRow("CAN29, 18 characters") << "CAN29" << hex("49 02 01") + "WVWZZZ1KZAW1234567" << "";
    QTest::newRow("CAN11, no data bytes") << "CAN11" << hex("49 02 01") << "";
    QTest::newRow("CAN11, two bytes") << "CAN11" << hex("49 02") << "";
}

void tst_Decoder::vinCan()
{
    QFETCH(QString, protocolClass);
    QFETCH(QByteArray, answer);
    startProgram();
    QLabel *vin = frmMain::instance().lblVIN;
    // Cleared for every row, so a VIN from the row before cannot hide a missing update.
    vin->setText(QString());
    decode(answer, protocolClass);
    QTEST(vin->text(), "caption");
}

void tst_Decoder::infoListsInTheWindow()
{
    startProgram();
    frmMain &main = frmMain::instance();
    // An entry from an earlier read must be gone once a complete new list arrives.
    main.CALVERNOCombo->addItem(QStringLiteral("stale"));
    QVERIFY(decodeAnswer({hex("49 06 01 1A 2B 3C 4D"), hex("49 06 02 00 00 12 34")}));
    QCOMPARE(items(main.CALVERNOCombo), QStringList({QStringLiteral("#1 [1A 2B 3C 4D]"), QStringLiteral("#2 [00 00 12 34]")}));

    // Messages 2 and 3 arrive swapped. They are joined by their number, and the zeros that fill
    // the sixteen bytes are dropped from the text.
    QVERIFY(decodeAnswer({hex("49 04 01") + "ABCD", hex("49 04 03") + "IJ" + QByteArray(2, '\0'), hex("49 04 02") + "EFGH",
                          hex("49 04 04 00 00 00 00")}));
    QCOMPARE(items(main.CALIDCombo), QStringList{QStringLiteral("#1: ABCDEFGHIJ")});
    // Three messages of the four an ID takes are none.
    QVERIFY(!decodeAnswer({hex("49 04 01") + "WXYZ", hex("49 04 02") + "WXYZ", hex("49 04 03") + "WXYZ"}));
    QCOMPARE(items(main.CALIDCombo), QStringList{QStringLiteral("#1: ABCDEFGHIJ")});

    QVERIFY(decodeAnswer({hex("49 08 01 00 0A 00 0B")}));
    QCOMPARE(items(main.INUSEPCombo), QStringList({QStringLiteral("OBDCOND 10 counts"), QStringLiteral("IGNCNTR 11 counts")}));
    // A new read of another info type restarts the shared counter.
    QVERIFY(decodeAnswer({hex("49 06 01 01 02 03 04")}));
    QCOMPARE(items(main.CALVERNOCombo), QStringList{QStringLiteral("#1 [01 02 03 04]")});
    // Counting began again at 1 and four bytes were consumed, which leaves 5.
    QCOMPARE(InfoItemCounter, qint16(5));

    // On CAN one message holds the whole list after its count of items; an item it does not hold
    // whole is left out, and an odd number of counters ends in half a frame.
    decode(hex("49 04 02") + QByteArray("KV-ECU-0042").leftJustified(16, '\0') + QByteArray("TRANS77").leftJustified(16, '\0'),
           QStringLiteral("CAN29"));
    QCOMPARE(items(main.CALIDCombo), QStringList({QStringLiteral("#1: KV-ECU-0042"), QStringLiteral("#2: TRANS77")}));
    // The count byte promises two numbers, but only seven bytes follow. The first number is whole;
    // the second has three of its four bytes and is left out.
    decode(hex("49 06 02 1A 2B 3C 4D 00 00 12"), QStringLiteral("CAN11"));
    QCOMPARE(items(main.CALVERNOCombo), QStringList{QStringLiteral("#1 [1A 2B 3C 4D]")});
    // Three counters take six bytes, one frame and a half, and the third must still be listed.
    decode(hex("49 08 03 00 01 00 02 00 03"), QStringLiteral("CAN11"));
    QCOMPARE(items(main.INUSEPCombo), QStringList({QStringLiteral("OBDCOND 1 counts"), QStringLiteral("IGNCNTR 2 counts"),
                                                   QStringLiteral("CATCOMP1 3 counts")}));
}

void tst_Decoder::ignoredAnswers()
{
    startProgram();
    frmMain &main = frmMain::instance();
    main.lblVIN->setText(QStringLiteral("kept"));
    const int cvns = main.CALVERNOCombo->count();
    // The record is emptied so that its size counts the four answers below and nothing from
    // earlier tests.
    DecodedAnswers.clear();
    decode(hex("49 0A 01 41 42 43 44"));
    decode(hex("41 05 7B"));
    decode(hex("40 01 83"));
    decode(hex("41 01 83 00 00 00"), QStringLiteral("CAN11")); // service 01 is the same in every class
    QCOMPARE(main.lblVIN->text(), QStringLiteral("kept"));
    QCOMPARE(main.CALVERNOCombo->count(), cvns);
    QCOMPARE(DecodedAnswers.size(), 4); // every answer is still recorded
    // The recorded bytes end where the answer ends, without the zeros that fill the rest of RxBuf.
    QCOMPARE(DecodedAnswers[0].rxBuf, hex("49 0A 01 41 42 43 44"));
    // The last answer carries 83 in its status byte, so the count becomes 3 although the class is
    // CAN11.
    QCOMPARE(frmControl::instance().lblDTC->text(), QStringLiteral("3"));
}

// The windows need a QApplication, which this macro creates when built with Qt Widgets. The
// include after it brings in the meta-object code for the Q_OBJECT class defined in this source
// file.
QTEST_MAIN(tst_Decoder)
#include "tst_decoder.moc"
