#include "support/TestEnvironment.h"

#include "obd/DTCText.h"
#include "platform/FileDialog.h"
#include "platform/Forms.h"
#include "platform/Printing.h"
#include "platform/ProgramEnd.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "support/DiscoveryDialogs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {
void copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        QFile::copy(info.filePath(), to + QLatin1Char('/') + info.fileName());
    }
}
} // namespace

TestEnvironment::TestEnvironment()
    : m_dir(std::make_unique<QTemporaryDir>())
{
    copyFolder(QStringLiteral(KELVARO_APP_DIR), m_dir->path());
    ProgramFolder::setPath(m_dir->path());
    ResetDTCTexts(); // the code texts of this folder's table
    Settings::clearAll();
    MessageBox::setInterceptor([this](const MessageBox::Request &r) {
        messages.append(r);
        return nextAnswer;
    });
    ProgramEnd::setHandler([] { throw ProgramEnded{}; });
    FileDialog::setInterceptor([](const FileDialog::Request &) { return FileDialog::Result{}; });
    DiscoveryDialogs::setDefaultAnswers(true);
    Printing::setTarget(Printing::Target::NoPrinter); // never a real printer
}

TestEnvironment::~TestEnvironment()
{
    DiscoveryDialogs::setDefaultAnswers(false);
    Forms::unloadAll();
    MessageBox::setInterceptor({});
    ProgramEnd::setHandler({});
    FileDialog::setInterceptor({});
    Printing::setTarget(Printing::Target::NoPrinter);
    Settings::clearAll();
}

QString TestEnvironment::programFolder() const
{
    return m_dir->path();
}

QString TestEnvironment::file(const QString &name) const
{
    return m_dir->path() + QLatin1Char('/') + name;
}
