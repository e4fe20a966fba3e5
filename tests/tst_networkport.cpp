// Wi-Fi adapters: network addresses as COM ports, checked before use.
#include "platform/ComPortTable.h"
#include "platform/Settings.h"

#include <QtTest>

using Problem = NetworkEndpoint::Problem;

Q_DECLARE_METATYPE(NetworkEndpoint::Problem)

class tst_NetworkPort : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { Settings::clearAll(); }

    void endpoints_data();
    void endpoints();
    void comTableWithNetworkPorts();
};

void tst_NetworkPort::endpoints_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("endpoint"); // empty: refused
    QTest::addColumn<Problem>("problem");

    QTest::newRow("IPv4") << "192.168.0.10:35000" << "192.168.0.10:35000" << Problem::None;
    QTest::newRow("host name, lower case") << " OBD-Link.local:35000 " << "obd-link.local:35000" << Problem::None;
    QTest::newRow("IPv6 in brackets") << "[::1]:35000" << "[::1]:35000" << Problem::None;
    QTest::newRow("tcp: as in the COM table") << "tcp:192.168.4.1:35000" << "192.168.4.1:35000" << Problem::None;
    QTest::newRow("tcp:// URL") << "TCP://192.168.1.10:35000" << "192.168.1.10:35000" << Problem::None;
    QTest::newRow("highest port") << "10.0.0.1:65535" << "10.0.0.1:65535" << Problem::None;
    QTest::newRow("nothing") << "  " << "" << Problem::Empty;
    QTest::newRow("no port") << "192.168.0.10" << "" << Problem::NoPort;
    QTest::newRow("colon without port") << "192.168.0.10:" << "" << Problem::NoPort;
    QTest::newRow("IPv6 without port") << "[::1]" << "" << Problem::NoPort;
    QTest::newRow("port 0") << "192.168.0.10:0" << "" << Problem::BadPort;
    QTest::newRow("port 70000") << "192.168.0.10:70000" << "" << Problem::BadPort;
    QTest::newRow("port not a number") << "192.168.0.10:35k" << "" << Problem::BadPort;
    QTest::newRow("signed port") << "192.168.0.10:+35" << "" << Problem::BadPort;
    QTest::newRow("a device path") << "/dev/ttyUSB0" << "" << Problem::Path;
    QTest::newRow("a path after the port") << "192.168.0.10:35000/obd" << "" << Problem::Path;
    QTest::newRow("udp URL") << "udp://192.168.0.10:35000" << "" << Problem::OtherScheme;
    QTest::newRow("udp: prefix") << "udp:192.168.0.10:35000" << "" << Problem::OtherScheme;
    QTest::newRow("IPv6 without brackets") << "::1:35000" << "" << Problem::BadHost;
    QTest::newRow("IPv4 part above 255") << "192.168.0.256:35000" << "" << Problem::BadHost;
    QTest::newRow("IPv4 short form") << "10.1:35000" << "" << Problem::BadHost;
    QTest::newRow("IPv4 in brackets") << "[192.168.0.10]:35000" << "" << Problem::BadHost;
    QTest::newRow("hyphen at a label's end") << "obd-.local:35000" << "" << Problem::BadHost;
    QTest::newRow("blank in the host") << "obd link:35000" << "" << Problem::BadHost;
}

void tst_NetworkPort::endpoints()
{
    QFETCH(QString, text);
    QFETCH(QString, endpoint);
    QFETCH(Problem, problem);
    Problem found = Problem::OtherScheme;
    const std::optional<NetworkEndpoint> parsed = NetworkEndpoint::parse(text, &found);
    QCOMPARE(found, problem);
    QCOMPARE(parsed.has_value(), !endpoint.isEmpty());
    if (parsed) {
        QCOMPARE(parsed->text(), endpoint);
        QCOMPARE(NetworkEndpoint::parse(parsed->text()), parsed);
    }
}

void tst_NetworkPort::comTableWithNetworkPorts()
{
    // The variable's network entries, a bad one skipped; the stored ones numbered on after the
    // table, a bad one and one already in the table left out.
    qputenv(ComPortTable::kVariable, "1=/dev/ttyUSB0, 3=tcp:192.168.0.10:35000, 4=tcp:192.168.0.11, 7=/dev/rfcomm0");
    Settings::saveList(QLatin1String(ComPortTable::kNetworkPortsKey),
                       {QStringLiteral("192.168.1.10:35000"), QStringLiteral("192.168.1.10:0"),
                        QStringLiteral("tcp:192.168.0.10:35000"), QStringLiteral("[fe80::1]:35000")});
    const ComPortTable::Table table = ComPortTable::current();
    qputenv(ComPortTable::kVariable, QByteArray());
    QCOMPARE(table, (ComPortTable::Table{{1, "/dev/ttyUSB0"},
                                         {3, "tcp:192.168.0.10:35000"},
                                         {7, "/dev/rfcomm0"},
                                         {8, "tcp:192.168.1.10:35000"},
                                         {9, "tcp:[fe80::1]:35000"}}));
    QCOMPARE(ComPortTable::describe(3, table), QStringLiteral("COM3 = 192.168.0.10:35000"));
    QCOMPARE(ComPortTable::describe(9, table), QStringLiteral("COM9 = [fe80::1]:35000"));
    // The setting reads back as it is kept, a lone entry included.
    ComPortTable::setNetworkPorts({QStringLiteral("192.168.4.1:35000")});
    QCOMPARE(ComPortTable::networkPorts(), QStringList{"192.168.4.1:35000"});
    ComPortTable::setNetworkPorts({});
    QVERIFY(ComPortTable::networkPorts().isEmpty());
}

QTEST_MAIN(tst_NetworkPort)
#include "tst_networkport.moc"
