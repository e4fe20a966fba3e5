// The file dialog wrapper (filters, titles, default extension, folders, outputs) and the version text.
#include "common/TextLoader.h"
#include "platform/DateiAuswahlDialog.h"
#include "platform/FileDialog.h"
#include "platform/GetIEVersion.h"
#include "platform/Settings.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

namespace {

// "description: pattern pattern" per offered type, to compare readably.
QStringList describe(const QList<FileDialog::FileType> &types)
{
    QStringList list;
    for (const FileDialog::FileType &t : types)
        list.append(t.description + QStringLiteral(": ") + t.patterns.join(QLatin1Char(' ')));
    return list;
}

// The platform's filter list: description NUL pattern NUL ..., ended by one more NUL.
QString filterList(const QStringList &parts, bool lastNul = true)
{
    // Each NUL is appended as a QChar, since a string literal with embedded NULs would be cut at
    // the first one. {"Text", "*.txt"} becomes Text NUL *.txt NUL NUL; with lastNul false it ends
    // after the single NUL that closes the pattern.
    QString list;
    for (const QString &part : parts)
        list += part + QChar(0);
    return lastNul ? list + QChar(0) : list;
}

} // namespace

// Tests that call ShowFileDialog never wait for a user: the interceptor set in init records the
// request in m_request and returns m_answer as the user's reply. A test fills m_answer first,
// makes the call, then checks the request, the outputs or both. The other tests check the toolkit
// filter text, the settings of a real but unshown QFileDialog, and the version text.
class tst_FileDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void filterForms_data();
    void filterForms();
    void toolkitFilters_data();
    void toolkitFilters();
    void defaultExtension_data();
    void defaultExtension();
    void titles_data();
    void titles();
    void filterIndex_data();
    void filterIndex();
    void cancelLeavesOutputs();
    void choiceSetsOutputs();
    void emptyFolderFollowsLastChoice();
    void toolkitDialogSettings();
    void versionText();

private:
    // Runs the dialog with the usual caller arguments; the interceptor keeps the request.
    QString show(const QString &filter, const QString &title = QString(), bool save = false,
                 qint32 filterIndex = 0, const QString &extension = QStringLiteral("*.txt"));

    // Stays empty until the interceptor runs, so it also tells whether a dialog was asked for at
    // all.
    std::optional<FileDialog::Request> m_request;
    FileDialog::Result m_answer; // empty path: the user cancels
    QString m_cwd;
};

void tst_FileDialog::init()
{
    // Qt Test runs init before every data row too, so no row sees the request or answer of the one
    // before.
    m_cwd = QDir::currentPath();
    m_request.reset();
    m_answer = {};
    // The lambda reads m_answer when the dialog is asked for, so a test may set its answer after
    // init has installed this.
    FileDialog::setInterceptor([this](const FileDialog::Request &r) {
        m_request = r;
        return m_answer;
    });
}

void tst_FileDialog::cleanup()
{
    // The interceptor holds a pointer to this object, so it is taken out again after each test.
    FileDialog::setInterceptor({});
    // The working directory belongs to the whole process, and emptyFolderFollowsLastChoice moves
    // it into a temporary folder. Restoring it here also covers a test that stopped at a failed
    // check.
    QDir::setCurrent(m_cwd);
}

QString tst_FileDialog::show(const QString &filter, const QString &title, bool save, qint32 filterIndex,
                             const QString &extension)
{
    // These locals only receive the by-reference outputs and are dropped on return. Tests that
    // check outputs call ShowFileDialog themselves.
    QString folder = QDir::tempPath();
    bool readOnly = false;
    QString shortPath;
    quint32 error = 0;
    return ShowFileDialog(filter, extension, folder, title, filterIndex, QString(), readOnly, shortPath, error,
                          save);
}

void tst_FileDialog::filterForms_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("types");
    const QStringList all{QStringLiteral("Alle Dateien: *.*")};
    QTest::newRow("empty") << QString() << all;
    QTest::newRow("blanks only") << QStringLiteral("   ") << all;
    // A filter without any NUL is a single pattern, which serves as its own description.
    QTest::newRow("one pattern") << QStringLiteral("*.obd2met") << QStringList{"*.obd2met: *.obd2met"};
    QTest::newRow("one pattern in blanks") << QStringLiteral(" *.htm ") << QStringList{"*.htm: *.htm"};
    // Semicolons separate the patterns of one type, so "*.htm;*.html" gives two patterns under
    // "Reports".
    QTest::newRow("list")
        << filterList({"Reports", "*.htm;*.html", "Text", "*.txt"})
        << QStringList{"Reports: *.htm *.html", "Text: *.txt"};
    QTest::newRow("list without its last NUL")
        << filterList({"Text", "*.txt"}, false) << QStringList{"Text: *.txt"};
}

void tst_FileDialog::filterForms()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, types);
    show(filter);
    // Reading an empty optional is undefined, so the test stops here if no request arrived.
    QVERIFY(m_request);
    QCOMPARE(describe(m_request->types), types);
}

void tst_FileDialog::toolkitFilters_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("patterns");
    QTest::addColumn<QString>("nameFilter");
    // "*.*" must name every file, also those without a dot.
    QTest::newRow("all files") << "Alle Dateien" << QStringList{"*.*"} << "Alle Dateien (*)";
    // A description equal to its only pattern is not repeated in brackets: the result is "*.htm",
    // not "*.htm (*.htm)".
    QTest::newRow("one pattern") << "*.htm" << QStringList{"*.htm"} << "*.htm";
    QTest::newRow("two patterns") << "Reports" << QStringList{"*.htm", "*.html"} << "Reports (*.htm *.html)";
}

void tst_FileDialog::toolkitFilters()
{
    QFETCH(QString, description);
    QFETCH(QStringList, patterns);
    QFETCH(QString, nameFilter);
    QCOMPARE(FileDialog::nameFilter({description, patterns}), nameFilter);
}

void tst_FileDialog::defaultExtension_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("pattern") << "*.obd2met" << "obd2met";
    QTest::newRow("pattern in blanks") << " *.txt " << "txt";
    // The wildcard names no particular extension, so there is no suffix to add to a typed name.
    QTest::newRow("all files") << "*.*" << "";
    QTest::newRow("empty") << "" << "";
}

void tst_FileDialog::defaultExtension()
{
    QFETCH(QString, extension);
    QFETCH(QString, suffix);
    show(QStringLiteral("*.txt"), QString(), true, 0, extension);
    QCOMPARE(m_request->defaultSuffix, suffix);
}

void tst_FileDialog::titles_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("shown");
    // Without a title of its own the dialog has its kind's title in the program's language.
    QTest::newRow("English, open") << "English" << "" << false << QStringLiteral("Open file");
    QTest::newRow("English, save") << "English" << "" << true << QStringLiteral("Save file as");
    // A title of blanks counts as none, so the language's own title is used.
    QTest::newRow("English, save, blanks only") << "English" << "   " << true << QStringLiteral("Save file as");
    QTest::newRow("German, open") << "German" << "" << false << QStringLiteral("Datei öffnen");
    QTest::newRow("German, save") << "German" << "" << true << QStringLiteral("Datei speichern unter");
    QTest::newRow("French, save") << "French" << "" << true << QStringLiteral("Enregistrer le fichier sous");
    QTest::newRow("Czech, open") << "Czech" << "" << false << QStringLiteral("Otevřít soubor");
    QTest::newRow("own, trimmed") << "English" << "  Bericht laden " << false << QStringLiteral("Bericht laden");
}

void tst_FileDialog::titles()
{
    QFETCH(QString, language);
    QFETCH(QString, title);
    QFETCH(bool, save);
    QFETCH(QString, shown);
    TestEnvironment env;
    // The language must be stored before the texts are loaded, because the expected titles follow
    // from this setting.
    Settings::save(QStringLiteral("Language"), language);
    QVERIFY(LoadWindowTexts(QStringLiteral("GENERAL"), 752));
    // Records just as the one from init does; set again once the environment exists, so that it is
    // the one in force when show runs.
    FileDialog::setInterceptor([this](const FileDialog::Request &r) {
        m_request = r;
        return m_answer;
    });
    show(QStringLiteral("*.htm"), title, save);
    QCOMPARE(m_request->title, shown);
    QCOMPARE(m_request->mode, save ? FileDialog::Mode::Save : FileDialog::Mode::Open);
}

// The caller counts types from 1, the request from 0, so 2 becomes 1. Both 0 and a number past the
// two types offered, here 3, fall back to the first type.
void tst_FileDialog::filterIndex_data()
{
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<int>("selected");
    QTest::newRow("0 is the first") << 0 << 0;
    QTest::newRow("1 is the first") << 1 << 0;
    QTest::newRow("2 is the second") << 2 << 1;
    QTest::newRow("beyond the list") << 3 << 0;
}

void tst_FileDialog::filterIndex()
{
    QFETCH(int, filterIndex);
    QFETCH(int, selected);
    show(filterList({"Reports", "*.htm", "Text", "*.txt"}), QString(), false, filterIndex);
    QCOMPARE(m_request->selectedType, selected);
}

void tst_FileDialog::cancelLeavesOutputs()
{
    QString folder = QDir::tempPath();
    // The start values differ from what a choice would write, so any write on cancel shows up
    // below.
    bool readOnly = true;
    QString shortPath = QStringLiteral("before");
    quint32 error = 7;
    const QString path = ShowFileDialog(QStringLiteral("*.htm"), QStringLiteral("*.htm"), folder, QString(), 0,
                                        QString(), readOnly, shortPath, error, false);
    QCOMPARE(path, QString());
    // A cancel does write one output: error goes from 7 to 0.
    QCOMPARE(error, 0u);
    QVERIFY(readOnly);
    QCOMPARE(shortPath, QStringLiteral("before"));
    QCOMPARE(folder, QDir::tempPath());
}

void tst_FileDialog::choiceSetsOutputs()
{
    QTemporaryDir dir;
    // The file is never created; the path is merely the answer handed back.
    const QString chosen = dir.filePath(QStringLiteral("Event 2024-05-01.txt"));
    m_answer.path = chosen;
    // The blanks around the folder, and the one before the file name below, must be gone in the
    // request, while the blank inside "Event 2024-05-01.txt" stays.
    QString folder = QStringLiteral("  ") + dir.path() + QStringLiteral(" ");
    bool readOnly = true;
    QString shortPath;
    quint32 error = 7;
    const QString path = ShowFileDialog(QStringLiteral("*.txt"), QStringLiteral("*.txt"), folder, QString(), 0,
                                        QStringLiteral(" Event 2024-05-01.txt"), readOnly, shortPath, error, true);
    QCOMPARE(path, chosen);
    QCOMPARE(shortPath, chosen);
    QVERIFY(!readOnly);
    // A choice leaves error as the caller had it, unlike a cancel, which sets it to 0.
    QCOMPARE(error, 7u);
    QCOMPARE(m_request->folder, dir.path());
    QCOMPARE(m_request->fileName, QStringLiteral("Event 2024-05-01.txt"));
}

void tst_FileDialog::emptyFolderFollowsLastChoice()
{
    QTemporaryDir start;
    QTemporaryDir picked;
    QVERIFY(QDir::setCurrent(start.path()));
    const QString startPath = QDir::currentPath(); // as the platform spells it

    bool readOnly = false;
    QString shortPath;
    quint32 error = 0;
    QString folder;
    // The answer lies in another folder than the current one, so the second call can show which of
    // the two it starts from.
    m_answer.path = QDir(picked.path()).filePath(QStringLiteral("DataNew.obd2met"));
    ShowFileDialog(QString(), QString(), folder, QString(), 0, QString(), readOnly, shortPath, error, true);
    QCOMPARE(m_request->folder, startPath);
    // The folder used is also written back to the caller, in place of the empty string.
    QCOMPARE(folder, startPath);

    folder = QStringLiteral("   ");
    // The second dialog is cancelled, so its start folder can only come from the first choice, and
    // folder is still written back.
    m_answer = {};
    ShowFileDialog(QString(), QString(), folder, QString(), 0, QString(), readOnly, shortPath, error, false);
    // Both sides are made canonical because a temporary path may contain a symbolic link and be
    // spelled in two ways.
    QCOMPARE(QDir(m_request->folder).canonicalPath(), QDir(picked.path()).canonicalPath());
    QCOMPARE(folder, m_request->folder);
}

void tst_FileDialog::toolkitDialogSettings()
{
    QTemporaryDir dir;
    FileDialog::Request save;
    save.mode = FileDialog::Mode::Save;
    save.title = QStringLiteral("Datei speichern unter");
    save.folder = dir.path();
    save.fileName = QStringLiteral("DataNew.obd2us");
    save.types = {{QStringLiteral("Alle Dateien"), {QStringLiteral("*.*")}},
                  {QStringLiteral("*.obd2us"), {QStringLiteral("*.obd2us")}}};
    // Counts from 0, so 1 means "*.obd2us", the filter expected as selected below.
    save.selectedType = 1;
    save.defaultSuffix = QStringLiteral("obd2us");

    QFileDialog dialog;
    // prepare only sets the dialog up; it is never shown, so its properties can be read back
    // directly.
    FileDialog::prepare(dialog, save);
    QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
    QVERIFY(!dialog.testOption(QFileDialog::DontConfirmOverwrite)); // replacing a file is asked first
    QCOMPARE(dialog.windowTitle(), save.title);
    QCOMPARE(dialog.directory().canonicalPath(), QDir(dir.path()).canonicalPath());
    QCOMPARE(dialog.nameFilters(), (QStringList{"Alle Dateien (*)", "*.obd2us"}));
    QCOMPARE(dialog.selectedNameFilter(), QStringLiteral("*.obd2us"));
    QCOMPARE(dialog.defaultSuffix(), QStringLiteral("obd2us"));

    // A copy that differs in mode alone, so a different result below comes from the mode. It goes
    // to a fresh dialog that holds nothing from the save.
    FileDialog::Request open = save;
    open.mode = FileDialog::Mode::Open;
    QFileDialog openDialog;
    FileDialog::prepare(openDialog, open);
    QCOMPARE(openDialog.acceptMode(), QFileDialog::AcceptOpen);
    // Opening accepts just a single file that exists.
    QCOMPARE(openDialog.fileMode(), QFileDialog::ExistingFile);
}

void tst_FileDialog::versionText()
{
    const QString text = GetIEVersionString();
    QVERIFY2(QRegularExpression(QStringLiteral("^Internet Explorer \\d+\\.\\d+\\.\\d+$")).match(text).hasMatch(),
             qPrintable(text));
    // "Internet Explorer " is 18 characters long, so the version starts at index 18; it is that of
    // the Qt library in use at run time.
    QCOMPARE(text.mid(18), QString::fromLatin1(qVersion()));
    QCOMPARE(text.at(18), QString::number(QLibraryInfo::version().majorVersion()).at(0));

    const QString old = IEVersionText(6, 0, 2900);
    QCOMPARE(old, QStringLiteral("Internet Explorer 6.0.2900"));
    // Index 18 holds the first digit of the major version, here the 6 of "6.0.2900".
    QCOMPARE(old.at(18), QLatin1Char('6'));
}

// QFileDialog is a widget and needs a QApplication, which this main creates before the tests run.
QTEST_MAIN(tst_FileDialog)
#include "tst_filedialog.moc"
