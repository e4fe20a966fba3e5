// Data lines of ELM and STN chips: header fields, answer bytes and the reassembly of CAN
// answers that span several frames.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <array>
#include <optional>

namespace ElmDataLines {

// The header layout of a protocol class ("NOCAN", "CAN11", "CAN29"), or none known.
enum class Layout { NoCan, Can11, Can29, Unknown };
Layout layoutOf(const QString &protocolClass);

// A data line split by the header layout of its protocol class.
struct Split
{
    QString header1, header2, header3;
    QString pci;  // first byte of the CAN protocol control information; empty for NOCAN
    QString data; // what replaces the line: the bytes after the header (and checksum or PCI)
};
// Nothing for an unknown class or a line too short for its layout (NOCAN under 8 characters,
// CAN11 under 5, CAN29 under 10).
std::optional<Split> split(const QString &line, const QString &protocolClass);
// The same fields as views into line, for a caller that keeps line while it reads them.
struct Fields
{
    QStringView header1, header2, header3, pci, data;
};
std::optional<Fields> fields(QStringView line, const QString &protocolClass);

// A header a car's unit answers the tester with: on CAN 11-bit an identifier 7E8 to 7EF, on CAN
// 29-bit 18 DA F1 and the sender, on the other buses a frame to the tester (6B on J1850 and
// ISO 9141-2, F1 on ISO 14230). Noise that reads as hex, or a line read by another bus's layout,
// has none.
bool plausibleHeader(const Fields &fields, const QString &protocolClass);

// A car's answer line in the form a chip gives without headers, where headers were asked for: it
// begins with the answer's service byte (and the PID the request named) or a negative answer, and
// read with the protocol's header layout it is no answer to the request; or it is a CAN frame
// numbered "0:", "1:" ..., or the length line before them ("014").
bool headerless(const QString &line, const QString &protocolClass, const QString &command);

// One line's header as the receive steps read it, each part worked out once however many steps
// ask (the check for another request's answer, then the reading of the line): whether it is in
// the form a chip gives without headers, and its fields, views into the line it holds.
class LineHeader
{
public:
    LineHeader(const QString &line, const QString &protocolClass, const QString &command)
        : m_line(line), m_class(protocolClass), m_command(command)
    {
    }
    const QString &line() const { return m_line; }
    bool headerless();
    const std::optional<Fields> &fields();

private:
    bool readHeaderless();

    QString m_line;
    const QString &m_class;
    const QString &m_command;
    std::optional<bool> m_headerless;
    bool m_read = false;
    std::optional<Fields> m_fields;
};

// A CAN answer line without headers in the terms of CanAssembler::add(): the PCI the frame had
// and its data. A numbered line is a first ("0:") or consecutive frame, any other line a single
// frame. The length line ("014") gives none and leaves its length in `length`, which the frame
// numbered 0 takes; a frame 0 without it gives none either (its first frame's length was lost).
struct HeaderlessFrame
{
    QString pci, data;
};
std::optional<HeaderlessFrame> headerlessCanFrame(const QString &line, int &length);
// The length line of a CAN answer shown without headers: three hex digits.
bool isHeaderlessLengthLine(QStringView line);

// Writes the pairs of text from entry 1 on, at most 254 entries; returns the count written.
// A pair that is no hexadecimal number counts as 0.
int fillBytes(std::array<quint8, 257> &buf, QStringView text);

// Collects the frames of CAN answers to "03", "07", "0902" and "06xx", one message per sender.
class CanAssembler
{
public:
    // One frame of a sender: its PCI byte and the data after it (as split() gives them). The
    // result is the whole answer text once the last frame is in: for 03/07 the response byte
    // and the code bytes without the count byte ("43" + codes; "4300" when there is none),
    // for 0902 "490201" and all VIN bytes, for 06xx the whole message as sent. Frames that leave the answer unfinished give nothing;
    // a consecutive frame out of order, cut short or without its first frame drops that sender's
    // answer, and so does, for the headerless sender "", a first frame while a message is under
    // way. A single frame of another kind (a negative answer) comes back as it is.
    // isCollected() says which commands are collected.
    std::optional<QString> add(const QString &sender, const QString &command, const QString &pci,
                               const QString &data);
    // The answer's prompt came: true when a message was dropped on the way or still lacks frames,
    // which it never gets now. Forgets both.
    bool answerEnded();
    void clear()
    {
        m_pending.clear();
        m_mixed.clear();
        m_dropped = false;
    }
    static bool isCollected(const QString &command);

private:
    struct Pending
    {
        QString command;
        int total = 0;    // message length in bytes
        QString bytes;    // collected so far, as hex
        int nextSeq = 1;
    };
    std::optional<QString> finish(const QString &command, QString message);
    QHash<QString, Pending> m_pending;
    QSet<QString> m_mixed; // senders whose messages ran into each other in this answer
    bool m_dropped = false; // a message was dropped since the last prompt
};

} // namespace ElmDataLines
