// A long test program run in parts that CTest starts side by side: "-part k/n" runs every n-th of
// its test functions, from the k-th on, in their declared order; the rest of the command line is
// passed on as given. A new case needs no list: it falls into a part by its place.
#pragma once

#include <QCoreApplication>
#include <QMetaMethod>
#include <QStringList>
#include <QtTest>

namespace TestParts {

// The test functions of test, in their declared order: its private slots without arguments,
// without the data functions and the ones Qt Test calls around them.
inline QStringList functions(const QObject &test)
{
    static const QStringList kAround{"initTestCase", "cleanupTestCase", "init", "cleanup"};
    const QMetaObject *meta = test.metaObject();
    QStringList names;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        const QString name = QString::fromLatin1(method.name());
        if (method.methodType() == QMetaMethod::Slot && method.access() == QMetaMethod::Private
            && method.parameterCount() == 0 && !name.endsWith(QLatin1String("_data")) && !kAround.contains(name))
            names << name;
    }
    return names;
}

// The command line for QTest::qExec: "-part k/n" replaced by the functions of that part.
inline QStringList arguments(const QObject &test, QStringList arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("-part"));
    if (at < 0 || at + 1 >= arguments.size())
        return arguments;
    const QStringList part = arguments.at(at + 1).split(QLatin1Char('/'));
    const int k = part.value(0).toInt(), n = part.value(1).toInt();
    arguments.remove(at, 2);
    if (n < 1 || k < 1 || k > n) {
        qFatal("-part wants k/n with 1 <= k <= n");
        return arguments;
    }
    const QStringList all = functions(test);
    for (qsizetype i = k - 1; i < all.size(); i += n)
        arguments << all.at(i);
    return arguments;
}

} // namespace TestParts

// QTEST_MAIN with "-part k/n": the same application, the functions of the part.
#define KELVARO_TEST_MAIN_IN_PARTS(TestObject)                                                     \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                         \
        QTEST_MAIN_SETUP()                                                                         \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, TestParts::arguments(tc, QCoreApplication::arguments()));         \
    }
