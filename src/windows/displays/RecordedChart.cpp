/*
 * Draws a four-channel recording with its grid, scale labels, cursor readouts and setup controls.
 * Controls that alter the drawing end in Command1_Click, which collects their state in a View, has
 * plot fill the single m_picture and gives the surface and the strip a pointer to it. The surface
 * caches grid and curves in a pixmap and paints the cursor on top, so a move of the cursor slider
 * with nothing else changed repaints only the cursor. Positions in m_picture are chart units; the
 * surface converts them to pixels and back.
 */
#include "displays/RecordedChart.h"

#include "common/General.h"
#include "displays/NumberText.h"
#include "platform/Hints.h"
#include "platform/MdiChild.h"
#include "platform/WindowHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

using namespace ChartPlot;

namespace {

// Design sizes in twips.
constexpr int kChartWidth = 9870, kChartHeight = 5415;
constexpr int kStripTwipsWidth = 9840;
constexpr int kReadoutLefts[4] = {0, 2400, 4920, 7440}, kReadoutWidth = 2340;
constexpr int kOpenerLeft = 8880, kSetupLeft = 5760;
constexpr int kScaleLabelWidth = 1200, kScaleLabelHeight = 240;
constexpr int kDotWidth = 5, kLineWidth = 2;

constexpr quint32 kSetupBack = 0x80FF80; // light green (128, 255, 128)
constexpr quint32 kSetupText = 0x008000; // green (0, 128, 0)
// Red is the low byte and blue the high one, so 0xFFFF00 is blue plus green, and 0x0000FF below is
// pure red.
constexpr quint32 kOpenerColour = 0xFFFF00; // cyan
constexpr quint32 kOpenerPressed = 0x0000FF; // red

QColor colour(quint32 bgr) { return WindowHelpers::fromBgr(bgr); }

using Design::at;
using WindowHelpers::setColour;

// The range is set before the value because setValue clamps to the range in force. Callers connect
// valueChanged only afterwards, so the start value cannot trigger a redraw while other controls do
// not exist yet.
QScrollBar *scrollBar(QWidget *parent, Qt::Orientation orientation, int left, int top, int width, int height,
                      int min, int max, int value)
{
    auto *bar = at<QScrollBar>(parent, left, top, width, height);
    bar->setOrientation(orientation);
    bar->setRange(min, max);
    bar->setValue(value);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    bar->setTracking(false); // a dragged thumb redraws once, when it is let go
    return bar;
}

// A cosmetic pen ignores the painter's scale. The chart is drawn under a transform that stretches
// chart units differently across and down, which would otherwise distort the line widths.
QPen cosmetic(quint32 bgr, int width, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(colour(bgr), width, style);
    pen.setCosmetic(true);
    return pen;
}

// The square a dot of the pen covers around its point, in pixels of a surface of that pixel
// ratio: what the dot pen paints is measured once, so a column of dots can be filled at once.
QRectF dotFootprint(const QPen &dot, qreal ratio)
{
    // The probe's side must exceed what the dot covers in device pixels, since anything painted
    // past its edge is not measured.
    constexpr int kSide = 16;
    QImage probe(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    probe.setDevicePixelRatio(ratio);
    probe.fill(Qt::transparent);
    // The painter works in logical units, so the middle pixel is divided by the ratio: at ratio 2,
    // pixel 8 is addressed as 4.
    const QPointF centre(kSide / 2 / ratio, kSide / 2 / ratio);
    {
        // This scope ends the painter before the pixels are read back.
        QPainter p(&probe);
        p.setPen(dot);
        p.drawPoint(centre);
    }
    QRect painted;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (qAlpha(probe.pixel(x, y)) != 0)
                painted |= QRect(x, y, 1, 1);
    // The box is made relative to the dot's centre. If pixels 6 to 10 are lit at ratio 1, it
    // starts at 6 - 8 = -2 and is 5 wide.
    return QRectF(painted.x() / ratio - centre.x(), painted.y() / ratio - centre.y(), painted.width() / ratio,
                  painted.height() / ratio);
}

// The shapes mapped to whole pixels, without a shape equal to the one before it.
template <class Pixels, class Shape, class Map>
std::vector<Pixels> distinctPixels(const std::vector<Shape> &shapes, Map map)
{
    std::vector<Pixels> out;
    out.reserve(shapes.size());
    // Only the last kept shape is compared, so the order stays and a later return to an earlier
    // spot is kept: pixels 3, 3, 4, 3 give 3, 4, 3.
    for (const Shape &shape : shapes) {
        const Pixels mapped = map(shape);
        if (out.empty() || out.back() != mapped)
            out.push_back(mapped);
    }
    return out;
}

} // namespace

// ---- Surface and strip -----------------------------------------------------------------------

ChartSurface::ChartSurface(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent); // every paint covers the whole surface
    setColour(this, QPalette::Window, 0x000000);
}

// The chart refills one and the same Picture, so an unchanged pointer says nothing about its
// content. Each call therefore drops the cached curves. The picture is not copied and must stay
// alive until another one, or null, is set.
void ChartSurface::setPicture(const Picture *picture, QString sampleWord)
{
    m_picture = picture;
    m_sampleWord = std::move(sampleWord);
    m_curves = QPixmap();
    update();
}

// Repaints the place where the cursor was last painted together with its new place; without the
// first, the old box and label would stay on screen. The cached curves are reused, so this is
// valid only while they still match the picture.
void ChartSurface::cursorMoved()
{
    update(m_cursorShown.united(cursorArea()));
}

QRect ChartSurface::cursorArea() const
{
    if (!m_picture || !m_picture->cursor)
        return {};
    const Cursor &cursor = *m_picture->cursor;
    const QRectF box(toPixels(cursor.box.topLeft()), toPixels(cursor.box.bottomRight()));
    const QRectF label(toPixels(cursor.labelAt), QSizeF(fontMetrics().size(0, cursorLabel())));
    // Rounding outwards plus one pixel on every side leaves room for the box's outline. An area
    // too small would leave traces of the cursor behind.
    return box.toAlignedRect().united(label.toAlignedRect()).adjusted(-1, -1, 1, 1);
}

// Reads the cursor without a check, so callers must first make sure that both a picture and its
// cursor exist.
QString ChartSurface::cursorLabel() const
{
    return m_sampleWord + QLatin1Char(' ') + QString::number(m_picture->cursor->labelSample);
}

// Scales each axis on its own: on a surface 400 pixels wide, x = 25 of a chart 100 units wide
// lands at pixel 100. Without a picture, or with an empty one, the result is the origin and no
// division by zero takes place.
QPointF ChartSurface::toPixels(QPointF chart) const
{
    if (!m_picture || m_picture->width <= 0 || m_picture->height <= 0)
        return {};
    return {chart.x() * width() / m_picture->width, chart.y() * height() / m_picture->height};
}

// The reverse of toPixels for a horizontal length; 0 while there is no picture or the surface has
// no width.
double ChartSurface::unitsAcross(int pixels) const
{
    return m_picture && width() > 0 ? pixels * m_picture->width / width() : 0;
}

double ChartSurface::unitsDown(int pixels) const
{
    return m_picture && height() > 0 ? pixels * m_picture->height / height() : 0;
}

void ChartSurface::paintEvent(QPaintEvent *)
{
    // The widget is marked as painting itself opaquely, so Qt does not clear it first and the
    // black has to be filled here.
    if (!m_picture) {
        QPainter(this).fillRect(rect(), colour(0x000000));
        return;
    }
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size() * ratio;
    // The cache is counted in device pixels: 500 x 300 at ratio 1.5 needs 750 x 450. Comparing
    // sizes rebuilds it after a resize as well as after a change of the pixel ratio, without a new
    // plot.
    if (m_curves.isNull() || m_curves.size() != pixels) {
        m_curves = QPixmap(pixels);
        // With the ratio set, painting into the pixmap uses the widget's logical coordinates, and
        // drawPixmap shows it at the widget's size.
        m_curves.setDevicePixelRatio(ratio);
        m_curves.fill(colour(0x000000));
        QPainter curves(&m_curves);
        paintCurves(curves);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, m_curves);
    paintCursor(p);
    // Remembered as the area that the next cursorMoved has to erase.
    m_cursorShown = cursorArea();
}

void ChartSurface::paintCurves(QPainter &p) const
{
    const Picture &pic = *m_picture;
    p.setTransform(QTransform::fromScale(width() / pic.width, height() / pic.height));

    p.setPen(cosmetic(RecordedChart::kGridColour, 1, Qt::DotLine));
    for (double x : pic.columns)
        p.drawLine(QLineF(x, 0, x, pic.height));
    for (double y : pic.rows)
        p.drawLine(QLineF(0, y, pic.width, y));

    // Width, cap and pixel ratio are the same for all channels and only the colour differs, so the
    // first channel with strokes measures the footprint for the rest.
    QRectF footprint;
    for (int c = 0; c < kRecordedChannels; ++c) {
        const ChannelDrawing &d = pic.channels[c];
        const quint32 bgr = RecordedChart::kChannelColours[c];
        if (d.zeroLine) {
            p.setPen(cosmetic(bgr, 1, Qt::DashLine));
            p.drawLine(QLineF(0, *d.zeroLine, pic.width, *d.zeroLine));
        }
        // In whole pixels: a long recording puts many samples on one spot, drawn once in a row.
        const QTransform toScreen = p.transform();
        // The shapes below are mapped by toScreen themselves; leaving the transform on the painter
        // would scale them twice.
        p.resetTransform();
        auto toLine = [&](const QLineF &l) { return toScreen.map(l).toLine(); };
        if (!d.lines.empty()) {
            p.setPen(cosmetic(bgr, kLineWidth));
            const std::vector<QLine> lines = distinctPixels<QLine>(d.lines, toLine);
            p.drawLines(lines.data(), int(lines.size()));
        }
        if (!d.dots.empty() || !d.dotStrokes.empty()) {
            // Qt's default cap is square; the round one makes a point a round dot.
            QPen dot = cosmetic(bgr, kDotWidth);
            dot.setCapStyle(Qt::RoundCap);
            p.setPen(dot);
            const std::vector<QPoint> dots = distinctPixels<QPoint>(d.dots, [&](const QPointF &point) {
                return toScreen.map(point).toPoint();
            });
            p.drawPoints(dots.data(), int(dots.size()));
            // A column of dots from its highest to its lowest point: the dot's square swept down,
            // as the dots of the samples between painted it.
            if (!d.dotStrokes.empty() && footprint.isNull())
                footprint = dotFootprint(dot, p.device()->devicePixelRatioF());
            for (const QLine &stroke : distinctPixels<QLine>(d.dotStrokes, toLine)) {
                // A stroke may run up or down, hence the minimum and the absolute length. With a
                // footprint from -2 and 5 high, a stroke from y = 40 to 10 fills from 8 to 43,
                // exactly the span of the dots at both ends and between.
                const QPointF top(stroke.x1(), std::min(stroke.y1(), stroke.y2()));
                const double length = std::abs(stroke.y2() - stroke.y1());
                p.fillRect(footprint.translated(top).adjusted(0, 0, 0, length), colour(bgr));
            }
        }
        // The next channel's zero line is in chart units again.
        p.setTransform(toScreen);
    }
}

void ChartSurface::paintCursor(QPainter &p) const
{
    const auto &cursor = m_picture->cursor;
    if (!cursor)
        return;
    p.setTransform(QTransform::fromScale(width() / m_picture->width, height() / m_picture->height));
    p.setPen(cosmetic(RecordedChart::kCursorColour, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(cursor->box);
    // Text in pixels, its top left corner at the label's place.
    p.resetTransform();
    const QPointF at = toPixels(cursor->labelAt);
    p.drawText(QRectF(at, QSizeF(width(), height())), Qt::AlignLeft | Qt::AlignTop, cursorLabel());
}

ChartStrip::ChartStrip(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    setColour(this, QPalette::Window, 0x000000);
}

void ChartStrip::setPicture(const Picture *picture)
{
    // Nothing is cached here: the labels are read from the picture at each paint, so a refilled
    // picture needs only the repaint.
    m_picture = picture;
    update();
}

void ChartStrip::paintEvent(QPaintEvent *)
{
    if (!m_picture)
        return;
    QPainter p(this);
    p.setPen(colour(RecordedChart::kGridColour));
    const double top = height() / 3.0;
    for (const TimeLabel &label : m_picture->timeLabels) {
        // The label at the right edge ("100s") ends there, so it is read.
        const double x = std::min(label.stripX * width() / kStripWidth,
                                  double(width() - fontMetrics().horizontalAdvance(label.text)));
        p.drawText(QRectF(x, top, width(), height()), Qt::AlignLeft | Qt::AlignTop, label.text);
    }
}

// ---- The chart with its controls ---------------------------------------------------------------

RecordedChart::RecordedChart(QWidget *parent)
    : QWidget(parent)
{
    // The order matters: the setup frame is a child of the surface made by createChart, and
    // Command1_Click reads controls from all three steps. The parent is watched last, once
    // everything its resize touches exists.
    createChart();
    createReadouts();
    createSetupFrame();
    Command1_Click();
    if (parent)
        parent->installEventFilter(this); // its page's width
}

void RecordedChart::createChart()
{
    XScale = at<ChartStrip>(this, 0, 0, kStripTwipsWidth, kStripHeight);
    Ausgabe = at<ChartSurface>(this, 0, kStripHeight, kChartWidth, kChartHeight);
    HScroll5 = scrollBar(this, Qt::Horizontal, 0, kStripHeight + kChartHeight, kChartWidth, 255, 0, 32767, 0);
    connect(HScroll5, &QScrollBar::valueChanged, this, &RecordedChart::Command1_Click);

    // Scale labels, right-aligned in the channel colours: the top row and the bottom row from
    // channel 1 at the left to channel 4 at the right edge; the zero labels move with their lines.
    for (int i = 0; i < 12; ++i) {
        // Indexes 0 to 3 are the top row, 4 to 7 the zero labels and 8 to 11 the bottom row; the
        // remainder is the channel. Index 9 is channel 2 at the bottom, at 9870 - 3 * 1200 = 6270
        // twips. Zero labels start hidden below the surface's edge until placeZeroLabels moves
        // them.
        const int c = i % 4;
        const int left = kChartWidth - (4 - c) * kScaleLabelWidth;
        const int top = i < 4 ? 0 : i >= 8 ? 4785 : kChartHeight;
        const QString caption = i < 4 ? QStringLiteral("MAX") : i >= 8 ? QStringLiteral("MIN") : QStringLiteral("0");
        QLabel *label = at<QLabel>(Ausgabe, left, top, kScaleLabelWidth, kScaleLabelHeight, caption);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setColour(label, QPalette::WindowText, kChannelColours[c]);
        if (i >= 4 && i < 8)
            label->hide();
        Label25[i] = label;
    }

    Label24 = at<QLabel>(Ausgabe, kOpenerLeft, 5040, 855, 255, QStringLiteral("\"Setup\""));
    Label24->setAlignment(Qt::AlignCenter);
    setColour(Label24, QPalette::WindowText, kOpenerColour);
    // A plain label has no click signal, so eventFilter turns its mouse events into Label24_Click.
    Label24->installEventFilter(this);
}

void RecordedChart::createReadouts()
{
    const int top = kStripHeight + kChartHeight + 255;
    Picture10 = at<QFrame>(this, 0, top, kChartWidth, 1400);
    Picture10->setAutoFillBackground(true);
    setColour(Picture10, QPalette::Window, 0x000000);
    // Each box is reachable by its own member and, in channel order, through m_draw; both point to
    // the same widget.
    QCheckBox **boxes[] = {&Check2, &Check3, &Check4, &Check5};
    for (int c = 0; c < 4; ++c) {
        const int left = kReadoutLefts[c];
        Label21[c] = at<QLabel>(Picture10, left, 30, kReadoutWidth, 255, QStringLiteral("PID%1").arg(c + 1));
        Text1[c] = at<QLineEdit>(Picture10, left, 300, kReadoutWidth, 285, QStringLiteral("NoData"));
        Text2[c] = at<QLineEdit>(Picture10, left, 585, kReadoutWidth, 285, QStringLiteral("NoData"));
        for (QLineEdit *box : {Text1[c], Text2[c]}) {
            box->setReadOnly(true);
            setColour(box, QPalette::Base, 0x000000);
        }
        QCheckBox *box = at<QCheckBox>(Picture10, left, 1140, kReadoutWidth, 255, QStringLiteral("Draw PID%1").arg(c + 1));
        box->setChecked(true);
        box->hide();
        setColour(box, QPalette::WindowText, kChannelColours[c]);
        // Connected after setChecked, so creating the box does not redraw. The handler takes
        // channel numbers from 1, while the arrays count from 0.
        connect(box, &QCheckBox::toggled, this, [this, c] { CheckDraw_Click(c + 1); });
        *boxes[c] = box;
        m_draw[c] = box;
    }
    // The range 1 to 1 holds the slider still until a redraw finds a visible range.
    HScroll3 = scrollBar(Picture10, Qt::Horizontal, 0, 870, kChartWidth, 255, 1, 1, 1);
    connect(HScroll3, &QScrollBar::valueChanged, this, &RecordedChart::HScroll3_Change);
}

void RecordedChart::createSetupFrame()
{
    // The frame's caption "Setup" lies under its title line Label22.
    FRMSetup = at<QGroupBox>(Ausgabe, kSetupLeft, 480, 3015, 2175);
    FRMSetup->setAccessibleName(QStringLiteral("Setup"));
    FRMSetup->setAutoFillBackground(true);
    setColour(FRMSetup, QPalette::Window, kSetupBack);
    setColour(FRMSetup, QPalette::WindowText, kSetupText);
    FRMSetup->hide();

    Label22 = at<QLabel>(FRMSetup, 120, 0, 2775, 255, QStringLiteral("Setup -----------------------"));
    Cursor = at<QCheckBox>(FRMSetup, 120, 240, 1455, 255, QStringLiteral("Cursor"));
    Check6 = at<QCheckBox>(FRMSetup, 1320, 240, 1095, 255, QStringLiteral("0-Lines"));
    Grid = at<QCheckBox>(FRMSetup, 120, 600, 1215, 255, QStringLiteral("Grid >"));
    for (QCheckBox *box : {Cursor, Check6, Grid}) {
        box->setChecked(true);
        connect(box, &QCheckBox::toggled, this, &RecordedChart::Command1_Click);
    }
    HScroll4 = scrollBar(FRMSetup, Qt::Horizontal, 1080, 600, 1335, 255, 1, 100, 10);
    connect(HScroll4, &QScrollBar::valueChanged, this, &RecordedChart::Command1_Click);
    VScroll1 = scrollBar(FRMSetup, Qt::Vertical, 2550, 480, 255, 1575, 1, 100, 10);
    connect(VScroll1, &QScrollBar::valueChanged, this, &RecordedChart::VScroll1_Change);

    ChartType = at<QComboBox>(FRMSetup, 120, 960, 2295, 315);
    ChartType->setEditable(true);
    ChartType->addItems({kLineDot, kLine, kDot});
    ChartType->setEditText(kLineDot);
    // activated reports only a choice made by the user, so setting the text from code does not
    // redraw by itself.
    connect(ChartType, &QComboBox::activated, this, &RecordedChart::Command1_Click);
    ChartType->installEventFilter(this);
    // The text field is a widget of its own, so the box and the field are both watched for key
    // releases.
    ChartType->lineEdit()->installEventFilter(this);

    Label23 = at<QLabel>(FRMSetup, 1200, 1440, 1455, 255, QStringLiteral("---- ZOOM -----"));
    auto *tick = at<QFrame>(FRMSetup, 1200, 1560, 15, 240);
    tick->setAutoFillBackground(true);
    setColour(tick, QPalette::Window, kSetupText);
    HScroll2 = scrollBar(FRMSetup, Qt::Horizontal, 120, 1800, 2295, 255, 1, 100, 10);
    HScroll2->setInvertedAppearance(true); // 100 at the left end, 1 at the right
    connect(HScroll2, &QScrollBar::valueChanged, this, &RecordedChart::HScroll2_Change);

    RestoreSetup = at<QPushButton>(FRMSetup, 120, 1440, 855, 255, QStringLiteral("Reset"));
    connect(RestoreSetup, &QPushButton::clicked, this, &RecordedChart::RestoreSetup_Click);
    Command8 = at<QPushButton>(FRMSetup, 2640, 120, 255, 255, QStringLiteral("X"));
    connect(Command8, &QPushButton::clicked, this, &RecordedChart::Command8_Click);
    Command1 = at<QPushButton>(FRMSetup, 120, 120, 855, 255, QStringLiteral("Refresh"));
    Command1->hide();
    connect(Command1, &QPushButton::clicked, this, &RecordedChart::Command1_Click);
}

// Only stores the recording. The chart keeps showing the old picture until the next
// Command1_Click.
void RecordedChart::setRecording(std::shared_ptr<const Recording> recording)
{
    m_recording = std::move(recording);
}

void RecordedChart::clearChart()
{
    m_recording.reset();
    // Without a remembered drawing the cursor shortcut in Command1_Click cannot apply, so the next
    // redraw plots in full.
    m_drawn.reset();
    Ausgabe->setPicture(nullptr, m_sampleWord);
}

// This snapshot is also compared with that of the last full plot. A control that affects the
// curves but is left out of it would let a cursor move keep an outdated picture.
View RecordedChart::view() const
{
    View v;
    v.zoom = HScroll2->value();
    v.valueScale = VScroll1->value();
    v.gridStep = HScroll4->value();
    v.scroll = HScroll5->value();
    v.grid = Grid->isChecked();
    v.cursor = Cursor->isChecked();
    v.zeroLines = Check6->isChecked();
    for (int c = 0; c < 4; ++c)
        v.drawn[c] = m_draw[c]->isChecked();
    v.chartType = ChartType->currentText();
    if (Ausgabe->width() > 0)
        v.heightOverWidth = double(Ausgabe->height()) / Ausgabe->width();
    // The surface's width is part of the snapshot, so the first cursor move after a change of
    // width plots the curves anew.
    v.columns = Ausgabe->width();
    return v;
}

void RecordedChart::Command1_Click()
{
    // Without a recording an empty one is plotted, so the same path serves both cases.
    static const Recording kNone;
    const Recording &rec = m_recording ? *m_recording : kNone;
    const View v = view();
    const Drawn drawn{m_recording.get(), v, m_channels};
    // The shortcut needs all three: the call came from the cursor slider, a visible range is
    // known, and recording, view and channels equal those last plotted. Failing any, the whole
    // picture is plotted.
    if (RecCursorMoving && m_range && m_drawn == drawn) {
        // Only the cursor moved: the curves, the grid and the labels stay as they were drawn.
        RecCursorMoving = false;
        m_picture.cursor = cursorAt(rec, v, m_channels, m_picture, HScroll3->value());
        Ausgabe->cursorMoved();
        showReadouts();
        return;
    }
    // A slider move that still needs a full plot hands over the known range, so the visible
    // section stays while the cursor moves.
    const std::optional<Range> kept = RecCursorMoving ? m_range : std::nullopt;
    plot(m_picture, rec, v, m_channels, kept, HScroll3->value());
    m_drawn = drawn;
    // Cleared on both paths; if it stayed set, the next option change would be taken for a cursor
    // move and would not reset the slider.
    RecCursorMoving = false;

    Ausgabe->setPicture(&m_picture, m_sampleWord);
    XScale->setPicture(&m_picture);
    placeZeroLabels();
    for (int c = 0; c < 4; ++c)
        for (QWidget *w : std::initializer_list<QWidget *>{Label21[c], Text1[c], Text2[c]})
            setColour(w, w == Label21[c] ? QPalette::WindowText : QPalette::Text, kChannelColours[c]);

    if (m_picture.range && !kept) {
        // A redraw that does not come from the slider puts the cursor on the first visible sample.
        m_range = m_picture.range;
        // Without the blocker, setting range and value would run HScroll3_Change and enter this
        // method again as a cursor move.
        const QSignalBlocker block(HScroll3);
        HScroll3->setRange(m_range->firstVisible, m_range->lastVisible);
        HScroll3->setValue(m_range->firstVisible);
    }
    showReadouts();
}

void RecordedChart::showReadouts()
{
    // With no cursor in the picture the boxes keep their last texts.
    if (const auto &cursor = m_picture.cursor)
        for (int c = 0; c < 4; ++c) {
            Text1[c]->setText(cursor->times[c]);
            Text2[c]->setText(cursor->values[c]);
        }
}

void RecordedChart::placeZeroLabels()
{
    // The four zero labels are as wide as the widest of their captions, the width the places
    // below are made for ("0°C" at 0.9541 of the width ends inside the chart); a label wider
    // still, or one left where an earlier redraw put it, is kept inside the chart.
    int width = 0;
    std::array<bool, 4> shown{};
    for (int c = 0; c < 4; ++c) {
        // A zero label makes sense only when the channel's scale reaches below zero and zero lines
        // are switched on. Hidden labels still count for the common width.
        shown[c] = m_channels.scales[c].min < 0 && Check6->isChecked();
        Label25[4 + c]->setVisible(shown[c]);
        width = std::max(width, Label25[4 + c]->sizeHint().width());
    }
    for (int c = 0; c < 4; ++c)
        Label25[4 + c]->resize(width, Label25[4 + c]->height());
    const double labelWidth = Ausgabe->unitsAcross(width);
    const auto lefts = zeroLabelLefts(shown, m_picture.width, labelWidth);
    for (int c = 0; c < 4; ++c) {
        QLabel *label = Label25[4 + c];
        // The label's height is taken off the line's position, so the label stands on its zero
        // line.
        const double top = m_picture.channels[c].zeroY - Ausgabe->unitsDown(label->height());
        // A label without a computed place keeps its present one, converted back to chart units.
        const double left = lefts[c].value_or(Ausgabe->unitsAcross(label->x()));
        // On a chart 100 units wide, a label of 8 units can start at 92 at the latest.
        const QPointF place = Ausgabe->toPixels({std::clamp(left, 0.0, m_picture.width - labelWidth), top});
        label->move(qRound(place.x()), qRound(place.y()));
    }
}

// The chart follows a narrower page but never grows past its design width; the height is left
// alone. The resize brings resizeEvent, which lays out the contents.
void RecordedChart::fitPage()
{
    if (QWidget *page = parentWidget())
        resize(std::min(Twips::toPx(kChartWidth), page->width()), height());
}

void RecordedChart::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Across the chart's width: the strip, the chart and the bars; the readout columns in their
    // design proportions; the scale labels, the opener and the setup frame at their distance
    // from the right edge.
    const int w = width(), design = Twips::toPx(kChartWidth);
    // Keeps the distance from the right edge: with a design width of 658 pixels and w = 600, an
    // item designed at 592 moves to 534, still 66 from the edge. The helper across would scale the
    // same position to 540.
    auto fromRight = [&](int twips) { return w - design + Twips::toPx(twips); };
    auto across = [&](int twips) { return int(std::lround(double(Twips::toPx(twips)) * w / design)); };
    XScale->resize(fromRight(kStripTwipsWidth), XScale->height());
    for (QWidget *full : std::initializer_list<QWidget *>{Ausgabe, HScroll5, Picture10, HScroll3})
        full->resize(w, full->height());
    for (int c = 0; c < 4; ++c) {
        // Both edges are scaled and rounded, and the width is their difference, so each column
        // ends where its design edge falls.
        const int left = across(kReadoutLefts[c]), right = across(kReadoutLefts[c] + kReadoutWidth);
        for (QWidget *column : std::initializer_list<QWidget *>{Label21[c], Text1[c], Text2[c], m_draw[c]})
            column->setGeometry(left, column->y(), right - left, column->height());
    }
    // Indexes 4 to 7 are left out because placeZeroLabels sets them.
    for (int i : {0, 1, 2, 3, 8, 9, 10, 11})
        Label25[i]->move(fromRight(kChartWidth - (4 - i % 4) * kScaleLabelWidth), Label25[i]->y());
    Label24->move(fromRight(kOpenerLeft), Label24->y());
    FRMSetup->move(fromRight(kSetupLeft), FRMSetup->y());
    // Has to follow the surface's resize, since its conversions between units and pixels use the
    // current width.
    placeZeroLabels();
}

// Only the top row depends on the value scale bar; the bottom row keeps what showChannel wrote.
void RecordedChart::showTopLabels()
{
    for (int c = 0; c < 4; ++c) {
        const double top = topValue(m_channels.scales[c], VScroll1->value());
        Label25[c]->setText(generalNumber(top) + m_channels.units[c]);
    }
}

void RecordedChart::showNoData()
{
    // Raising the minimum to the maximum leaves the slider one position. This can move its value
    // and run a redraw, so it comes before the "NoData" texts, which would otherwise be
    // overwritten.
    HScroll3->setMinimum(HScroll3->maximum());
    for (int c = 0; c < 4; ++c) {
        Text1[c]->setText(QStringLiteral("NoData"));
        Text2[c]->setText(QStringLiteral("NoData"));
        Label21[c]->setText(QStringLiteral("PID%1").arg(c + 1));
        for (QWidget *w : std::initializer_list<QWidget *>{Label21[c], Text1[c], Text2[c]})
            w->setToolTip(QString());
        Label25[c]->setText(QStringLiteral("MAX"));
        Label25[c + 8]->setText(QStringLiteral("MIN"));
    }
}

// Here c counts from 1: channel 2 uses index 1 of the readouts and labels 1, 5 and 9 for top, zero
// and bottom. The top label gets the scale's own maximum, not the one changed by VScroll1.
void RecordedChart::showChannel(int c, const QString &name, const QString &toolTip)
{
    Label21[c - 1]->setToolTip(toolTip);
    Label21[c - 1]->setText(name);
    Text1[c - 1]->setToolTip(toolTip);
    Text2[c - 1]->setToolTip(toolTip);
    const Scale &s = m_channels.scales[c - 1];
    const QString &unit = m_channels.units[c - 1];
    Label25[c - 1]->setText(generalNumber(s.max) + unit);
    Label25[c + 3]->setText(QLatin1Char('0') + unit);
    Label25[c + 7]->setText(generalNumber(s.min) + unit);
}

// ---- Option handlers ------------------------------------------------------------------------

void RecordedChart::HScroll2_Change()
{
    const int zoom = HScroll2->value();
    // The more zoom, the shorter the scroll range: zoom 1 gives 32767 and zoom 10 gives 3277. The
    // bar's minimum of 1 rules out a division by zero.
    HScroll5->setMaximum(int(roundEven(32767.0 / zoom)));
    {
        // Returning to the start is silent, because the call below redraws anyway.
        const QSignalBlocker block(HScroll5);
        HScroll5->setValue(0);
    }
    Command1_Click();
}

void RecordedChart::VScroll1_Change()
{
    // Without samples the top labels keep their text.
    if (m_recording && m_recording->sampleCount >= 1)
        showTopLabels();
    Command1_Click();
}

void RecordedChart::HScroll3_Change()
{
    // Marks the coming call as a cursor move; Command1_Click clears the mark.
    RecCursorMoving = true;
    Command1_Click();
}

void RecordedChart::CheckDraw_Click(int channel)
{
    // At least one channel must stay drawn. When the last box is cleared, that same box is checked
    // again, and the nested call then finds it checked and redraws.
    const bool any = std::any_of(m_draw.begin(), m_draw.end(), [](QCheckBox *box) { return box->isChecked(); });
    if (!any) {
        ShowInfo(10);
        drawBox(channel)->setChecked(true); // its handler redraws
        return;
    }
    Command1_Click();
}

void RecordedChart::Label24_Click()
{
    FRMSetup->show();
    // The draw boxes sit under the readouts and not in the setup frame, so they must be shown and
    // hidden along with it.
    for (QCheckBox *box : m_draw)
        box->show();
}

void RecordedChart::Command8_Click()
{
    FRMSetup->hide();
    for (QCheckBox *box : m_draw)
        box->hide();
}

void RecordedChart::RestoreSetup_Click()
{
    // Each change runs its control's handler, which redraws; a control already at its start
    // value runs nothing. The chart type is drawn with the next redraw.
    Cursor->setChecked(true);
    Grid->setChecked(true);
    Check6->setChecked(true);
    for (QCheckBox *box : m_draw)
        box->setChecked(true);
    HScroll4->setValue(10);
    // Set ahead of the two bars below, so a redraw they cause already uses it.
    ChartType->setEditText(kLineDot);
    HScroll2->setValue(10);
    VScroll1->setValue(10);
}

// Whatever key was released, the text returns to kLineDot, so typed text does not stay in the box.
void RecordedChart::ChartType_KeyUp()
{
    ChartType->setEditText(kLineDot);
    Command1_Click();
}

bool RecordedChart::eventFilter(QObject *watched, QEvent *event)
{
    // The page already has its new width when its resize event arrives, so fitPage can read it.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        fitPage();
    if (watched == Label24) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: setColour(Label24, QPalette::WindowText, kOpenerPressed); break;
        case QEvent::MouseButtonRelease:
            setColour(Label24, QPalette::WindowText, kOpenerColour);
            // A release outside the label only restores the colour, so dragging off cancels the
            // click.
            if (Label24->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint()))
                Label24_Click();
            break;
        default: break;
        }
    } else if (event->type() == QEvent::KeyRelease
               && (watched == ChartType || watched == ChartType->lineEdit())) {
        ChartType_KeyUp();
    }
    // Events are only observed here; the base class result lets them go on to their widgets.
    return QWidget::eventFilter(watched, event);
}
