/*
 * Puts the response code of a negative answer into words. A code is looked up in one table; its
 * text comes from the language table, else from the English beside the code, and a code not listed
 * is shown by its hex digits. The longer refusal texts are joined from these parts, and no state
 * is kept between calls.
 */
#include "link/NegativeAnswers.h"

#include "common/General.h"

#include <array>

namespace NegativeAnswers {

namespace {

// The response codes of ISO 14229 that ISO 15031-5 lets an OBD unit give, and their texts.
struct Reason
{
    quint8 code;
    // Index into Lang, not the text itself: the words are read at each call.
    int text;
    const char *english;
};
// The size must match the rows: a spare element would be zero-filled, and find(0) would then
// return it with a null English text.
constexpr std::array<Reason, 16> kReasons{{
    {0x10, Text::GeneralRejectReason, "general reject"},
    {0x11, Text::ServiceNotSupportedReason, "service not supported"},
    {0x12, Text::SubFunctionNotSupportedReason, "sub-function not supported or invalid format"},
    {0x13, Text::IncorrectLengthReason, "incorrect message length or invalid format"},
    {0x14, Text::ResponseTooLongReason, "response too long"},
    {0x21, Text::BusyRepeatReason, "busy, repeat the request"},
    {0x22, Text::ConditionsNotCorrectReason, "conditions not correct"},
    {0x24, Text::SequenceErrorReason, "request sequence error"},
    {0x31, Text::OutOfRangeReason, "request out of range"},
    {0x33, Text::SecurityDeniedReason, "security access denied"},
    {0x35, Text::InvalidKeyReason, "invalid key"},
    {0x36, Text::ExceededAttemptsReason, "exceeded number of attempts"},
    {0x37, Text::DelayNotExpiredReason, "required time delay not expired"},
    {0x78, Text::ResponsePendingReason, "response pending, and no answer within 5 s"},
    {0x7E, Text::SubFunctionNotInSessionReason, "sub-function not supported in the active session"},
    {0x7F, Text::ServiceNotInSessionReason, "service not supported in the active session"},
}};
constexpr int kRefusedText = Text::RefusedByUnitMessage;
constexpr int kReasonCodeText = Text::ReasonCodeWords;
constexpr int kBriefRefusedText = Text::RefusedWord;

// Null for a code not listed, so callers must check before reading the row.
const Reason *find(quint8 code)
{
    for (const Reason &r : kReasons)
        if (r.code == code)
            return &r;
    return nullptr;
}

} // namespace

bool putsOff(int code)
{
    return code == kBusyRepeat || code == kResponsePending;
}

QString reason(quint8 code)
{
    const Reason *r = find(code);
    // An empty language entry counts as missing and falls through to the English text.
    if (r && !Lang[r->text].isEmpty())
        return Lang[r->text];
    if (r)
        return QLatin1String(r->english);
    const QString words = Lang[kReasonCodeText].isEmpty() ? QStringLiteral("reason code") : Lang[kReasonCodeText];
    return words + QLatin1Char(' ') + ByteToHex(code);
}

QString englishReason(quint8 code)
{
    const Reason *r = find(code);
    return r ? QLatin1String(r->english) : QStringLiteral("reason code ") + ByteToHex(code);
}

QString answerWords(const QString &request, quint8 code)
{
    // The first two digits of the request are its service: "0902" refused with 0x22 gives "7F 09
    // 22". The bare service does as well, as only those two digits are read.
    return QStringLiteral("7F ") + request.left(2).toUpper() + QLatin1Char(' ') + ByteToHex(code);
}

QString refusalText(const QString &request, quint8 code)
{
    const QString refused = Lang[kRefusedText].isEmpty() ? QStringLiteral("Refused by the control unit") : Lang[kRefusedText];
    return refused + QStringLiteral(" (") + answerWords(request, code) + QStringLiteral("): ") + reason(code);
}

QString briefRefusalText(const QString &request, quint8 code)
{
    return refusedWord() + QStringLiteral(" (") + answerWords(request, code) + QLatin1Char(')');
}

QString refusedWord()
{
    return Lang[kBriefRefusedText].isEmpty() ? QStringLiteral("Refused") : Lang[kBriefRefusedText];
}

} // namespace NegativeAnswers
