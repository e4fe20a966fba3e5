// The recorded-data chart with everything that belongs to it: the time-label strip above, the
// chart surface with its scale labels, the time scroll bar below, the strip of channel names and
// cursor readouts with the cursor slider and the channel boxes, and the setup frame with zoom,
// value scale, grid spacing, grid, cursor, zero lines and chart type.
//
// The chart draws a recording it was handed (a copy, so the view keeps its samples while a new
// run fills the program's arrays). Every option change redraws it from scratch (Command1_Click);
// a move of the cursor alone draws the cursor over the curves drawn before. On a page narrower
// than its design width the chart narrows to the page.
#pragma once

#include "displays/ChartPlot.h"

#include <QPixmap>
#include <QWidget>
#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

// The chart's own drawing surface: black, in chart units (see ChartPlot). The grid, the zero lines
// and the curves are drawn once into a picture of the surface's size, which every paint copies;
// the cursor and its label are drawn over it.
class ChartSurface : public QWidget
{
    Q_OBJECT
public:
    explicit ChartSurface(QWidget *parent = nullptr);
    void setPicture(const ChartPlot::Picture *picture, QString sampleWord);
    // Only the cursor of the picture changed: the curves are not drawn again.
    void cursorMoved();
    // What the surface shows; none once cleared.
    const ChartPlot::Picture *picture() const { return m_picture; }

    // A chart position in pixels of this surface, and a length in chart units across.
    QPointF toPixels(QPointF chart) const;
    double unitsAcross(int pixels) const;
    double unitsDown(int pixels) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintCurves(QPainter &p) const;
    void paintCursor(QPainter &p) const;
    // The pixels the cursor's box and label cover, and the label's text.
    QRect cursorArea() const;
    QString cursorLabel() const;

    const ChartPlot::Picture *m_picture = nullptr;
    QString m_sampleWord;
    QPixmap m_curves;   // null until painted after a new picture
    QRect m_cursorShown; // where the cursor was last painted
};

// The strip above the chart with the second labels.
class ChartStrip : public QWidget
{
    Q_OBJECT
public:
    explicit ChartStrip(QWidget *parent = nullptr);
    void setPicture(const ChartPlot::Picture *picture);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const ChartPlot::Picture *m_picture = nullptr;
};

class RecordedChart : public QWidget
{
    Q_OBJECT
public:
    explicit RecordedChart(QWidget *parent = nullptr);

    // Channel colours as the original stores them (red in the low byte).
    static constexpr std::array<quint32, 4> kChannelColours{0x0000FF, 0x00FF00, 0x0080FF, 0x00FFFF};
    static constexpr quint32 kGridColour = 0x808080;
    static constexpr quint32 kCursorColour = 0xFFFF00;

    // The recording to draw; none draws the grid only.
    void setRecording(std::shared_ptr<const Recording> recording);
    // Drops the recording and leaves the chart surface black until the next redraw.
    void clearChart();
    const Recording *recording() const { return m_recording.get(); }
    // Bounds and units of channels 1 to 4 (RecScaleMin, RecScaleMax, RecUnit).
    void setChannels(const ChartPlot::Channels &channels) { m_channels = channels; }
    const ChartPlot::Channels &channels() const { return m_channels; }
    // The word before the cursor's sample number.
    void setSampleWord(const QString &word) { m_sampleWord = word; }

    // The legend of a chart without samples: "NoData", "PID1".."PID4", "MAX" and "MIN", no tool
    // tips, and a cursor slider of one position.
    void showNoData();
    // Channel c's name with its tool tip on the name and both readouts, and its scale labels.
    void showChannel(int c, const QString &name, const QString &toolTip);

    // The redraw: zero labels, scale factors, grid, curves, cursor and readouts.
    void Command1_Click();
    const ChartPlot::Picture &picture() const { return m_picture; }
    ChartPlot::View view() const;

    // Option handlers; each ends with a redraw.
    void HScroll2_Change(); // time zoom
    void VScroll1_Change(); // value scale
    void HScroll3_Change(); // cursor
    void CheckDraw_Click(int channel);
    // The setup frame.
    void Label24_Click();
    void Command8_Click();
    void RestoreSetup_Click();
    void ChartType_KeyUp();

    QCheckBox *drawBox(int channel) const { return m_draw[channel - 1]; }

    ChartStrip *XScale = nullptr;
    ChartSurface *Ausgabe = nullptr;
    QScrollBar *HScroll5 = nullptr; // time scroll
    // Under the chart: per channel its name, cursor time and cursor value, then the cursor slider.
    QFrame *Picture10 = nullptr;
    std::array<QLabel *, 4> Label21{};
    std::array<QLineEdit *, 4> Text1{}, Text2{};
    QCheckBox *Check2 = nullptr, *Check3 = nullptr, *Check4 = nullptr, *Check5 = nullptr;
    QScrollBar *HScroll3 = nullptr;
    // Inside the chart: 0-3 top scale labels, 4-7 zero labels, 8-11 bottom scale labels.
    std::array<QLabel *, 12> Label25{};
    QLabel *Label24 = nullptr; // opens the setup frame
    QGroupBox *FRMSetup = nullptr;
    QLabel *Label22 = nullptr, *Label23 = nullptr;
    QCheckBox *Cursor = nullptr, *Check6 = nullptr, *Grid = nullptr;
    QScrollBar *HScroll4 = nullptr; // grid spacing
    QScrollBar *VScroll1 = nullptr; // value scale
    QComboBox *ChartType = nullptr;
    QScrollBar *HScroll2 = nullptr; // time zoom
    QPushButton *RestoreSetup = nullptr, *Command8 = nullptr;
    QPushButton *Command1 = nullptr; // "Refresh", never shown

    bool RecCursorMoving = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The design width, or its page's width where that is narrower.
    void fitPage();
    void createChart();
    void createReadouts();
    void createSetupFrame();
    void placeZeroLabels();
    void showTopLabels();
    void showReadouts();

    // What the picture was last drawn from; a cursor move over the same leaves the curves.
    struct Drawn
    {
        const Recording *recording = nullptr;
        ChartPlot::View view;
        ChartPlot::Channels channels;
        bool operator==(const Drawn &) const = default;
    };
    std::optional<Drawn> m_drawn;

    std::shared_ptr<const Recording> m_recording;
    ChartPlot::Channels m_channels;
    ChartPlot::Picture m_picture;
    std::optional<ChartPlot::Range> m_range;
    QString m_sampleWord;
    std::array<QCheckBox *, 4> m_draw{};
};
