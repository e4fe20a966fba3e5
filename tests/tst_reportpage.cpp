// The HTML report: the page markup with and without a diagnosis, the header dialog's checks and
// storing, and the report window's status line, save, print preview and close.
#include "common/General.h"
#include "common/TextLoader.h"
#include "frame/frmMain.h"
#include "frame/frmMDI.h"
#include "obd/frmDTC.h"
#include "platform/FileDialog.h"
#include "platform/Printing.h"
#include "platform/Settings.h"
#include "support/Golden.h"
#include "support/TestEnvironment.h"
#include "tools/reports/frmPrintNew.h"
#include "tools/reports/frmSettings.h"
#include "tools/reports/ReportPage.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextBlock>
#include <QTextLayout>
#include <QAbstractTextDocumentLayout>
#include <QtTest>

namespace {

// A fixed time for the pages built directly in these tests, so that a page compared with its
// golden file does not depend on when the test runs.
const QDateTime kClock(QDate(2024, 12, 31), QTime(23, 59, 58));

// A file that cannot be opened gives an empty array, so in the callers a missing file fails the
// next check on the content.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ReportHeader header()
{
    // The values are positional and must keep the member order of ReportHeader. The customer name
    // carries &, <, > and quotation marks, so the golden page also fixes how these are escaped.
    return {"Werkstatt Müller", "Hans", "Meier & <Co> \"KG\"", "Opel", "Astra G", "K-AB-12", "2001", "1.6 16V"};
}

// Three stored codes, two pending, and a freeze frame with its fuel system row and unmarked rows.
Diagnosis diagnosis()
{
    Diagnosis d;
    d.obdStandard = "EOBD (Europe)";
    d.vin = "W0L0TGF487G011234";
    d.fuelStatus1 = "Closed loop";
    d.fuelStatus2 = "n/a";
    d.fuelSystem1Name = "System1:";
    d.fuelSystem2Name = "System2:";
    d.storedCodes = {{"P0300", "Random misfire detected"}, {"P0171", "System too lean (Bank 1)"},
                     {"P0420", "Catalyst < threshold & more"}};
    d.pendingCodes = {{"P0133", "O2 sensor slow response"}, {"P0442", "EVAP small leak"}};
    d.freezeFrameStored = true;
    // The third cell of a row is its mark. Only $04 has "?" here; freezeFrameWithoutMarkedRows
    // gives all five rows that mark to empty the section.
    d.freezeFrame = {{"$01", "MIL status", "Yes", "ON", ""},
                     {"$02", "Freeze frame DTC", "Yes", "P0300", ""},
                     {"$03", "Fuel system status", "Yes", "0200", "- - - - - - ->"},
                     {"$04", "Calculated load value", "?", "---", ""},
                     {"$05", "Coolant temperature", "Yes", "88", "°C"}};
    return d;
}

// Takes the first image's address as it stands in the markup, still HTML-escaped, so & reads &amp;
// here. Without an image the capture is an empty string.
QString logoSource(const QString &page)
{
    return QRegularExpression(QStringLiteral("<img [^>]*src=\"([^\"]*)\"")).match(page).captured(1);
}

} // namespace

// The tests share one environment, the stored settings and the single instances of the windows.
// init() puts the first two back before each test, but not the windows, so a test that opens one
// closes it with its own button before it ends.
class tst_ReportPage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase() { env.reset(); }

    void pageWithDiagnosis();
    void pageWithoutCodesOrFreezeFrame();
    void freezeFrameWithoutMarkedRows();
    void monitorTestsOnceRead();
    void logoAddressOfAFolderWithSpaces();
    void controlCharactersLeaveThePage();

    void validate_data();
    void validate();
    void headerDialogStoresAndOpensTheReport();
    void headerDialogStopsAtTheFirstRefusedField();

    void reportWindowShowsTheStoredHeader();
    void saveIntoTheReportFolderAndElsewhere();
    void printPreviewRendersAPage();
    void valuesStayWholeOnPaper();

private:
    // Lives from initTestCase to cleanupTestCase. The tests use it without a null check, and they
    // read the recorded message boxes from its messages list.
    std::unique_ptr<TestEnvironment> env;
};

void tst_ReportPage::initTestCase()
{
    env = std::make_unique<TestEnvironment>();
    frmMDI::instance();
    // The expected texts are taken from Lang, so it is filled before the first test. An empty
    // entry would be found in any page, and the checks with contains() would then prove nothing.
    LoadWindowTexts(QStringLiteral("PRINT"), 383);
}

// Qt Test calls this before each test function and each data row, so message counts start at zero
// and no stored setting carries over from the test before.
void tst_ReportPage::init()
{
    env->messages.clear();
    Settings::clearAll();
    Printing::setTarget(Printing::Target::NoPrinter);
    // Also replaces the interceptor of saveIntoTheReportFolderAndElsewhere, which holds references
    // to that test's locals and must not be called once it has returned.
    FileDialog::setInterceptor([](const FileDialog::Request &) { return FileDialog::Result{}; });
}

void tst_ReportPage::pageWithDiagnosis()
{
    const ReportPage page = BuildReportPage(header(), diagnosis(), Lang, QStringLiteral("/opt/kelvaro"), kClock);
    QVERIFY(Golden::matches(QStringLiteral("reports/diagnosis.htm"), page.page.toUtf8()));
    QVERIFY(page.page.contains(page.body));
    // Fixes how the two results fit together: after the body the page has only the closing tags,
    // with CR LF line ends.
    QVERIFY(page.page.endsWith(page.body + QStringLiteral("\r\n</body>\r\n</html>\r\n")));
}

void tst_ReportPage::pageWithoutCodesOrFreezeFrame()
{
    Diagnosis d = diagnosis();
    d.storedCodes.clear();
    // The list is not simply cleared like storedCodes: its one entry has a text but an empty code,
    // so the golden page also fixes how such an entry comes out.
    d.pendingCodes = {{QString(), QStringLiteral("left over")}};
    // The five rows stay in freezeFrame, so the page compared is the one for a cleared flag with
    // rows still present.
    d.freezeFrameStored = false;
    const ReportPage page = BuildReportPage({}, d, Lang, QStringLiteral("/opt/kelvaro"), kClock);
    QVERIFY(Golden::matches(QStringLiteral("reports/empty.htm"), page.page.toUtf8()));
}

void tst_ReportPage::freezeFrameWithoutMarkedRows()
{
    Diagnosis d = diagnosis();
    for (FreezeFrameRow &row : d.freezeFrame)
        row[2] = QStringLiteral("?");
    const QString body = BuildReportPage({}, d, Lang, QStringLiteral("/opt/kelvaro"), kClock).body;
    // With no row marked, the body stops right after the heading Lang[418]. This also relies on
    // diagnosis() leaving monitorTestsRead unset, as a monitor section would follow the freeze
    // frame.
    QVERIFY(body.endsWith(Lang[418] + QStringLiteral("</font></b></u></p>\r\n")));
}

void tst_ReportPage::monitorTestsOnceRead()
{
    Diagnosis d = diagnosis();
    QVERIFY(!BuildReportPage({}, d, Lang, QStringLiteral("/opt/kelvaro"), kClock).body.contains(Lang[965]));
    d.monitorTestsRead = true;
    // The first value, -50.00, lies within -125.00 to 0.00 and has a unit, which is repeated after
    // all three numbers. The second, 65, lies above its maximum of 50 and has no unit, so no blank
    // may be left behind its numbers.
    d.monitorTests = {{"7E8", "EVAP Monitor (0.020\")", "$82", "-50.00", "-125.00", "0.00", "Pa", true},
                      {"7E8", "Misfire Cylinder 3 Data", "$0C <12>", "65", "0", "50", "", false}};
    const QString body = BuildReportPage({}, d, Lang, QStringLiteral("/opt/kelvaro"), kClock).body;
    const QString heading = QStringLiteral("<p align=\"center\"><u><b><font face=\"ZapfHumnst BT\" size=\"5\">");
    // The heading's markup is part of the search, so the same words elsewhere do not count. A
    // missing monitor heading gives -1 and fails here too.
    QVERIFY(body.indexOf(heading + Lang[965]) > body.indexOf(heading + Lang[418]));
    QVERIFY2(body.contains("<p align=\"left\"><font face=\"ZapfHumnst Ult BT\">7E8 EVAP Monitor (0.020&quot;), $82: "
                           "-50.00 Pa (-125.00 Pa .. 0.00 Pa) " + Lang[956] + "</font></p>\r\n"),
             qPrintable(body));
    // A failed test in red, its texts escaped.
    QVERIFY(body.contains("<font face=\"ZapfHumnst Ult BT\" color=\"#FF0000\">7E8 Misfire Cylinder 3 Data, $0C &lt;12&gt;: "
                          "65 (0 .. 50) " + Lang[957] + "</font></p>\r\n"));
    // A heading closes with </font></b></u></p>, so this ending shows that the body finishes with
    // a line of text and not with a heading.
    QVERIFY(body.endsWith("</font></p>\r\n"));
}

void tst_ReportPage::logoAddressOfAFolderWithSpaces()
{
    // The blank and the & need different treatment: the blank becomes %20 in the address, while
    // the & is allowed there but must be written &amp; inside the HTML attribute.
    const QString folder = env->file(QStringLiteral("a b&c"));
    QDir().mkpath(folder);
    QVERIFY(QFile::copy(env->delivered(QStringLiteral("kelvaro.gif")), folder + QStringLiteral("/kelvaro.gif")));
    const QString page = BuildReportPage({}, {}, Lang, folder, kClock).page;
    const QString src = logoSource(page);
    QVERIFY2(src.startsWith(QStringLiteral("file:///")) && src.endsWith(QStringLiteral("/a%20b&amp;c/kelvaro.gif")),
             qPrintable(src));

    QTextBrowser view;
    view.setHtml(page);
    // Only the HTML escaping is undone, because the document knows the image by its address: &amp;
    // becomes & again and %20 stays.
    const QUrl address(QString(src).replace(QStringLiteral("&amp;"), QStringLiteral("&")));
    QVERIFY(!view.document()->resource(QTextDocument::ImageResource, address).value<QImage>().isNull());
}

void tst_ReportPage::controlCharactersLeaveThePage()
{
    ReportHeader h = header();
    h.shopName = QStringLiteral("Werk\u0001statt");
    h.customerName = QStringLiteral("Mei\ter");
    h.license = QStringLiteral("K-AB\r\n12");
    // U+007F and U+009B are control characters as well, though they lie above the blank; dropping
    // only the codes below 0x20 would leave them in the page.
    h.model = QStringLiteral("Astra\u007f\u009b");
    // Only the escape character itself is dropped. The rest of the sequence is printable and
    // stays, which gives 1.6[31m.
    h.engine = QStringLiteral("1.6\u001b[31m");
    Diagnosis d = diagnosis();
    d.vin = QStringLiteral("W0L") + QChar(0) + QStringLiteral("TGF");
    QString page = BuildReportPage(h, d, Lang, QStringLiteral("/opt/kelvaro"), kClock).page;
    for (const char *shown : {"&nbsp;Werkstatt</font>", "&nbsp;Meier</font>", "&nbsp;K-AB12</font>",
                              "&nbsp;Astra</font>", "&nbsp;1.6[31m</font>", "&nbsp;W0LTGF</font>"})
        QVERIFY2(page.contains(QString::fromLatin1(shown)), shown);
    // CR and LF are control characters too and would fail the loop below. Only whole pairs are
    // removed, so a lone CR or LF is still caught.
    page.remove(QStringLiteral("\r\n")); // the page's own line ends
    for (const QChar c : std::as_const(page))
        QVERIFY2(c.category() != QChar::Other_Control, qPrintable(QString::number(c.unicode(), 16)));
}

void tst_ReportPage::validate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("refused");
    QTest::newRow("defaults") << "Kelvaro_V301" << false;
    QTest::newRow("letters, digits, - _ +") << "Golf_4-Variant+" << false;
    // What the text report takes: blanks, full stops, umlauts, any sign.
    QTest::newRow("blank") << "Golf IV" << false;
    QTest::newRow("plate with a blank") << "KL-AB 123" << false;
    QTest::newRow("full stop") << "2008." << false;
    QTest::newRow("umlaut and accent") << "Müller Citroën" << false;
    QTest::newRow("signs and markup") << "A#1 <b>&amp;" << false;
    QTest::newRow("empty") << "" << true;
}

void tst_ReportPage::validate()
{
    QFETCH(QString, text);
    QFETCH(bool, refused);
    // Validate returns true for a text it refuses, so the column holds the refusal and not the
    // acceptance.
    QCOMPARE(frmSettings::Validate(text), refused);
    if (!refused) {
        QVERIFY(env->messages.isEmpty());
        return;
    }
    QCOMPARE(env->messages.size(), 1);
    QCOMPARE(env->messages[0].icon, MessageBox::Icon::Critical);
    QCOMPARE(env->messages[0].title, MessageBox::defaultTitle());
    QCOMPARE(env->messages[0].text, Lang[426]);
}

void tst_ReportPage::headerDialogStoresAndOpensTheReport()
{
    frmSettings &dialog = frmSettings::instance();
    QCOMPARE(dialog.txtShop->text(), Lang[384]);
    QCOMPARE(dialog.txtEngine->text(), QStringLiteral("Kelvaro_V301"));
    dialog.txtShop->setText(QStringLiteral("Müller & Sohn")); // not checked
    dialog.txtCustName->setText(QStringLiteral("Jan Mü"));
    dialog.txtModel->setText(QStringLiteral("Golf IV <GTI>"));
    dialog.txtLicense->setText(QStringLiteral("KL-AB 123"));
    dialog.SaveButton_Click();

    QVERIFY(env->messages.isEmpty());
    // In step with keys below. The fields not typed into, such as the brand and the year, are
    // stored with the defaults the dialog showed.
    const QStringList stored = {"Müller & Sohn", Lang[385], "Jan Mü", "Kelvaro", "Golf IV <GTI>", "KL-AB 123", "2008", "Kelvaro_V301"};
    const QStringList keys = {"ShopName", "UserName", "CustomerName", "Brand", "Model", "License", "Year", "Engine"};
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(Settings::get(keys[i]), stored[i]);
    // The dialog may unload only in a later pass of the event loop, so this waits for it instead
    // of checking at once.
    QTRY_VERIFY(!frmSettings::isLoaded());
    // instance() builds a window when none is loaded, so it is isShown() below that tells whether
    // the save opened the report.
    frmPrintNew &report = frmPrintNew::instance();
    QVERIFY(frmPrintNew::isLoaded() && report.isShown());
    // The markup typed is text on the page.
    QVERIFY(report.PageText.contains(QStringLiteral("&nbsp;Golf IV &lt;GTI&gt;</font>")));
    QVERIFY(report.reportBrowser->toPlainText().contains(QStringLiteral("Golf IV <GTI>")));
    QCOMPARE(report.proposedName(), QStringLiteral("Jan Mü-KL-AB 123.htm"));
    report.ExitButton_Click();
}

void tst_ReportPage::headerDialogStopsAtTheFirstRefusedField()
{
    // An earlier value, to show that a refused save leaves the settings as they were.
    Settings::save(QStringLiteral("CustomerName"), QStringLiteral("Old"));
    frmSettings &dialog = frmSettings::instance();
    dialog.txtCustName->clear();
    dialog.txtYear->clear();
    dialog.SaveButton_Click();
    QCOMPARE(env->messages.size(), 1); // the year is not examined
    QCOMPARE(Settings::get(QStringLiteral("CustomerName")), QStringLiteral("Old"));

    dialog.ClearButton_Click();
    dialog.txtCustName->setText(QStringLiteral("Meier"));
    dialog.SaveButton_Click();
    QCOMPARE(env->messages.size(), 2);
    QCOMPARE(env->messages[1].text, Lang[426]); // the brand, emptied by the clear button
    QVERIFY(frmSettings::isLoaded() && !frmPrintNew::isLoaded());
    // The name Meier passed its own check, yet Old is still stored: a later field's refusal keeps
    // the accepted ones from being written too.
    QCOMPARE(Settings::get(QStringLiteral("CustomerName")), QStringLiteral("Old"));
    dialog.CancelButton_Click();
}

void tst_ReportPage::reportWindowShowsTheStoredHeader()
{
    Settings::save(QStringLiteral("CustomerName"), QStringLiteral("Meier"));
    Settings::save(QStringLiteral("License"), QStringLiteral("K-AB-12"));
    frmDTC::instance().InitDTCForm();
    // Row 1 holds the code in column 0 and its text in column 1; the page shows them joined as
    // "P0300 Misfire & more".
    frmDTC::instance().fgdDTC->setText(1, 0, QStringLiteral("P0300"));
    frmDTC::instance().fgdDTC->setText(1, 1, QStringLiteral("Misfire & more"));
    frmPrintNew &w = frmPrintNew::instance();
    w.showWindow();
    w.Form_Activate();
    QCOMPARE(w.caption(), Lang[401] + " HTML");
    QCOMPARE(w.lblStatus->text(), Lang[424] + " : Meier-K-AB-12.htm");
    // The status line names only the file, while the tooltips carry the full path in the Report
    // folder.
    QCOMPARE(w.lblStatus->toolTip(), env->programFolder() + "/Report/Meier-K-AB-12.htm");
    QCOMPARE(w.SaveButton->toolTip(), Lang[429] + " " + w.lblStatus->toolTip());
    QVERIFY(w.reportBrowser->toPlainText().contains(QStringLiteral("P0300 Misfire & more")));
    QVERIFY(w.reportBrowser->toPlainText().contains(Lang[384])); // the unset shop name

    // Later settings change nothing until the window is built again.
    Settings::save(QStringLiteral("CustomerName"), QStringLiteral("Other"));
    // The window is still loaded, so this is the same one as w and it keeps the header it was
    // built with.
    frmPrintNew::instance().Form_Activate();
    QCOMPARE(w.lblStatus->text(), Lang[424] + " : Meier-K-AB-12.htm");
    w.ExitButton_Click();
    QTRY_VERIFY(!frmPrintNew::isLoaded());
    QCOMPARE(frmPrintNew::instance().proposedName(), QStringLiteral("Other-K-AB-12.htm"));
    frmPrintNew::instance().ExitButton_Click();

    Settings::save(QStringLiteral("CustomerName"), QStringLiteral("a/b:c\tb"));
    Settings::remove(QStringLiteral("License"));
    // The slash, the colon and the tab are dropped, so "a/b:c\tb" becomes "abcb". The hyphen stays
    // although the licence is not set.
    QCOMPARE(frmPrintNew::instance().proposedName(), QStringLiteral("abcb-.htm"));
    frmPrintNew::instance().ExitButton_Click();
}

void tst_ReportPage::saveIntoTheReportFolderAndElsewhere()
{
    Settings::save(QStringLiteral("CustomerName"), QStringLiteral("Müller"));
    Settings::save(QStringLiteral("Engine"), QStringLiteral("V8 ☃"));
    frmPrintNew &w = frmPrintNew::instance();
    QString chosen;
    FileDialog::Request asked;
    // Captures by reference: each later assignment to chosen decides what the next save gets.
    // While chosen is empty, the dialog counts as cancelled.
    FileDialog::setInterceptor([&](const FileDialog::Request &r) {
        asked = r;
        return FileDialog::Result{chosen, false};
    });

    w.SaveButton_Click(); // cancelled
    QCOMPARE(w.lblStatus->text(), Lang[424] + " : " + Lang[77] + " !");
    QCOMPARE(asked.mode, FileDialog::Mode::Save);
    QCOMPARE(asked.folder, env->programFolder() + "/Report");
    QCOMPARE(asked.fileName, QStringLiteral("Müller-.htm"));
    QCOMPARE(asked.defaultSuffix, QStringLiteral("htm"));
    QVERIFY(QFileInfo(env->programFolder() + "/Report").isDir());

    chosen = env->programFolder() + "/Report/Müller-.htm";
    QFile old(chosen);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Much longer than the page, so a save that did not truncate the old file would leave x's at
    // the end and fail the endsWith check.
    old.write(QByteArray(100000, 'x'));
    old.close();
    w.SaveButton_Click();
    QCOMPARE(w.lblStatus->text(), Lang[424] + " : Müller-.htm " + Lang[78] + " !");
    const QByteArray saved = readAll(chosen);
    QVERIFY(saved.startsWith("<html>\r\n"));
    // The file has one line end more than the page string, which stops after "</html>\r\n".
    QVERIFY(saved.endsWith("</html>\r\n\r\n"));
    // In windows-1252 the ü is the single byte FC; UTF-8 would give two bytes and fail here.
    QVERIFY(saved.contains("&nbsp;M\xfcller</font></td>")); // windows-1252
    // The snowman is U+2603, which is 9731 in decimal, so it is saved as a numeric character
    // reference instead of being lost.
    QVERIFY(saved.contains("&nbsp;V8 &#9731;</font></td>")); // not in the code page

    chosen = env->file(QStringLiteral("elsewhere/report.htm"));
    QDir().mkpath(env->file(QStringLiteral("elsewhere")));
    w.SaveButton_Click();
    // Outside the Report folder the status line shows the full path, not just the file name as
    // above.
    QCOMPARE(w.lblStatus->text(), Lang[424] + " : " + chosen + " " + Lang[78] + " !");

    // This folder is deliberately not created, so the file cannot be opened. The user gets an
    // error box, and the status line reads as it does after a cancelled save.
    chosen = env->file(QStringLiteral("missing/report.htm"));
    w.SaveButton_Click();
    QCOMPARE(env->messages.size(), 1);
    QCOMPARE(env->messages[0].icon, MessageBox::Icon::Critical);
    QCOMPARE(env->messages[0].title, Lang[79] + "...");
    QVERIFY(env->messages[0].text.startsWith(Lang[434] + " : "));
    QCOMPARE(w.lblStatus->text(), Lang[424] + " : " + Lang[77] + " !");
    w.ExitButton_Click();
}

void tst_ReportPage::printPreviewRendersAPage()
{
    const QString pdf = env->file(QStringLiteral("preview.pdf"));
    Printing::setTarget(Printing::Target::PdfFile, pdf);
    frmPrintNew &w = frmPrintNew::instance();
    w.PrintButton_Click();
    // Latin-1 turns each byte into one character, so the PDF's binary parts cannot upset the
    // search.
    const QString written = QString::fromLatin1(readAll(pdf));
    QVERIFY(written.startsWith(QStringLiteral("%PDF")));
    // Counts the page objects; the word boundary keeps out the /Pages entry of the page tree.
    QVERIFY(written.count(QRegularExpression(QStringLiteral("/Type\\s*/Page\\b(?!s)"))) >= 1);
    w.ExitButton_Click();
}

void tst_ReportPage::valuesStayWholeOnPaper()
{
    Diagnosis d = diagnosis();
    d.vin = QStringLiteral("MAT403096BNL00000");
    const ReportPage page = BuildReportPage(header(), d, Lang, QStringLiteral("/opt/kelvaro"), kClock);
    QTextDocument shown;
    shown.setHtml(page.page);
    const std::unique_ptr<QTextDocument> paper = PaperCopy(shown);
    // Gives the number of lines taken by the paragraph with the VIN at a given width. It returns 0
    // when the VIN is not found, which fails the checks for more than one line and for exactly
    // one.
    const auto vinLines = [&d](QTextDocument &doc, qreal width) {
        doc.setTextWidth(width);
        // Asking for the size makes the layout finish; without it the line count could belong to
        // an earlier width.
        doc.documentLayout()->documentSize(); // laid out at that width
        const QTextBlock block = doc.find(d.vin).block();
        return block.isValid() && block.layout() ? block.layout()->lineCount() : 0;
    };
    // A page as narrow as paper: the shown page breaks the VIN, the printed one keeps it whole.
    QVERIFY(vinLines(shown, 420) > 1);
    QCOMPARE(vinLines(*paper, 420), 1);
    QCOMPARE(vinLines(*paper, 1200), 1);
    // Keeping the VIN whole must not change the text: the paper copy reads the same as the shown
    // page.
    QCOMPARE(paper->toPlainText(), shown.toPlainText());
}

QTEST_MAIN(tst_ReportPage)
#include "tst_reportpage.moc"
