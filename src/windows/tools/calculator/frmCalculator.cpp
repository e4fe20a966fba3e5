/*
 * Converts a 16-bit value between bit boxes, hexadecimal and decimal entry, and evaluates it for
 * the chosen PID. The check boxes are the single store of the value: each entry handler checks its
 * text, sets the boxes with setBits() and calls CalculateHex(), which rewrites both entries and
 * the large digits from the boxes. CalculateHex() ends in CalcPIDValue(), which evaluates the
 * hexadecimal text and updates readout and caption. Input that is refused goes through restore(),
 * which brings back the value of the boxes.
 */
#include "tools/calculator/frmCalculator.h"

#include "common/General.h"
#include "displays/LedReadout.h"
#include "livedata/frmRealtime.h"
#include "platform/MdiChild.h"
#include "platform/WindowHelpers.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace {

// Positions and sizes of the bit row, in twips.
constexpr int kBitsLeft = 720;
constexpr int kBitStep = 300;
constexpr int kByteGap = 240;
constexpr int kBoxWidth = 255;
constexpr int kWindowWidth = 6420;

// Left edge of bit k's box: bit 15 leftmost, a wider gap between bits 8 and 7.
int bitLeft(int k)
{
    // Bit 15 lands at 720, bit 8 at 2820, bit 7 at 3360 and bit 0 at 5460: the step between the
    // two bytes is 540 instead of 300.
    const int i = 15 - k;
    return kBitsLeft + i * kBitStep + (k <= 7 ? kByteGap : 0);
}

// Colours of the four digit groups, most significant first: purple, blue, green, red.
const QColor kGroupColours[] = {QColor(192, 0, 192), QColor(0, 0, 192), QColor(0, 128, 0), QColor(192, 0, 0)};

void colour(QLabel *label, const QColor &c)
{
    // Works on a copy of the palette and changes one role, so the other colours stay as they were.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, c);
    label->setPalette(p);
}

QLabel *label(QWidget *parent, const QString &text, int left, int top, int width, int height)
{
    auto *l = placedTwips<QLabel>(parent, left, top, width, height);
    l->setText(text);
    return l;
}

bool isMainRowDigit(int key, Qt::KeyboardModifiers modifiers)
{
    // Keypad digits have the same key codes as the main row; only the modifier tells them apart.
    return key >= Qt::Key_0 && key <= Qt::Key_9 && !(modifiers & Qt::KeypadModifier);
}

bool isDigit(int key)
{
    return key >= Qt::Key_0 && key <= Qt::Key_9;
}

bool isHexLetter(int key)
{
    return key >= Qt::Key_A && key <= Qt::Key_F;
}

// Shift held alone (letters typed with it are still accepted).
bool shiftAlone(Qt::KeyboardModifiers modifiers)
{
    // The keypad flag is masked out, as it says where the key is and is not a key held down.
    return (modifiers & ~Qt::KeypadModifier) == Qt::ShiftModifier;
}

} // namespace

frmCalculator::frmCalculator()
{
    setFixedSize(Twips::toPx(kWindowWidth), Twips::toPx(3360));
    bitRowLabels[0] = label(this, QString(), 60, 60, kWindowWidth - 120, 1380);
    bitRowLabels[0]->setFrameShape(QFrame::StyledPanel);
    readoutPanel = label(this, QString(), 60, 1500, 4080, 1020);
    readoutPanel->setFrameShape(QFrame::StyledPanel);

    // Just right of bit 0's box: 5460 + 255 + 60 = 5775.
    const int right = bitLeft(0) + kBoxWidth + 60;
    hexLabels[2] = label(this, QStringLiteral("HEX"), 120, 300, 540, 360);
    hexLabels[1] = label(this, QStringLiteral("HEX"), right, 300, 540, 360);
    bitRowLabels[2] = label(this, QStringLiteral("Bit"), 120, 1080, 540, 240);
    bitRowLabels[1] = label(this, QStringLiteral("Bit"), right, 1080, 540, 240);
    QFont large = font();
    large.setPointSize(24);
    QFont bold = font();
    bold.setBold(true);
    for (int g = 0; g < 4; ++g) {
        const int groupLeft = bitLeft(15 - 4 * g);
        // Each digit spans the boxes of its four bits: group 0 runs from bit 15 at 720 to the
        // right edge of bit 12 at 1875.
        hexDigitLabels[g] =
            label(this, QStringLiteral("0"), groupLeft, 120, bitLeft(12 - 4 * g) + kBoxWidth - groupLeft, 600);
        hexDigitLabels[g]->setAlignment(Qt::AlignCenter);
        hexDigitLabels[g]->setFont(large);
        colour(hexDigitLabels[g], kGroupColours[g]);
    }
    for (int k = 0; k < 16; ++k) {
        bitBoxes[k] = placedTwips<QCheckBox>(this, bitLeft(k), 780, kBoxWidth + 45, 255);
        // clicked comes only from the user, unlike toggled, so the setChecked() calls in setBits()
        // do not start a calculation for each box.
        connect(bitBoxes[k], &QCheckBox::clicked, this, &frmCalculator::CalculateHex);
        const int i = 15 - k;
        // The number labels count from the left while the boxes count by bit: bit 10 has i = 5,
        // the text "A" and the colour of group 1.
        bitNumberLabels[i] = label(this, QString::number(k, 16).toUpper(), bitLeft(k), 1080, kBoxWidth, 240);
        bitNumberLabels[i]->setFont(bold);
        colour(bitNumberLabels[i], kGroupColours[i / 4]);
    }

    valueReadout = LedReadout::valueDisplay(this);
    valueReadout->move(Twips::toPx(120), Twips::toPx(1580));
    lblGen1 = label(this, QStringLiteral("---"), 3120, 2040, 960, 300);
    hexLabels[0] = label(this, QStringLiteral("HEX"), 4320, 1620, 540, 315);
    decimalLabel = label(this, QStringLiteral("DEC"), 4320, 2100, 540, 315);
    hexEdit = placedTwips<QLineEdit>(this, 4860, 1590, 1440, 345);
    decimalEdit = placedTwips<QLineEdit>(this, 4860, 2070, 1440, 345);
    hexEdit->setText(QStringLiteral("00"));
    decimalEdit->setText(QStringLiteral("0"));
    for (QLineEdit *entry : {hexEdit, decimalEdit})
        entry->installEventFilter(this);
    PID = placedTwips<QComboBox>(this, 60, 2760, kWindowWidth - 120, 375);
    PID->setEditable(false);
    connect(PID, &QComboBox::activated, this, &frmCalculator::PID_Click);
}

void frmCalculator::Form_Load()
{
    WindowHelpers::makeTopmost(this);
    placeFromSettings(kKeyX, kKeyY);
    setWindowTitle(Lang[Text::CalculatorCaption]);
    // Gives the readout a first value, which stays if the evaluation started by InitCombo() has no
    // outcome.
    Anzeige1(decimalEdit->text());
    InitCombo();
}

// Bit k adds 2 to the power k: with boxes 8, 5, 3 and 2 checked the result is 256 + 32 + 8 + 4 =
// 300.
int frmCalculator::value() const
{
    int v = 0;
    for (int k = 0; k < 16; ++k)
        if (bitBoxes[k]->isChecked())
            v |= 1 << k;
    return v;
}

void frmCalculator::CalculateHex()
{
    const int v = value();
    const quint8 high = quint8(v >> 8), low = quint8(v & 0xFF);
    decimalEdit->setText(QString::number(v));
    // A zero high byte is left out of the entry: 44 gives "2C", 300 gives "012C".
    const QString hex = high == 0 ? ByteToHex(low) : ByteToHex(high) + ByteToHex(low);
    hexEdit->setText(hex);
    // The large digits always need four characters, so "2C" is padded to "002C" and a four-digit
    // text gets nothing added.
    const QString digits = QStringLiteral("00").right(4 - hex.size()) + hex;
    for (int g = 0; g < 4; ++g)
        hexDigitLabels[g]->setText(digits.at(g));
    // Has to come after hexEdit is rewritten, because the evaluation reads its text.
    CalcPIDValue();
}

void frmCalculator::Anzeige1(const QString &text)
{
    valueReadout->draw(text);
}

void frmCalculator::InitCombo()
{
    // The names of the single-value PIDs as the live-data window's grids show them. A window not
    // loaded yet would show the names its load writes there, so it is not loaded for them.
    const auto gridName = [](quint8 pid) {
        const std::optional<PidCatalogue::GridCell> cell = PidCatalogue::cellOf(pid);
        if (!cell)
            return QString();
        if (!frmRealtime::isLoaded())
            return PidCatalogue::loadName(pid);
        return frmRealtime::instance().shownPidName(*cell);
    };
    // Items are appended without clearing the box, so a second call on the same window would list
    // them twice.
    for (const PidCatalogue::Entry &entry : CalculatorPids::entries(gridName))
        PID->addItem(entry.text);
    PID->setCurrentIndex(0);
    // activated is sent only for a choice by the user, so the first entry is evaluated by hand.
    PID_Click();
}

void frmCalculator::PID_Click()
{
    lblGen1->setText(QStringLiteral("---"));
    // The choice comes first, as both the unit and the evaluation below depend on it.
    m_evaluation.choose(PID->currentText());
    lblGen1->setText(m_evaluation.unit());
    CalcPIDValue();
}

// Without an outcome the caption and readout keep what they showed before.
void frmCalculator::CalcPIDValue()
{
    const std::optional<CalculatorEvaluation::Outcome> outcome = m_evaluation.evaluate(hexEdit->text());
    if (!outcome)
        return;
    setWindowTitle(Lang[Text::CalculatorCaption] + outcome->captionSuffix);
    Anzeige1(outcome->readout);
}

// Expects two bytes; bits above the lowest eight of either argument are ignored.
void frmCalculator::setBits(int high, int low)
{
    for (int k = 0; k < 8; ++k) {
        bitBoxes[k]->setChecked(low & (1 << k));
        bitBoxes[k + 8]->setChecked(high & (1 << k));
    }
}

void frmCalculator::setInputsEnabled(bool enabled)
{
    for (QCheckBox *box : bitBoxes)
        box->setEnabled(enabled);
    decimalEdit->setEnabled(enabled);
}

// The boxes still hold the last accepted value, so recalculating from them overwrites the refused
// text in both entries.
void frmCalculator::restore(QLineEdit *entry)
{
    CalculateHex();
    entry->selectAll();
}

// Runs after the entry has taken the key, so its text already includes the new character. One or
// three digits are an unfinished byte and only wait for the next key; two or four are calculated.
void frmCalculator::hexEdit_KeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    const bool hexKey = isDigit(key) || isHexLetter(key);
    // Any other key, Backspace and the arrows included, brings the last value back, and so does a
    // main-row digit with Shift alone.
    if (!hexKey || (isMainRowDigit(key, modifiers) && shiftAlone(modifiers))) {
        restore(hexEdit);
        setInputsEnabled(true);
        return;
    }
    QString text = hexEdit->text();
    if (text.size() == 1 || text.size() == 3) {
        // While a byte is half typed the boxes and the decimal entry are locked, since using them
        // would overwrite it.
        setInputsEnabled(false);
        setWindowTitle(Lang[Text::CalculatorCaption] + QStringLiteral(" > ")
                       + LangOr(Text::BitsNotCalculatedCaption, QStringLiteral("Bits and Dec not calculated !")));
        return;
    }
    // Longer text is cut to its first four digits, so "012C5" sets the bytes 01 and 2C.
    text = text.left(4);
    if (text.size() == 4)
        setBits(HexToByte(text.left(2)), HexToByte(text.mid(2, 2)));
    else
        setBits(0, HexToByte(text)); // two digits; an empty text clears every box
    CalculateHex();
    // CalculateHex() may have shortened the text, "002C" to "2C". After two digits the caret goes
    // to the end so that two more can follow; after four everything is selected and the next key
    // starts a new number.
    if (hexEdit->text().size() == 2)
        hexEdit->setCursorPosition(2);
    else
        hexEdit->selectAll();
    setInputsEnabled(true);
}

void frmCalculator::decimalEdit_KeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    if (!isDigit(key) || (isMainRowDigit(key, modifiers) && shiftAlone(modifiers))) {
        restore(decimalEdit);
        return;
    }
    bool ok = false;
    const QString text = decimalEdit->text();
    const uint number = text.toUInt(&ok);
    // toUInt() also accepts a sign and surrounding blanks, so the characters are checked
    // separately.
    const bool plainDigits = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; });
    if (!ok || !plainDigits || number > 65535) {
        restore(decimalEdit);
        return;
    }
    // Only leading zeros make a text of at most 65535 longer than five digits.
    const uint shortened = text.left(5).toUInt();
    // Splits the number into its bytes: 300 gives 1 and 44, and 65535 gives 255 twice.
    setBits(int(shortened / 256), int(shortened % 256));
    CalculateHex();
    // Five digits are the longest value possible, so the next key replaces the text; after fewer,
    // typing goes on at the end.
    if (decimalEdit->text().size() == 5)
        decimalEdit->selectAll();
    else
        decimalEdit->setCursorPosition(int(decimalEdit->text().size()));
}

void frmCalculator::hexEdit_GotFocus()
{
    hexEdit->selectAll();
}

void frmCalculator::decimalEdit_GotFocus()
{
    decimalEdit->selectAll();
}

bool frmCalculator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == hexEdit || watched == decimalEdit) {
        if (event->type() == QEvent::KeyRelease) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // A held key sends repeated releases; only the real one at the end is evaluated.
            if (!key->isAutoRepeat()) {
                if (watched == hexEdit)
                    hexEdit_KeyUp(key->key(), key->modifiers());
                else
                    decimalEdit_KeyUp(key->key(), key->modifiers());
            }
        } else if (event->type() == QEvent::FocusIn) {
            // After the toolkit has placed the caret for the click that gave the focus.
            QTimer::singleShot(0, this,
                               watched == hexEdit ? &frmCalculator::hexEdit_GotFocus
                                                  : &frmCalculator::decimalEdit_GotFocus);
        }
    }
    return ToolWindow::eventFilter(watched, event);
}

// Does not save the position itself, as discard() does so.
void frmCalculator::closeEvent(QCloseEvent *event)
{
    event->accept();
    unload();
}

void frmCalculator::discard()
{
    // Whatever unloads the window (its close box, a unit change, a live-data start) keeps its place.
    storePosition(kKeyX, kKeyY);
    // Comes last, because the position has to be read while the window is still there.
    FirstUse::discard();
}
