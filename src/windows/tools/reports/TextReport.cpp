#include "tools/reports/TextReport.h"

#include "platform/CodePage.h"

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
    out.add(QString(59, QLatin1Char('=')));
    out.add(title + QLatin1Char(':'));
    out.add(QString(59, QLatin1Char('-')));
}

// "7E8 Catalyst Monitor Bank 1, $80: 0.6016 (0.0000 .. 0.5000) Fail"; the unit follows each number.
QString monitorTestLine(const MonitorTestRow &row, const std::array<QString, 1000> &texts)
{
    const auto withUnit = [&](const QString &number) {
        return row.valueUnit.isEmpty() || number == QLatin1String("-") ? number : number + QLatin1Char(' ') + row.valueUnit;
    };
    return row.unit + QLatin1Char(' ') + row.monitor + QStringLiteral(", ") + row.test + QStringLiteral(": ")
           + withUnit(row.value) + QStringLiteral(" (") + withUnit(row.minimum) + QStringLiteral(" .. ")
           + withUnit(row.maximum) + QStringLiteral(") ") + texts[row.passed ? 956 : 957];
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
    out.add(QStringLiteral("*                     ") + texts[401] + QStringLiteral("                   *"));
    out.add(stars);
    out.add();
    out.add(labelled(402, header.shopName));
    out.add(labelled(403, header.userName));
    out.add(labelled(404, at.date().toString(QStringLiteral("MM-dd-yyyy"))));
    out.add(labelled(405, at.time().toString(QStringLiteral("HH:mm:ss"))));
    out.add();
    out.add(labelled(406, header.customerName));
    out.add(labelled(407, header.brand));
    out.add(labelled(408, header.model));
    out.add(labelled(409, header.license));
    out.add(labelled(410, header.year));
    out.add(labelled(411, header.engine));
    out.add(labelled(412, diagnosis.obdStandard));
    out.add(labelled(413, diagnosis.vin));
    out.add();

    addSectionHead(out, texts[414]);
    addCodes(out, diagnosis.storedCodes, texts[415]);
    out.add();
    addSectionHead(out, texts[416]);
    addCodes(out, diagnosis.pendingCodes, texts[417]);
    out.add();
    addSectionHead(out, texts[418]);
    if (!diagnosis.freezeFrameStored) {
        out.add(texts[173]);
    } else {
        for (int r = 1; r <= Diagnosis::kRows; ++r) {
            const FreezeFrameRow row = diagnosis.freezeFrameRow(r);
            out.add(QStringList{row[0], row[1], row[3], row[4]}.join(QLatin1Char(' ')));
        }
    }
    if (diagnosis.monitorTestsRead) {
        out.add();
        addSectionHead(out, texts[965]);
        if (diagnosis.monitorTests.isEmpty())
            out.add(texts[960]);
        for (const MonitorTestRow &row : diagnosis.monitorTests)
            out.add(monitorTestLine(row, texts));
    }
    out.add();
    out.add();
    return out.text();
}

QByteArray bytes(const QString &report, const SingleByteCodePage &codePage)
{
    return codePage.encode(report);
}

} // namespace TextReport
