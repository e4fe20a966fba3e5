// The text report: the whole file of a diagnosis, its name (and the HTML report's), appending, the
// code rows, printing with and without a printer, and a folder that cannot be written.
#include "common/General.h"
#include "frame/frmMain.h"
#include "frame/frmMDI.h"
#include "obd/frmDTC.h"
#include "platform/CodePage.h"
#include "platform/Printing.h"
#include "platform/Settings.h"
#include "support/Golden.h"
#include "support/TestEnvironment.h"
#include "tools/reports/frmPrint.h"
#include "tools/reports/ReportFileName.h"
#include "tools/reports/TextReport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QtTest>

namespace {

QString today()
{
    // Month first, as in the report's file name: 31 December 2024 gives 12312024.
    return QDate::currentDate().toString(QStringLiteral("MMddyyyy"));
}

QString reportPath(const QString &platePart)
{
    // platePart is the plate after cleaning, not as typed: the test that types K-AB with unsafe
    // characters and 12 passes KAB12. An empty plate leaves the hyphen in front, as in
    // -12312024.txt.
    return frmPrint::reportFolder() + QLatin1Char('/') + platePart + QLatin1Char('-') + today() + QStringLiteral(".txt");
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty bytes, so a missing report shows up in the
    // caller's comparison and not here.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The report with its date and time lines set to the ones of the golden file (the bytes are read
// one to one as characters and back).
QByteArray withFixedClock(const QByteArray &bytes)
{
    QString text = QString::fromLatin1(bytes);
    // The label is captured and put back, so a wrong label still fails against the golden file. A
    // date in another format does not match, stays as it is and fails there too. The match takes
    // the line ends on both sides, which is why date and time, should they stand on adjacent
    // lines, are replaced in two passes.
    text.replace(QRegularExpression(QStringLiteral("\r\n(%1) \\d\\d-\\d\\d-\\d{4}\r\n").arg(Lang[404])),
                 QStringLiteral("\r\n\\1 12-31-2024\r\n"));
    text.replace(QRegularExpression(QStringLiteral("\r\n(%1) \\d\\d:\\d\\d:\\d\\d\r\n").arg(Lang[405])),
                 QStringLiteral("\r\n\\1 23:59:58\r\n"));
    return text.toLatin1();
}

// Pages of a PDF file written by the toolkit.
int pdfPages(const QString &path)
{
    // The word boundary after Page keeps the page tree's own /Type /Pages entry out of the count.
    // A missing file counts as 0 pages.
    return int(QString::fromLatin1(readAll(path)).count(QRegularExpression(QStringLiteral("/Type\\s*/Page\\b(?!s)"))));
}

// Fills the six customer fields and leaves shop and user to the caller. The plate is a parameter
// because the report's file name is built from it.
void typeCustomer(frmPrint &w, const QString &plate)
{
    w.txtCustName->setText(QStringLiteral("Jürgen Meier"));
    w.txtBrand->setText(QStringLiteral("Opel"));
    w.txtModel->setText(QStringLiteral("Astra G"));
    w.txtLicense->setText(plate);
    w.txtYear->setText(QStringLiteral("2001"));
    w.txtEngine->setText(QStringLiteral("1.6 16V"));
}

// A diagnosis as discovery leaves it: three stored codes, two pending, and a freeze frame.
void showDiagnosis()
{
    // The report takes its data from the shared forms, so the diagnosis is written straight into
    // their labels and grids, with no link or decoding involved.
    frmMain &main = frmMain::instance();
    main.lblOBD->setText(QStringLiteral("EOBD (Europe)"));
    main.lblVIN->setText(QStringLiteral("W0L0TGF487G011234"));
    frmDTC &dtc = frmDTC::instance();
    // Codes and texts alternate in one flat list: for i = 2 the code is entry 4 (P0420) and its
    // text entry 5, and both go to grid row 3. Codes start at row 1 of the grid.
    const QStringList stored = {"P0300", "Random misfire detected", "P0171", "System too lean (Bank 1)",
                                "P0420", "Catalyst efficiency below threshold (Bank 1)"};
    for (int i = 0; i < 3; ++i) {
        dtc.fgdDTC->setText(i + 1, 0, stored[2 * i]);
        dtc.fgdDTC->setText(i + 1, 1, stored[2 * i + 1]);
    }
    dtc.fgdPDTC->setText(1, 0, QStringLiteral("P0133"));
    dtc.fgdPDTC->setText(1, 1, QStringLiteral("O2 sensor slow response (Bank 1 Sensor 1)"));
    dtc.fgdPDTC->setText(2, 0, QStringLiteral("P0442"));
    dtc.fgdPDTC->setText(2, 1, QStringLiteral("EVAP small leak"));
    dtc.lblFF_DTC->setText(QStringLiteral("P0300   Random misfire detected"));
    const QStringList ff[] = {{"$04", "Calculated load value", "Yes", "35.3", "%"},
                              {"$05", "Coolant temperature", "Yes", "88", "°C"},
                              {"$0C", "Engine speed", "Yes", "2240", "RPM"}};
    // Writes grid rows 4 to 6, five columns each; the rows above keep what init() left in them.
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 5; ++c)
            dtc.fgdFFData->setText(4 + i, c, ff[i][c]);
}

} // namespace

// Drives the print window the way a user does: fill the forms, press OK or Cancel, then compare
// the written file, the saved settings and the recorded message boxes. The forms are shared
// objects that outlive a single test, so init() puts them, the settings, the report folder and the
// printer target back before each test function and each data row. File names and code rows are
// checked without the window, by calling the name and text builders with plain values. Expected
// texts come from Lang, so the checks follow the loaded language instead of fixed wording.
class tst_TextReport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase() { env.reset(); }

    void wholeReportFile();
    void fileNames_data();
    void fileNames();
    void emptyDiagnosisAppendsToOneFile();
    void codeRowsEndAtTheFirstEmptyCode_data();
    void codeRowsEndAtTheFirstEmptyCode();
    void monitorTestsFollowTheFreezeFrameOnceRead();
    void printsTheWholeFile();
    void noPrinterStillConfirmsTheFile();
    void unwritableFolderShowsTheError();
    void cancelLeavesEverythingAlone();
    void reportKeepsTheLettersOfItsLanguage_data();
    void reportKeepsTheLettersOfItsLanguage();

private:
    std::unique_ptr<TestEnvironment> env;
};

void tst_TextReport::initTestCase()
{
    // The environment must exist before the first test, since init() already uses its message
    // list. The main window is requested for its side effect; the returned object is not needed.
    env = std::make_unique<TestEnvironment>();
    frmMDI::instance();
}

void tst_TextReport::init()
{
    // The tests compare exact message counts, so boxes from an earlier test must not remain.
    env->messages.clear();
    QDir(frmPrint::reportFolder()).removeRecursively();
    // Removes a plain file at the folder's path, as unwritableFolderShowsTheError() leaves one
    // there. The recursive removal above works on directories and does not delete it.
    QFile::remove(frmPrint::reportFolder());
    // A shop or user name saved by an earlier OK would otherwise replace the default texts that
    // emptyDiagnosisAppendsToOneFile() expects.
    Settings::clearAll();
    // printsTheWholeFile() switches to a PDF target, so the starting state without a printer is
    // set again each time.
    Printing::setTarget(Printing::Target::NoPrinter);
    frmMain::instance().InitMainForm();
    // Codes and freeze-frame rows from showDiagnosis() would otherwise appear in the next report,
    // which may expect empty sections.
    frmDTC &dtc = frmDTC::instance();
    dtc.InitDTCForm();
    dtc.showNoFreezeFrameCode();
}

void tst_TextReport::wholeReportFile()
{
    showDiagnosis();
    frmPrint &w = frmPrint::instance();
    w.txtShop->setText(QStringLiteral("Werkstatt Müller & Sohn"));
    w.txtUser->setText(QStringLiteral("Hans"));
    // The plate mixes blanks, a hyphen and characters that file names cannot hold. The file is
    // then looked up as KAB12, so all of them have to be gone from the name.
    typeCustomer(w, QStringLiteral(" K-AB\\/:*?\"<>|12 "));
    w.cmdPrintOK_Click();

    const QString path = reportPath(QStringLiteral("KAB12"));
    QVERIFY2(QFile::exists(path), qPrintable(path));
    QVERIFY(Golden::matches(QStringLiteral("reports/diagnosis.txt"), withFixedClock(readAll(path))));

    // OK also stores shop and user, with umlaut and ampersand unchanged, for the next time the
    // window opens.
    QCOMPARE(Settings::get(QStringLiteral("ShopName")), QStringLiteral("Werkstatt Müller & Sohn"));
    QCOMPARE(Settings::get(QStringLiteral("UserName")), QStringLiteral("Hans"));
    QCOMPARE(env->messages.size(), 1);
    QCOMPARE(env->messages[0].icon, MessageBox::Icon::Information);
    QCOMPARE(env->messages[0].title, Lang[421]);
    QCOMPARE(env->messages[0].text, Lang[419] + " \r\n" + Lang[420] + " \"" + QDir::homePath() + "/Kelvaro\".");
    // The window goes away through the event loop and not inside the click, so this polls. Without
    // the wait the next test could meet the old window with its typed fields.
    QTRY_VERIFY(!frmPrint::isLoaded());
}

void tst_TextReport::fileNames_data()
{
    // Both reports' names; the customer is null for the text report.
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("plate");
    QTest::addColumn<QString>("name");
    const QString date = QStringLiteral("-12312024.txt");
    // The customer must be a null string here, not just an empty one, because fileNames() picks
    // the builder by that. The hyphen and the outer blanks go, the inner blank stays.
    QTest::newRow("text: plate") << QString() << " K-AB 12 " << "KAB 12" + date;
    QTest::newRow("text: leading dot would hide it") << QString() << ".AB12" << "AB12" + date;
    // The blank has to be trimmed before the dots: in the other order the dots would not be
    // leading yet and would survive. The dot inside the plate stays.
    QTest::newRow("text: dots after the blanks") << QString() << " ..AB.12" << "AB.12" + date;
    // Nothing of the plate is left, so the name starts with the hyphen before the date.
    QTest::newRow("text: only dots and unsafe characters") << QString() << "./.:" << date;
    // Unlike the text report, the HTML name keeps the plate's hyphen.
    QTest::newRow("html: customer and plate") << "Meier" << "K-AB 12" << "Meier-K-AB 12.htm";
    QTest::newRow("html: leading dot would hide it") << ".Meier" << "AB" << "Meier-AB.htm";
    // The plate's leading dot may stay because the customer comes first, so it cannot be the first
    // character of the file name.
    QTest::newRow("html: a dot after the first character stays") << "A.Meier" << ".AB" << "A.Meier-.AB.htm";
}

void tst_TextReport::fileNames()
{
    QFETCH(QString, customer);
    QFETCH(QString, plate);
    QFETCH(QString, name);
    // The date is passed in, which keeps these names independent of the day the test runs.
    QCOMPARE(customer.isNull() ? ReportFileName::textReport(plate, QDate(2024, 12, 31))
                               : ReportFileName::htmlReport(customer, plate),
             name);
}

void tst_TextReport::emptyDiagnosisAppendsToOneFile()
{
    // Both rounds use an empty plate and the same date, so they reach the same file and the second
    // report has to be added to the first.
    for (int report = 0; report < 2; ++report) {
        frmPrint &w = frmPrint::instance();
        QCOMPARE(w.txtShop->text(), Lang[384]);
        QCOMPARE(w.txtUser->text(), Lang[385]);
        QVERIFY(w.txtCustName->text().isEmpty());
        QVERIFY(w.optFile->isChecked());
        w.cmdPrintOK_Click();
        // The second round must get a new window; its checks for default texts and an empty
        // customer name depend on it.
        QTRY_VERIFY(!frmPrint::isLoaded());
    }
    const QString text = QString::fromLatin1(readAll(reportPath(QString())));
    // The end of a report without codes: the empty text for stored codes, the one for pending
    // codes, then the one for a missing freeze frame, between rules of 59 characters.
    const QString emptySections = "\r\n" + Lang[415] + "\r\n\r\n" + QString(59, '=') + "\r\n" + Lang[416] + ":\r\n"
                                  + QString(59, '-') + "\r\n" + Lang[417] + "\r\n\r\n" + QString(59, '=') + "\r\n"
                                  + Lang[418] + ":\r\n" + QString(59, '-') + "\r\n" + Lang[173] + "\r\n\r\n\r\n";
    // One match per round. Had the second report overwritten the first, the count would be 1.
    QCOMPARE(text.count(emptySections), 2);
    QVERIFY(text.endsWith(emptySections));
    // Two starred lines per report, times two reports.
    QCOMPARE(text.count(QString(59, '*') + "\r\n"), 4);
}

void tst_TextReport::codeRowsEndAtTheFirstEmptyCode_data()
{
    QTest::addColumn<int>("filled");
    QTest::addColumn<int>("gapAt");
    QTest::addColumn<int>("written");
    // Rows are numbered from 1, so a gap at 0 means there is none.
    QTest::newRow("99 codes, all written") << 99 << 0 << 99;
    // Rows 6 to 10 do hold codes but are not written: the first empty code ends the list, leaving
    // rows 1 to 4.
    QTest::newRow("row 5 empty ends the list") << 10 << 5 << 4;
    QTest::newRow("row 1 empty: the empty-list text") << 10 << 1 << 0;
}

void tst_TextReport::codeRowsEndAtTheFirstEmptyCode()
{
    QFETCH(int, filled);
    QFETCH(int, gapAt);
    QFETCH(int, written);
    Diagnosis d;
    for (int r = 1; r <= filled; ++r)
        d.storedCodes.append({r == gapAt ? QString() : QStringLiteral("P%1").arg(r, 4, 10, QLatin1Char('0')), "x"});
    // The same rows go into both lists, so one count covers both sections and has to be twice the
    // expected number.
    d.pendingCodes = d.storedCodes;
    const QString text = TextReport::build({}, d, Lang, QDateTime::currentDateTime());
    // Neighbouring rows share the line end between them. This works because QString::count() also
    // counts overlapping matches; a search that resumed after each match would miss every second
    // row.
    QCOMPARE(text.count(QRegularExpression("\r\nP\\d{4} x\r\n")), 2 * written);
    QCOMPARE(text.count("\r\n" + Lang[415] + "\r\n"), written == 0 ? 1 : 0);
    QCOMPARE(text.count("\r\n" + Lang[417] + "\r\n"), written == 0 ? 1 : 0);
}

void tst_TextReport::monitorTestsFollowTheFreezeFrameOnceRead()
{
    Diagnosis d;
    // As long as the monitor tests have not been read, the section is left out entirely, heading
    // included.
    const QString without = TextReport::build({}, d, Lang, QDateTime::currentDateTime());
    QVERIFY(!without.contains(Lang[965]));

    // Read but without results is a different state: the heading appears, followed by the text for
    // an empty list.
    d.monitorTestsRead = true;
    const QString none = TextReport::build({}, d, Lang, QDateTime::currentDateTime());
    QVERIFY(none.contains(Lang[965] + ":\r\n" + QString(59, '-') + "\r\n" + Lang[960] + "\r\n"));

    // The last field selects the closing word, Lang[956] for true and Lang[957] for false. The
    // unit follows the value and both limits; an empty unit leaves no extra blank, and a limit
    // given as a hyphen is printed as it stands.
    d.monitorTests = {{"7E8", "O2 Sensor Monitor Bank 1 - Sensor 1", "$01 Rich to lean sensor threshold voltage", "0.450",
                       "0.400", "0.500", "V", true},
                      {"7E8", "Catalyst Monitor Bank 1", "$80", "0.6016", "0.0000", "0.5000", "", false},
                      {"10", "TID $02 / CID $01", "$02", "16", "32", "-", "", false}};
    const QString text = TextReport::build({}, d, Lang, QDateTime::currentDateTime());
    const qsizetype freezeFrame = text.indexOf(Lang[418] + ':'), tests = text.indexOf(Lang[965] + ':');
    // A heading that is not found gives -1, so these two comparisons prove both presence and
    // order.
    QVERIFY(freezeFrame > 0 && tests > freezeFrame);
    QVERIFY(text.contains("\r\n7E8 O2 Sensor Monitor Bank 1 - Sensor 1, $01 Rich to lean sensor threshold voltage: "
                          "0.450 V (0.400 V .. 0.500 V) " + Lang[956] + "\r\n"));
    QVERIFY(text.contains("\r\n7E8 Catalyst Monitor Bank 1, $80: 0.6016 (0.0000 .. 0.5000) " + Lang[957] + "\r\n"));
    QVERIFY(text.contains("\r\n10 TID $02 / CID $01, $02: 16 (32 .. -) " + Lang[957] + "\r\n"));
}

void tst_TextReport::printsTheWholeFile()
{
    const QString pdf = env->file(QStringLiteral("print.pdf"));
    // Has to come before the click, since init() has set the target to no printer.
    Printing::setTarget(Printing::Target::PdfFile, pdf);
    showDiagnosis(); // 99 freeze-frame lines: more than one page
    frmPrint &w = frmPrint::instance();
    w.optPrinter->setChecked(true);
    w.cmdPrintOK_Click();
    QVERIFY(pdfPages(pdf) >= 2);
    // Just the confirmation: a printing error would have added a box in front of it.
    QCOMPARE(env->messages.size(), 1);
    QCOMPARE(env->messages[0].title, Lang[421]);
}

void tst_TextReport::noPrinterStillConfirmsTheFile()
{
    frmPrint &w = frmPrint::instance();
    w.optPrinter->setChecked(true);
    w.cmdPrintOK_Click();
    // The report is written to disk even when the printer is chosen and none exists.
    QVERIFY(QFile::exists(reportPath(QString())));
    QCOMPARE(env->messages.size(), 2);
    // The printing error comes first, the confirmation of the file second.
    QCOMPARE(env->messages[0].icon, MessageBox::Icon::Critical);
    QCOMPARE(env->messages[0].title, Lang[422] + "...");
    QVERIFY(env->messages[0].text.startsWith(Lang[434] + " :"));
    QCOMPARE(env->messages[1].title, Lang[421]);
}

void tst_TextReport::unwritableFolderShowsTheError()
{
    // init() has removed the folder, so its path is free for a plain file. No directory can be
    // created at that path, and writing the report fails.
    QFile blocker(frmPrint::reportFolder()); // a file where the folder should be
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    frmPrint &w = frmPrint::instance();
    w.cmdPrintOK_Click();
    // One error box and no confirmation after it.
    QCOMPARE(env->messages.size(), 1);
    QCOMPARE(env->messages[0].icon, MessageBox::Icon::Critical);
    QVERIFY(env->messages[0].text.startsWith(Lang[434] + " : "));
    QVERIFY(frmPrint::isLoaded()); // the typed fields stay for another try
    // Closes the window that the error left open, so that its fields do not reach the next test.
    w.cmdCancel_Click();
}

void tst_TextReport::cancelLeavesEverythingAlone()
{
    frmPrint &w = frmPrint::instance();
    w.txtShop->setText(QStringLiteral("Other shop"));
    w.cmdCancel_Click();
    QTRY_VERIFY(!frmPrint::isLoaded());
    // The shop name was changed before Cancel, so an empty setting shows that typed text is stored
    // by OK and not while typing.
    QVERIFY(Settings::get(QStringLiteral("ShopName")).isEmpty());
    // Opening and closing the window must not create the report folder either.
    QVERIFY(!QFileInfo::exists(frmPrint::reportFolder()));
    QVERIFY(env->messages.isEmpty());
}

void tst_TextReport::reportKeepsTheLettersOfItsLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("name"); // "Dvořák" in the file
    // Windows-1252 has no ř, so a question mark takes its place, while á is the byte E1. In
    // Windows-1250 ř is F8 and á is again E1.
    QTest::newRow("English: Windows-1252") << "English" << QByteArray("Dvo?\xE1k");
    QTest::newRow("German: Windows-1252") << "German" << QByteArray("Dvo?\xE1k");
    QTest::newRow("Czech: Windows-1250") << "Czech" << QByteArray("Dvo\xF8\xE1k");
    QTest::newRow("Rumanian: Windows-1250") << "Rumanian" << QByteArray("Dvo\xF8\xE1k");
}

void tst_TextReport::reportKeepsTheLettersOfItsLanguage()
{
    QFETCH(QString, language);
    QFETCH(QByteArray, name);
    // The language decides the code page, so it is saved before the window and the report are
    // made.
    Settings::save(QStringLiteral("Language"), language);
    frmPrint &w = frmPrint::instance();
    w.txtCustName->setText(QStringLiteral("Dvořák"));
    w.cmdPrintOK_Click();
    QTRY_VERIFY(!frmPrint::isLoaded());
    const QByteArray bytes = readAll(reportPath(QString()));
    // Compares raw bytes: decoding the file first would hide which code page was used.
    QVERIFY(bytes.contains(name));
    // The label is encoded with the same question-mark fallback for letters outside the page.
    if (language == QLatin1String("Czech")) // the report's own texts keep their letters too
        QVERIFY(bytes.contains(CodePage::windows1250().encode(Lang[404], [](char32_t) { return QByteArray("?"); })));
    // A failed check above returns before this line; init() then drops the saved language when it
    // clears the settings.
    Settings::save(QStringLiteral("Language"), QStringLiteral("English"));
}

QTEST_MAIN(tst_TextReport)
#include "tst_textreport.moc"
