// The live-data run on its own, against a scripted host: what it sends in each mode, what it
// shows, draws and records, how it treats answers without a value, and how it ends.
#include "link/LinkState.h"
#include "livedata/channels/LiveAnswer.h"
#include "livedata/channels/LiveScan.h"
#include "livedata/channels/RefreshPacer.h"
#include "platform/EventPump.h"
#include "support/CoreTestEnvironment.h"

#include <QtTest>
#include <functional>

namespace {

LiveChannel channel(const QString &code, const QString &letter = QStringLiteral("A"))
{
    LiveChannel c;
    c.active = true;
    c.request = QStringLiteral("01") + code;
    c.pid = code;
    c.valueSel = letter;
    return c;
}

LiveScan::Setup fourChannels()
{
    LiveScan::Setup s;
    s.channels[1] = channel(QStringLiteral("0D"));
    s.channels[2] = channel(QStringLiteral("0C"));
    s.channels[3] = channel(QStringLiteral("05"));
    s.channels[4] = channel(QStringLiteral("10"));
    return s;
}

struct Gauge
{
    LiveScan::Gauge gauge;
    qint16 value;
    bool operator==(const Gauge &) const = default;
};

// Answers by request; a request without an answer gets no value. onSend runs after each send,
// where a user's Stop or a pulled adapter would come.
struct ScriptedHost : LiveScan::Host
{
    QHash<QString, QString> answers;
    QString voltageReply;
    QStringList inputs{"", "50", "1460", "60", "320"};
    int delay = 0; // the simulation tool's scan delay
    bool open = true;
    std::function<void(int sends)> onSend;
    std::function<void(int pauses)> onPause;

    QStringList sent;
    QStringList shown; // "channel:text"
    QList<Gauge> gauges;
    QList<double> chart;
    QList<int> pauses;
    int events = 0;
    QList<int> progress;

    void send(const QString &request) override
    {
        sent << request;
        if (onSend)
            onSend(int(sent.size()));
    }
    QString value(const QString &request, bool) override { return answers.value(request); }
    QString voltage() override { return voltageReply; }
    bool linkOpen() override { return open; }
    QString simulationInput(int channel) override { return inputs[channel]; }
    int scanDelay() override { return delay; }
    void pause(int n) override
    {
        pauses << n;
        if (onPause)
            onPause(int(pauses.size()));
    }
    void processEvents() override { ++events; }
    void showValue(int channel, const QString &text) override { shown << QStringLiteral("%1:%2").arg(channel).arg(text); }
    void setBusy(int, bool) override {}
    void drawGauge(LiveScan::Gauge gauge, qint16 value) override { gauges << Gauge{gauge, value}; }
    void appendChart(double value) override { chart << value; }
    void channelOneShown() override {}
    void showCycles(qint64, std::optional<double>) override {}
    void showProgress(int sample) override { progress << sample; }
};

std::optional<double> valueAt(const Recording &rec, int channel, int sample)
{
    return rec.channel(channel).value[sample];
}

} // namespace

class tst_LiveScan : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void fourChannelsInTurnUntilStop();
    void fastModeRepeatsWithTheBareReturn_data();
    void fastModeRepeatsWithTheBareReturn();
    void interfaceVoltage_data();
    void interfaceVoltage();
    void answerWithoutValueShowsAndRecordsNothing();
    void gaugesOnlyForTheirRequests();
    void recordLengthEndsTheRun_data();
    void recordLengthEndsTheRun();
    void shorterRunKeepsLaterSamples();
    void linkClosingEndsTheRunWithItsSamples();
    void cycleWithoutChannelsStillPauses();
    void simulationTakesTheInputs();
    void figuresArePacedToTheScreen();
    void figuresAroundAnswersWaitForTheNextRequest();
    void answerGivesAValueOnlyForItsPid_data();
    void answerGivesAValueOnlyForItsPid();
};

void tst_LiveScan::fourChannelsInTurnUntilStop()
{
    ScriptedHost host;
    host.answers = {{"010D", "50"}, {"010C", "1720"}, {"0105", "83"}, {"0110", "12.5"}};
    Recording rec;
    LiveScan::Setup setup = fourChannels();
    setup.logging = true;
    LiveScan scan(host, setup, rec);
    // Stop while channel 2 of the second cycle waits: its answer is the last, 3 and 4 are not
    // asked and have no value in the cycle's sample.
    host.onSend = [&](int sends) {
        if (sends == 6)
            scan.stop();
    };
    const LiveScan::Result result = scan.run();
    QCOMPARE(result.cycles, 2);
    QCOMPARE(host.sent, (QStringList{"010D", "010C", "0105", "0110", "010D", "010C"}));
    QCOMPARE(host.shown, (QStringList{"1:50", "2:1720", "3:83", "4:12.5", "1:50", "2:1720"}));
    QCOMPARE(rec.sampleCount, 2);
    QCOMPARE(valueAt(rec, 2, 2), std::optional<double>(172000));
    QVERIFY(!valueAt(rec, 3, 2) && !valueAt(rec, 4, 2));
    QVERIFY(host.gauges.isEmpty()); // gauge mode is off
    QVERIFY(host.chart.isEmpty());  // only fast mode feeds the chart
}

void tst_LiveScan::fastModeRepeatsWithTheBareReturn_data()
{
    QTest::addColumn<bool>("moby");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("ELM") << false << QStringList{"010C", "", ""};
    QTest::newRow("mOByDic") << true << QStringList{"010C", "010C", "010C"};
}

void tst_LiveScan::fastModeRepeatsWithTheBareReturn()
{
    QFETCH(bool, moby);
    QFETCH(QStringList, sent);
    ScriptedHost host;
    host.answers = {{"010C", "800"}};
    LiveScan::Setup setup = fourChannels();
    setup.channels[1] = channel(QStringLiteral("0C"));
    setup.fast = true;
    setup.moby = moby;
    LiveScan scan(host, setup);
    host.onSend = [&](int sends) {
        if (sends == 3)
            scan.stop();
    };
    scan.run();
    QCOMPARE(host.sent, sent);
    QCOMPARE(host.chart, (QList<double>{800, 800, 800}));
}

void tst_LiveScan::interfaceVoltage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("decimal point") << "en_US";
    QTest::newRow("decimal comma") << "de_DE";
}

void tst_LiveScan::interfaceVoltage()
{
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    ScriptedHost host;
    host.voltageReply = QStringLiteral("12.3");
    LiveScan::Setup setup;
    setup.channels[1] = channel(QStringLiteral("FF"));
    setup.fast = true;
    setup.logging = true;
    setup.voltageAlone = true;
    setup.recordLength = 2;
    LiveScan(host, setup).run();
    QCOMPARE(host.sent, (QStringList{"ATRV", "ATRV"})); // the full request every cycle
    QCOMPARE(host.shown, (QStringList{"1:12.3", "1:12.3"}));
    QCOMPARE(valueAt(Rec, 1, 1), std::optional<double>(1230));
    QCOMPARE(host.chart, (QList<double>{12.3, 12.3}));
    QCOMPARE(host.pauses, (QList<int>{100, 100})); // the voltage alone paces itself
}

void tst_LiveScan::answerWithoutValueShowsAndRecordsNothing()
{
    // A time-out, NO DATA or an error leaves no value; so does a voltage reply that is no number.
    ScriptedHost host;
    host.answers = {{"010D", "50"}, {"0105", "x"}};
    host.voltageReply = QStringLiteral("?");
    Recording rec;
    rec.channel(2).value[1] = 99; // an older sample in that place
    LiveScan::Setup setup = fourChannels();
    setup.channels[1] = channel(QStringLiteral("FF"));
    setup.channels[2] = channel(QStringLiteral("0C"));
    setup.gauges = true;
    setup.logging = true;
    setup.recordLength = 1;
    LiveScan(host, setup, rec).run();
    QCOMPARE(host.shown, (QStringList{"1:", "2:", "3:", "4:"})); // blank places
    QVERIFY(host.gauges.isEmpty());
    for (int c = 1; c <= 4; ++c)
        QVERIFY2(!valueAt(rec, c, 1), qPrintable(QString::number(c)));
    QCOMPARE(rec.sampleCount, 1);
}

void tst_LiveScan::gaugesOnlyForTheirRequests()
{
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    ScriptedHost host;
    host.answers = {{"010D", "12,5"}, {"010C", "13,5"}, {"0105", "-40"}, {"0111", "33"}};
    LiveScan::Setup setup = fourChannels();
    setup.channels[4] = channel(QStringLiteral("11")); // not the air-flow request: no gauge
    setup.gauges = true;
    setup.logging = true;
    setup.recordLength = 1;
    LiveScan(host, setup).run();
    QCOMPARE(host.gauges, (QList<Gauge>{{LiveScan::Gauge::Speed, 12}, {LiveScan::Gauge::Rpm, 14},
                                        {LiveScan::Gauge::Temp, 0}}));
    QCOMPARE(valueAt(Rec, 1, 1), std::optional<double>(1250));
    QCOMPARE(valueAt(Rec, 4, 1), std::optional<double>(3300));
}

void tst_LiveScan::recordLengthEndsTheRun_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("samples");
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("default") << 100 << 100;
    QTest::newRow("below the slider") << 0 << 1;
    QTest::newRow("above the arrays") << 40000 << kMaxSamples;
}

void tst_LiveScan::recordLengthEndsTheRun()
{
    QFETCH(int, length);
    QFETCH(int, samples);
    ScriptedHost host;
    host.answers = {{"010D", "50"}};
    LiveScan::Setup setup;
    setup.channels[1] = channel(QStringLiteral("0D"));
    setup.logging = true;
    setup.recordLength = length;
    const LiveScan::Result result = LiveScan(host, setup).run();
    QCOMPARE(result.cycles, samples);
    QCOMPARE(Rec.sampleCount, samples);
    QCOMPARE(host.progress.last(), samples);
    // Times are whole hundredths and never go back.
    for (int j = 2; j <= samples; ++j)
        QVERIFY(Rec.channel(1).time[j] >= Rec.channel(1).time[j - 1]);
    QCOMPARE(Rec.channel(1).time[samples], std::floor(Rec.channel(1).time[samples]));
}

void tst_LiveScan::shorterRunKeepsLaterSamples()
{
    Recording rec;
    ScriptedHost host;
    LiveScan::Setup setup;
    setup.channels[1] = channel(QStringLiteral("0D"));
    setup.logging = true;
    setup.recordLength = 3;
    host.answers = {{"010D", "7"}};
    LiveScan(host, setup, rec).run();
    setup.recordLength = 1;
    host.answers = {{"010D", "9"}};
    LiveScan(host, setup, rec).run();
    QCOMPARE(rec.sampleCount, 1);
    QCOMPARE(rec.channel(1).value[1], std::optional<double>(900));
    QCOMPARE(rec.channel(1).value[3], std::optional<double>(700));
}

void tst_LiveScan::linkClosingEndsTheRunWithItsSamples()
{
    ScriptedHost host;
    host.answers = {{"010D", "50"}, {"010C", "800"}, {"0105", "80"}, {"0110", "3"}};
    host.onSend = [&](int sends) {
        if (sends == 6) { // the adapter is pulled while channel 2 of cycle 2 waits
            host.open = false;
            host.answers.clear();
        }
    };
    Recording rec;
    LiveScan::Setup setup = fourChannels();
    setup.logging = true;
    const LiveScan::Result result = LiveScan(host, setup, rec).run();
    QVERIFY(result.linkLost);
    QCOMPARE(result.cycles, 2);
    QCOMPARE(host.sent.size(), 6); // nothing more is sent on the closed port
    QCOMPARE(rec.sampleCount, 2);
    QCOMPARE(valueAt(rec, 4, 1), std::optional<double>(300));
    QVERIFY(!valueAt(rec, 2, 2) && !valueAt(rec, 3, 2) && !valueAt(rec, 4, 2));
    QCOMPARE(valueAt(rec, 1, 2), std::optional<double>(5000));
}

void tst_LiveScan::cycleWithoutChannelsStillPauses()
{
    ScriptedHost host;
    LiveScan::Setup setup; // simulation with every channel at its none entry
    setup.simulation = true;
    host.delay = 20;
    LiveScan scan(host, setup);
    host.onPause = [&](int pauses) {
        if (pauses == 3)
            scan.stop();
    };
    QCOMPARE(scan.run().cycles, 3);
    QCOMPARE(host.events, 3);
    QCOMPARE(host.pauses, (QList<int>{20, 20, 20}));
}

void tst_LiveScan::simulationTakesTheInputs()
{
    ScriptedHost host;
    host.inputs = {"", "50", "1460", "abc", "320"};
    LiveScan::Setup setup = fourChannels(); // whatever PIDs the channels show
    setup.simulation = true;
    setup.gauges = true;
    setup.logging = true;
    setup.recordLength = 1;
    host.delay = 5;
    host.onPause = [&](int pauses) { // the slider moved during the run: the next pause follows it
        if (pauses == 2)
            host.delay = 30;
    };
    LiveScan(host, setup).run();
    QVERIFY(host.sent.isEmpty());
    QCOMPARE(host.shown, (QStringList{"1:50", "2:1460", "3:", "4:320"}));
    QCOMPARE(host.gauges, (QList<Gauge>{{LiveScan::Gauge::Temp, 90}, {LiveScan::Gauge::Rpm, 1460},
                                        {LiveScan::Gauge::Maf, 320}}));
    QCOMPARE(host.chart, QList<double>{50});
    QCOMPARE(host.pauses, (QList<int>{5, 5, 30, 30}));
    QVERIFY(!valueAt(Rec, 3, 1));
    QCOMPARE(valueAt(Rec, 2, 1), std::optional<double>(146000));
}

void tst_LiveScan::figuresArePacedToTheScreen()
{
    int figure = 0;
    QList<int> written;
    RefreshPacer pacer([&] { written << figure; }, 200);
    // The first change shows at once; those that follow within the interval show once, the
    // newest, when the interval is up, also while nothing else happens.
    figure = 1;
    pacer.changed();
    QCOMPARE(written, QList<int>{1});
    for (figure = 2; figure <= 5; ++figure)
        pacer.changed();
    --figure;
    QCOMPARE(written, QList<int>{1});
    QVERIFY(pacer.pending());
    QVERIFY(QTest::qWaitFor([&] { return written.size() == 2; }, 1000));
    QCOMPARE(written, (QList<int>{1, 5}));
    QVERIFY(!pacer.pending());
    // The end of a run writes what is pending at once, and nothing when nothing is.
    figure = 6;
    pacer.changed();
    QCOMPARE(written.size(), 2);
    pacer.flush();
    QCOMPARE(written, (QList<int>{1, 5, 6}));
    pacer.flush();
    QTest::qWait(250);
    QCOMPARE(written, (QList<int>{1, 5, 6}));
    // An interval after the last write, a change shows at once again.
    figure = 7;
    pacer.changed();
    QCOMPARE(written, (QList<int>{1, 5, 6, 7}));
}

void tst_LiveScan::figuresAroundAnswersWaitForTheNextRequest()
{
    int figure = 0;
    QStringList seen;
    const auto writer = [&] { return [&] { seen << QStringLiteral("figure %1").arg(figure); }; };
    bool answered = false;
    // A request's wait whose answer comes from a handler after ms milliseconds.
    const auto request = [&](int ms, const std::function<void()> &before = {}) {
        answered = false;
        QTimer::singleShot(ms, [&, before] {
            if (before)
                before();
            seen << QStringLiteral("answer");
            answered = true;
        });
        EventPump::waitUntil([&] { return answered; });
    };

    // Due between an answer and the next request: written as the next wait starts, before any
    // of its handlers.
    RefreshPacer between(writer(), 60000, RefreshPacer::Pace::AroundAnswers);
    figure = 1;
    between.changed();
    QVERIFY(seen.isEmpty());
    request(0);
    QCOMPARE(seen, (QStringList{QStringLiteral("figure 1"), QStringLiteral("answer")}));

    // Due in the middle of a wait, where the answer may come at any moment: held for the next.
    seen.clear();
    RefreshPacer midWait(writer(), 60000, RefreshPacer::Pace::AroundAnswers);
    request(5, [&] {
        figure = 2;
        midWait.changed();
    });
    QCOMPARE(seen, QStringList{QStringLiteral("answer")});
    request(0);
    QCOMPARE(seen, (QStringList{QStringLiteral("answer"), QStringLiteral("figure 2"), QStringLiteral("answer")}));

    // An answer that is slow to come does not hold the figure back longer than an interval.
    seen.clear();
    RefreshPacer slow(writer(), 30, RefreshPacer::Pace::AroundAnswers);
    QTimer::singleShot(5, [&] {
        figure = 3;
        slow.changed();
    });
    qint64 writtenAt = -1;
    QVERIFY(EventPump::waitUntil(
        [&] {
            if (writtenAt < 0 && !seen.isEmpty())
                writtenAt = EventPump::waitElapsedNs();
            return writtenAt >= 0;
        },
        5000));
    QCOMPARE(seen, QStringList{QStringLiteral("figure 3")});
    QVERIFY(writtenAt >= 29'000'000);
    QVERIFY(!slow.pending());
}

void tst_LiveScan::answerGivesAValueOnlyForItsPid_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QByteArray>("answer"); // RxBuf from 1 on
    QTest::addColumn<bool>("timedOut");
    QTest::addColumn<bool>("firstValue");
    QTest::addColumn<QString>("value");
    QTest::newRow("engine speed") << "010C" << QByteArray::fromHex("410C1AF8") << false << true << "1726";
    QTest::newRow("oxygen sensor, first") << "0114" << QByteArray::fromHex("41145AC0") << false << true << "0.45";
    QTest::newRow("oxygen sensor, second") << "0114" << QByteArray::fromHex("41145AC0") << false << false << "50.00";
    QTest::newRow("answer to another PID") << "010D" << QByteArray::fromHex("410C1AF8") << false << true << "";
    QTest::newRow("another service") << "010C" << QByteArray::fromHex("7F0112") << false << true << "";
    QTest::newRow("time-out") << "010C" << QByteArray::fromHex("410C1AF8") << true << true << "";
    QTest::newRow("cleared buffer") << "010C" << QByteArray() << false << true << "";
}

void tst_LiveScan::answerGivesAValueOnlyForItsPid()
{
    QFETCH(QString, request);
    QFETCH(QByteArray, answer);
    QFETCH(bool, timedOut);
    QFETCH(bool, firstValue);
    QFETCH(QString, value);
    CoreTestEnvironment env;
    RxBuf.fill(0);
    for (int i = 0; i < answer.size(); ++i)
        RxBuf[i + 1] = quint8(answer[i]);
    TimeoutFlag = timedOut;
    QCOMPARE(LiveAnswer::value(request, firstValue), value);
    TimeoutFlag = false;
}

QTEST_GUILESS_MAIN(tst_LiveScan)
#include "tst_livescan.moc"
