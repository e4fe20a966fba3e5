/*
 * Loads the report window's texts, then takes its title from them, logging the steps; the title is
 * read only after the load.
 */
#include "tools/frmPrint.h"

#include "frame/General.h"
#include "frame/TextLoader.h"

frmPrint::frmPrint() = default;

void frmPrint::Form_Load()
{
    WriteLog(QStringLiteral("FrmPrint: Get stored data from Registry !"));
    WriteLog(QStringLiteral("FrmPrint: Init string database !"));
    LoadWindowTextsWithFallback(QStringLiteral("PRINT"), 383);
    WriteLog(QStringLiteral("FrmPrint: Load strings !"));
    setWindowTitle(Lang[401]);
    WriteLog(QStringLiteral("FrmPrint: Exit form load !"));
}
