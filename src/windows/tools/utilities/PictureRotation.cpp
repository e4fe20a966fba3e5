#include "tools/utilities/PictureRotation.h"

#include "tools/utilities/PictureFetch.h"

#include <QImageReader>

namespace {
QImage readPicture(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true); // stored pictures may be JPEG or BMP whatever the name
    return reader.read();
}
} // namespace

PictureRotation::PictureRotation(QString folder)
    : m_folder(std::move(folder))
{
}

QString PictureRotation::fileName(int k)
{
    return QStringLiteral("DefaultPic%1.jpg").arg(k);
}

QImage PictureRotation::showNext()
{
    const QString path = m_folder + QLatin1Char('/') + fileName(m_index);
    m_index = m_index % kCount + 1;
    QImage picture = readPicture(path);
    if (!picture.isNull())
        return picture; // shown as it is: nothing is written back
    picture = readPicture(m_folder + QStringLiteral("/Default.jpg"));
    if (!picture.isNull())
        savePictureReplacing(picture, path);
    return picture;
}
