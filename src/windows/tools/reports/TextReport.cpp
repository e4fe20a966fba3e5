/*
 * Writes the diagnostic report as plain text. The build function adds its parts to one Lines
 * object from top to bottom and moves nothing afterwards, so the order of the calls is the order
 * of the report. Turning the text into the bytes of a code page is a separate last step. The
 * wording of a single monitoring test is also given out on its own, which lets the HTML page state
 * it in the same words.
 */
#include "tools/reports/TextReport.h"

#include "platform/CodePage.h"
#include "platform/TextNames.h"

namespace {

class Lines
{
public:
    void add(const QString &line = QString()) { m_text += line + QStringLiteral("\r\n"); }
    QString text() const { return m_text; }

private:
    QString m_text;
};

// The rows of a code list up to its first empty code; empty text when row 1 is empty.
void addCodes(Lines &out, const QList<CodeRow> &rows, const QString &empty)
{
    // The same stopping rule as codeList in the HTML page, so both reports list the same codes: a
    // gap in the rows ends the list.
    for (int r = 1; r <= Diagnosis::kRows; ++r) {
        const CodeRow row = Diagnosis::row(rows, r);
        if (row.code.isEmpty()) {
            if (r == 1)
                out.add(empty);
            return;
        }
        out.add(row.code + QLatin1Char(' ') + row.description);
    }
}

void addSectionHead(Lines &out, const QString &title)
{
    // The rules are 59 characters wide to match the lines of stars in the banner.
    out.add(QString(59, QLatin1Char('=')));
    out.add(title + QLatin1Char(':'));
    out.add(QString(59, QLatin1Char('-')));
}

// "7E8 Catalyst Monitor Bank 1, $80: 0.6016 (0.0000 .. 0.5000) Fail"; the unit follows each number.
QString monitorTestLine(const MonitorTestRow &row, const std::array<QString, 1000> &texts)
{
    // A lone "-" in place of a number gets no unit. With valueUnit "V", value "0.60", minimum "-"
    // and maximum "1.00", the line reads 0.60 V (- .. 1.00 V).
    const auto withUnit = [&](const QString &number) {
        return row.valueUnit.isEmpty() || number == QLatin1String("-") ? number : number + QLatin1Char(' ') + row.valueUnit;
    };
    // Here row.unit is what opens the line, "7E8" in the example above; the unit of measure is
    // valueUnit.
    return row.unit + QLatin1Char(' ') + row.monitor + QStringLiteral(", ") + row.test + QStringLiteral(": ")
           + withUnit(row.value) + QStringLiteral(" (") + withUnit(row.minimum) + QStringLiteral(" .. ")
           + withUnit(row.maximum) + QStringLiteral(") ") + texts[row.passed ? Text::TestPassed : Text::TestFailed];
}

} // namespace

namespace TextReport {

QString monitorTestText(const MonitorTestRow &row, const std::array<QString, 1000> &texts)
{
    return monitorTestLine(row, texts);
}

QString build(const ReportHeader &header, const Diagnosis &diagnosis, const std::array<QString, 1000> &texts,
              const QDateTime &at)
{
    const QString stars(59, QLatin1Char('*'));
    const auto labelled = [&texts](int text, const QString &value) { return texts[text] + QLatin1Char(' ') + value; };

    Lines out;
    out.add(stars);
    out.add(QStringLiteral("*                      K e l v a r o                      *"));
    out.add(QStringLiteral("*                     ") + texts[Text::ReportTitle]
            + QStringLiteral("                   *"));
    out.add(stars);
    out.add();
    out.add(labelled(Text::ReportShopHeading, header.shopName));
    out.add(labelled(Text::ReportUserHeading, header.userName));
    out.add(labelled(Text::ReportDateHeading, at.date().toString(QStringLiteral("MM-dd-yyyy"))));
    out.add(labelled(Text::ReportTimeHeading, at.time().toString(QStringLiteral("HH:mm:ss"))));
    out.add();
    out.add(labelled(Text::ReportCustomerHeading, header.customerName));
    out.add(labelled(Text::ReportBrandHeading, header.brand));
    out.add(labelled(Text::ReportModelHeading, header.model));
    out.add(labelled(Text::ReportPlateHeading, header.license));
    out.add(labelled(Text::ReportYearHeading, header.year));
    out.add(labelled(Text::ReportEngineHeading, header.engine));
    out.add(labelled(Text::ReportObdStandardHeading, diagnosis.obdStandard));
    out.add(labelled(Text::ReportVinHeading, diagnosis.vin));
    out.add();

    addSectionHead(out, texts[Text::ReportStoredCodesHeading]);
    addCodes(out, diagnosis.storedCodes, texts[Text::ReportNoStoredCodes]);
    out.add();
    addSectionHead(out, texts[Text::ReportPendingCodesHeading]);
    addCodes(out, diagnosis.pendingCodes, texts[Text::ReportNoPendingCodes]);
    out.add();
    addSectionHead(out, texts[Text::ReportFreezeFrameHeading]);
    if (!diagnosis.freezeFrameStored) {
        out.add(texts[Text::NoFreezeFrameDataMessage]);
    } else {
        // Every row up to kRows is written, whatever its column 2 says, and that column is left
        // out of the line. The HTML page instead uses it to choose its rows.
        for (int r = 1; r <= Diagnosis::kRows; ++r) {
            const FreezeFrameRow row = diagnosis.freezeFrameRow(r);
            out.add(QStringList{row[0], row[1], row[3], row[4]}.join(QLatin1Char(' ')));
        }
    }
    if (diagnosis.monitorTestsRead) {
        out.add();
        addSectionHead(out, texts[Text::MonitorTestsReportHeading]);
        if (diagnosis.monitorTests.isEmpty())
            out.add(texts[Text::NoMonitorTestsStatus]);
        for (const MonitorTestRow &row : diagnosis.monitorTests)
            out.add(monitorTestLine(row, texts));
    }
    // Two blank lines set this report off from the next one, since frmPrint appends reports to the
    // same file.
    out.add();
    out.add();
    return out.text();
}

QByteArray bytes(const QString &report, const SingleByteCodePage &codePage)
{
    // Whoever reads the file back has to decode it with the same code page, as
    // frmPrint::PrintTXTFile does.
    return codePage.encode(report);
}

} // namespace TextReport
