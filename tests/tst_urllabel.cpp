// The hyperlink label: shared hover timer and its slots, the hover rectangle, clicks, stored properties.
#include "frame/MurlTimer.h"
#include "frame/UrlLabel.h"
#include "platform/DesktopOpen.h"
#include "platform/PropertyBag.h"

#include <QCursor>
#include <QLabel>
#include <QUrl>
#include <QtTest>
#include <memory>

namespace {

struct Look {
    bool underline;
    QColor colour;
    bool operator==(const Look &) const = default;
};

QLabel *lblText(UrlLabel &label)
{
    return label.findChild<QLabel *>(QStringLiteral("lblText"));
}

Look look(UrlLabel &label)
{
    QLabel *inner = lblText(label);
    return {inner->font().underline(), inner->palette().color(QPalette::Active, QPalette::WindowText)};
}

const QColor kNorm(Qt::blue);
const QColor kHover(Qt::red);

} // namespace

class tst_UrlLabel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void slotsAreReusedAndTimerRunsWhileRegistered();
    void unregisterOfNoLabelChangesNothing();
    void disablingUnregistersAndShowsNormalLook();
    void hoverOnlyStrictlyInside_data();
    void hoverOnlyStrictlyInside();
    void sharedTimerDrivesHover();
    void click_data();
    void click();
    void absentKeysGiveDefaults();
    void storedPropertiesRoundTrip();
    void unusableStoredValueIsSkipped();

private:
    std::unique_ptr<QWidget> m_form;
    UrlLabel *placeLabel(); // a shown label at a known place, blue text, red and underlined on hover
};

void tst_UrlLabel::init()
{
    m_form = std::make_unique<QWidget>();
    m_form->setGeometry(100, 100, 300, 200);
    QVERIFY(MurlTimer::ActiveCount() == 0);
}

void tst_UrlLabel::cleanup()
{
    m_form.reset();
    DesktopOpen::setInterceptor({});
    QCOMPARE(MurlTimer::ActiveCount(), 0);
    QVERIFY(!MurlTimer::TimerRunning());
}

UrlLabel *tst_UrlLabel::placeLabel()
{
    auto *label = new UrlLabel(m_form.get());
    label->setGeometry(20, 30, 80, 20);
    label->setNormTextColor(kNorm);
    label->setHoverTextColor(kHover);
    m_form->show();
    if (!QTest::qWaitForWindowExposed(m_form.get()))
        qWarning("form not exposed");
    return label;
}

void tst_UrlLabel::slotsAreReusedAndTimerRunsWhileRegistered()
{
    QVERIFY(!MurlTimer::TimerRunning());
    auto a = std::make_unique<UrlLabel>();
    auto b = std::make_unique<UrlLabel>();
    QCOMPARE(a->TimerSlot(), 1);
    QCOMPARE(b->TimerSlot(), 2);
    QCOMPARE(MurlTimer::ActiveCount(), 2);
    QVERIFY(MurlTimer::TimerRunning());
    const int slotCount = MurlTimer::SlotCount();

    a.reset();
    QCOMPARE(MurlTimer::LabelAt(1), nullptr);
    QVERIFY(MurlTimer::TimerRunning());

    UrlLabel c;
    QCOMPARE(c.TimerSlot(), 1);
    QCOMPARE(MurlTimer::LabelAt(1), &c);
    b.reset();
    QCOMPARE(MurlTimer::SlotCount(), slotCount);
    QVERIFY(MurlTimer::TimerRunning());

    c.setCheckHover(false);
    QCOMPARE(c.TimerSlot(), 0);
    QVERIFY(!MurlTimer::TimerRunning());
    QCOMPARE(MurlTimer::SlotCount(), slotCount);
}

void tst_UrlLabel::unregisterOfNoLabelChangesNothing()
{
    UrlLabel a;
    auto b = std::make_unique<UrlLabel>();
    const int emptied = b->TimerSlot();
    b.reset();

    for (int slot : {0, -1, MurlTimer::SlotCount() + 1, emptied})
        MurlTimer::UnregisterLabel(slot);
    QCOMPARE(MurlTimer::ActiveCount(), 1);
    QVERIFY(MurlTimer::TimerRunning());
    QCOMPARE(MurlTimer::LabelAt(a.TimerSlot()), &a);
}

void tst_UrlLabel::disablingUnregistersAndShowsNormalLook()
{
    UrlLabel *label = placeLabel();
    QCursor::setPos(label->mapToGlobal(QPoint(10, 10)));
    label->TimerProc();
    QCOMPARE(look(*label), (Look{true, kHover}));

    label->setEnabled(false);
    QCOMPARE(label->TimerSlot(), 0);
    QCOMPARE(look(*label), (Look{false, kNorm}));
    QVERIFY(!MurlTimer::TimerRunning());

    label->setEnabled(true);
    const int slot = label->TimerSlot();
    QVERIFY(slot != 0);
    QVERIFY(MurlTimer::TimerRunning());
    label->setEnabled(true);
    label->setCheckHover(true);
    QCOMPARE(label->TimerSlot(), slot);
    QCOMPARE(MurlTimer::ActiveCount(), 1);
}

void tst_UrlLabel::hoverOnlyStrictlyInside_data()
{
    // Offsets from the label's top-left corner; the label is 80 x 20.
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("hover");
    QTest::newRow("left edge") << QPoint(0, 10) << false;
    QTest::newRow("top edge") << QPoint(10, 0) << false;
    QTest::newRow("one in from the top left") << QPoint(1, 1) << true;
    QTest::newRow("last pixel") << QPoint(79, 19) << true;
    QTest::newRow("just right of it") << QPoint(80, 10) << false;
    QTest::newRow("just below it") << QPoint(10, 20) << false;
    QTest::newRow("far away") << QPoint(-50, -50) << false;
}

void tst_UrlLabel::hoverOnlyStrictlyInside()
{
    QFETCH(QPoint, offset);
    QFETCH(bool, hover);
    UrlLabel *label = placeLabel();
    const QPoint global = label->mapToGlobal(offset);
    QCursor::setPos(global);
    QCOMPARE(QCursor::pos(), global);
    label->TimerProc();
    QCOMPARE(look(*label), (hover ? Look{true, kHover} : Look{false, kNorm}));
}

void tst_UrlLabel::sharedTimerDrivesHover()
{
    UrlLabel *label = placeLabel();
    QCursor::setPos(label->mapToGlobal(QPoint(10, 10)));
    QTRY_COMPARE_WITH_TIMEOUT(look(*label), (Look{true, kHover}), 2000);
    QCursor::setPos(label->mapToGlobal(QPoint(-10, -10)));
    QTRY_COMPARE_WITH_TIMEOUT(look(*label), (Look{false, kNorm}), 2000);
}

void tst_UrlLabel::click_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("opens");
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
    DesktopOpen::setInterceptor([&](const QUrl &u) {
        opened.append(u);
        return true;
    });
    UrlLabel *label = placeLabel();
    label->setURL(url);
    label->setEnabled(enabled);

    QTest::mouseClick(lblText(*label), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(opened.size(), opens ? 1 : 0);
    if (opens)
        QCOMPARE(opened.first(), QUrl(url));
    QCOMPARE(lblText(*label)->toolTip(), url);
}

void tst_UrlLabel::absentKeysGiveDefaults()
{
    QFont font(QStringLiteral("Serif"), 13);
    m_form->setFont(font);
    QPalette palette = m_form->palette();
    palette.setColor(QPalette::Window, Qt::yellow);
    palette.setColor(QPalette::WindowText, Qt::darkGreen);
    m_form->setPalette(palette);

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
    bag.writeProperty(QStringLiteral("BackColor"), QSize(3, 4));
    bag.writeProperty(QStringLiteral("Caption"), QStringLiteral("Home page"));
    UrlLabel label(bag, m_form.get());
    QCOMPARE(label.Caption(), QStringLiteral("Home page"));
    QCOMPARE(label.URL(), UrlLabel::kDefaultUrl);
}

QTEST_MAIN(tst_UrlLabel)
#include "tst_urllabel.moc"
