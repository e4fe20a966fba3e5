/*
 * Loads the same PRINT texts, from 383, as the report window.
 */
#include "tools/frmSettings.h"

#include "frame/General.h"
#include "frame/TextLoader.h"

void frmSettings::Form_Load()
{
    LoadWindowTexts(QStringLiteral("PRINT"), 383);
}
