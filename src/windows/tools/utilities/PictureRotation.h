// The rotation of the ten "Live Link" pictures of the program folder, one per tick, with
// "Default.jpg" in place of a picture file that cannot be read.
#pragma once

#include <QImage>
#include <QString>

class PictureRotation
{
public:
    static constexpr int kCount = 10;
    static constexpr int kIntervalMs = 5000;

    explicit PictureRotation(QString folder);

    // "DefaultPic1.jpg" to "DefaultPic10.jpg" for k = 1 to 10.
    static QString fileName(int k);

    // The number of the picture the next tick shows, 1 to 10.
    int next() const { return m_index; }

    // The picture to show now: file next() when it reads, else "Default.jpg", which then replaces
    // the unreadable file; a null image when neither reads. Moves on to the following number.
    QImage showNext();

private:
    QString m_folder;
    int m_index = 1;
};
