// Fetching the "Live Link" pictures: one HTTP GET at a time with a time-out and a size cap, the
// answer taken only when it decodes as a picture, and the local file replaced through a temporary
// file and a rename. Nothing fetched is run or kept beyond the decoded picture and TempFile.jpg.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUrl>
#include <optional>

class QNetworkAccessManager;

class PictureFetch
{
public:
    static constexpr int kTimeoutMs = 10000;
    static constexpr qint64 kMaxBytes = 2 * 1024 * 1024;

    explicit PictureFetch(int timeoutMs = kTimeoutMs, qint64 maxBytes = kMaxBytes);
    ~PictureFetch();

    // http://host/pix/name, or an invalid address when host is empty or more than a host name
    // with an optional port.
    static QUrl pictureUrl(const QString &host, const QString &name);

    // The body of a successful answer; nothing on a network error, a status other than 2xx
    // (a redirect is not followed), a body over the cap or no complete answer within the
    // time-out. Waits in the event loop.
    std::optional<QByteArray> get(const QUrl &url);

    // One picture of the download into folder: the bytes go to TempFile.jpg as received, and
    // when they decode as a picture it replaces name. True when name was replaced.
    bool update(const QUrl &url, const QString &folder, const QString &name);

private:
    QNetworkAccessManager *m_network;
    int m_timeoutMs;
    qint64 m_maxBytes;
};

// The picture the downloaded bytes hold, in any format the image readers know; a null image when
// they hold none.
QImage decodedPicture(const QByteArray &bytes);

// Writes an image to path through a temporary file and a rename; false when that failed.
bool savePictureReplacing(const QImage &image, const QString &path);
