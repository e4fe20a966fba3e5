// The utilities window's pictures and window style: the one download per run of the "Live Link"
// pictures, their rotation, and the style manifest written or deleted by the style box.
#include "common/General.h"
#include "platform/EventPump.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "tools/frmUtil.h"
#include "tools/utilities/PictureFetch.h"
#include "tools/utilities/StyleManifest.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QTimer>

void frmUtil::chkPicUpdate_Click()
{
    Settings::save(QStringLiteral("Autolink"), chkPicUpdate->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // Only while the window is shown (its timer runs) does a tick start the download.
    if (chkPicUpdate->isChecked() && pictureRotationTimer->isActive() && !PicUpdateStarted) {
        EventPump::doEvents();
        PicUpdateStarted = true;
        GetPicture();
    }
}

void frmUtil::GetPicture()
{
    const QString folder = ProgramFolder::path();
    const QString host = Settings::get(kPictureHostKey);
    PictureFetch fetch;
    for (int k = 1; k <= PictureRotation::kCount; ++k) {
        const QString name = PictureRotation::fileName(k);
        if (!QFileInfo::exists(folder + QLatin1Char('/') + name))
            savePictureReplacing(liveLinkImage->pixmap().toImage(), folder + QLatin1Char('/') + name);
        const QUrl url = PictureFetch::pictureUrl(host, name);
        if (url.isValid())
            fetch.update(url, folder, name);
    }
}

void frmUtil::pictureRotationTimer_Timer()
{
    const QImage picture = m_rotation.showNext();
    if (!picture.isNull())
        liveLinkImage->setPixmap(QPixmap::fromImage(picture));
}

bool frmUtil::FileExists(const QString &path)
{
    return StyleManifest::FileExists(path);
}

void frmUtil::XPStyle_Click()
{
    const QString path = StyleManifest::path();
    const bool exists = FileExists(path);
    if (XPStyle->isChecked() == exists)
        return;
    const QString error = XPStyle->isChecked() ? StyleManifest::write(path) : StyleManifest::remove(path);
    if (!error.isEmpty()) {
        MessageBox::show(StyleManifest::kFileName + QStringLiteral(" : ") + error, MessageBox::Icon::Critical,
                         MessageBox::Buttons::Ok, Lang[Text::ErrorTitle] + QStringLiteral("..."));
        return;
    }
    MessageBox::show(QStringLiteral("Please restart Kelvaro !"), MessageBox::Icon::Information);
}
