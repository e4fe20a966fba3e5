// The trouble-code window: its load and reset, the selectors and the refresh of the code texts,
// the frame selector, and the freeze-frame rows the decoder writes from service 02 answers.
#include "common/General.h"
#include "frame/frmControl.h"
#include "frame/frmMDI.h"
#include "link/ElmDataLines.h"
#include "link/LinkState.h"
#include "link/SendCommand.h"
#include "obd/DecodeAnswer.h"
#include "obd/DTCText.h"
#include "obd/FreezeFrame.h"
#include "obd/frmDTC.h"
#include "obd/ObdState.h"
#include "obd/PIDCalcs.h"
#include "platform/Settings.h"
#include "support/TestEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

// Puts one answer into the reply buffer as the link does and decodes it.
void decode(const char *bytes, const QString &request = QString())
{
    if (!request.isEmpty())
        LastCommand = request;
    const QString text = QString::fromLatin1(QByteArray::fromHex(QByteArray(bytes).replace(' ', "")).toHex().toUpper());
    RxBuf.fill(0);
    AnswerBytes = ElmDataLines::fillBytes(RxBuf, text);
    RxString = text;
    DecodeAnswer();
}

QStringList row(const FlexGrid *grid, int r)
{
    QStringList cells;
    for (int c = 0; c < grid->columnCount(); ++c)
        cells << grid->text(r, c);
    return cells;
}

QString englishText(const QString &code) { return GetDTCText(code, "GENERIC", "ENGLISH", "UNKNOWN"); }

frmDTC &dtc() { return frmDTC::instance(); }

} // namespace

class tst_DTCWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanupTestCase() { env.reset(); }

    void loadAndReset();
    void loadTakesButtonsAndLanguage_data();
    void loadTakesButtonsAndLanguage();
    void fuelSelectorFollowsManufacturer();
    void refreshCorrectsOneSelector_data();
    void refreshCorrectsOneSelector();
    void refreshLooksTextsUpAgain();
    void refreshInEveryLanguage_data();
    void refreshInEveryLanguage();
    void frameSelectorStartsDiscoveryOnlyWhenEnabled();
    void noSecondRequestWhileOneWaits();

    void freezeFrameBitmaps();
    void freezeFrameCode_data();
    void freezeFrameCode();
    void valueRows_data();
    void valueRows();
    void valuesInUnitsAndRowLimit();
    void lampAndFuelSystemRows();

private:
    std::unique_ptr<TestEnvironment> env;
};

void tst_DTCWindow::init()
{
    if (!env) {
        env = std::make_unique<TestEnvironment>();
        frmMDI::instance();
        ResetDTCTexts();
    }
    SimulationMode = false;
    PIDSupported.fill(false);
    FFSupported.fill(false);
    dtc().ManCombo->setEditText("GENERIC");
    dtc().LanCombo->setEditText("ENGLISH");
    dtc().Combo1->setCurrentIndex(0);
    dtc().InitDTCForm();
    DTCCount = 0;
    FFGridRow = 4;
    env->messages.clear();
}

void tst_DTCWindow::loadAndReset()
{
    frmDTC &w = dtc();
    QCOMPARE(w.caption(), Lang[85]);
    QCOMPARE(w.Combo1->count(), 256);
    QCOMPARE(w.Combo1->itemText(0), QStringLiteral("Frame #00"));
    QCOMPARE(w.Combo1->itemText(10), QStringLiteral("Frame #0A"));
    QCOMPARE(w.Combo1->itemText(255), QStringLiteral("Frame #FF"));
    QCOMPARE(w.ManCombo->count(), 28);
    QCOMPARE(w.ManCombo->itemText(4), QStringLiteral("CORVETTE"));
    QCOMPARE(w.ManCombo->itemText(27), QStringLiteral("VW"));
    QStringList languages;
    for (int i = 0; i < w.LanCombo->count(); ++i)
        languages << w.LanCombo->itemText(i);
    QCOMPARE(languages, (QStringList{"ENGLISH", "GERMAN", "FRENCH", "ITALIANO", "CZECH", "RUMANIAN"}));

    // Fill what the decoders fill, then reset.
    decode("43 01 33 00 00 00 00");
    DTCCount = 0;
    decode("47 C1 00 00 00 00 00");
    decode("42 02 00 01 33", "020200");
    decode("41 03 02 00");
    w.cmdClearFF->setEnabled(true);
    w.Combo1->setEnabled(true);
    w.InitDTCForm();

    for (FlexGrid *grid : {w.fgdDTC, w.fgdPDTC}) {
        QCOMPARE(grid->rowCount(), 100);
        QCOMPARE(row(grid, 0), (QStringList{Lang[109] + " :", Lang[110] + " :"}));
        QCOMPARE(row(grid, 1), (QStringList{"", Lang[174]}));
        QCOMPARE(row(grid, 2), (QStringList{"", ""}));
    }
    QCOMPARE(row(w.fgdFFData, 0), (QStringList{Lang[476], Lang[129] + " :", Lang[130], Lang[131] + " :", Lang[132] + " :"}));
    QCOMPARE(row(w.fgdFFData, 1), (QStringList{"$01", Lang[133], "?", "---", ""}));
    QCOMPARE(row(w.fgdFFData, 2), (QStringList{"$02", Lang[134], "?", "---", ""}));
    QCOMPARE(row(w.fgdFFData, 3), (QStringList{"$03", Lang[135], "?", "---", "- - - - - - ->"}));
    QCOMPARE(row(w.fgdFFData, 4), QStringList(5, QString()));
    QCOMPARE(w.lblFF_DTC->text(), Lang[173] + " Frame #00");
    QCOMPARE(w.Label4->text(), Lang[88] + ":");
    QVERIFY(!w.chkFuel1[2]->isChecked());
    QVERIFY(!w.cmdClear->isEnabled());
    QVERIFY(!w.cmdClearFF->isEnabled());
    QVERIFY(!w.Combo1->isEnabled());
    frmControl &control = frmControl::instance();
    QCOMPARE(control.lblMIL->text(), QStringLiteral("?"));
    QCOMPARE(control.lblDTC->text(), QStringLiteral("?"));
    QCOMPARE(control.lblFFData->text(), QStringLiteral("?"));

    // The refresh leaves the placeholder of a reset grid alone.
    w.RefreshButton_Click();
    QCOMPARE(row(w.fgdDTC, 1), (QStringList{"", Lang[174]}));
}

void tst_DTCWindow::loadTakesButtonsAndLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("codeCount");
    QTest::addColumn<bool>("freezeFrame");
    QTest::addColumn<QString>("languageKey");
    QTest::newRow("German, count unknown") << "German" << "?" << false << "GERMAN";
    QTest::newRow("French, no code") << "French" << "0" << false << "FRENCH";
    QTest::newRow("other language, codes") << "Spanish" << "3" << false << "ENGLISH";
    QTest::newRow("English, freeze frame") << "English" << "0" << true << "ENGLISH";
    QTest::newRow("Italiano") << "Italiano" << "0" << false << "ITALIANO";
    QTest::newRow("Czech") << "Czech" << "?" << false << "CZECH";
    QTest::newRow("Rumanian, freeze frame") << "Rumanian" << "0" << true << "RUMANIAN";
}

void tst_DTCWindow::loadTakesButtonsAndLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, codeCount);
    QFETCH(bool, freezeFrame);
    frmDTC::unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frmControl::instance().lblDTC->setText(codeCount);
    frmControl::instance().lblFFData->setText(freezeFrame ? Lang[172] : Lang[171]);
    Settings::save("Language", language);
    frmDTC &w = dtc();
    Settings::save("Language", "English");
    Language = QStringLiteral("English");

    QTEST(w.LanCombo->currentText(), "languageKey");
    QCOMPARE(w.ManCombo->currentText(), QStringLiteral("GENERIC"));
    QVERIFY(!w.FuelCombo->isEnabled());
    QCOMPARE(w.FuelCombo->currentText(), QStringLiteral("UNKNOWN"));
    // The load's own reset shows "?" on the control panel before the buttons are decided, so
    // what the panel showed before leaves both disabled.
    QCOMPARE(frmControl::instance().lblDTC->text(), QStringLiteral("?"));
    QVERIFY(!w.cmdClear->isEnabled());
    QVERIFY(!w.cmdClearFF->isEnabled());
}

void tst_DTCWindow::fuelSelectorFollowsManufacturer()
{
    frmDTC &w = dtc();
    QVERIFY(!w.FuelCombo->isEnabled());
    w.ManCombo->setCurrentIndex(w.ManCombo->findText("FORD"));
    QVERIFY(w.FuelCombo->isEnabled());
    w.FuelCombo->setEditText("DIESEL");
    w.ManCombo->setEditText("bmw"); // typed: any text but GENERIC enables
    QVERIFY(w.FuelCombo->isEnabled());
    QCOMPARE(w.FuelCombo->currentText(), QStringLiteral("DIESEL"));
    w.ManCombo->setEditText("GENERIC");
    QVERIFY(!w.FuelCombo->isEnabled());
    QCOMPARE(w.FuelCombo->currentText(), QStringLiteral("UNKNOWN"));
}

void tst_DTCWindow::refreshCorrectsOneSelector_data()
{
    QTest::addColumn<QString>("maker");
    QTest::addColumn<QString>("fuel");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("after"); // maker, fuel, language
    QTest::newRow("maker in lower case") << "bmw" << "DIESEL" << "ENGLISH" << Lang[775]
                                         << QStringList{"GENERIC", "UNKNOWN", "ENGLISH"};
    QTest::newRow("unknown fuel, language checked next time") << "FORD" << "PETROL" << "SPANISH" << Lang[776]
                                                               << QStringList{"FORD", "UNKNOWN", "SPANISH"};
    QTest::newRow("unknown language") << "FORD" << "GASOLINE" << "english" << Lang[777]
                                      << QStringList{"FORD", "GASOLINE", "ENGLISH"};
}

void tst_DTCWindow::refreshCorrectsOneSelector()
{
    QFETCH(QString, maker);
    QFETCH(QString, fuel);
    QFETCH(QString, lang);
    QFETCH(QStringList, after);
    frmDTC &w = dtc();
    decode("43 01 33 00 00 00 00");
    w.ManCombo->setEditText(maker);
    w.FuelCombo->setEditText(fuel);
    w.LanCombo->setEditText(lang);
    w.RefreshButton_Click();

    QCOMPARE(env->messages.size(), 1);
    QTEST(env->messages[0].text, "message");
    QCOMPARE(env->messages[0].icon, MessageBox::Icon::Information);
    QCOMPARE((QStringList{w.ManCombo->currentText(), w.FuelCombo->currentText(), w.LanCombo->currentText()}), after);
    QCOMPARE(w.fgdDTC->text(1, 1), englishText("P0133")); // nothing looked up
    QVERIFY(w.isEnabled());
}

void tst_DTCWindow::refreshLooksTextsUpAgain()
{
    frmDTC &w = dtc();
    decode("43 01 33 03 01 00 00");
    DTCCount = 0;
    decode("47 04 20 00 00 00 00");
    decode("42 02 00 03 01", "020200");
    QCOMPARE(w.lblFF_DTC->text(), "P0301   " + englishText("P0301"));

    // The code table knows these codes only for GENERIC: FORD with DIESEL gets the generic texts
    // of the language chosen.
    const auto germanText = [](const QString &code) { return GetDTCText(code, "GENERIC", "GERMAN", "UNKNOWN"); };
    QVERIFY(germanText("P0133") != englishText("P0133"));
    w.ManCombo->setCurrentIndex(w.ManCombo->findText("FORD"));
    w.FuelCombo->setEditText("DIESEL");
    w.LanCombo->setEditText("GERMAN");
    w.RefreshButton_Click();
    QVERIFY(env->messages.isEmpty());
    QCOMPARE(row(w.fgdDTC, 1), (QStringList{"P0133", germanText("P0133")}));
    QCOMPARE(row(w.fgdDTC, 2), (QStringList{"P0301", germanText("P0301")}));
    QCOMPARE(row(w.fgdPDTC, 1), (QStringList{"P0420", germanText("P0420")}));
    QCOMPARE(w.lblFF_DTC->text(), "P0301   " + germanText("P0301"));
    QCOMPARE(w.Label4->text(), Lang[96] + ": " + Lang[149] + " = FORD   " + Lang[150] + " = DIESEL   " + Lang[151] + " = GERMAN");

    w.ManCombo->setEditText("GENERIC");
    w.LanCombo->setEditText("ENGLISH");
    w.RefreshButton_Click();
    QCOMPARE(w.fgdDTC->text(2, 1), englishText("P0301"));
    QCOMPARE(w.fgdPDTC->text(1, 1), englishText("P0420"));
    QCOMPARE(w.lblFF_DTC->text(), "P0301   " + englishText("P0301"));
    QVERIFY(w.isEnabled());
    QVERIFY(!QApplication::overrideCursor());
}

void tst_DTCWindow::refreshInEveryLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("stored");  // P0133
    QTest::addColumn<QString>("pending"); // P0420
    QTest::newRow("English") << "ENGLISH" << "O2 Sensor Circuit Slow Response (Bank 1 Sensor 1)"
                             << "Catalyst System Efficiency Below Threshold (Bank 1)";
    QTest::newRow("German") << "GERMAN" << "Lambdasonde Stromkreis langsames Ansprechen (Bank 1 Sensor 1)"
                            << "Katalysatorsystem Wirkungsgrad unter Schwellenwert (Bank 1)";
    QTest::newRow("French") << "FRENCH" << "Sonde lambda - réponse lente du circuit (Banc 1 Capteur 1)"
                            << "Rendement du système de catalyseur inférieur au seuil (Banc 1)";
    QTest::newRow("Italian") << "ITALIANO" << "Sonda lambda - risposta lenta del circuito (Banco 1 Sensore 1)"
                             << "Efficienza sistema catalizzatore sotto soglia (Banco 1)";
    QTest::newRow("Czech") << "CZECH" << "Lambda sonda - pomalá odezva obvodu (řada 1, snímač 1)"
                           << "Účinnost systému katalyzátoru pod prahovou hodnotou (řada 1)";
    QTest::newRow("Romanian") << "RUMANIAN" << "Circuit senzor O2 - răspuns lent (Bancul 1 Senzorul 1)"
                              << "Eficienţă sistem catalizator sub prag (Bancul 1)";
}

void tst_DTCWindow::refreshInEveryLanguage()
{
    // Chosen from the window's list, with a make and fuel the table has no records of: every
    // language finds its generic titles, Czech and Romanian with their own letters.
    QFETCH(QString, language);
    QFETCH(QString, stored);
    QFETCH(QString, pending);
    frmDTC &w = dtc();
    decode("43 01 33 00 00 00 00");
    DTCCount = 0;
    decode("47 04 20 00 00 00 00");
    decode("42 02 00 01 33", "020200");
    w.ManCombo->setCurrentIndex(w.ManCombo->findText("TOYOTA"));
    w.FuelCombo->setEditText("GASOLINE");
    w.LanCombo->setCurrentIndex(w.LanCombo->findText(language));
    QCOMPARE(w.LanCombo->currentText(), language);
    w.RefreshButton_Click();

    QVERIFY(env->messages.isEmpty());
    QCOMPARE(row(w.fgdDTC, 1), (QStringList{"P0133", stored}));
    QCOMPARE(row(w.fgdPDTC, 1), (QStringList{"P0420", pending}));
    QCOMPARE(w.lblFF_DTC->text(), "P0133   " + stored);
}

void tst_DTCWindow::frameSelectorStartsDiscoveryOnlyWhenEnabled()
{
    // With the simulated car a discovery sends nothing and resets the window first.
    SimulationMode = true;
    frmDTC &w = dtc();
    decode("43 01 33 00 00 00 00");
    w.Combo1->setCurrentIndex(5);
    w.Combo1_Click(); // disabled: nothing
    QCOMPARE(w.fgdDTC->text(1, 0), QStringLiteral("P0133"));

    w.Combo1->setEnabled(true);
    w.Combo1_Click();
    QCOMPARE(w.fgdDTC->text(1, 0), QString());
    QCOMPARE(w.lblFF_DTC->text(), Lang[173] + " Frame #05");
    SimulationMode = false;
}

void tst_DTCWindow::noSecondRequestWhileOneWaits()
{
    // A frame pick or a clear press while a request waits starts neither a discovery (which
    // would reset the window) nor the clear's question.
    SimulationMode = true;
    frmDTC &w = dtc();
    decode("43 01 33 00 00 00 00");
    w.Combo1->setEnabled(true);
    w.cmdClear->setEnabled(true);
    QTimer::singleShot(50, [&] {
        w.Combo1_Click();
        w.cmdClearFF_Click();
        TimedOutRequest = RequestNumber; // end the wait now
    });
    SendCommand(false, QStringLiteral("0101"));
    QVERIFY(env->messages.isEmpty());
    QCOMPARE(w.fgdDTC->text(1, 0), QStringLiteral("P0133"));
    QVERIFY(w.Combo1->isEnabled());
    SimulationMode = false;
}

void tst_DTCWindow::freezeFrameBitmaps()
{
    decode("42 00 00 7E 1F 80 01");
    QList<int> set;
    for (int pid = 1; pid <= 0x20; ++pid)
        if (FFSupported[pid])
            set << pid;
    QCOMPARE(set, (QList<int>{0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x20}));
    QCOMPARE(int(FFLastPID), 0x20);
    QVERIFY(!PIDSupported[0x02]);

    decode("42 20 00 FF FF FF FF");
    decode("42 20 00 00 00 00 00");
    QCOMPARE(int(FFLastPID), 0x40);
    QVERIFY(std::none_of(FFSupported.begin() + 0x21, FFSupported.begin() + 0x41, [](bool b) { return b; }));
    QVERIFY(FFSupported[0x11] && FFSupported[0x20]); // earlier bitmaps stay

    decode("42 E0 00 00 00 00 01");
    QCOMPARE(int(FFLastPID), 0x100);
    QVERIFY(FFSupported[256]);
}

void tst_DTCWindow::freezeFrameCode_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("code"); // "" for no code
    QTest::newRow("P0133") << QByteArray("42 02 00 01 33") << "P0133";
    QTest::newRow("first byte 0 is a code") << QByteArray("42 02 00 00 87") << "P0087";
    QTest::newRow("network code") << QByteArray("42 02 00 C1 00") << "U0100";
    QTest::newRow("no code") << QByteArray("42 02 00 00 00") << "";
}

void tst_DTCWindow::freezeFrameCode()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, code);
    frmDTC &w = dtc();
    decode(answer.constData(), "020200");
    QLabel *state = frmControl::instance().lblFFData;
    if (code.isEmpty()) {
        QCOMPARE(state->text(), Lang[171]);
        QCOMPARE(row(w.fgdFFData, 2), (QStringList{"$02", Lang[134], Lang[171], "---", ""}));
        QCOMPARE(w.lblFF_DTC->text(), Lang[173] + " Frame #00");
        QCOMPARE(w.Label4->text(), Lang[88] + ":");
        return;
    }
    QCOMPARE(state->text(), Lang[172]);
    QCOMPARE(row(w.fgdFFData, 2), (QStringList{"$02", Lang[134], Lang[172], code, ""}));
    QCOMPARE(w.lblFF_DTC->text(), code + "   " + englishText(code));
    QVERIFY(englishText(code) != Lang[769]);
    QCOMPARE(w.Label4->text(), Lang[96] + ": " + Lang[149] + " = GENERIC   " + Lang[150] + " = UNKNOWN   " + Lang[151] + " = ENGLISH");
    QCOMPARE(FFGridRow, quint8(4)); // the code takes no value row
}

void tst_DTCWindow::valueRows_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("fourBanks");
    QTest::addColumn<QString>("pidCell");
    QTest::addColumn<QStringList>("names");
    const QString b1s2 = " (B1S2)";
    QTest::newRow("one row, first grid") << QByteArray("42 0C 00 1A F8") << false << "$0C" << QStringList{Lang[490]};
    QTest::newRow("one row, second grid") << QByteArray("42 11 00 33") << false << "$11" << QStringList{Lang[495]};
    QTest::newRow("one row, last grid, no $") << QByteArray("42 45 00 33") << false << "45" << QStringList{Lang[545]};
    QTest::newRow("fuel trim bank 1 and 3") << QByteArray("42 06 00 84 7C") << false << "$06"
                                            << QStringList{Lang[484] + " (B1)", Lang[484] + " (B3)"};
    QTest::newRow("fuel trim bank 2 and 4") << QByteArray("42 09 00 84 7C") << true << "$09"
                                            << QStringList{Lang[485] + " (B2)", Lang[485] + " (B4)"};
    QTest::newRow("oxygen sensor, two banks") << QByteArray("42 15 00 5A 80") << false << "$15"
                                              << QStringList{Lang[821] + b1s2, Lang[484] + b1s2};
    QTest::newRow("oxygen sensor, four banks") << QByteArray("42 16 00 5A 80") << true << "$16"
                                               << QStringList{Lang[821] + " (B2S1)", Lang[484] + " (B2S1)"};
    QTest::newRow("wide-range sensor") << QByteArray("42 2B 00 80 00 80 00") << false << "$2B"
                                       << QStringList{Lang[820] + " (B2S4)", Lang[513] + " (B2S4)"};
    QTest::newRow("wide-range sensor, current") << QByteArray("42 34 00 80 00 80 00") << true << "$34"
                                                << QStringList{Lang[820] + " (B1S1)", Lang[529] + " (B1S1)"};
}

void tst_DTCWindow::valueRows()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, fourBanks);
    QFETCH(QString, pidCell);
    QFETCH(QStringList, names);
    PIDSupported[0x1D] = fourBanks;
    const QString request = "02" + QString::fromLatin1(answer.mid(3, 2)) + "00";
    DecodeFirstValue = true;
    decode(answer.constData(), request);

    const FlexGrid *grid = dtc().fgdFFData;
    for (int i = 0; i < names.size(); ++i) {
        DecodeFirstValue = i == 0;
        QCOMPARE(row(grid, 4 + i), (QStringList{pidCell, names[i], Lang[172], PIDValue(request), PIDUnit(request)}));
        QVERIFY(!grid->text(4 + i, 3).isEmpty());
    }
    QCOMPARE(int(FFGridRow), 4 + int(names.size()));
    QCOMPARE(grid->text(4 + int(names.size()), 0), QString());
    if (names.size() == 2) {
        decode(answer.constData(), request);
        QVERIFY(!DecodeFirstValue);
    }
}

void tst_DTCWindow::valuesInUnitsAndRowLimit()
{
    const FlexGrid *grid = dtc().fgdFFData;
    decode("42 0C 00 1A F8", "020C00");
    QCOMPARE(grid->text(4, 3), QStringLiteral("1726"));
    decode("42 06 00 84 7C", "020600"); // +3.1 % and -3.1 %
    QVERIFY(grid->text(5, 3).startsWith("3"));
    QVERIFY(grid->text(6, 3).startsWith("-3"));
    QCOMPARE(grid->text(5, 4), grid->text(6, 4));

    // Answers that fill no row.
    decode("42 01 00 00 07 E1 00", "020100");
    decode("42 03 00 02 00", "020300");
    decode("42 51 00 10", "025100");
    decode("42 FF 00 00", "02FF00");
    QCOMPARE(int(FFGridRow), 7);

    // The last row of the grid takes the first value; nothing goes past it.
    FFGridRow = 99;
    decode("42 07 00 84 7C", "020700");
    QCOMPARE(grid->text(99, 0), QStringLiteral("$07"));
    QCOMPARE(int(FFGridRow), 100);
    decode("42 0D 00 32", "020D00");
    QCOMPARE(int(FFGridRow), 100);
    QCOMPARE(grid->rowCount(), 100);
    QCOMPARE(grid->text(0, 0), Lang[476]);
}

void tst_DTCWindow::lampAndFuelSystemRows()
{
    frmDTC &w = dtc();
    decode("41 01 83 07 E1 00");
    QCOMPARE(row(w.fgdFFData, 1).mid(2, 2), (QStringList{Lang[767], Lang[165]}));
    decode("41 01 00 07 E1 00");
    QCOMPARE(row(w.fgdFFData, 1).mid(2, 2), (QStringList{Lang[768], Lang[178]}));

    // The fuel systems' row is the frame's own: the status of now (service 01) leaves it, and an
    // answer short of system 2's byte shows nothing.
    const QStringList blank{"$03", Lang[135], "?", "---", "- - - - - - ->"};
    decode("41 03 02 00", "0103");
    QCOMPARE(row(w.fgdFFData, 3), blank);
    decode("42 03 00 04", "020300");
    QCOMPARE(row(w.fgdFFData, 3), blank);
    for (int k = 1; k <= 5; ++k)
        QVERIFY(!w.chkFuel1[k]->isChecked() && !w.chkFuel2[k]->isChecked());
    QCOMPARE(w.freezeFrameFuelStatus(1), QString());
    decode("42 03 00 04 10", "020300");
    QCOMPARE(row(w.fgdFFData, 3), (QStringList{"$03", Lang[135], Lang[172], "0410", "- - - - - - ->"}));
    QVERIFY(w.chkFuel1[3]->isChecked());
    QVERIFY(w.chkFuel2[5]->isChecked());
    QCOMPARE(w.freezeFrameFuelStatus(1), Lang[759]);
    QCOMPARE(w.freezeFrameFuelStatus(2), Lang[763]);
    decode("41 03 02 00", "0103");
    QCOMPARE(w.fgdFFData->text(3, 3), QStringLiteral("0410"));
    QVERIFY(!w.chkFuel1[2]->isChecked());
    w.InitDTCForm();
    QCOMPARE(row(w.fgdFFData, 3), blank);
    QVERIFY(!w.chkFuel1[3]->isChecked() && !w.chkFuel2[5]->isChecked());
    QCOMPARE(w.freezeFrameFuelStatus(1), QString());
}

QTEST_MAIN(tst_DTCWindow)
#include "tst_dtcwindow.moc"
