/*
 * Builds the protocol list offered to the user and packs the picked entry into one string, code
 * character first, which ProtocolSearchTurn splits again for its "ATSP" request.
 */
#include "obd/ProtocolChoice.h"

#include "common/General.h"
#include "link/LinkState.h"

QStringList protocolItems(bool extended)
{
    // The order carries the protocol number: ProtocolSearchTurn names protocol n by item n + 1, so
    // an entry inserted or moved here shifts the codes after it.
    QStringList items{LangOr(Text::SemiAutomaticProtocolEntry, QStringLiteral("Semi-Automatic")),
                      LangOr(Text::ChipAutomaticProtocolEntry, QStringLiteral("ELM327-Automatic")),
                      QStringLiteral("SAE J1850 PWM(41.6 Kbaud)"),
                      QStringLiteral("SAE J1850 VPW(10.4 Kbaud)"),
                      QStringLiteral("ISO 9141-2(5 baud init, 10.4 Kbaud)"),
                      QStringLiteral("ISO 14230-4 KWP(5 baud init, 10.4 Kbaud)"),
                      QStringLiteral("ISO 14230-4 KWP(fast init, 10.4 Kbaud)"),
                      QStringLiteral("ISO 15765-4 CAN(11 bit ID, 500 Kbaud)"),
                      QStringLiteral("ISO 15765-4 CAN(29 bit ID, 500 Kbaud)"),
                      QStringLiteral("ISO 15765-4 CAN(11 bit ID, 250 Kbaud)"),
                      QStringLiteral("ISO 15765-4 CAN(29 bit ID, 250 Kbaud)")};
    // The length also bounds a semi-automatic run: 11 items end it after protocol 9, 14 after C.
    if (extended)
        items << QStringLiteral("SAE J1939 CAN(29 bit ID, 250* Kbaud)")
              << QStringLiteral("ISO 15765-4 CAN(11* bit ID, 125* Kbaud)")
              << QStringLiteral("ISO 15765-4 CAN(11* bit ID, 50* Kbaud)");
    return items;
}

bool knowsExtendedProtocols(const QString &chipId)
{
    // A chip ID that yields no verdict counts as knowing them.
    return elm327FromVersion12(chipId).value_or(true);
}

QStringList offeredProtocols()
{
    return protocolItems(MobyChip || knowsExtendedProtocols(ChipIdReply));
}

QString protocolChoiceFor(int position, const QString &itemText)
{
    // Hex keeps the code to one character: position 12 gives "B".
    const QString code = position == 0 ? QStringLiteral("S") : QString::number(position - 1, 16).toUpper();
    return code + itemText;
}
