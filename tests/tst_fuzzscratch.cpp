// A fuzz target's scratch: the folder its program writes into, its home and its temporary files
// lie in one folder of the run, gone when the target ends, also when it is killed in the middle of an
// input as a crash ends it.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

class tst_FuzzScratch : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup() { QFile::remove(m_fifo); }
    void scratchGoesWithTheRun_data();
    void scratchGoesWithTheRun();

private:
    // The replay of one seed and then of a FIFO nobody writes: the target waits in its second
    // input with its scratch made.
    void startTarget(QProcess &target);
    QStringList leftInTemp() const { return QDir(m_temp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }

    std::unique_ptr<QTemporaryDir> m_temp; // the TMPDIR of the target
    QString m_fifo;
};

void tst_FuzzScratch::init()
{
    m_temp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temp->isValid());
    m_fifo = m_temp->path() + QStringLiteral("-input");
    QFile::remove(m_fifo);
    QCOMPARE(::mkfifo(QFile::encodeName(m_fifo).constData(), 0600), 0);
}

void tst_FuzzScratch::startTarget(QProcess &target)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), m_temp->path());
    target.setProcessEnvironment(env);
    target.setProcessChannelMode(QProcess::ForwardedChannels);
    target.start(QStringLiteral(FUZZ_TARGET), {QStringLiteral(FUZZ_SEED), m_fifo});
    QVERIFY(target.waitForStarted());
}

void tst_FuzzScratch::scratchGoesWithTheRun_data()
{
    QTest::addColumn<bool>("killed");
    QTest::newRow("the run ends") << false;
    QTest::newRow("killed inside an input") << true;
}

void tst_FuzzScratch::scratchGoesWithTheRun()
{
    QFETCH(bool, killed);
    QProcess target;
    startTarget(target);
    // One folder of the run, holding the folder the program writes into.
    auto programFolderMade = [&] {
        const QStringList entries = leftInTemp();
        if (entries.size() != 1 || !entries.first().startsWith(QLatin1String("kelvaro-fuzz-")))
            return false;
        // The temporary folder of the program's environment, named after the application.
        const QDir scratch(m_temp->path() + QLatin1Char('/') + entries.first());
        return !scratch.entryList({QStringLiteral("Kelvaro-*")}, QDir::Dirs).isEmpty();
    };
    QTRY_VERIFY_WITH_TIMEOUT(programFolderMade(), 60000);
    QCOMPARE(leftInTemp().size(), 1);

    if (killed) {
        target.kill();
    } else {
        QFile fifo(m_fifo); // the second input, empty: the replay then ends as usual
        QVERIFY(fifo.open(QIODevice::WriteOnly));
        fifo.close();
    }
    QVERIFY(target.waitForFinished(60000));
    QCOMPARE(target.exitStatus(), killed ? QProcess::CrashExit : QProcess::NormalExit);
    QTRY_VERIFY2_WITH_TIMEOUT(leftInTemp().isEmpty(), qPrintable(leftInTemp().join(u' ')), 10000);
}

QTEST_GUILESS_MAIN(tst_FuzzScratch)
#include "tst_fuzzscratch.moc"
