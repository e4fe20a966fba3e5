// The texts' names (platform/TextNames.h) against the language tables: a name is the position
// whose comment in English.tbl names it, every name a comment gives is the constant of that
// position, and each language loads a text at every named position.
#include "common/General.h"
#include "common/TextLoader.h"
#include "platform/CodePage.h"
#include "platform/Settings.h"
#include "platform/TextNames.h"
#include "support/CoreTestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

QStringList linesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

// The header's constants: each name's position, and each run's count.
struct Header
{
    QHash<QString, int> positions;
    QHash<QString, int> counts;
    QStringList unread; // lines of the enumeration that name no position
};

Header readHeader()
{
    Header header;
    static const QRegularExpression enumerator(QStringLiteral("^    ([A-Z]\\w*) = (\\d+),$"));
    static const QRegularExpression count(QStringLiteral("^inline constexpr int (\\w+)Count = (\\d+);$"));
    bool inEnum = false;
    for (const QString &line : linesOf(QStringLiteral(KELVARO_TEXT_NAMES))) {
        if (line.startsWith(QLatin1String("enum Name : int {"))) {
            inEnum = true;
        } else if (line == QLatin1String("};")) {
            inEnum = false;
        } else if (inEnum) {
            if (const auto m = enumerator.match(line); m.hasMatch())
                header.positions.insert(m.captured(1), m.captured(2).toInt());
            else if (!line.trimmed().isEmpty() && !line.trimmed().startsWith(QLatin1String("//")))
                header.unread << line;
        } else if (const auto m = count.match(line); m.hasMatch()) {
            header.counts.insert(m.captured(1), m.captured(2).toInt());
        }
    }
    return header;
}

// A window key's rows land from first on; a key in two slices jumps from jumpFrom to jumpTo.
struct Slice
{
    QString key;
    int first = 0;
    int jumpFrom = -1;
    int jumpTo = -1;
};

// A table source as the names read it: the names each position's comment gives, the text written
// at each position, the slices the sections' headings give.
struct Table
{
    QMap<int, QStringList> names;
    QMap<int, QString> texts;
    QList<Slice> slices;
};

// A cell as the table stores it: the source writes a tab, a line break and a backslash escaped.
QString stored(QString cell)
{
    static const QRegularExpression escape(QStringLiteral("\\\\(.)"));
    QString out;
    qsizetype from = 0;
    for (auto it = escape.globalMatch(cell); it.hasNext();) {
        const auto m = it.next();
        const QChar c = m.captured(1).at(0);
        out += cell.mid(from, m.capturedStart() - from)
               + (c == u't' ? QChar(u'\t') : c == u'n' ? QChar(u'\n') : c == u'r' ? QChar(u'\r') : c);
        from = m.capturedEnd();
    }
    return out + cell.mid(from);
}

Table readTable(const QString &language)
{
    Table table;
    static const QRegularExpression section(
        QStringLiteral("^# ---- (\\w+): positions (\\d+)\\.\\.(\\d+)(?:, (\\d+)\\.\\.\\d+)?$"));
    static const QRegularExpression marker(QStringLiteral("^# (\\d+)(?: (Text::.*)| .*)?$"));
    int position = -1;
    for (const QString &line : linesOf(QDir(QStringLiteral(KELVARO_TABLE_SOURCES)).filePath(language + QStringLiteral(".tbl")))) {
        if (const auto m = section.match(line); m.hasMatch()) {
            const bool twoSlices = !m.captured(4).isEmpty();
            table.slices.append({m.captured(1), m.captured(2).toInt(), twoSlices ? m.captured(3).toInt() + 1 : -1,
                                 twoSlices ? m.captured(4).toInt() : -1});
        } else if (const auto m = marker.match(line); m.hasMatch()) {
            position = m.captured(1).toInt();
            if (!m.captured(2).isEmpty())
                table.names.insert(position, m.captured(2).section(QStringLiteral(": "), 0, 0).split(QStringLiteral(", ")));
        } else if (!line.startsWith(QLatin1Char('#')) && !line.startsWith(QLatin1Char('@')) && position >= 0) {
            table.texts.insert(position, stored(line.section(QLatin1Char('\t'), 1)));
            position = -1;
        }
    }
    return table;
}

// The languages delivered: every table source that says it is a language table.
QStringList languages()
{
    QStringList found;
    const QDir dir(QStringLiteral(KELVARO_TABLE_SOURCES));
    for (const QString &name : dir.entryList({QStringLiteral("*.tbl")}, QDir::Files, QDir::Name)) {
        const QStringList lines = linesOf(dir.filePath(name));
        if (!lines.isEmpty() && lines.first().startsWith(QLatin1String("# Language table ")))
            found << QFileInfo(name).completeBaseName();
    }
    return found;
}

// "Text::X" or "Text::X + k": the name and k.
std::pair<QString, int> nameAndStep(const QString &written)
{
    static const QRegularExpression form(QStringLiteral("^Text::(\\w+)(?: \\+ (\\d+))?$"));
    const auto m = form.match(written);
    return m.hasMatch() ? std::pair{m.captured(1), m.captured(2).isEmpty() ? 0 : m.captured(2).toInt()}
                        : std::pair{QString(), -1};
}

} // namespace

class tst_TextNames : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void headerIsTheCompiledOne();
    void everyNameIsThePositionItsCommentNames();
    void everyCommentNamesTheConstantOfItsPosition();
    void everyLanguageLoadsATextAtEachNamedPosition_data();
    void everyLanguageLoadsATextAtEachNamedPosition();

private:
    Header header;
    Table english;
};

void tst_TextNames::initTestCase()
{
    header = readHeader();
    english = readTable(QStringLiteral("English"));
    QVERIFY2(header.positions.size() > 500, "the names' header was not read");
    QVERIFY2(header.unread.isEmpty(), qPrintable(header.unread.join(QLatin1Char('\n'))));
    QVERIFY(english.texts.size() == int(Lang.size()));
}

// The header the test reads is the one the program compiles.
void tst_TextNames::headerIsTheCompiledOne()
{
    QCOMPARE(header.positions.value(QStringLiteral("ControlTitle"), -1), int(Text::ControlTitle));
    QCOMPARE(header.positions.value(QStringLiteral("PortClosedLine"), -1), int(Text::PortClosedLine));
    QCOMPARE(header.positions.value(QStringLiteral("RefusedWord"), -1), int(Text::RefusedWord));
    QCOMPARE(header.counts.value(QStringLiteral("TroubleCodeTexts"), -1), Text::TroubleCodeTextsCount);
}

// Each constant's position carries its name in English.tbl, a run's every position its name and
// step; a count belongs to a constant.
void tst_TextNames::everyNameIsThePositionItsCommentNames()
{
    for (auto it = header.counts.cbegin(); it != header.counts.cend(); ++it)
        QVERIFY2(header.positions.contains(it.key()) && it.value() > 0, qPrintable(it.key() + QStringLiteral("Count")));
    for (auto it = header.positions.cbegin(); it != header.positions.cend(); ++it) {
        const int count = header.counts.value(it.key(), 1);
        for (int k = 0; k < count; ++k) {
            const QString written = QStringLiteral("Text::") + it.key() + (k ? QStringLiteral(" + %1").arg(k) : QString());
            QVERIFY2(english.names.value(it.value() + k).contains(written),
                     qPrintable(QStringLiteral("English.tbl: # %1 names no %2").arg(it.value() + k).arg(written)));
        }
    }
}

// Each name a comment of English.tbl gives is a constant of that position (a run's, with the step
// within its count); no comment names the same constant twice.
void tst_TextNames::everyCommentNamesTheConstantOfItsPosition()
{
    QSet<QString> seen;
    for (auto it = english.names.cbegin(); it != english.names.cend(); ++it) {
        for (const QString &written : it.value()) {
            const auto [name, step] = nameAndStep(written);
            const QByteArray where = QStringLiteral("English.tbl: # %1 %2").arg(it.key()).arg(written).toUtf8();
            QVERIFY2(!name.isEmpty() && !seen.contains(written), where);
            seen.insert(written);
            QVERIFY2(header.positions.value(name, -1) + step == it.key(), where);
            QVERIFY2(step < header.counts.value(name, 1), where);
        }
    }
}

void tst_TextNames::everyLanguageLoadsATextAtEachNamedPosition_data()
{
    QTest::addColumn<QString>("language");
    const QStringList delivered = languages();
    QVERIFY(delivered.size() > 1);
    for (const QString &language : delivered)
        QTest::newRow(qPrintable(language)) << language;
}

// Loaded as the windows load their slices, each language holds at every named position the text
// its table writes under that position's comment: a text, where a name reads one alone (a run
// may keep an unused place).
void tst_TextNames::everyLanguageLoadsATextAtEachNamedPosition()
{
    QFETCH(QString, language);
    const Table table = readTable(language);
    QCOMPARE(table.names, english.names);
    QVERIFY(!table.slices.isEmpty());
    CoreTestEnvironment env;
    Settings::save(QStringLiteral("Language"), language);
    Lang.fill(QString());
    for (const Slice &slice : table.slices)
        QVERIFY2(LoadWindowTexts(slice.key, slice.first, slice.jumpFrom, slice.jumpTo), qPrintable(slice.key));
    for (auto it = table.names.cbegin(); it != table.names.cend(); ++it) {
        const int position = it.key();
        const QString text = Lang[position];
        const QByteArray where = QStringLiteral("%1.tbl: # %2 %3: \"%4\"")
                                     .arg(language).arg(position).arg(it.value().join(QStringLiteral(", ")), text)
                                     .toUtf8();
        QVERIFY2(text == CodePage::withCedillas(table.texts.value(position)), where);
        const bool alone = std::any_of(it.value().cbegin(), it.value().cend(),
                                       [](const QString &written) { return nameAndStep(written).second == 0; });
        QVERIFY2(!alone || (!text.trimmed().isEmpty() && text != QLatin1String("-")), where);
    }
}

QTEST_MAIN(tst_TextNames)
#include "tst_textnames.moc"
