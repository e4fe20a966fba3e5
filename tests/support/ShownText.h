// What a label, a message box or a tool tip reads as Qt shows it: Qt takes a text of the automatic
// format that looks like markup ("<b>OBD</b>") for markup, and shows its letters without the tags.
#pragma once

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTextDocumentFragment>
#include <QTimer>
#include <functional>

inline QString shownText(const QString &text, Qt::TextFormat format = Qt::AutoText)
{
    const bool markup = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    return markup ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

inline QString shownText(const QLabel *label)
{
    return shownText(label->text(), label->textFormat());
}

// Runs action, which shows real message boxes, and gives what each box reads; each is closed.
inline QStringList messageBoxesRead(const std::function<void()> &action)
{
    QStringList read;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            if (const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
                read << shownText(label);
            box->done(QMessageBox::Ok);
        }
    });
    poll.start(20);
    action();
    return read;
}
