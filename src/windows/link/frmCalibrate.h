// The ELM327 voltage calibration window: reads the supply voltage ("ATRV") onto a five-place
// LED readout, lets the user set the measured voltage on four digit wheels and sends it to the
// chip ("ATCV" and four digits, hundredths of a volt).
#pragma once

#include "displays/LedReadout.h"
#include "platform/Forms.h"

#include <QDialog>
#include <QScrollBar>
#include <QString>
#include <array>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;

namespace Calibration {

inline constexpr int kLimit = 2800; // 28.00 V, the highest value sent

// An answer with zeros put in front up to four characters: "9.8" -> "09.8".
QString readingText(QString answer);

// The readout's format: more than four characters show "XXERR"; no fill, since the reading
// comes padded.
inline const LedFormat kReadoutFormat{4, QStringLiteral("XXERR"), QChar()};

// The wheel digits of a reading "dd.d" (its characters 1, 2 and 4); none when the reading is
// longer than four characters or has no digit there.
std::optional<std::array<int, 3>> wheelDigits(const QString &reading);

// The request for four wheel digits ("ATCV1380"); none above the limit.
std::optional<QString> calibrationRequest(const std::array<int, 4> &wheels);

} // namespace Calibration

// A vertical scroll bar as a digit wheel: 9 at the top end, 0 at the bottom, no wrap-around.
class DigitWheel : public QScrollBar
{
    Q_OBJECT
public:
    explicit DigitWheel(QWidget *parent = nullptr);
    int digit() const { return 9 - value(); }
    void setDigit(int digit) { setValue(9 - digit); }

signals:
    void digitChanged(int digit);
};

class frmCalibrate : public QDialog, public FirstUse<frmCalibrate>
{
    Q_OBJECT
public:
    frmCalibrate();
    void Form_Load();

    void Anzeige1(const QString &text); // shows text on the readout
    void ReadButton_Click();
    void OKButton_Click();

    // Whether a read that fitted the readout came since loading or since the last calibration.
    bool readDone() const { return m_read; }

    // Every way of closing unloads the window, so the next opening starts afresh.
    void done(int result) override;

    QFrame *voltageFrame = nullptr;
    LedReadout *voltageReadout = nullptr; // places 0 to 4: tens, units, separator, tenths, hundredths
    DigitWheel *tensWheel = nullptr;       // place 0
    DigitWheel *unitsWheel = nullptr;      // place 1
    DigitWheel *tenthsWheel = nullptr;     // place 3
    DigitWheel *hundredthsWheel = nullptr; // place 4
    QLabel *batteryVoltageLabel = nullptr;
    QLabel *measuredValueLabel = nullptr;
    QPushButton *ReadButton = nullptr;
    QPushButton *OKButton = nullptr;

private:
    std::array<DigitWheel *, 4> wheels() const
    {
        return {tensWheel, unitsWheel, tenthsWheel, hundredthsWheel};
    }
    void setWheelsEnabled(bool enabled);

    bool m_read = false;
};
