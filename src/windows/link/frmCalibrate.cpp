/*
 * Runs a read-then-correct exchange with the chip: one button fetches the supply voltage, shows it
 * on the readout and presets the digit wheels, the user turns the wheels to the measured value,
 * and the other button sends that value. The functions in Calibration convert between text and
 * digits without touching the window. Each wheel writes its own readout place through
 * digitChanged, while a new reading is drawn as a whole. The read flag links the two buttons: no
 * value goes out before a usable reading, and sending one clears the flag.
 */
#include "link/frmCalibrate.h"

#include "common/General.h"
#include "common/TextLoader.h"
#include "displays/LedReadout.h"
#include "link/LinkState.h"
#include "link/SendCommand.h"
#include "platform/MessageBox.h"
#include "platform/WindowHelpers.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {

QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(Twips::toPx(left), Twips::toPx(top), Twips::toPx(width), Twips::toPx(height));
}

constexpr int kSeparatorPlace = 2;
constexpr int kHundredthsPlace = 4;
// Wheel w writes readout place kWheelPlace[w]; place 2 is left out because it holds the separator.
// The left edges follow the places as 240 + 480 * place, so the third wheel, at place 3, sits at
// 1680. Keep both arrays in step.
constexpr std::array<int, 4> kWheelPlace = {0, 1, 3, 4};
constexpr std::array<int, 4> kWheelLeft = {240, 720, 1680, 2160};

} // namespace

namespace Calibration {

QString readingText(QString answer)
{
    while (answer.size() < 4)
        answer.prepend(QLatin1Char('0'));
    return answer;
}

std::optional<std::array<int, 3>> wheelDigits(const QString &reading)
{
    if (reading.size() != 4)
        return std::nullopt;
    std::array<int, 3> digits{};
    const int positions[] = {0, 1, 3};
    for (int i = 0; i < 3; ++i) {
        // Position 2 is skipped without a check, as the separator is expected there: "12.6" gives
        // 1, 2 and 6.
        const QChar c = reading.at(positions[i]);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        digits[i] = c.unicode() - '0';
    }
    return digits;
}

// Digits outside 0 to 9 are clamped, so each wheel adds exactly one character and the number keeps
// its four places. Leading zeros stay in the request: wheels 0, 9, 8, 0 give "ATCV0980".
std::optional<QString> calibrationRequest(const std::array<int, 4> &wheels)
{
    QString digits;
    for (int d : wheels)
        digits += QChar(u'0' + qBound(0, d, 9));
    // toInt() reads base 10 despite leading zeros. The limit itself passes: 2800 is sent, 2801 is
    // not.
    if (digits.toInt() > kLimit)
        return std::nullopt;
    return QStringLiteral("ATCV") + digits;
}

} // namespace Calibration

DigitWheel::DigitWheel(QWidget *parent)
    : QScrollBar(Qt::Vertical, parent)
{
    // A vertical scroll bar has its minimum at the top, so value and digit run in opposite
    // directions: value 0 is digit 9. The signal must apply the same 9 - value as digit() and
    // setDigit().
    setRange(0, 9);
    setSingleStep(1);
    setPageStep(1);
    setDigit(0);
    connect(this, &QScrollBar::valueChanged, this, [this](int value) { emit digitChanged(9 - value); });
}

frmCalibrate::frmCalibrate()
    : voltageFrame(new QFrame(this))
    , batteryVoltageLabel(new QLabel(voltageFrame))
    , measuredValueLabel(new QLabel(voltageFrame))
    , ReadButton(new QPushButton(this))
    , OKButton(new QPushButton(this))
{
    setFixedSize(Twips::toPx(3015), Twips::toPx(3135));
    voltageFrame->setFrameShape(QFrame::StyledPanel);
    voltageFrame->setGeometry(twipsRect(120, 120, 2775, 2400));
    voltageReadout = new LedReadout(5, voltageFrame);
    voltageReadout->setFormat(Calibration::kReadoutFormat);
    voltageReadout->move(Twips::toPx(120), Twips::toPx(360));
    tensWheel = new DigitWheel(voltageFrame);
    unitsWheel = new DigitWheel(voltageFrame);
    tenthsWheel = new DigitWheel(voltageFrame);
    hundredthsWheel = new DigitWheel(voltageFrame);
    // wheels() copies the pointers, so it can be called only after all four wheels have been
    // created.
    const auto all = wheels();
    for (int w = 0; w < 4; ++w) {
        all[w]->setGeometry(twipsRect(kWheelLeft[w], 120, 255, 1335));
        connect(all[w], &DigitWheel::digitChanged, this,
                [this, w](int digit) { voltageReadout->setGlyph(kWheelPlace[w], QChar(u'0' + digit)); });
    }
    voltageReadout->raise(); // the digits stand in front of their wheels, whose ends show above and below
    batteryVoltageLabel->setGeometry(twipsRect(120, 1560, 2535, 240));
    measuredValueLabel->setGeometry(twipsRect(120, 1800, 2535, 480));
    measuredValueLabel->setWordWrap(true);
    ReadButton->setGeometry(twipsRect(120, 2640, 1275, 375));
    OKButton->setGeometry(twipsRect(1620, 2640, 1275, 375));
    connect(ReadButton, &QPushButton::clicked, this, &frmCalibrate::ReadButton_Click);
    connect(OKButton, &QPushButton::clicked, this, &frmCalibrate::OKButton_Click);
}

void frmCalibrate::Form_Load()
{
    LoadWindowTexts(QStringLiteral("CALIBRATE"), 281);
    setWindowTitle(Lang[Text::CalibrationTitle] + QStringLiteral(" ELM327"));
    ReadButton->setText(Lang[Text::ReadVoltageCaption]);
    ReadButton->setToolTip(Lang[Text::ReadVoltageTip]);
    OKButton->setText(Lang[Text::CalibrateCaption]);
    OKButton->setToolTip(Lang[Text::CalibrateTip]);
    batteryVoltageLabel->setText(Lang[Text::BatteryVoltageCaption]);
    measuredValueLabel->setText(Lang[Text::SetMeasuredValueCaption]);

    voltageReadout->setGlyph(kSeparatorPlace, QLatin1Char('.'));
    // A wheel signals only when its value changes. A new wheel already stands at 0, so setting the
    // hundredths to 0 below emits nothing and this place has to be written directly. The other
    // three go from 0 to 8 and write their own places.
    voltageReadout->setGlyph(kHundredthsPlace, QLatin1Char('0'));
    tensWheel->setDigit(8);
    unitsWheel->setDigit(8);
    tenthsWheel->setDigit(8);
    hundredthsWheel->setDigit(0);
    m_read = false;
}

void frmCalibrate::Anzeige1(const QString &text)
{
    voltageReadout->draw(text);
}

void frmCalibrate::setWheelsEnabled(bool enabled)
{
    for (DigitWheel *wheel : wheels())
        wheel->setEnabled(enabled);
}

void frmCalibrate::ReadButton_Click()
{
    SendCommand(true, QStringLiteral("ATRV"));
    // A timed-out read leaves an old answer or none in RxString: it is no reading. The time-out
    // itself is on the traffic list; readout, wheels and read flag stay as they were.
    if (TimeoutFlag)
        return;
    const QString reading = Calibration::readingText(RxString);
    const auto digits = Calibration::wheelDigits(reading);
    // A short answer that is no number is caught here too: "?" is padded to "000?", whose last
    // character is no digit, and the readout shows "XXERR".
    if (!digits) {
        // Too long for the readout, or no digits where the wheels take theirs.
        Anzeige1(reading.size() > 4 ? reading : QStringLiteral("XXERR"));
        setWheelsEnabled(false);
        return;
    }
    // Drawn directly because a wheel that already stands at the right digit sends no signal.
    // Wheels that do change just write the same digit again.
    Anzeige1(reading);
    setWheelsEnabled(true);
    tensWheel->setDigit((*digits)[0]);
    unitsWheel->setDigit((*digits)[1]);
    tenthsWheel->setDigit((*digits)[2]);
    // The reading has one decimal, so the hundredths start at 0: "12.6" sets the wheels to 1, 2,
    // 6, 0, which would be sent as 1260.
    hundredthsWheel->setDigit(0);
    voltageReadout->setGlyph(kHundredthsPlace, QLatin1Char('0'));
    m_read = true;
}

void frmCalibrate::OKButton_Click()
{
    if (!m_read) {
        MessageBox::show(Lang[Text::ReadVoltageFirstMessage]);
        return;
    }
    const auto request =
        Calibration::calibrationRequest({tensWheel->digit(), unitsWheel->digit(), tenthsWheel->digit(),
                                         hundredthsWheel->digit()});
    // Above the limit nothing is sent and the read flag stays set, so the user can correct the
    // wheels and press again without a new read.
    if (!request) {
        MessageBox::show(Lang[Text::HighestVoltageMessage] + QStringLiteral(" 28.00V , ")
                         + Lang[Text::CorrectValueMessage]);
        return;
    }
    SendCommand(true, *request);
    // An "OK" left over from an earlier request does not answer one that timed out.
    const bool accepted = !TimeoutFlag && LastReplyLine == QLatin1String("OK");
    MessageBox::show(accepted ? Lang[Text::CalibrationAcceptedMessage] : Lang[Text::CalibrationRefusedMessage]);
    // Cleared whether the chip accepted or refused, so the next calibration has to start from a
    // fresh read.
    m_read = false;
}

void frmCalibrate::done(int result)
{
    // accept(), reject() and the title bar's close button all end up in done(). The base class
    // goes first, so the dialog is hidden and its result set before unload().
    QDialog::done(result);
    unload();
}
