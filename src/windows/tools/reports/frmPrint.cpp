/*
 * Collects the header fields in a dialog, appends a text report to a file and prints that file if
 * asked. The print button stores the shop and user names, makes the folder, has appendReport
 * build, encode and write the report, and closes the window once that worked. Printing reads the
 * file and not the text in memory, so it has to follow the write and use the same code page.
 * Failures travel as description strings, an empty one meaning success.
 */
#include "tools/reports/frmPrint.h"

#include "common/General.h"
#include "common/TextLoader.h"
#include "platform/CodePage.h"
#include "platform/MdiChild.h"
#include "platform/MessageBox.h"
#include "platform/Printing.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "platform/WindowHelpers.h"
#include "tools/reports/ReportFileName.h"
#include "tools/reports/TextReport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Twips as device pixels of a printer.
int onPrinter(int twips, const QPrinter &printer)
{
    // An inch has 1440 twips and resolution() gives dots per inch. At 600 dpi, 500 twips are 500 *
    // 600 / 1440 = 208.33, cut down to 208 pixels.
    return int(twips * printer.resolution() / 1440.0);
}

} // namespace

frmPrint::frmPrint()
    : HeaderFields(this)
{
    setFixedSize(Twips::toPx(5400), Twips::toPx(5640));
    fmePrint = placedTwips<QGroupBox>(this, 120, kBottomTwips, 5160, 975);
    optFile = placedTwips<QRadioButton>(fmePrint, 240, 300, 4800, 255);
    optPrinter = placedTwips<QRadioButton>(fmePrint, 240, 600, 4800, 255);
    cmdPrintOK = placedTwips<QPushButton>(this, 120, 5100, 2000, 375);
    cmdCancel = placedTwips<QPushButton>(this, 3280, 5100, 2000, 375);
    optFile->setChecked(true);
    connect(cmdPrintOK, &QPushButton::clicked, this, &frmPrint::cmdPrintOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmPrint::cmdCancel_Click);
}

void frmPrint::Form_Load()
{
    WriteLog(QStringLiteral("FrmPrint: Get stored data from Registry !"));
    WriteLog(QStringLiteral("FrmPrint: Init string database !"));
    WriteLog(QStringLiteral("FrmPrint: ") + ProgramFolder::path());
    // The texts have to be loaded before the captions below read Lang; the default shop and user
    // names come from it as well.
    LoadWindowSliceSwitchingToEnglish(QStringLiteral("PRINT"), kTextsFirst, kTextsLast);
    WriteLog(QStringLiteral("FrmPrint: Refreshed string database"));
    WriteLog(QStringLiteral("FrmPrint: Load strings !"));

    setWindowTitle(Lang[Text::PrintTitle]);
    setCaptions();
    fmePrint->setTitle(Lang[Text::PrintingOptionsCaption] + QStringLiteral(" :"));
    optFile->setText(Lang[Text::PrintToFileCaption]);
    optPrinter->setText(Lang[Text::PrintToPrinterCaption]);
    cmdPrintOK->setText(Lang[Text::PrintCaption]);
    cmdCancel->setText(Lang[Text::ClosePrintCaption]);

    txtShop->setText(Settings::get(QStringLiteral("ShopName"), Lang[Text::DefaultShopName]));
    txtUser->setText(Settings::get(QStringLiteral("UserName"), Lang[Text::DefaultUserName]));
    WriteLog(QStringLiteral("FrmPrint: Exit form load !"));
}

QString frmPrint::reportFolder()
{
    return QDir::homePath() + QStringLiteral("/Kelvaro");
}

void frmPrint::cmdPrintOK_Click()
{
    Settings::save(QStringLiteral("ShopName"), txtShop->text());
    Settings::save(QStringLiteral("UserName"), txtUser->text());
    Create_Directory(reportFolder() + QLatin1Char('/'));

    // DirectoryPath is shared with the log writer, so it is read directly after Create_Directory;
    // anything in between that changed it would move the report to another folder.
    const QString path = DirectoryPath + ReportFileName::textReport(txtLicense->text(), QDate::currentDate());
    const QString failure = appendReport(path);
    if (!failure.isEmpty()) {
        MessageBox::show(Lang[Text::ErrorOccurredMessage] + QStringLiteral(" : ") + failure, MessageBox::Icon::Critical,
                         MessageBox::Buttons::Ok, Lang[Text::ErrorTitle] + QStringLiteral("..."));
        // The window stays open after a failure, with its fields intact, so the user can try
        // again.
        return;
    }
    // The whole file is printed, including reports appended to it earlier. PrintTXTFile shows its
    // own failures, and the message below still appears then, because the report itself has been
    // written.
    if (optPrinter->isChecked())
        PrintTXTFile(path);
    MessageBox::show(Lang[Text::ReportWrittenMessage] + QStringLiteral(" \r\n") + Lang[Text::ReportFolderMessage]
                         + QStringLiteral(" \"") + QDir::toNativeSeparators(reportFolder()) + QStringLiteral("\"."),
                     MessageBox::Icon::Information, MessageBox::Buttons::Ok, Lang[Text::PrintReportTitle]);
    cmdCancel_Click();
}

QString frmPrint::appendReport(const QString &path) const
{
    const QByteArray bytes =
        TextReport::bytes(TextReport::build(values(), currentDiagnosis(), Lang, QDateTime::currentDateTime()),
                          languageCodePage(Language));
    QFile file(path);
    // Append creates a missing file and keeps the content of an existing one. The Text flag is
    // left out because the report already has CR LF, which that mode would turn into CR CR LF on
    // Windows.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return file.errorString() + QStringLiteral(" (") + QDir::toNativeSeparators(path) + QLatin1Char(')');
    // QFile buffers its output, so a full disk may show only at the flush; testing the write alone
    // would miss it.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return file.errorString() + QStringLiteral(" (") + QDir::toNativeSeparators(path) + QLatin1Char(')');
    return QString();
}

void frmPrint::cmdCancel_Click()
{
    done(Rejected);
}

void frmPrint::done(int result)
{
    // QDialog's accept and reject both end here, so closing with Escape unloads the window just as
    // the cancel button does.
    QDialog::done(result);
    unload();
}

void frmPrint::PrintTXTFile(const QString &fileName)
{
    QString failure;
    const std::unique_ptr<QPrinter> printer = Printing::defaultPrinter(failure);
    QFile file(fileName);
    if (printer && !file.open(QIODevice::ReadOnly))
        failure = file.errorString();

    // This is the only test before printer is used, so defaultPrinter has to fill failure whenever
    // it returns null.
    if (failure.isEmpty()) {
        QString text = languageCodePage(Language).decode(file.readAll());
        file.close();
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QStringList lines = text.split(QLatin1Char('\n'));
        // The final line break makes split return one empty string too many: "a\n" gives "a" and
        // "". Only that one is removed, so the report's blank lines stay.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();

        QPainter painter;
        if (!painter.begin(printer.get())) {
            failure = QStringLiteral("The printer did not accept the document.");
        } else {
            // A fixed-pitch font keeps the banner box and the columns in line.
            painter.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            // Measured for the printer, because the screen's pixels would give a line spacing far
            // too small for paper.
            const QFontMetrics metrics(painter.font(), printer.get());
            const int left = onPrinter(500, *printer);
            const int top = onPrinter(500, *printer);
            // The painter's origin is the corner of the printable area, so the height of that area
            // is also its lower edge in painter coordinates.
            const int bottom = int(printer->pageRect(QPrinter::DevicePixel).height());
            int baseline = top + metrics.ascent();
            for (const QString &line : std::as_const(lines)) {
                // A line moves to a new page if its descent would cross the lower edge. With top
                // 208, ascent 80, descent 20, spacing 110 and bottom 1000, the seventh baseline is
                // 948 and ends at 968; the eighth would end at 1078 and starts the next page at
                // 288.
                if (baseline + metrics.descent() > bottom) {
                    printer->newPage();
                    baseline = top + metrics.ascent();
                }
                painter.drawText(left, baseline, line);
                baseline += metrics.lineSpacing();
            }
            if (!painter.end())
                failure = QStringLiteral("The printer did not finish the document.");
        }
    }
    if (!failure.isEmpty())
        MessageBox::show(Lang[Text::ErrorOccurredMessage] + QStringLiteral(" :") + failure, MessageBox::Icon::Critical,
                         MessageBox::Buttons::Ok, Lang[Text::PrinterErrorTitle] + QStringLiteral("..."));
}
