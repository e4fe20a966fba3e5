/*
 * Turns a plain Request into one run of Qt's file dialog and hands back the chosen path. run() is
 * the entry: it asks the interceptor if one is set, otherwise builds a dialog, has prepare() fill
 * it and executes it. Both ways end in the same step, which moves the process's current directory
 * to the chosen file's folder.
 */
#include "platform/FileDialog.h"

#include "platform/ToolkitTexts.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

FileDialog::Interceptor &interceptor()
{
    // Created on the first call, so an interceptor can be set at any time, even during static
    // initialisation; an empty function means the real dialog.
    static FileDialog::Interceptor i;
    return i;
}

// "*.*" names every file on the original platform; the toolkit needs "*" for names without a dot.
QString toolkitPattern(const QString &pattern)
{
    return pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern;
}

} // namespace

namespace FileDialog {

QString nameFilter(const FileType &type)
{
    QStringList patterns;
    for (const QString &p : type.patterns)
        patterns.append(toolkitPattern(p));
    const QString joined = patterns.join(QLatin1Char(' '));
    // Compared after the patterns are converted: a type described as "*.*" with the pattern "*.*"
    // has the joined text "*", so it becomes "*.* (*)", while "*.txt" with "*.txt" stays bare.
    if (type.description == joined)
        return joined;
    return QStringLiteral("%1 (%2)").arg(type.description, joined);
}

void prepare(QFileDialog &dialog, const Request &request)
{
    // Set first, since Qt wants this option in place before other properties of the dialog change.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    dialog.setOption(QFileDialog::DontResolveSymlinks, true);
    dialog.setAcceptMode(request.mode == Mode::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.mode == Mode::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setWindowTitle(request.title);
    dialog.setDirectory(request.folder);

    QStringList filters;
    for (const FileType &type : request.types)
        filters.append(nameFilter(type));
    dialog.setNameFilters(filters);
    // An index outside the list leaves the dialog on its own first choice. The text must equal a
    // filter set above, so it is taken from the same list.
    if (request.selectedType >= 0 && request.selectedType < filters.size())
        dialog.selectNameFilter(filters.at(request.selectedType));

    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    ToolkitTexts::nameButtons(dialog);
}

Result run(const Request &request)
{
    Result result;
    if (interceptor()) {
        result = interceptor()(request);
    } else {
        QFileDialog dialog(QApplication::activeWindow());
        prepare(dialog, request);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            result.path = dialog.selectedFiles().constFirst();
    }
    // A cancelled dialog has an empty path and must leave the current directory alone.
    if (!result.path.isEmpty())
        QDir::setCurrent(QFileInfo(result.path).absolutePath());
    return result;
}

void setInterceptor(Interceptor i)
{
    interceptor() = std::move(i);
}

} // namespace FileDialog
