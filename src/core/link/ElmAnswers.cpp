#include "link/ElmAnswers.h"

#include "link/LinkState.h"
#include "platform/TextNames.h"

#include <algorithm>

namespace ElmAnswers {

namespace {

// Data lines start with a digit, none of the fixed answers does: they skip the tables.
bool isDataLine(const QString &line)
{
    return !line.isEmpty() && line.front().isDigit();
}

} // namespace

bool isCommandEcho(const QString &line)
{
    if (isDataLine(line))
        return false;
    static const char *const echoes[] = {"ATZ", "ATWS", "ATE0", "ATE1", "ATL0", "ATL1", "ATH0", "ATH1", "ATDP", "STI"};
    for (const char *echo : echoes)
        if (line == QLatin1String(echo))
            return true;
    return false;
}

bool isRequestEcho(const QString &line, const QString &request)
{
    if (request.isEmpty() || line.size() > request.size())
        return false;
    QString sent = request;
    sent.remove(QLatin1Char(' '));
    return line.compare(sent, Qt::CaseInsensitive) == 0;
}

bool isIdentification(const QString &line)
{
    if (line.isEmpty() || line == QLatin1String("OK") || isCommandEcho(line) || statusWord(line, true))
        return false;
    return std::all_of(line.cbegin(), line.cend(), [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7F; });
}

std::optional<QString> chipSuffix(const QString &line)
{
    if (isDataLine(line))
        return std::nullopt;
    if (line == QLatin1String("ELM320v2.0"))
        return QStringLiteral("-PWM");
    if (line == QLatin1String("ELM322v2.0"))
        return QStringLiteral("-VPW");
    if (line == QLatin1String("ELM323v2.0"))
        return QStringLiteral("-ISO");
    if (line.startsWith(QLatin1String("ELM327")))
        return QStringLiteral("-MULTI");
    return std::nullopt;
}

std::optional<Protocol> protocolAnswer(const QString &line)
{
    struct Row {
        const char *answer, *panel, *cls;
    };
    static const Row rows[] = {
        {"SAEJ1850PWM", "SAEJ1850-PWM", "NOCAN"},
        {"SAEJ1850VPW", "SAEJ1850-VPW", "NOCAN"},
        {"ISO9141-2", "ISO9141-2", "NOCAN"},
        {"ISO14230-4(KWP5BAUD)", "ISO14230-4(KWP5BAUD)", "NOCAN"},
        {"ISO14230-4(KWPFAST)", "ISO14230-4(KWPFAST)", "NOCAN"},
        {"ISO15765-4(CAN11/500)", "ISO15765-4(CAN11/500)", "CAN11"},
        {"ISO15765-4(CAN29/500)", "ISO15765-4(CAN29/500)", "CAN29"},
        {"ISO15765-4(CAN11/250)", "ISO15765-4(CAN11/250)", "CAN11"},
        {"ISO15765-4(CAN29/250)", "ISO15765-4(CAN29/250)", "CAN29"},
        {"SAEJ1939(CAN29/250)", "SAEJ1939(CAN29/250*)", "CAN29"},
        {"USER1(CAN11/125)", "ISO15765-4(CAN11*/125*)", "CAN11"},
        {"USER2(CAN11/50)", "ISO15765-4(CAN11*/50*)", "CAN11"},
    };
    if (line.isEmpty() || isDataLine(line))
        return std::nullopt;
    if (line == QLatin1String("AUTO"))
        return Protocol{QString(), QString(), true};
    const QLatin1String autoPrefix("AUTO,");
    const bool automatic = line.startsWith(autoPrefix);
    const QString name = automatic ? line.mid(autoPrefix.size()) : line;
    for (const Row &row : rows)
        if (name == QLatin1String(row.answer))
            return Protocol{QString::fromLatin1(row.panel), QString::fromLatin1(row.cls), automatic};
    return std::nullopt;
}

std::optional<StatusWord> statusWord(const QString &line, bool elm327)
{
    if (isDataLine(line))
        return std::nullopt;
    StatusWord w;
    if (line == QLatin1String("NODATA")) {
        w.text = Text::NoDataWord;
        w.noData = w.plainNoData = true;
    } else if (line == QLatin1String("BUSBUSY")) {
        w.text = Text::BusBusyWord;
        w.error = w.busError = true;
    } else if (line == QLatin1String("DATAERROR") || line == QLatin1String("<DATAERROR")) {
        w.text = Text::DataErrorWord;
        w.busError = true;
    } else if (line == QLatin1String("BUSERROR")) {
        w.text = Text::BusErrorWord;
        w.error = w.busError = true;
        w.ecuPanel = Text::EcuErrorPanel;
    } else if (line == QLatin1String("BUSINIT:...ERROR") || line == QLatin1String("BUSINIT:ERROR")
               || line == QLatin1String("BUSINIT:...STOPPED") || line == QLatin1String("BUSINIT:STOPPED")) {
        w.text = Text::BusInitErrorWord;
        w.error = w.noData = w.busInitFailed = true;
        w.ecuPanel = Text::EcuErrorPanel;
    } else if (line == QLatin1String("UNABLETOCONNECT")) {
        w.text = Text::UnableToConnectWord;
        w.error = true;
        w.noData = w.busInitFailed = elm327;
        w.ecuPanel = Text::EcuErrorPanel;
    } else if (line == QLatin1String("BUSINIT:...OK")) {
        w.text = Text::BusInitOkWord;
        w.busInitOk = true;
        w.ecuPanel = Text::EcuConnectedPanel;
    } else if (line == QLatin1String("CANERROR")) {
        w.literal = QStringLiteral("CAN ERROR");
        w.error = w.noData = true;
    } else if (line == QLatin1String("STOPPED")) {
        w.literal = QStringLiteral("STOPPED");
    } else if (line == QLatin1String("?")) {
        w.question = true;
    } else if (line == QLatin1String("FBERROR")) {
        w.literal = QStringLiteral("ERROR");
        w.error = w.busError = true;
    } else {
        return std::nullopt;
    }
    return w;
}

QString nextSpeed(const QString &settings)
{
    const QString upper = settings.toUpper();
    for (int i = 1; i <= 8; ++i)
        if (upper == BaudSettings[i])
            return BaudSettings[i < 8 ? i + 1 : 8];
    return QString();
}

} // namespace ElmAnswers
