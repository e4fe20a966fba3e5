// The connect: what an earlier one found is forgotten, the port opened, the interface found and
// set up, the discovery run; the outcome says what the link came to, or why it did not. Its
// course reaches the observers as before (the windows and kelvaro-cli show it from there).
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

struct ConnectOptions
{
    // False: the interface is readied alone, for the adapter's own commands; no discovery follows.
    bool discover = true;
    // The chip's identification, the mOByDic's mode and the unit list of an earlier connect are
    // forgotten first, so that the outcome holds this connect's alone. The windows keep them
    // until this connect replaces them (the close of a mOByDic that named no mode reads its mode).
    bool afresh = false;
    // Called once the earlier connect's findings are forgotten, before the port opens: the windows
    // ready their controls on the tables already emptied.
    std::function<void()> forgotten;
    // An "AT SP" number the user gave for the car (kelvaro-cli --protocol): an ELM327 or STN is set
    // to it and the discovery asks on it alone. -1: the chip's automatic search.
    int protocol = -1;
};

struct ConnectOutcome
{
    // Why the link was not connected, in the order they are told apart.
    enum class Failure {
        None,
        PortNotOpened,   // the port did not open
        PortLost,        // the device or connection went away under the connect
        AdapterSilent,   // nothing came on the port
        NotAnAdapter,    // something answered, naming no chip
        SetUpUnanswered, // the chip named itself, then left its set-up unanswered
        BusError,        // the car's bus answered the discovery with an error word
        CheckBytesWrong, // the car answered, every answer with a wrong check byte
        AnswersUnreadable, // the car answered, no line of it a unit's whole answer
        CarSilent,       // the chip was set up, the car did not answer
    };
    Failure failure = Failure::None;
    bool simulated = false; // the simulated values took the car's place
    quint8 interfaceType = 0; // 0 ELM320/322/323, 1 ELM327 or STN, 2 mOByDic
    QString chip;     // the chip's identification, the mOByDic's mode
    QString speed;    // the serial speed the link ended at ("38400")
    QString protocolClass; // "CAN11", "CAN29", "NOCAN"
    QString protocol; // the protocol as the status field shows it
    bool headersShown = true;
    QStringList units; // the control units that answered, "&H7E8-ECM"
    QString chosenUnit; // the one whose answers count
    QString busError;  // the error line that closed the link

    bool connected() const { return failure == Failure::None; }
};

ConnectOutcome Connect(const ConnectOptions &options = {});
