/*
 * Translates the caller's text arguments into a FileDialog::Request, runs the dialog and spreads
 * its result over the return value and the reference parameters. The helpers above ShowFileDialog
 * turn the filter into a type list and a pattern into a bare suffix. An empty returned path is the
 * sign that nothing was chosen.
 */
#include "platform/DateiAuswahlDialog.h"

#include "common/General.h"
#include "platform/FileDialog.h"

#include <QDir>

namespace {

// Trims blanks only, as the original text functions do.
QString trimBlanks(const QString &text)
{
    // begin and end close in on a half-open range; a text of blanks only leaves them equal and
    // gives an empty text. Tabs and line breaks stay.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

QList<FileDialog::FileType> fileTypes(const QString &filter)
{
    if (filter.isEmpty())
        return {{QStringLiteral("Alle Dateien"), {QStringLiteral("*.*")}}};
    if (!filter.contains(QChar(0)))
        return {{filter, {filter}}};
    QList<FileDialog::FileType> types;
    // "Text" NUL "*.txt;*.log" NUL NUL splits into "Text", "*.txt;*.log" and two empty parts,
    // giving one type with two patterns. A last description without a pattern is dropped.
    const QStringList parts = filter.split(QChar(0));
    // Pairs of description and pattern; the list ends at the first empty description.
    for (qsizetype i = 0; i + 1 < parts.size() && !parts.at(i).isEmpty(); i += 2)
        types.append({parts.at(i), parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)});
    return types;
}

QString defaultSuffix(const QString &extension)
{
    // "*.txt" gives "txt". Without a dot lastIndexOf is -1, so the whole text is kept; "*.*"
    // leaves "*", which means no suffix.
    const QString suffix = extension.mid(extension.lastIndexOf(QLatin1Char('.')) + 1);
    if (suffix.contains(QLatin1Char('*')) || suffix.contains(QLatin1Char('?')))
        return QString();
    return suffix;
}

} // namespace

QString ShowFileDialog(const QString &Filter, const QString &DefaultExtension, QString &InitialFolder,
                       const QString &Title, qint32 FilterIndex, const QString &FileName, bool &ReadOnly,
                       QString &ShortPath, quint32 &ErrorCode, bool SaveDialog, bool ConfirmOverwrite)
{
    FileDialog::Request request;
    request.mode = SaveDialog ? FileDialog::Mode::Save : FileDialog::Mode::Open;
    request.types = fileTypes(trimBlanks(Filter));
    // From 1-based to 0-based: with three types, 2 selects index 1, while 4 falls back to 0.
    request.selectedType = FilterIndex >= 1 && FilterIndex <= request.types.size() ? FilterIndex - 1 : 0;

    const QString extension = trimBlanks(DefaultExtension);
    request.defaultSuffix = defaultSuffix(extension.isEmpty() ? QStringLiteral("*.*") : extension);

    request.folder = trimBlanks(InitialFolder);
    if (request.folder.isEmpty()) {
        request.folder = QDir::currentPath();
        // Written back before the dialog runs, so the caller gets the folder even after a cancel.
        InitialFolder = request.folder;
    }

    request.title = trimBlanks(Title);
    if (request.title.isEmpty())
        request.title = SaveDialog ? Lang[Text::SaveFileAsTitle] : Lang[Text::OpenFileTitle];
    request.fileName = trimBlanks(FileName);
    request.confirmOverwrite = ConfirmOverwrite;

    const FileDialog::Result result = FileDialog::run(request);
    if (result.path.isEmpty()) {
        ErrorCode = 0; // the toolkit's dialog has no failure of its own: nothing chosen is a cancel
        return QString();
    }
    ShortPath = result.path; // no short names on this platform
    ReadOnly = result.readOnly;
    return result.path;
}
