// Report header settings of any content: the header dialog's fields, the HTML report page built
// from them and the text report with its bytes in the program's code page. No stored value may
// put markup of its own into the page.
#include "common/General.h"
#include "platform/ProgramFolder.h"
#include "support/FuzzProgram.h"
#include "support/TestEnvironment.h"
#include "tools/reports/frmPrintNew.h"
#include "tools/reports/frmSettings.h"
#include "tools/reports/ReportPage.h"
#include "tools/reports/TextReport.h"

#include <QDateTime>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::program();
    fuzz::forgetHistory();
    fuzz::replaceSettings(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    try {
        frmSettings::instance().Form_Load();
        frmPrintNew &report = frmPrintNew::instance();
        report.Form_Load();
        const ReportHeader &h = report.Header;
        // The page's own markup, from a page of the same moment without a header.
        const QDateTime at = QDateTime::currentDateTime();
        const QString plain = BuildReportPage({}, currentDiagnosis(), Lang, ProgramFolder::deliveredPath(), at).page;
        const QString page = BuildReportPage(h, currentDiagnosis(), Lang, ProgramFolder::deliveredPath(), at).page;
        for (const QString *value : {&h.shopName, &h.userName, &h.customerName, &h.brand, &h.model, &h.license,
                                     &h.year, &h.engine}) {
            if (value->contains(QLatin1Char('<')) && page.count(*value) > plain.count(*value)) {
                std::fprintf(stderr, "a header value stands unescaped in the page: %s\n", qPrintable(*value));
                std::abort();
            }
        }
        TextReport::bytes(TextReport::build(h, currentDiagnosis(), Lang, at), CodePage::windows1252());
    } catch (const ProgramEnded &) {
    }
    return 0;
}
