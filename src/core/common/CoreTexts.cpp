/*
 * Loads fixed slices of Lang one window after another; only the first load, which can fall back to
 * English, decides the result, and later failures stay silent.
 */
#include "common/CoreTexts.h"

#include "common/TextLoader.h"

bool LoadCoreTexts()
{
    if (!LoadWindowTextsWithFallback(QStringLiteral("GENERAL"), 752))
        return false;
    LoadWindowTexts(QStringLiteral("MDI"), 164);
    LoadWindowSlice(QStringLiteral("UTIL"), 673, 751);
    LoadWindowTexts(QStringLiteral("O2SENSORS"), 899);
    LoadWindowTexts(QStringLiteral("Control"), 0, 30, 663);
    LoadWindowTexts(QStringLiteral("Main"), 30);
    LoadWindowTexts(QStringLiteral("REALTIME"), 436);
    return true;
}
