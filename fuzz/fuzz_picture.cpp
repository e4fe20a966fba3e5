// The "Live Link" picture download's decoding over answers of any content, from memory as the
// download has them, then the picture stored as the download stores it and shown by the rotation.
// A picture that decoded and was stored must show.
#include "support/FuzzProgram.h"
#include "support/TestEnvironment.h"
#include "tools/utilities/PictureFetch.h"
#include "tools/utilities/PictureRotation.h"

#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A folder of its own: no "Default.jpg" to fall back on.
    static const QString folder = [] {
        const QString made = fuzz::environment().file(QStringLiteral("FuzzPictures"));
        QDir().mkpath(made);
        return made;
    }();
    const QImage picture = decodedPicture(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (picture.isNull())
        return 0;
    const QString path = folder + QLatin1Char('/') + PictureRotation::fileName(1);
    if (savePictureReplacing(picture, path)) {
        PictureRotation rotation(folder);
        if (rotation.showNext().isNull()) {
            std::fprintf(stderr, "a %dx%d picture stored from the download does not show\n", picture.width(),
                         picture.height());
            std::abort();
        }
    }
    QFile::remove(path);
    return 0;
}
