/*
 * Builds the diagnostic report as HTML text and prepares a shown copy of it for paper.
 * BuildReportPage fills one Markup with a four-column header table, then hands it to codeList
 * twice, to freezeFrame and to monitorTests, so the order of the calls is the order on the page.
 * The constants are opening and closing fragments that have to be paired by hand, since Markup
 * only appends lines. Texts and values are escaped on their way in, while the fragments go in as
 * they are.
 */
#include "tools/reports/ReportPage.h"

#include "common/ComposedText.h"
#include "platform/TextNames.h"
#include "tools/reports/TextReport.h"

#include <QTextDocument>
#include <QTextOption>
#include <QUrl>

namespace {

// An opener leaves its tags open for a closer: E ends the font and the cell, EP the font and the
// paragraph, EH the whole heading. PR is closed by E as well, because in HTML the end of a cell
// also ends its paragraph.
const QString F = QStringLiteral("<font face=\"ZapfHumnst Ult BT\">");
const QString PR = QStringLiteral("<p align=\"right\"><font face=\"ZapfHumnst Ult BT\">");
const QString E = QStringLiteral("</font></td>");
const QString ER = QStringLiteral("</font></td></tr><tr>");
const QString PC = QStringLiteral("<p align=\"center\"><font face=\"ZapfHumnst Ult BT\">");
const QString PL = QStringLiteral("<p align=\"left\"><font face=\"ZapfHumnst Ult BT\">");
const QString EP = QStringLiteral("</font></p>");
const QString H = QStringLiteral("<p align=\"center\"><u><b><font face=\"ZapfHumnst BT\" size=\"5\">");
const QString EH = QStringLiteral("</font></b></u></p>");
const QString tableEnd = QStringLiteral("</font></td></tr></table>");

// Cell openers of the header table.
const QString T2a = QStringLiteral(
    "<td style=\"border-bottom-style: none; border-bottom-width: medium; border-left-style:none; "
    "border-left-width:medium; border-right-style:none; border-right-width:medium\" align=\"right\" width=\"20%\">");
const QString T2b = QStringLiteral(
    "<td style=\"border-bottom-style: none; border-bottom-width: medium; border-left-style:none; "
    "border-left-width:medium; border-right-style:none; border-right-width:medium\" width=\"20%\">");
const QString T2c = QStringLiteral(
    "<td valign=\"bottom\" style=\"border-bottom-style: none; border-bottom-width: medium; border-left-style:none; "
    "border-left-width:medium; border-right-style:none; border-right-width:medium\" align=\"right\" width=\"25%\">");
const QString T2d = QStringLiteral(
    "<td valign=\"bottom\" style=\"border-bottom-style: none; border-bottom-width: medium; border-left-style:none; "
    "border-left-width:medium; border-right-style:none; border-right-width:medium\">");
const QString Ta = QStringLiteral("<td style=\"border-style:none; border-width:medium; \" align=\"right\" width=\"20%\">");
const QString Tb = QStringLiteral("<td style=\"border-style:none; border-width:medium; \" width=\"20%\">");
const QString Tc = QStringLiteral(
    "<td valign=\"bottom\" style=\"border-style:none; border-width:medium; \" align=\"right\" width=\"25%\">");
const QString Tc2 = QStringLiteral("<td valign=\"bottom\" style=\"border-style:none; border-width:medium; \" width=\"25%\">");
const QString Td = QStringLiteral("<td valign=\"bottom\" style=\"border-style:none; border-width:medium; \">");
const QString T6a = QStringLiteral(
    "<td style=\"border-style:none; border-width:medium; \" align=\"right\" height=\"7\" width=\"20%\">");
const QString T6b = QStringLiteral("<td style=\"border-style:none; border-width:medium; \" height=\"7\" width=\"20%\">");
const QString T6c = QStringLiteral(
    "<td valign=\"bottom\" style=\"border-style:none; border-width:medium; \" height=\"7\" width=\"25%\">");
const QString T6d = QStringLiteral("<td valign=\"bottom\" style=\"border-style:none; border-width:medium; \" height=\"7\">");
const QString T7style = QStringLiteral(
    "style=\"border-bottom-style: solid; border-bottom-width: 1px; border-left-style:none; border-left-width:medium; "
    "border-right-style:none; border-right-width:medium; border-top-style:none; border-top-width:medium\"");
// Joined from T7style when the program starts. Constants of one source file are initialised from
// top to bottom, so T7style has to stay above these four.
const QString T7a = QStringLiteral("<td ") + T7style + QStringLiteral(" align=\"right\" height=\"3\" width=\"20%\">");
const QString T7b = QStringLiteral("<td ") + T7style + QStringLiteral(" height=\"3\" width=\"20%\">");
const QString T7c = QStringLiteral("<td valign=\"bottom\" ") + T7style + QStringLiteral(" height=\"3\" width=\"25%\">");
const QString T7d = QStringLiteral("<td valign=\"bottom\" ") + T7style + QStringLiteral(" height=\"3\">");

QString esc(const QString &value)
{
    // Replaces angle brackets, ampersands and double quotes by entities, so the result fits both
    // text and a quoted attribute. Apply it once: a second pass would escape the ampersands the
    // first one wrote.
    return value.toHtmlEscaped();
}

// A header value as the page shows it: control characters (typed, pasted or stored) dropped.
QString printable(const QString &value)
{
    QString out;
    // Nothing replaces a dropped character, so a tab between A and B leaves AB. Halves of a
    // surrogate pair have a category of their own and pass, which keeps such characters whole.
    for (const QChar c : value)
        if (c.category() != QChar::Other_Control)
            out.append(c);
    return out;
}

class Markup
{
public:
    void line(const QString &text) { m_text += text + QStringLiteral("\r\n"); }
    QString text() const { return m_text; }

    // One label cell; a right-aligned one puts its paragraph opener on a line of its own.
    void labelCell(const QString &opener, const QString &label, bool rightAligned = false)
    {
        line(opener);
        if (rightAligned) {
            line(PR);
            line(esc(label) + E);
        } else {
            line(F + esc(label) + E);
        }
    }

    // The end argument decides what follows the cell: E inside a row, ER to close the row and open
    // the next, tableEnd after the last cell of the table. The fixed space is joined on after
    // escaping, or its own ampersand would be escaped too.
    void valueCell(const QString &opener, const QString &value, const QString &end = E)
    {
        line(opener);
        line(F + QStringLiteral("&nbsp;") + esc(printable(value)) + end);
    }

    void paragraph(const QString &opener, const QString &text, const QString &closer) { line(opener + esc(text) + closer); }

private:
    QString m_text;
};

// Rows count from 1 and the list stops at the first empty code, even if a later row holds one.
// With codes in rows 1 and 2 and none in row 3, two paragraphs follow the heading. Row numbers are
// not compared with the size of rows, so Diagnosis::row has to answer for numbers past its end.
void codeList(Markup &out, const QList<CodeRow> &rows, const QString &heading, const QString &empty)
{
    out.paragraph(H, heading, EH);
    for (int r = 1; r <= Diagnosis::kRows; ++r) {
        const CodeRow row = Diagnosis::row(rows, r);
        if (row.code.isEmpty()) {
            if (r == 1)
                out.paragraph(PC, empty, EP);
            return;
        }
        out.paragraph(PL, row.code + QLatin1Char(' ') + row.description, EP);
    }
}

void freezeFrame(Markup &out, const Diagnosis &d, const std::array<QString, 1000> &texts)
{
    out.paragraph(H, texts[Text::ReportFreezeFrameHeading], EH);
    if (!d.freezeFrameStored) {
        out.paragraph(PC, texts[Text::NoFreezeFrameDataMessage], EP);
        return;
    }
    for (int r = 1; r <= Diagnosis::kRows; ++r) {
        const FreezeFrameRow row = d.freezeFrameRow(r);
        // Only rows whose column 2 says yes are printed. The mark is compared as text, so it has
        // to be the yes word of the same table that texts holds. If no row matches, the heading
        // stands alone.
        if (row[2] != texts[Text::YesWord])
            continue;
        const QString sp = QStringLiteral(" ");
        // This row covers two fuel systems: each name and status pair follows a copy of row[4],
        // and row[3] is left out.
        if (r == Diagnosis::kFuelSystemRow)
            out.paragraph(PL,
                          row[0] + sp + row[1] + sp + row[4] + sp
                              + ComposedText::labelled(d.fuelSystem1Name, d.fuelStatus1) + sp + row[4] + sp
                              + ComposedText::labelled(d.fuelSystem2Name, d.fuelStatus2),
                          EP);
        else
            out.paragraph(PL, row[0] + sp + row[1] + sp + row[3] + sp + row[4], EP);
    }
}

// The tests once read; a failed one in red, as the windows mark faults.
void monitorTests(Markup &out, const Diagnosis &d, const std::array<QString, 1000> &texts)
{
    // Tests not read and tests read without a result differ: the first case leaves out the whole
    // section, the second gives the heading and a message.
    if (!d.monitorTestsRead)
        return;
    out.paragraph(H, texts[Text::MonitorTestsReportHeading], EH);
    if (d.monitorTests.isEmpty())
        out.paragraph(PC, texts[Text::NoMonitorTestsStatus], EP);
    const QString failed = QStringLiteral("<p align=\"left\"><font face=\"ZapfHumnst Ult BT\" color=\"#FF0000\">");
    for (const MonitorTestRow &row : d.monitorTests)
        out.paragraph(row.passed ? PL : failed, TextReport::monitorTestText(row, texts), EP);
}

} // namespace

ReportPage BuildReportPage(const ReportHeader &header, const Diagnosis &diagnosis,
                           const std::array<QString, 1000> &texts, const QString &logoFolder, const QDateTime &at)
{
    Markup body;
    body.line(QStringLiteral("<table border=\"0\" cellpadding=\"0\" style=\"border-collapse: collapse\" width=\"100%\" "
                             "id=\"table1\"><tr>"));
    body.line(QStringLiteral("<td style=\"border-bottom-style: solid; border-bottom-width: 1px\" colspan=\"2\">"));
    const QString titleParagraph = QStringLiteral("<p align=\"center\"><font face=\"ZapfHumnst Ult BT\" size=\"6\">");
    body.line(titleParagraph);
    // The encoding turns a space in the folder into %20 but leaves an ampersand, which is legal in
    // a URL; esc then makes that one fit for the src attribute.
    const QString logo = QUrl::fromLocalFile(logoFolder + QStringLiteral("/kelvaro.gif")).toString(QUrl::FullyEncoded);
    body.line(QStringLiteral("<img alt=\"KELVARO\" hspace=\"0\" src=\"") + esc(logo)
              + QStringLiteral("\" align=\"baseline\" border=\"0\" width=\"353\" height=\"72\">") + E);
    body.line(QStringLiteral("<td valign=\"bottom\" style=\"border-bottom-style: solid; border-bottom-width: 1px\" "
                             "colspan=\"2\">"));
    body.line(titleParagraph);
    body.line(esc(texts[Text::ReportTitle]) + ER);

    body.labelCell(T2a, texts[Text::ReportShopHeading], true);
    body.valueCell(T2b, header.shopName);
    body.labelCell(T2c, texts[Text::ReportDateHeading]);
    // Date and time both come from at, so the two cells cannot fall on either side of midnight. 5
    // March 2024 is written 03-05-2024.
    body.valueCell(T2d, at.date().toString(QStringLiteral("MM-dd-yyyy")), ER);

    body.labelCell(Ta, texts[Text::ReportUserHeading]);
    body.valueCell(Tb, header.userName);
    body.labelCell(Tc, texts[Text::ReportTimeHeading]);
    body.valueCell(Td, at.time().toString(QStringLiteral("HH:mm:ss")), ER);

    body.labelCell(Ta, texts[Text::ReportCustomerHeading]);
    body.valueCell(Tb, header.customerName);
    // Tc2 has no align attribute, unlike Tc, so the label needs a right-aligned paragraph of its
    // own. T6c and T7c below work the same way.
    body.labelCell(Tc2, texts[Text::ReportPlateHeading], true);
    body.valueCell(Td, header.license, ER);

    body.labelCell(Ta, texts[Text::ReportBrandHeading]);
    body.valueCell(Tb, header.brand);
    body.labelCell(Tc2, texts[Text::ReportModelHeading], true);
    body.valueCell(Td, header.model, ER);

    body.labelCell(T6a, texts[Text::ReportEngineHeading]);
    body.valueCell(T6b, header.engine);
    body.labelCell(T6c, texts[Text::ReportYearHeading], true);
    body.valueCell(T6d, header.year, ER);

    body.labelCell(T7a, texts[Text::ReportObdStandardHeading]);
    body.valueCell(T7b, diagnosis.obdStandard);
    body.labelCell(T7c, texts[Text::ReportVinHeading], true);
    // The last cell takes tableEnd, because ER would open one more row with nothing in it.
    body.valueCell(T7d, diagnosis.vin, tableEnd);

    codeList(body, diagnosis.storedCodes, texts[Text::ReportStoredCodesHeading], texts[Text::ReportNoStoredCodes]);
    codeList(body, diagnosis.pendingCodes, texts[Text::ReportPendingCodesHeading], texts[Text::ReportNoPendingCodes]);
    freezeFrame(body, diagnosis, texts);
    monitorTests(body, diagnosis, texts);

    Markup page;
    page.line(QStringLiteral("<html>"));
    page.line(QStringLiteral("<head>"));
    // The page is still a QString here. The declared charset counts once it is written as bytes,
    // so it has to agree with the encoder that frmPrintNew::writePage uses.
    page.line(QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"));
    page.line(QStringLiteral("<title>") + esc(texts[Text::ReportTitle]) + QStringLiteral("</title>"));
    page.line(QStringLiteral("</head>"));
    page.line(QStringLiteral("<body>"));
    const QString bodyText = body.text();
    QString whole = page.text() + bodyText;
    whole += QStringLiteral("\r\n</body>\r\n</html>\r\n");
    return {bodyText, whole};
}

std::unique_ptr<QTextDocument> PaperCopy(const QTextDocument &shown)
{
    // The clone keeps the change of wrapping away from the document on the screen. It is made
    // without a parent, so the unique_ptr is its only owner.
    std::unique_ptr<QTextDocument> paper(shown.clone());
    // The option is returned by value, so it has to be set back to take effect. Starting from the
    // document's own option keeps its other settings, such as the alignment.
    QTextOption option = paper->defaultTextOption();
    option.setWrapMode(QTextOption::WordWrap);
    paper->setDefaultTextOption(option);
    return paper;
}
