/*
 * Downloads a picture over HTTP and replaces a local file with it. update() runs the whole path:
 * get() collects the body in memory, the raw bytes go to TempFile.jpg, decodedPicture() tests
 * them, and savePictureReplacing() writes the result. A failure at one step ends the chain, and
 * the named file is touched only by the last one.
 */
#include "tools/utilities/PictureFetch.h"

#include "platform/EventPump.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>

PictureFetch::PictureFetch(int timeoutMs, qint64 maxBytes)
    : m_network(new QNetworkAccessManager)
    , m_timeoutMs(timeoutMs)
    , m_maxBytes(maxBytes)
{
}

PictureFetch::~PictureFetch()
{
    delete m_network;
}

QUrl PictureFetch::pictureUrl(const QString &host, const QString &name)
{
    const QString trimmed = host.trimmed();
    if (trimmed.isEmpty())
        return QUrl();
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    // The parsed authority is compared with the typed text below, ignoring case because QUrl
    // lowercases the host. "pc:8080" passes; "me@pc" is refused for its user part.
    url.setAuthority(trimmed, QUrl::StrictMode);
    url.setPath(QStringLiteral("/pix/") + name);
    // Only a host name and a port: no user, and nothing that would move the path.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.authority().compare(trimmed, Qt::CaseInsensitive) != 0
        || url.path() != QStringLiteral("/pix/") + name)
        return QUrl();
    return url;
}

std::optional<QByteArray> PictureFetch::get(const QUrl &url)
{
    if (!url.isValid())
        return std::nullopt;
    QNetworkRequest request(url);
    // No redirect is followed: the host the user entered is the one pictures come from, never one
    // a server names. A redirect is an answer other than 2xx.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The wait below runs the event loop, where the reply could be deleted; the QPointer then
    // turns null and ends the wait.
    QPointer<QNetworkReply> reply = m_network->get(request);
    QByteArray body;
    bool tooLarge = false;
    auto take = [&] {
        body += reply->readAll();
        // A body of exactly m_maxBytes is still accepted. The flag is set before abort(), which
        // can emit signals at once.
        if (body.size() > m_maxBytes) {
            tooLarge = true;
            reply->abort();
        }
    };
    // An announced length over the cap stops the transfer early; without that header the running
    // count in take() decides.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_maxBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
    const bool finished = EventPump::waitUntil([&] { return reply.isNull() || reply->isFinished(); }, m_timeoutMs);
    if (!reply)
        return std::nullopt;
    if (!finished)
        reply->abort();
    // Collects bytes still unread at the end. This can set tooLarge, so it must come before ok is
    // worked out.
    if (finished && !tooLarge)
        take();
    // Without an HTTP status the attribute converts to 0, which fails the 2xx test.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = finished && !tooLarge && reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    // The connected lambdas refer to local variables, so they are cut off before this function
    // returns.
    reply->disconnect();
    reply->deleteLater();
    if (!ok)
        return std::nullopt;
    return body;
}

bool PictureFetch::update(const QUrl &url, const QString &folder, const QString &name)
{
    const std::optional<QByteArray> bytes = get(url);
    if (!bytes)
        return false;
    // Written before the decoding test, so an answer that is no picture still replaces
    // TempFile.jpg but leaves name alone.
    QSaveFile temp(folder + QStringLiteral("/TempFile.jpg"));
    if (!temp.open(QIODevice::WriteOnly) || temp.write(*bytes) != bytes->size() || !temp.commit())
        return false;
    const QImage picture = decodedPicture(*bytes);
    if (picture.isNull())
        return false;
    return savePictureReplacing(picture, folder + QLatin1Char('/') + name);
}

QImage decodedPicture(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    return reader.read();
}

bool savePictureReplacing(const QImage &image, const QString &path)
{
    if (image.isNull())
        return false;
    QSaveFile file(path);
    // commit() runs only after a complete save; otherwise QSaveFile drops its temporary file and
    // the old picture stays.
    return file.open(QIODevice::WriteOnly) && image.save(&file, "JPG") && file.commit();
}
