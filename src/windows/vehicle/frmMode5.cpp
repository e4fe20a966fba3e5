/*
 * Shows the oxygen-sensor tests of one chosen sensor over a painted signal diagram. Choosing an
 * entry in the list sends the service 05 requests one after another, and the answers come back
 * through showTestResult into a grid row and the field beside the matching label. The test number
 * t, 1 to 10, ties it all together: it is the grid row and the index into the place, label, field
 * and TIDSupported tables. SelectedO2Sensor holds the sensor shown, while m_testsRunning and
 * m_testedIndex keep a second choice from starting another sequence. Form_Load has to run before
 * painting, since it measures the window and sets the diagram's scale.
 */
#include "vehicle/frmMode5.h"

#include "common/General.h"
#include "common/TextLoader.h"
#include "link/Link.h"
#include "link/SendCommand.h"
#include "obd/Discovery.h"
#include "obd/ObdState.h"
#include "obd/OxygenSensorTests.h"
#include "platform/DialogLook.h"
#include "platform/Hints.h"
#include "platform/SerialPortControl.h"
#include "platform/Shell.h"
#include "platform/WindowHelpers.h"
#include "vehicle/TestWindowLook.h"
#include "vehicle/OxygenSensorDiagram.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

using namespace TestWindowLook;

namespace {

// Colours are written blue, green, red from the high byte down: here blue 00, green 80, red FF.
constexpr quint32 kHighlight = 0x000080FF; // orange, the chosen test's field

// Chooses the unit and full scale that rangeHint puts into a field's tooltip.
enum class Range { Volts, ShortTime, LongTime };

// Test t: its label's and field's design positions (twips) and its range hint.
struct TestPlace
{
    int labelLeft, labelTop, fieldLeft, fieldTop;
    Range range;
};
// Indexed by the test number itself. Entry 0 only fills the place of a test that does not exist,
// so loops start at 1.
constexpr std::array<TestPlace, 11> kTests{{
    {0, 0, 0, 0, Range::Volts},
    {6870, 1590, 7440, 1230, Range::Volts},     // $01 Label13, Text12
    {6405, 1700, 5280, 1320, Range::Volts},     // $02 Label12, Text13
    {8400, 2400, 8760, 2200, Range::Volts},     // $03 Label16, Text15
    {8400, 640, 8760, 750, Range::Volts},       // $04 Label15, Text16
    {2880, 3450, 2640, 3800, Range::ShortTime}, // $05 Label5, Text8
    {1800, 3450, 1560, 3800, Range::ShortTime}, // $06 Label4, Text7
    {3360, 2980, 4080, 2830, Range::Volts},     // $07 Label11, Text14
    {6600, 50, 7200, 120, Range::Volts},        // $08 Label14, Text11
    {6600, 3450, 6405, 3800, Range::LongTime},  // $09 Label10, Text10
    {4800, 3450, 4560, 3800, Range::LongTime},  // $0A Label9, Text9
}};

// Sets two palette roles because a label paints its background with Window and a line edit with
// Base; with one role alone, one of the two kinds would keep its old colour.
void setBackColour(QWidget *w, quint32 bgr)
{
    DialogLook::setBackground(w, bgr, {QPalette::Window, QPalette::Base});
}

QFont boldFont(const QFont &base, int points)
{
    QFont f = base;
    f.setPointSize(points);
    f.setBold(true);
    return f;
}

} // namespace

// layOut comes first because the connections need the widgets it creates. QComboBox::activated
// fires on a user's choice only, so setCurrentIndex calls made in code, here or in addSensors,
// never start a test sequence.
frmMode5::frmMode5()
{
    layOut();
    connect(O2Sensor, &QComboBox::activated, this, &frmMode5::O2Sensor_Click);
    connect(MSFlexGrid1, &QTableWidget::cellClicked, this, [this](int row, int) { MSFlexGrid1_Click(row); });
    connect(Timer1, &QTimer::timeout, this, &frmMode5::Timer1_Timer);
    connect(cmdMode6, &QPushButton::clicked, this, [] { Shell::instance().showMonitorTests(); });
    connect(this, &MdiChild::activated, this, &frmMode5::Form_Activate);
    O2Sensor->installEventFilter(this);
}

// Creates the widgets with their design positions and English texts; Form_Load later replaces the
// captions by those of the chosen language.
void frmMode5::layOut()
{
    const QFont small = boldFont(font(), 8);
    for (int i = 0; i < 2; ++i) {
        Label7[i] = i == 0 ? placedTwips<QLabel>(this, 2760, 120, 1935, 495)
                           : placedTwips<QLabel>(this, 7680, 2640, 1815, 615);
        Label7[i]->setFont(boldFont(font(), 24));
    }
    Label7[0]->setText(QStringLiteral("Rich"));
    Label7[0]->setToolTip(QStringLiteral("Rich area"));
    Label7[1]->setText(QStringLiteral("Lean"));
    Label7[1]->setToolTip(QStringLiteral("Lean area"));

    // Both tables hold the addresses of the member pointers, in test order, so that the loop can
    // fill the members. testLabel and resultField repeat this order; a change in one place must be
    // made in the others too, or a result lands in the wrong field.
    QLabel **labels[] = {nullptr, &Label13, &Label12, &Label16, &Label15, &Label5,
                         &Label4, &Label11, &Label14, &Label10, &Label9};
    QLineEdit **fields[] = {nullptr, &Text12, &Text13, &Text15, &Text16, &Text8,
                            &Text7, &Text14, &Text11, &Text10, &Text9};
    for (int t = 1; t <= OxygenSensorTests::kTests; ++t) {
        const TestPlace &place = kTests[t];
        QLabel *label = placedTwips<QLabel>(this, place.labelLeft, place.labelTop, 495, 255);
        label->setFont(small);
        label->setAlignment(Qt::AlignCenter);
        // Test 1 becomes "$01" and test 10 becomes "$0A"; one hexadecimal digit is enough up to
        // 15.
        label->setText(QStringLiteral("$0") + QString::number(t, 16).toUpper());
        setBackColour(label, kPaleYellow);
        *labels[t] = label;
        QLineEdit *field = placedTwips<QLineEdit>(this, place.fieldLeft, place.fieldTop, 975, 285);
        field->setFont(small);
        field->setReadOnly(true);
        field->setAlignment(Qt::AlignCenter);
        setBackColour(field, kPaleYellow);
        *fields[t] = field;
    }

    Label8 = placedTwips<QLabel>(this, -30, 4320, 1935, 375);
    Label8->setFont(boldFont(font(), 10));
    Label8->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label8->setText(QStringLiteral("Oxygen Sensors:"));
    O2Sensor = placedTwips<QComboBox>(this, 1920, 4320, 7815, 315);
    O2Sensor->setFont(small);
    // Editable so that a prompt can stand in the box while no entry is chosen; NoInsert keeps text
    // typed there from becoming an entry without a sensor number.
    O2Sensor->setEditable(true);
    O2Sensor->setInsertPolicy(QComboBox::NoInsert);
    setBackColour(O2Sensor, kPaleYellow);

    // One heading row and ten test rows, so a grid row number is also the test number.
    MSFlexGrid1 = new FlexGrid(11, 6, this);
    placeTwips(MSFlexGrid1, 120, 4680, 9615, 2775);
    TestWindowLook::styleResultGrid(MSFlexGrid1);
    MSFlexGrid1->setToolTip(
        QStringLiteral("Click on the Test-ID to highlight the corresponding Data-Field at the graph !"));

    Label17 = placedTwips<QLabel>(this, 210, 7440, 1695, 255);
    Label17->setFont(boldFont(font(), 10));
    Label17->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label17->setText(QStringLiteral("Progress:"));
    ProgressBar1 = placedTwips<QProgressBar>(this, 1920, 7440, 5775, 255);
    cmdMode6 = placedTwips<QPushButton>(this, 7800, 7380, 1935, 375);
    cmdMode6->setFont(small);
    // The maximum of 10 holds until startTestProgress sets one that fits the number of tests.
    ProgressBar1->setRange(0, 10);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    // Repeats every two seconds by its setting, but Timer1_Timer stops it at the first tick, so
    // each start gives one highlight period.
    Timer1 = new QTimer(this);
    Timer1->setInterval(2000);
    Timer1->setSingleShot(false);
}

// Gives null for a number outside 1 to 10, so callers check the range before using the result.
QLabel *frmMode5::testLabel(int t) const
{
    const std::array<QLabel *, 11> labels{nullptr, Label13, Label12, Label16, Label15, Label5,
                                          Label4,  Label11, Label14, Label10, Label9};
    return t >= 1 && t <= OxygenSensorTests::kTests ? labels[t] : nullptr;
}

QLineEdit *frmMode5::resultField(int t) const
{
    const std::array<QLineEdit *, 11> fields{nullptr, Text12, Text13, Text15, Text16, Text8,
                                             Text7,   Text14, Text11, Text10, Text9};
    return t >= 1 && t <= OxygenSensorTests::kTests ? fields[t] : nullptr;
}

// Joins the words for minimum and maximum with the test's limits. Test 5 is a ShortTime test and
// gets "0s" and "1.02s", shown as "1,02s" where the locale's decimal point is a comma. A number
// outside 1 to 10 falls back to the volt range.
QString frmMode5::rangeHint(int t) const
{
    // The full scale in the decimal point the results are shown with.
    QString range = QStringLiteral(" = 1.275V");
    QString zero = QStringLiteral(" = 0V <> ");
    if (t >= 1 && t <= OxygenSensorTests::kTests && kTests[t].range != Range::Volts) {
        zero = QStringLiteral(" = 0s <> ");
        range = kTests[t].range == Range::ShortTime ? QStringLiteral(" = 1.02s") : QStringLiteral(" = 10.2s");
    }
    range.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return Lang[Text::RangeMinimumWord] + zero + Lang[Text::RangeMaximumWord] + range;
}

// Places the window first and measures it afterwards, because the diagram scale, the grid's height
// and the pixmap size all come from the window's final inner size.
void frmMode5::Form_Load()
{
    WriteLog(QStringLiteral("Start loading form O2-Sensors !"));
    LoadWindowTexts(QStringLiteral("O2SENSORS"), 899);

    placeBesideControlPanel();

    // The drawing scale: 9.795 twips a unit across, the height in units from the window's shape.
    const QSize inner = subWindow()->contentsRect().size();
    // Turns the inner width into drawing units: 9795 twips at 9.795 twips a unit make 1000 units.
    const double widthUnits = Twips::fromPx(inner.width()) / OxygenSensorDiagram::kUnitTwips;
    m_heightUnits = OxygenSensorDiagram::heightUnits(widthTwips(), heightTwips(), widthUnits);
    // Twips per unit downwards; 0 when there is no usable height, which avoids a division by zero
    // and leaves the grid at its full design height.
    const double unitTwipsDown = m_heightUnits > 0 ? Twips::fromPx(inner.height()) / m_heightUnits : 0;

    const int widths[] = {750, 5000, 750, 1000, 1000, 1000};
    for (int column = 0; column < 6; ++column) {
        MSFlexGrid1->setColumnWidthTwips(column, widths[column]);
        MSFlexGrid1->setColumnAlignment(column, column == 1 ? FlexGrid::AlignLeft : FlexGrid::AlignCentre);
    }
    // Shortens the grid by two drawing units. At 15 twips a unit that is 2775 - 30 = 2745 twips.
    placeTwips(MSFlexGrid1, 120, 4680, 9615, int(2775 - 2 * unitTwipsDown));
    MSFlexGrid1->setToolTip(Lang[Text::SensorTestGridTip]);

    const QString quote = QStringLiteral("\"");
    Shell::instance().loadControlPanel(); // Text::ConnectCaption is the control panel's
    O2Sensor->setEditText(Lang[Text::PleasePressWords] + QStringLiteral(" ") + quote + Lang[Text::ConnectCaption]
                          + quote + QStringLiteral(" ") + Lang[Text::ToReadSensorsWords]);
    Label7[0]->setText(Lang[Text::RichCaption]);
    Label7[0]->setToolTip(Lang[Text::RichTip]);
    Label7[1]->setText(Lang[Text::LeanCaption]);
    Label7[1]->setToolTip(Lang[Text::LeanTip]);
    Label8->setText(Lang[Text::OxygenSensorsCaption] + QStringLiteral(":"));
    Label17->setText(Lang[Text::SensorProgressCaption] + QStringLiteral(":"));
    cmdMode6->setText(Lang[Text::MonitorTestsCaption]);
    cmdMode6->setToolTip(Lang[Text::MonitorTestsTip]);

    InitMode5Grid();
    UpdateTIDSupported(); // before any connect every field reads "not supported"
    setCaption(Lang[Text::OxygenSensorsTitle]);
    SetProgressBarColors(ProgressBar1, kProgressBarGreen, kProgressBarGrey);

    setBackColour(this, kBackground);
    for (QLabel *label : Label7)
        DialogLook::setTextColour(label, OxygenSensorDiagram::kTraceColour);
    // The diagram takes the window's size at load; it is drawn when first needed, as most
    // starts never show the window.
    const QSize drawn = subWindow()->contentsRect().size();
    // Never left empty: an empty size would make diagram() hand out a null pixmap at every call.
    m_diagramSize = drawn.isEmpty() ? QSize(1, 1) : drawn;
    // Dropping the cached pixmap makes the next paint draw the diagram again at the new size.
    m_diagram = QPixmap();
    update();

    WriteLog(QStringLiteral("Form O2-Sensors successfully loaded !"));
    WriteLog(kLogSeparator);
}

// Draws on the first call and returns the cached pixmap afterwards, which is why the pixmap is
// mutable. Before Form_Load the size is still empty, so the pixmap returned is null and painting
// it draws nothing.
const QPixmap &frmMode5::diagram() const
{
    if (m_diagram.isNull() && !m_diagramSize.isEmpty())
        drawDiagram();
    return m_diagram;
}

void frmMode5::drawDiagram() const
{
    m_diagram = QPixmap(m_diagramSize);
    // A new QPixmap holds undefined pixels, so it is filled before anything is drawn. If the
    // height in units is not positive, this plain background is the whole diagram, and the
    // division below is not reached.
    m_diagram.fill(WindowHelpers::fromBgr(kBackground));
    if (m_heightUnits <= 0)
        return;
    QPainter painter(&m_diagram);
    // Pixels per unit across, from the fixed unit width: at 15 twips a pixel, 9.795 / 15 = 0.653.
    // The scale down is taken from the pixmap's height instead, so that the drawing fills it
    // exactly.
    const double xScale = OxygenSensorDiagram::kUnitTwips / Twips::kPerPixel;
    const double yScale = m_diagramSize.height() / m_heightUnits;
    OxygenSensorDiagram::paint(painter, OxygenSensorDiagram::strokes(m_heightUnits), xScale, yScale);
}

void frmMode5::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The whole area is filled first because Form_Activate can make the window wider than the
    // diagram, whose size was fixed at load.
    painter.fillRect(rect(), WindowHelpers::fromBgr(kBackground));
    painter.drawPixmap(0, 0, diagram());
}

// Fits the width to what the control panel leaves of the shell's client area; position and height
// stay as they are.
void frmMode5::Form_Activate()
{
    const int panelWidth = Shell::instance().controlPanelWidthTwips();
    setTwipsGeometry(leftTwips(), topTwips(), Shell::instance().clientSizeTwips().width() - panelWidth,
                     heightTwips());
}

// Puts the grid back to headings and untested rows. It does not touch the result fields beside the
// diagram; those belong to UpdateTIDSupported and showTestResult.
void frmMode5::InitMode5Grid()
{
    const int headers[] = {Text::SensorTidHeading,   Text::SensorTestHeading,    Text::SensorResultHeading,
                           Text::SensorValueHeading, Text::SensorMinimumHeading, Text::SensorMaximumHeading};
    for (int column = 0; column < 6; ++column) {
        const bool colon = column == 1 || column >= 3;
        MSFlexGrid1->setText(0, column, Lang[headers[column]] + (colon ? QStringLiteral(" :") : QString()));
    }
    for (int r = 1; r <= OxygenSensorTests::kTests; ++r) {
        MSFlexGrid1->setText(r, 0, QStringLiteral("$0") + QString::number(r, 16).toUpper());
        // The test names lie one after another in the text table, so test 1 takes the first and
        // test 10 the entry nine places on.
        MSFlexGrid1->setText(r, 1, Lang[Text::OxygenSensorTestNames + r - 1]);
        MSFlexGrid1->setText(r, 2, Lang[Text::SensorResultNo]);
        for (int column = 3; column <= 5; ++column)
            MSFlexGrid1->setText(r, column, QStringLiteral("-"));
    }
}

// Marks each field as available or not for the selected sensor. Without service 05 support every
// field reads "not available", whether or not a sensor is chosen. A supported field gets only its
// colour and range hint; its text is left alone for showTestResult to fill.
void frmMode5::UpdateTIDSupported()
{
    DialogLook::setTextColour(O2Sensor, OxygenSensorDiagram::kTraceColour);
    const std::optional<int> sensor = OxygenSensorTests::sensorNumber(SelectedO2Sensor);
    // Tests reported before any sensor was chosen (a request typed in the terminal) have no
    // sensor to show: the fields stay as they are.
    if (Mode5Supported && !sensor)
        return;
    for (int t = 1; t <= OxygenSensorTests::kTests; ++t) {
        QLineEdit *field = resultField(t);
        // Reading *sensor is sound here: the return above has dealt with support but no sensor,
        // and without support the condition stops before it.
        if (Mode5Supported && TIDSupported[*sensor][t]) {
            DialogLook::setTextColour(field, OxygenSensorDiagram::kTraceColour);
            field->setToolTip(rangeHint(t));
        } else {
            field->setText(Lang[Text::TestNotAvailable]);
            DialogLook::setTextColour(field, kRed);
            field->setToolTip(Lang[Text::TestNotSupportedTip]);
        }
    }
}

// Starts the tests of the chosen entry, unless no sensors are present, a sequence is running, a
// request is waiting or a discovery is under way.
void frmMode5::O2Sensor_Click(int index)
{
    if (!O2SensorsPresent)
        return;
    // One request at a time: no second sequence while one runs, nor during a discovery. The
    // list goes back to the sensor whose results are coming in.
    if (m_testsRunning) {
        // The list may have been emptied or refilled since the sequence began, so the old index is
        // used only if it still exists.
        if (m_testedIndex < O2Sensor->count())
            O2Sensor->setCurrentIndex(m_testedIndex);
        return;
    }
    if (RequestWaiting() || Discovery::Running())
        return;
    const std::optional<int> sensor = OxygenSensorTests::sensorNumber(O2Sensor->itemData(index).toInt());
    if (!sensor)
        return;
    // Set before the requests go out, since the user can choose again while runTests is still
    // waiting for answers; the check above then turns that choice away.
    m_testsRunning = true;
    m_testedIndex = index;
    runTests(*sensor);
    m_testsRunning = false;
}

// Asks first which tests the sensor supports, then requests each supported one. For sensor 1 the
// first command is "050001" and the one for test 5 is "050501".
void frmMode5::runTests(int sensor)
{
    // Must be set before the first request, because UpdateTIDSupported looks up the sensor's tests
    // by it.
    SelectedO2Sensor = qint16(sensor);
    const QString name = O2Sensor->itemText(O2Sensor->currentIndex()).right(6);
    AddTraffic(QStringLiteral("M5: ") + Lang[Text::RequestWord] + QStringLiteral(" \"") + Lang[Text::OxygenSensorWord]
               + QStringLiteral(" ") + name + QStringLiteral("\" ") + Lang[Text::TestResultsWords]
               + QStringLiteral("..."));

    const auto portOpen = [] { return Link::instance().Comm1->isOpen(); };
    const QString n = ByteToHex(quint8(sensor));
    SendCommand(true, QStringLiteral("0500") + n);
    // Cleared between the support request and the first test: any later and it would wipe results
    // already shown.
    InitMode5Grid();
    if (!portOpen())
        return; // the close has reset the window
    bool sent = false;
    for (int t = 1; t <= OxygenSensorTests::kTests; ++t) {
        // Looked up only after the support request has returned, so that the loop goes by the
        // sensor's own list.
        if (!TIDSupported[sensor][t])
            continue;
        SendCommand(true, QStringLiteral("05") + ByteToHex(quint8(t)) + n);
        sent = true;
        // Checked after each command, so a port closed midway ends the sequence and the message
        // below is not shown.
        if (!portOpen())
            return;
    }
    // Reached with the port still open: the sensor supports none of the ten tests, so nothing was
    // asked.
    if (!sent)
        ShowInfo(13);
}

// Marks the clicked test: its row's selected text and its label turn red and its field orange,
// until Timer1_Timer undoes it. Tests clicked within the same period all stay marked until that
// one tick.
void frmMode5::MSFlexGrid1_Click(int row)
{
    if (!Timer1->isActive())
        Timer1->start(); // a click within the period does not lengthen it
    QPalette grid = MSFlexGrid1->palette();
    grid.setColor(QPalette::HighlightedText, WindowHelpers::fromBgr(kRed));
    MSFlexGrid1->setPalette(grid);
    // The heading row has no label or field to mark; testLabel and resultField would return null
    // for it.
    if (row < 1 || row > OxygenSensorTests::kTests)
        return;
    DialogLook::setTextColour(testLabel(row), kRed);
    setBackColour(resultField(row), kHighlight);
}

// Ends the highlight by resetting all ten labels and fields, so nobody has to remember which ones
// were clicked.
void frmMode5::Timer1_Timer()
{
    Timer1->stop();
    for (int t = 1; t <= OxygenSensorTests::kTests; ++t)
        DialogLook::setTextColour(testLabel(t), kBlack);
    QPalette grid = MSFlexGrid1->palette();
    grid.setColor(QPalette::HighlightedText, WindowHelpers::fromBgr(kBlack));
    MSFlexGrid1->setPalette(grid);
    for (int t = 1; t <= OxygenSensorTests::kTests; ++t)
        setBackColour(resultField(t), kPaleYellow);
}

bool frmMode5::eventFilter(QObject *watched, QEvent *event)
{
    // Gaining or losing the focus leaves no part of the list's text selected.
    if (watched == O2Sensor && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // The line edit may select its text while the focus event is being handled, after this
        // filter has run. The zero timer puts the deselect behind that, and passing edit as
        // context drops the call if the line edit is destroyed first.
        if (QLineEdit *edit = O2Sensor->lineEdit())
            QTimer::singleShot(0, edit, &QLineEdit::deselect);
    }
    return MdiChild::eventFilter(watched, event);
}
