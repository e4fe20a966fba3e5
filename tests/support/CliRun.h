// kelvaro-cli run in the test's own process: its exit status, what it wrote and how long it took.
#pragma once

#include "Cli.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTextStream>

struct CliRun
{
    int status = -1;
    QString out;
    QString err;
    qint64 ms = 0;
};

inline CliRun runCli(const QStringList &arguments)
{
    CliRun run;
    QTextStream out(&run.out), err(&run.err);
    QElapsedTimer clock;
    clock.start();
    run.status = Cli::run(arguments, out, err);
    run.ms = clock.elapsed();
    return run;
}

inline QStringList lines(const QString &text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The values of each row kelvaro-cli live printed as CSV, comma-separated, without the time.
inline QStringList rowValues(const QString &out)
{
    QStringList values;
    for (const QString &row : lines(out).mid(1))
        values << row.section(QLatin1Char(','), 1);
    return values;
}
