// The hyperlink label: the shared list of labels that track hover and its slots, hover from the
// cursor's enter, move and leave with no timer, clicks, stored properties.
#include "platform/DesktopOpen.h"
#include "platform/MurlTimer.h"
#include "platform/PropertyBag.h"
#include "platform/UrlLabel.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QLabel>
#include <QUrl>
#include <QtTest>
#include <memory>

namespace {

// The two visible signs of hover, compared together so that a label with the right underline and
// the wrong colour still fails. The order of the fields matters, as the tests fill them by
// position.
struct Look {
    bool underline;
    QColor colour;
    bool operator==(const Look &) const = default;
};

// Finds the inner label by its object name. Callers use the result without a null check, so the
// name set in UrlLabel and the one here must stay the same.
QLabel *lblText(UrlLabel &label)
{
    return label.findChild<QLabel *>(QStringLiteral("lblText"));
}

Look look(UrlLabel &label)
{
    // The Active colour group is named outright, so the answer does not change with the window's
    // activation or when the label is disabled.
    QLabel *inner = lblText(label);
    return {inner->font().underline(), inner->palette().color(QPalette::Active, QPalette::WindowText)};
}

const QColor kNorm(Qt::blue);
const QColor kHover(Qt::red);

// Counts the timer events that reach any object of the application.
class TimerEventCount : public QObject
{
public:
    // A filter on the application object sees the events of its objects before they do. Counting
    // starts where the counter is declared and ends with its scope.
    TimerEventCount() { qApp->installEventFilter(this); }
    ~TimerEventCount() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The comparison adds 1 or 0. Returning false lets the event go on to its receiver, so
        // counting does not change what is measured.
        count += event->type() == QEvent::Timer;
        return false;
    }
};

} // namespace

// Labels placed on the form are its children and go with it, but the list of tracking labels is
// shared by the whole process. The count is therefore checked before and after each test.
class tst_UrlLabel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void slotsAreReusedWhileRegistered();
    void unregisterOfNoLabelChangesNothing();
    void disablingUnregistersAndShowsNormalLook();
    void hoverOnlyStrictlyInside_data();
    void hoverOnlyStrictlyInside();
    void trackingLabelsWakeNoTimer();
    void trackingThatStartsUnderTheCursorShowsHover();
    void click_data();
    void click();
    void absentKeysGiveDefaults();
    void storedPropertiesRoundTrip();
    void unusableStoredValueIsSkipped();

private:
    std::unique_ptr<QWidget> m_form;
    UrlLabel *placeLabel(); // a shown label at a known place, blue text, red and underlined on hover
    void moveTo(UrlLabel *label, QPoint offset); // the mouse to a point of the label, as a user moves it
};

void tst_UrlLabel::init()
{
    m_form = std::make_unique<QWidget>();
    m_form->setGeometry(100, 100, 300, 200);
    // A label left over from an earlier test would shift the slot numbers that
    // slotsAreReusedWhileRegistered() expects to begin at 1.
    QVERIFY(MurlTimer::ActiveCount() == 0);
}

void tst_UrlLabel::cleanup()
{
    // The form must go before the count is checked: destroying it destroys the labels on it, and
    // that gives back their slots.
    m_form.reset();
    // Done here rather than in click(), so that it also happens when a failed comparison leaves
    // that test early.
    DesktopOpen::setInterceptor({});
    QCOMPARE(MurlTimer::ActiveCount(), 0);
}

UrlLabel *tst_UrlLabel::placeLabel()
{
    // The form owns the label, so tests use the returned pointer without deleting it.
    auto *label = new UrlLabel(m_form.get());
    label->setGeometry(20, 30, 80, 20);
    label->setNormTextColor(kNorm);
    label->setHoverTextColor(kHover);
    m_form->show();
    // Mouse moves need the window on screen. A form that does not appear gives a warning here, and
    // the look compared later tells the rest.
    if (!QTest::qWaitForWindowExposed(m_form.get()))
        qWarning("form not exposed");
    return label;
}

void tst_UrlLabel::moveTo(UrlLabel *label, QPoint offset)
{
    // The move is addressed to the form, so offsets outside the label work too. With the label at
    // (20, 30), offset (10, 10) becomes (30, 40) of the form.
    QTest::mouseMove(m_form.get(), label->mapTo(m_form.get(), offset));
}

void tst_UrlLabel::slotsAreReusedWhileRegistered()
{
    auto a = std::make_unique<UrlLabel>();
    auto b = std::make_unique<UrlLabel>();
    QCOMPARE(a->TimerSlot(), 1);
    QCOMPARE(b->TimerSlot(), 2);
    QCOMPARE(MurlTimer::ActiveCount(), 2);
    const int slotCount = MurlTimer::SlotCount();

    // Slot 1 is now a hole: the number of active labels drops to one while the label in slot 2
    // keeps its number.
    a.reset();
    QCOMPARE(MurlTimer::LabelAt(1), nullptr);
    QCOMPARE(MurlTimer::ActiveCount(), 1);

    // The hole is filled before the list grows, so the third label gets slot 1 and not 3.
    UrlLabel c;
    QCOMPARE(c.TimerSlot(), 1);
    QCOMPARE(MurlTimer::LabelAt(1), &c);
    b.reset();
    QCOMPARE(MurlTimer::SlotCount(), slotCount);

    // Turning hover off gives the slot back, and 0 then means no slot. The list keeps its length
    // even with no label left in it.
    c.setCheckHover(false);
    QCOMPARE(c.TimerSlot(), 0);
    QCOMPARE(MurlTimer::ActiveCount(), 0);
    QCOMPARE(MurlTimer::SlotCount(), slotCount);
}

void tst_UrlLabel::unregisterOfNoLabelChangesNothing()
{
    UrlLabel a;
    auto b = std::make_unique<UrlLabel>();
    // Read before the label goes, to have a number that is within the list but whose slot is
    // empty.
    const int emptied = b->TimerSlot();
    b.reset();

    // Zero and -1 lie below the first slot, the count plus one lies past the last, and the emptied
    // slot has already been given back.
    for (int slot : {0, -1, MurlTimer::SlotCount() + 1, emptied})
        MurlTimer::UnregisterLabel(slot);
    QCOMPARE(MurlTimer::ActiveCount(), 1);
    QCOMPARE(MurlTimer::LabelAt(a.TimerSlot()), &a);
}

void tst_UrlLabel::disablingUnregistersAndShowsNormalLook()
{
    UrlLabel *label = placeLabel();
    moveTo(label, QPoint(10, 10));
    QCOMPARE(look(*label), (Look{true, kHover}));

    // The mouse still rests on the label, so the normal look has to come from the disabling itself
    // and not from a leave.
    label->setEnabled(false);
    QCOMPARE(label->TimerSlot(), 0);
    QCOMPARE(look(*label), (Look{false, kNorm}));
    moveTo(label, QPoint(20, 10)); // a disabled label keeps its normal look
    QCOMPARE(look(*label), (Look{false, kNorm}));

    label->setEnabled(true);
    const int slot = label->TimerSlot();
    QVERIFY(slot != 0);
    // Asking again for what is already on must neither move the label to another slot nor register
    // it twice.
    label->setEnabled(true);
    label->setCheckHover(true);
    QCOMPARE(label->TimerSlot(), slot);
    QCOMPARE(MurlTimer::ActiveCount(), 1);
    moveTo(label, QPoint(30, 10));
    QCOMPARE(look(*label), (Look{true, kHover}));
}

void tst_UrlLabel::hoverOnlyStrictlyInside_data()
{
    // Offsets from the label's top-left corner; the label is 80 x 20.
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("hover");
    // Hover needs 0 < x < 80 and 0 < y < 20. The edges at 0 are outside, while (79, 19) is still
    // inside.
    QTest::newRow("left edge") << QPoint(0, 10) << false;
    QTest::newRow("top edge") << QPoint(10, 0) << false;
    QTest::newRow("one in from the top left") << QPoint(1, 1) << true;
    QTest::newRow("last pixel") << QPoint(79, 19) << true;
    QTest::newRow("just right of it") << QPoint(80, 10) << false;
    QTest::newRow("just below it") << QPoint(10, 20) << false;
    // With the label at (20, 30) this is point (5, 5) of the form, so the mouse leaves the label
    // but not the window.
    QTest::newRow("far away") << QPoint(-15, -25) << false;
}

void tst_UrlLabel::hoverOnlyStrictlyInside()
{
    QFETCH(QPoint, offset);
    QFETCH(bool, hover);
    UrlLabel *label = placeLabel();
    // From the middle of the label, so every row but the middle's ends with a move or a leave.
    moveTo(label, QPoint(40, 10));
    QCOMPARE(look(*label), (Look{true, kHover}));
    moveTo(label, offset);
    QCOMPARE(look(*label), (hover ? Look{true, kHover} : Look{false, kNorm}));
}

void tst_UrlLabel::trackingLabelsWakeNoTimer()
{
    // Labels that track hover, the mouse resting on one of them: nothing runs until it moves.
    UrlLabel *label = placeLabel();
    auto *other = new UrlLabel(m_form.get());
    other->setGeometry(20, 80, 80, 20);
    other->setNormTextColor(kNorm);
    // The form is already shown by placeLabel(), and a child added after that stays hidden until
    // it is shown itself.
    other->show();
    QCOMPARE(MurlTimer::ActiveCount(), 2);
    moveTo(label, QPoint(10, 10));
    // Declared after the mouse move, so timers used while the window opens and the mouse moves are
    // not counted.
    TimerEventCount timers;
    QTest::qWait(600);
    QCOMPARE(timers.count, 0);
    QCOMPARE(look(*label), (Look{true, kHover}));
    QCOMPARE(look(*other), (Look{false, kNorm}));
}

void tst_UrlLabel::trackingThatStartsUnderTheCursorShowsHover()
{
    UrlLabel *label = placeLabel();
    label->setCheckHover(false);
    moveTo(label, QPoint(10, 10));
    QCOMPARE(look(*label), (Look{false, kNorm}));
    // No mouse event follows, so the label has to look at the cursor's position at the moment
    // tracking starts.
    label->setCheckHover(true);
    QCOMPARE(look(*label), (Look{true, kHover}));
}

void tst_UrlLabel::click_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("opens");
    // Web and mail addresses open. Programs, files and scripts do not, nor does an allowed address
    // on a disabled label.
    QTest::newRow("web page") << "https://kelvaro.example/contact" << true << true;
    QTest::newRow("plain http") << "http://kelvaro.example" << true << true;
    QTest::newRow("mail address") << "mailto:team@kelvaro.example" << true << true;
    QTest::newRow("default of stored properties") << UrlLabel::kDefaultUrl << true << false;
    QTest::newRow("a program") << "/usr/bin/xterm" << true << false;
    QTest::newRow("local file") << "file:///etc/passwd" << true << false;
    QTest::newRow("script") << "javascript:alert(1)" << true << false;
    QTest::newRow("web page, disabled") << "https://kelvaro.example/" << false << false;
}

void tst_UrlLabel::click()
{
    QFETCH(QString, url);
    QFETCH(bool, enabled);
    QFETCH(bool, opens);
    QList<QUrl> opened;
    // The lambda holds the local list by reference, so it must not be called once this function
    // has returned; cleanup() runs next and takes it away.
    DesktopOpen::setInterceptor([&](const QUrl &u) {
        opened.append(u);
        return true;
    });
    UrlLabel *label = placeLabel();
    label->setURL(url);
    label->setEnabled(enabled);

    // The click goes to the inner label, which covers the point a user would hit, and so tests the
    // way from there to the opening.
    QTest::mouseClick(lblText(*label), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(opened.size(), opens ? 1 : 0);
    if (opens)
        QCOMPARE(opened.first(), QUrl(url));
    // The tool tip shows the address in every row, also where a click opens nothing.
    QCOMPARE(lblText(*label)->toolTip(), url);
}

void tst_UrlLabel::absentKeysGiveDefaults()
{
    // Font and colours unlike the usual ones show that the defaults are taken from the parent and
    // are not fixed values.
    QFont font(QStringLiteral("Serif"), 13);
    m_form->setFont(font);
    QPalette palette = m_form->palette();
    palette.setColor(QPalette::Window, Qt::yellow);
    palette.setColor(QPalette::WindowText, Qt::darkGreen);
    m_form->setPalette(palette);

    // A local label with a parent: it is destroyed first and leaves the form's children, so the
    // form does not delete it again.
    UrlLabel label(PropertyBag(), m_form.get());
    QCOMPARE(label.URL(), QStringLiteral("explorer c:\\"));
    QCOMPARE(label.Caption(), QStringLiteral("URL Label"));
    QCOMPARE(label.Font(), m_form->font());
    QCOMPARE(label.BackColor(), QColor(Qt::yellow));
    QCOMPARE(label.NormTextColor(), QColor(Qt::darkGreen));
    QCOMPARE(label.HoverTextColor(), QColor(Qt::darkGreen));
    QVERIFY(!label.NormUnderline());
    QVERIFY(label.HoverUnderline());
    QVERIFY(label.Enabled());
    QVERIFY(label.CheckHover());
    QVERIFY(label.TimerSlot() != 0);
    QCOMPARE(look(label), (Look{false, QColor(Qt::darkGreen)}));
}

void tst_UrlLabel::storedPropertiesRoundTrip()
{
    UrlLabel placed(m_form.get());
    // A new label's address differs from the default for stored properties, which is why an
    // untouched label still writes its URL.
    QCOMPARE(placed.URL(), UrlLabel::kNewLabelUrl);
    PropertyBag fresh;
    placed.WriteProperties(fresh);
    QCOMPARE(fresh.keys(), QStringList{QStringLiteral("URL")}); // all else equals its default

    placed.setCaption(QStringLiteral("Write to us"));
    placed.setURL(QStringLiteral("mailto:team@kelvaro.example"));
    placed.setHoverTextColor(kHover);
    placed.setNormUnderline(true);
    placed.setCheckHover(false);
    PropertyBag bag;
    placed.WriteProperties(bag);
    // The comparison includes the order, which is that of writing: HoverTextColor comes first
    // although the caption was set first.
    QCOMPARE(bag.keys(), (QStringList{"HoverTextColor", "URL", "Caption", "NormUnderline", "CheckHover"}));

    UrlLabel stored(bag, m_form.get());
    QCOMPARE(stored.Caption(), QStringLiteral("Write to us"));
    QCOMPARE(stored.URL(), QStringLiteral("mailto:team@kelvaro.example"));
    QCOMPARE(stored.HoverTextColor(), kHover);
    QVERIFY(stored.NormUnderline());
    QVERIFY(!stored.CheckHover());
    QCOMPARE(look(stored).underline, true);
    // Hover tracking off in the stored properties: the label never took a slot.
    QCOMPARE(stored.TimerSlot(), 0);
    QCOMPARE(MurlTimer::ActiveCount(), 0);
}

void tst_UrlLabel::unusableStoredValueIsSkipped()
{
    PropertyBag bag;
    // A size cannot be read as a colour. The caption after it must still be taken, and the absent
    // URL must still get its default.
    bag.writeProperty(QStringLiteral("BackColor"), QSize(3, 4));
    bag.writeProperty(QStringLiteral("Caption"), QStringLiteral("Home page"));
    UrlLabel label(bag, m_form.get());
    QCOMPARE(label.Caption(), QStringLiteral("Home page"));
    QCOMPARE(label.URL(), UrlLabel::kDefaultUrl);
}

QTEST_MAIN(tst_UrlLabel)
#include "tst_urllabel.moc"
