// The toolkit's open and save file dialogs, prepared from plain settings; tests answer them instead.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QFileDialog;

namespace FileDialog {

enum class Mode { Open, Save };

// One offered file type; patterns as the filter list gives them ("*.htm", "*.*").
struct FileType {
    QString description;
    QStringList patterns;
    bool operator==(const FileType &) const = default;
};

struct Request {
    Mode mode = Mode::Open;
    QString title;
    QString folder;         // where the dialog opens
    QString fileName;       // preset in the name field; may be empty
    QList<FileType> types;
    int selectedType = 0;   // index into types
    QString defaultSuffix;  // added to a typed name without one, without the dot; empty: none
    bool confirmOverwrite = true; // a save dialog asks before it returns an existing file
};

struct Result {
    QString path;           // full path of the chosen file; empty: cancelled
    bool readOnly = false;  // the toolkit's dialog has no read-only box, so it never sets this
};

// Runs the modal dialog (or the interceptor). After a choice the current directory is the
// chosen file's folder, so the next dialog without a folder of its own opens there.
Result run(const Request &request);

// The toolkit's filter text of a type: "Text (*.txt)", or the bare pattern when that is the description.
QString nameFilter(const FileType &type);

// Puts the settings into a dialog.
void prepare(QFileDialog &dialog, const Request &request);

// Tests answer the dialogs themselves: every dialog goes to the interceptor instead of the screen.
using Interceptor = std::function<Result(const Request &)>;
void setInterceptor(Interceptor interceptor);

} // namespace FileDialog
