/*
 * Shows the HTML report in a window and lets the user print or save it. Form_Load gathers the
 * header from the stored settings and builds the page; the same markup goes to the browser, which
 * serves viewing and printing, and to PageText, which serves saving. A later change of the
 * settings therefore does not reach the window until Form_Load runs again. The label beside the
 * buttons carries the proposed file name or the outcome of the last save.
 */
#include "tools/reports/frmPrintNew.h"

#include "common/General.h"
#include "common/TextLoader.h"
#include "platform/CodePage.h"
#include "platform/DateiAuswahlDialog.h"
#include "platform/MessageBox.h"
#include "platform/Printing.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "platform/Shell.h"
#include "tools/reports/frmPrint.h"
#include "tools/reports/ReportFileName.h"
#include "tools/reports/ReportPage.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

frmPrintNew::frmPrintNew()
    : reportBrowser(new QTextBrowser(this))
    , lblStatus(new QLabel(QStringLiteral("File :"), this))
    , PrintButton(new QPushButton(QStringLiteral("Print"), this))
    , SaveButton(new QPushButton(QStringLiteral("Save"), this))
    , ExitButton(new QPushButton(QStringLiteral("Close"), this))
{
    // A click on a link must not replace the report in the view.
    reportBrowser->setOpenLinks(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblStatus, 1);
    for (QPushButton *b : {PrintButton, SaveButton, ExitButton}) {
        b->setFixedWidth(110);
        buttons->addWidget(b);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 4);
    layout->addWidget(reportBrowser, 1);
    layout->addLayout(buttons);
    connect(PrintButton, &QPushButton::clicked, this, &frmPrintNew::PrintButton_Click);
    connect(SaveButton, &QPushButton::clicked, this, &frmPrintNew::SaveButton_Click);
    connect(ExitButton, &QPushButton::clicked, this, &frmPrintNew::ExitButton_Click);
    connect(this, &MdiChild::activated, this, &frmPrintNew::Form_Activate);
}

void frmPrintNew::Form_Load()
{
    LoadWindowSlice(QStringLiteral("PRINT"), HeaderFields::kTextsFirst, HeaderFields::kTextsLast);
    setCaption(Lang[Text::ReportTitle] + QStringLiteral(" HTML"));
    // The words of the text report's buttons and of the events list's save button.
    PrintButton->setText(LangOr(Text::PrintCaption, PrintButton->text()));
    SaveButton->setText(LangOr(Text::SaveCaption, SaveButton->text()));
    ExitButton->setText(LangOr(Text::ClosePrintCaption, ExitButton->text()));
    const auto setting = [](const char *key, const QString &fallback = QString()) {
        return Settings::get(QString::fromLatin1(key), fallback);
    };
    // The values are assigned by position, so their order has to follow the members of
    // ReportHeader. The last six have no default and stay empty when nothing is stored.
    Header = {setting("ShopName", Lang[Text::DefaultShopName]), setting("UserName", Lang[Text::DefaultUserName]),
              setting("CustomerName"), setting("Brand"), setting("Model"), setting("License"), setting("Year"),
              setting("Engine")};

    // Over the frame's whole inner area, the control panel included.
    const QSize client = Shell::instance().clientSizeTwips();
    setTwipsGeometry(Shell::instance().controlPanelLeftTwips(), 0, client.width(), client.height());
    setWindowIcon(Shell::instance().windowIcon());

    // The rich-text view builds its document at once: the load processes no events, so nothing
    // runs in between and the page is built exactly once.
    const ReportPage page =
        BuildReportPage(Header, currentDiagnosis(), Lang, ProgramFolder::deliveredPath(), QDateTime::currentDateTime());
    PageBody = page.body;
    reportBrowser->setHtml(page.page);
    // The markup is kept as it was built, because asking the browser for its HTML would return
    // Qt's own rewriting of it. Saving depends on this copy.
    PageText = page.page;
}

QString frmPrintNew::reportFolder()
{
    return ProgramFolder::path() + QStringLiteral("/Report/");
}

QString frmPrintNew::proposedName() const
{
    return ReportFileName::htmlReport(Header.customerName, Header.license);
}

void frmPrintNew::Form_Activate()
{
    // Each activation puts the proposed name back, so the message of an earlier save disappears
    // when the user returns to the window.
    lblStatus->setText(Lang[Text::ReportStatusWord] + QStringLiteral(" : ") + proposedName());
    lblStatus->setToolTip(QDir::toNativeSeparators(reportFolder() + proposedName()));
    SaveButton->setToolTip(Lang[Text::SaveReportAsTip] + QLatin1Char(' ') + lblStatus->toolTip());
}

void frmPrintNew::PrintButton_Click()
{
    // A fresh paper copy is made whenever the preview asks for the pages. It lives until print
    // returns, and the document on the screen keeps its own wrapping.
    Printing::preview(this, [this](QPrinter *printer) { PaperCopy(*reportBrowser->document())->print(printer); });
}

void frmPrintNew::SaveButton_Click()
{
    // The folder is made first so that the dialog can start in it.
    frmPrint::Create_Directory(reportFolder());

    QString folder = ProgramFolder::path() + QStringLiteral("/Report");
    bool readOnly = false;
    QString shortPath;
    quint32 errorCode = 0;
    const QString path = ShowFileDialog(QStringLiteral("*.htm"), QStringLiteral("*.htm"), folder, QString(), 0,
                                        proposedName(), readOnly, shortPath, errorCode, true);
    const QString nothingSaved = Lang[Text::ReportStatusWord] + QStringLiteral(" : ") + Lang[Text::NothingSavedWords]
                                 + QStringLiteral(" !");
    // Prepared before the checks because both a dialog left without a choice and a failed write
    // end with it.
    if (path.isEmpty()) {
        lblStatus->setText(nothingSaved);
        return;
    }
    // A file in the report folder shows by its name, any other by its full path.
    const QFileInfo chosen(path);
    // QDir compares the folders themselves, so the final slash of reportFolder() does not matter.
    // A file a.htm in that folder shows as "a.htm".
    const QString shown = QDir(chosen.absolutePath()) == QDir(reportFolder()) ? chosen.fileName()
                                                                               : QDir::toNativeSeparators(path);
    const QString failure = writePage(path);
    if (!failure.isEmpty()) {
        MessageBox::show(Lang[Text::ErrorOccurredMessage] + QStringLiteral(" : ") + failure, MessageBox::Icon::Critical,
                         MessageBox::Buttons::Ok, Lang[Text::ErrorTitle] + QStringLiteral("..."));
        lblStatus->setText(nothingSaved);
        return;
    }
    lblStatus->setText(Lang[Text::ReportStatusWord] + QStringLiteral(" : ") + shown + QLatin1Char(' ')
                       + Lang[Text::SavedWord] + QStringLiteral(" !"));
}

QString frmPrintNew::writePage(const QString &path) const
{
    // A character the code page cannot hold is written as a character reference.
    const QByteArray bytes = CodePage::encode(PageText + QStringLiteral("\r\n"), [](char32_t cp) {
        return QByteArray("&#") + QByteArray::number(uint(cp)) + ';';
    });
    QFile file(path);
    // An existing file is replaced, unlike the text report, which grows: a second page after the
    // closing tag would not be a valid document.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return file.errorString();
    // The flush brings out errors that buffering would hide until the file closes, when nobody
    // asks for them any more.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return file.errorString();
    return QString();
}

void frmPrintNew::ExitButton_Click()
{
    unload();
}
