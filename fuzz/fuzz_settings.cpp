// A settings store of any content read at start: the frame's load (log switch, language and the
// fall-back of its texts, port, interface type, ELM327 speed, units) and the utilities window's
// stored settings (port, picture update, interface choice).
#include "frame/frmMDI.h"
#include "support/FuzzProgram.h"
#include "support/TestEnvironment.h"
#include "tools/frmUtil.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::program();
    fuzz::forgetHistory();
    fuzz::replaceSettings(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    try {
        frmMDI::instance().MDIForm_Load();
        frmUtil &util = frmUtil::instance();
        util.LoadPropertySettings();
        util.Form_Paint();
    } catch (const ProgramEnded &) {
    }
    return 0;
}
