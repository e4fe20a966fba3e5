// A code table of any content as the program reads it: the code-text finder's list under each
// filter letter, its entries taken apart again, and the code-text lookup of the chosen entries and
// of a language held in Windows-1250.
#include "common/General.h"
#include "common/TextLoader.h"
#include "obd/CodeFinder.h"
#include "obd/DTCText.h"
#include "support/FuzzProgram.h"
#include "support/TableFile.h"
#include "support/TestEnvironment.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = [] {
        TestEnvironment &env = fuzz::environment();
        LangTextsScrambled = DTCTextsScrambled = true;
        LoadWindowTexts(QStringLiteral("UTIL"), 673); // the finder's entry texts, from the shipped table
        env.ownDeliveredFiles({QStringLiteral("Codes.dbf")}); // the table each input replaces
        return env.file(QStringLiteral("Codes.dbf"));
    }();
    fuzz::writeFile(path, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    ResetDTCTexts();
    for (const QChar letter : {CodeFinder::kAllCodes, QChar(u'P')}) {
        const QStringList entries = CodeFinder::entriesFromTable(letter);
        for (qsizetype i = 0; i < entries.size() && i < 8; ++i) {
            const CodeFinder::EntryKeys keys = CodeFinder::parseEntry(entries[i]);
            GetDTCText(keys.dtc, keys.manufacturer, keys.language, keys.fuel);
        }
    }
    GetDTCText(QStringLiteral("P0100"), QStringLiteral("GENERIC"), QStringLiteral("ENGLISH"), QStringLiteral("ALL"));
    GetDTCText(QStringLiteral("P0100"), QStringLiteral("GENERIC"), QStringLiteral("CZECH"), QStringLiteral("UNKNOWN"));
    return 0;
}
