// A language table of any content as the windows read it: a window's texts into the text table
// (with the control panel's jump), the fall-back to English, and the language list of the
// utilities window.
#include "common/General.h"
#include "common/TextLoader.h"
#include "platform/Settings.h"
#include "support/FuzzProgram.h"
#include "support/TableFile.h"
#include "support/TestEnvironment.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = [] {
        TestEnvironment &env = fuzz::environment();
        Settings::save(QStringLiteral("Language"), QStringLiteral("English"));
        LangTextsScrambled = true;
        env.ownDeliveredFiles({QStringLiteral("English.dbf")}); // the table each input replaces
        return env.file(QStringLiteral("English.dbf"));
    }();
    fuzz::writeFile(path, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    LoadWindowTexts(QStringLiteral("Control"), 0, 30, 663);
    LoadWindowTextsWithFallback(QStringLiteral("MDI"), 164);
    if (const auto names = queryLanguageRows(QStringLiteral("English"), QStringLiteral("Language")))
        for (const QString &name : *names)
            UnscrambleText(name);
    return 0;
}
