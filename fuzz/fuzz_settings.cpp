// A settings store of any content read at start: the frame's load (log switch, language and the
// fall-back of its texts, port, interface type, ELM327 speed, units) and the utilities window's
// stored settings (port, picture update, interface choice).
#include "frame/frmMDI.h"
#include "support/FuzzProgram.h"
#include "support/TableFile.h"
#include "support/TestEnvironment.h"
#include "tools/frmUtil.h"

#include <QSettings>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = [] {
        fuzz::program();
        return fuzz::settingsFile();
    }();
    static long long run = 0;
    fuzz::forgetHistory();
    fuzz::writeFile(path, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    // The store reads its file again only when size or time changed: every input gets a time of its own.
    const timespec times[2] = {{1000000000 + ++run, 0}, {1000000000 + run, 0}};
    ::utimensat(AT_FDCWD, path.toLocal8Bit().constData(), times, 0);
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Kelvaro"), QStringLiteral("Kelvaro")).sync();
    try {
        frmMDI::instance().MDIForm_Load();
        frmUtil &util = frmUtil::instance();
        util.LoadPropertySettings();
        util.Form_Paint();
    } catch (const ProgramEnded &) {
    }
    return 0;
}
