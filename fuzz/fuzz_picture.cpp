// The "Live Link" picture download's decoding over answers of any content, from memory as the
// download has them, then the picture stored as the download stores it and shown by the rotation.
// A picture that decoded and was stored must show.
//
// The decoders are the system's (Qt's image handlers and the libraries under them), built without
// coverage, so the engine would see only the few edges of this program's own code. What the
// decoder did is handed to it as features instead: the format the bytes were taken for, every
// warning the decoder gave (the libraries name the marker, chunk or table they stumbled on), and
// the size, depth and format of the picture it made.
#include "support/FuzzProgram.h"
#include "support/TestEnvironment.h"
#include "tools/utilities/PictureFetch.h"
#include "tools/utilities/PictureRotation.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// libFuzzer reads this section as extra coverage counters; elsewhere it is plain data.
__attribute__((section("__libfuzzer_extra_counters"))) uint8_t g_features[8192];

enum class Feature : uint32_t { Format, Warning, Result, Width, Height, Depth };

void note(Feature kind, uint32_t value)
{
    const uint32_t mixed = (uint32_t(kind) + 1) * 0x9E3779B1u ^ value * 0x85EBCA77u;
    uint8_t &counter = g_features[(mixed ^ (mixed >> 15)) % sizeof g_features];
    if (counter < 255)
        ++counter;
}

// The text without its numbers: one feature for each place a warning comes from, not for each value.
uint32_t shapeOf(const QString &text)
{
    uint32_t hash = 2166136261u;
    for (const QChar c : text)
        if (!c.isDigit())
            hash = (hash ^ c.unicode()) * 16777619u;
    return hash;
}

void noteWarning(QtMsgType, const QMessageLogContext &, const QString &text)
{
    note(Feature::Warning, shapeOf(text));
}

QImage decodedNoting(const QByteArray &bytes)
{
    QBuffer probe;
    probe.setData(bytes);
    probe.open(QIODevice::ReadOnly);
    note(Feature::Format, shapeOf(QString::fromLatin1(QImageReader::imageFormat(&probe))));
    const QtMessageHandler previous = qInstallMessageHandler(noteWarning);
    const QImage picture = decodedPicture(bytes);
    qInstallMessageHandler(previous);
    note(Feature::Result, picture.isNull() ? 0 : 1 + uint32_t(picture.format()));
    if (!picture.isNull()) {
        note(Feature::Width, std::bit_width(uint32_t(picture.width())));
        note(Feature::Height, std::bit_width(uint32_t(picture.height())));
        note(Feature::Depth, uint32_t(picture.depth()));
    }
    return picture;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A folder of its own: no "Default.jpg" to fall back on.
    static const QString folder = [] {
        const QString made = fuzz::environment().file(QStringLiteral("FuzzPictures"));
        QDir().mkpath(made);
        return made;
    }();
    const QImage picture = decodedNoting(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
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
