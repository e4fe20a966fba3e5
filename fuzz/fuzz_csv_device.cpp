// kelvaro-cli live's CSV written as it writes it (the header, then each row written and put in
// place), into what a user may name with --csv: a device, a device that is full, a FIFO whose
// reader takes everything or leaves part-way, links to them, a file that is replaced. The input
// aborts where the writer's word and what arrived disagree:
// - whatever the writer said was written arrived, and nothing else: a prefix of the table when
//   the reader left, the whole table otherwise, read back field by field as a spreadsheet would;
// - a failed write gives the system's reason (a full device, a reader gone) and every later write
//   fails too;
// - a link stays a link, a device or a FIFO stays what it was, a replaced file leaves no part
//   file behind.
//
// Input: the target (Target), a byte saying after how many bytes a leaving reader leaves (times
// 8), the number of values a row (1 to 4), then the values: a length byte and that many bytes
// (Latin-1) each, rows of that many values.
#include "LiveTable.h"
#include "platform/ReplacingFile.h"
#include "support/CoreLink.h"
#include "support/FuzzInput.h"
#include "support/FuzzScratch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace fuzz;

enum class Target : uint8_t { Null, Full, Fifo, LeavingFifo, LinkToNull, LinksToFifo, File, DanglingLink };
constexpr int kTargets = 8;
constexpr int kMostRows = 200;

const QStringList kHeadings = {QStringLiteral("010C Engine RPM (rpm)"), QStringLiteral("010D Vehicle speed (km/h)"),
                               QStringLiteral("0105 Coolant temperature, engine (\u00B0C)"),
                               QStringLiteral("0111 \"Throttle\" position (%)")};

[[noreturn]] void fault(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

struct Places
{
    QString folder;
    QString fifo, linkToNull, firstLink, secondLink, file, dangling, danglingTarget;
};

const Places &places()
{
    static const Places p = [] {
        startCoreLink(); // the application and the scratch folder
        // A reader that leaves makes the next write fail with EPIPE, as the shell's pipe does
        // once SIGPIPE is ignored; the signal itself is kelvaro-cli's matter, not the writer's.
        std::signal(SIGPIPE, SIG_IGN);
        Places made;
        made.folder = scratchFolder() + QStringLiteral("/csv");
        QDir().mkpath(made.folder);
        made.fifo = made.folder + QStringLiteral("/fifo");
        made.linkToNull = made.folder + QStringLiteral("/null.csv");
        made.firstLink = made.folder + QStringLiteral("/first.csv");
        made.secondLink = made.folder + QStringLiteral("/second.csv");
        made.file = made.folder + QStringLiteral("/run.csv");
        made.dangling = made.folder + QStringLiteral("/later.csv");
        made.danglingTarget = made.folder + QStringLiteral("/made-later.csv");
        if (::mkfifo(QFile::encodeName(made.fifo).constData(), 0600) != 0
            || !QFile::link(QStringLiteral("/dev/null"), made.linkToNull) || !QFile::link(made.fifo, made.secondLink)
            || !QFile::link(made.secondLink, made.firstLink) || !QFile::link(made.danglingTarget, made.dangling))
            fault("the targets could not be made in the scratch folder");
        return made;
    }();
    return p;
}

QString pathOf(Target target)
{
    const Places &p = places();
    switch (target) {
    case Target::Null: return QStringLiteral("/dev/null");
    case Target::Full: return QStringLiteral("/dev/full");
    case Target::Fifo:
    case Target::LeavingFifo: return p.fifo;
    case Target::LinkToNull: return p.linkToNull;
    case Target::LinksToFifo: return p.firstLink;
    case Target::File: return p.file;
    case Target::DanglingLink: return p.dangling;
    }
    return {};
}

bool readsFifo(Target target)
{
    return target == Target::Fifo || target == Target::LeavingFifo || target == Target::LinksToFifo;
}

// The FIFO's reader, opened before the writer so that the writer's open finds it; reads in a
// thread of its own, as another program would, until the writer closes or `leaveAfter` bytes came.
class FifoReader
{
public:
    FifoReader() : m_fd(::open(QFile::encodeName(places().fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {
        if (m_fd < 0)
            fault("the FIFO could not be opened for reading");
        // The smallest pipe the system allows: a table of a few rows fills it, and the writer
        // then waits for the reader, or meets its leaving.
        ::fcntl(m_fd, F_SETPIPE_SZ, 4096);
    }
    ~FifoReader() { finish(); }

    // Once the writer holds the FIFO: from then on an empty read is its end.
    void start(qsizetype leaveAfter)
    {
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
        m_thread = std::thread([this, leaveAfter] {
            char buffer[4096];
            while (leaveAfter < 0 || m_read.size() < leaveAfter) {
                const size_t most = leaveAfter < 0 ? sizeof buffer : size_t(qMin<qsizetype>(sizeof buffer, leaveAfter - m_read.size()));
                const ssize_t n = ::read(m_fd, buffer, most);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                m_read.append(buffer, n);
            }
            ::close(m_fd);
            m_fd = -1;
        });
    }
    // What came, once the writer has closed or the reader left.
    QByteArray finish()
    {
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        return m_read;
    }

private:
    int m_fd;
    std::thread m_thread;
    QByteArray m_read;
};

// The table read back as a spreadsheet reads CSV: fields apart at commas, rows at line ends,
// quoted fields with their quotes doubled.
std::optional<QList<QStringList>> parsed(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false, inQuotes = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c != u'"')
                field += c;
            else if (i + 1 < text.size() && text[i + 1] == u'"')
                field += text[++i];
            else
                inQuotes = false;
        } else if (c == u'"' && field.isEmpty() && !quoted) {
            inQuotes = quoted = true;
        } else if (c == u',' || c == u'\n') {
            row << field;
            field.clear();
            quoted = false;
            if (c == u'\n') {
                rows << row;
                row.clear();
            }
        } else if (quoted) {
            return std::nullopt; // text after a closing quote
        } else {
            field += c;
        }
    }
    if (inQuotes || !field.isEmpty() || !row.isEmpty())
        return std::nullopt; // a row without its line end
    return rows;
}

struct Written
{
    QByteArray bytes;     // what the writer said it wrote
    QByteArray tried;     // and the line whose write failed: a device or FIFO may have part of it
    bool failed = false;  // a write failed; the run stopped there
    int errorCode = 0;
    bool committed = false; // a file took the place of the target
};

// As kelvaro-cli live writes its CSV: the header after the open, each row written and put in place.
Written writeTable(ReplacingFile &file, const Cli::LiveTable &table, const QList<QStringList> &rows,
                   const std::function<void()> &opened)
{
    Written written;
    if (!file.open())
        fault("the target could not be opened");
    opened();
    auto put = [&](const QString &line, bool commit) {
        const QByteArray bytes = line.toUtf8();
        if (file.write(bytes) && (!commit || file.commit())) {
            written.bytes += bytes;
            return true;
        }
        written.tried = written.bytes + bytes;
        written.failed = true;
        written.errorCode = file.errorCode();
        if (file.errorString().isEmpty())
            fault("a write failed without a reason");
        if (file.write(QByteArrayLiteral("x")) || file.commit())
            fault("a write after a failed one succeeded");
        return false;
    };
    if (!put(table.header(), false))
        return written;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (!put(table.row(i * 0.25, rows[i]), true))
            break;
    written.committed = file.committed();
    return written;
}

QList<QStringList> expectedTable(const QStringList &headings, const QList<QStringList> &rows)
{
    QList<QStringList> table{QStringList{QStringLiteral("time (s)")} + headings};
    for (qsizetype i = 0; i < rows.size(); ++i)
        table << QStringList{QString::number(i * 0.25, 'f', 2)} + rows[i];
    return table;
}

void checkArrived(const QByteArray &arrived, const Written &written, const QList<QStringList> &table, bool whole)
{
    if (!(written.failed ? written.tried : written.bytes).startsWith(arrived))
        fault("what arrived is not what the writer wrote");
    if (whole && arrived != written.bytes)
        fault("what arrived is not all the writer said it wrote");
    if (written.failed || !whole)
        return;
    const std::optional<QList<QStringList>> read = parsed(QString::fromUtf8(arrived));
    if (!read || *read != table)
        fault("the table read back is not the one written");
}

void checkStays(Target target)
{
    const Places &p = places();
    const QFileInfo link(p.linkToNull), first(p.firstLink), dangling(p.dangling);
    struct stat fifo {};
    if (!link.isSymLink() || link.symLinkTarget() != QLatin1String("/dev/null") || !first.isSymLink()
        || !dangling.isSymLink() || ::stat(QFile::encodeName(p.fifo).constData(), &fifo) != 0 || !S_ISFIFO(fifo.st_mode))
        fault("a link or the FIFO was replaced");
    const QStringList left = QDir(p.folder).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::System);
    if (!left.isEmpty())
        fault("a part file was left behind");
    if (target == Target::DanglingLink)
        QFile::remove(p.danglingTarget); // the next input finds the link dangling again
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Input input(data, size);
    const Target target = Target(input.choice(kTargets));
    const qsizetype leaveAfter = qsizetype(input.byte()) * 8;
    const int columns = input.choice(4) + 1;
    QList<QStringList> rows;
    while (!input.atEnd() && rows.size() < kMostRows) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row << QString::fromLatin1(input.take(input.byte()));
        rows << row;
    }
    const QStringList headings = kHeadings.mid(0, columns);
    const Cli::LiveTable table(headings, true);
    const QString path = pathOf(target);
    const QByteArray earlier = QByteArrayLiteral("an earlier run's rows\n");
    if (target == Target::File) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(earlier) != earlier.size())
            fault("the earlier file could not be written");
    }
    std::optional<FifoReader> reader;
    if (readsFifo(target))
        reader.emplace();
    Written written;
    {
        ReplacingFile file(path);
        written = writeTable(file, table, rows, [&] {
            if (reader)
                reader->start(target == Target::LeavingFifo ? leaveAfter : -1);
        });
    } // closed: the reader sees the end
    const QList<QStringList> expected = expectedTable(headings, rows);
    switch (target) {
    case Target::Null:
    case Target::LinkToNull:
        if (written.failed)
            fault("a write into the null device failed");
        break;
    case Target::Full:
        if (!written.failed || written.errorCode != ENOSPC || !written.bytes.isEmpty())
            fault("a write into a full device did not fail with its reason");
        break;
    case Target::Fifo:
    case Target::LinksToFifo:
        if (written.failed)
            fault("a write into a FIFO whose reader reads failed");
        checkArrived(reader->finish(), written, expected, true);
        break;
    case Target::LeavingFifo:
        if (written.failed && written.errorCode != EPIPE)
            fault("a write after the reader left did not fail for its leaving");
        checkArrived(reader->finish(), written, expected, false);
        break;
    case Target::File:
    case Target::DanglingLink: {
        // In place once the first row is whole; until then the earlier file stays as it was.
        QFile file(target == Target::File ? path : places().danglingTarget);
        if (written.failed || written.committed != !rows.isEmpty())
            fault("the file was not written");
        if (!written.committed) {
            if (target == Target::File ? !file.open(QIODevice::ReadOnly) || file.readAll() != earlier : file.exists())
                fault("a run without a row changed the earlier file");
            break;
        }
        if (!file.open(QIODevice::ReadOnly))
            fault("the file put in place cannot be read");
        checkArrived(file.readAll(), written, expected, true);
        break;
    }
    }
    checkStays(target);
    return 0;
}
