// The LED digit display: fitting a text to the places, the right-to-left drawing rule that keeps
// places without a glyph, the segments the glyphs light, the mark between two places and the
// large size.
#include "displays/LedReadout.h"

#include <QImage>
#include <QtTest>

class tst_LedDisplay : public QObject
{
    Q_OBJECT
private slots:
    void sixPlaceValue_data();
    void sixPlaceValue();
    void overflowAndFillAreTheDisplaysOwn();
    void sameTextAgainAfterAPlaceOrTheFormatChanged();
    void onlyRAndThePointLightTheDiagonal();
    void paintsTheLitSegments();
    void markBetweenTwoPlaces();
    void largeDisplayIsHalfAsBigAgain();
};

void tst_LedDisplay::sixPlaceValue_data()
{
    QTest::addColumn<QString>("before"); // the glyphs shown before the call
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("reset value") << "888888" << "0" << "XXXXX0";
    QTest::newRow("right-aligned") << "888888" << "12.5" << "XX12.5";
    QTest::newRow("minus and point") << "888888" << "-12.5" << "X-12.5";
    QTest::newRow("comma is the point") << "888888" << "12,50" << "X12.50";
    QTest::newRow("six digits fill it") << "888888" << "123456" << "123456";
    QTest::newRow("seven digits") << "888888" << "1234567" << "XXXERR";
    QTest::newRow("seven with sign and point") << "123456" << "-1234.5" << "XXXERR";
    QTest::newRow("empty") << "123456" << "" << "XXXXXX";
    QTest::newRow("blank code") << "123456" << "XXXXXX" << "XXXXXX";
    QTest::newRow("letter without glyph keeps its place") << "888888" << "12a4" << "XX1284";
    QTest::newRow("lower-case e keeps the 8") << "888888" << "e" << "XXXXX8";
    QTest::newRow("upper-case letters") << "888888" << "ERR" << "XXXERR";
}

void tst_LedDisplay::sixPlaceValue()
{
    QFETCH(QString, before);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    std::unique_ptr<LedReadout> display(LedReadout::valueDisplay());
    for (int place = 0; place < before.size(); ++place)
        display->setGlyph(place, before.at(place));
    display->draw(text);
    QCOMPARE(display->shown(), shown);
}

void tst_LedDisplay::overflowAndFillAreTheDisplaysOwn()
{
    // The same drawing rule under another display's format: four places, "XERR", "0" in front.
    LedReadout display(4);
    display.setFormat(LedFormat{4, QStringLiteral("XERR"), QLatin1Char('0')});
    display.draw(QStringLiteral("52"));
    QCOMPARE(display.shown(), QStringLiteral("0052"));
    display.draw(QStringLiteral("12345"));
    QCOMPARE(display.shown(), QStringLiteral("XERR"));

    // The plain format writes from the left and leaves the places beyond the text alone.
    LedReadout plain(5);
    plain.draw(QStringLiteral("12.3"));
    QCOMPARE(plain.shown(), QStringLiteral("12.38"));
}

void tst_LedDisplay::sameTextAgainAfterAPlaceOrTheFormatChanged()
{
    // The text drawn again redraws what changed since: a place set on its own, another format.
    std::unique_ptr<LedReadout> display(LedReadout::valueDisplay());
    display->draw(QStringLiteral("12.5"));
    display->setGlyph(5, QLatin1Char('8'));
    display->setGlyph(0, QLatin1Char('E'));
    display->draw(QStringLiteral("12.5"));
    QCOMPARE(display->shown(), QStringLiteral("XX12.5"));
    display->setFormat(LedFormat{6, QStringLiteral("XXXERR"), QLatin1Char('0')});
    display->draw(QStringLiteral("12.5"));
    QCOMPARE(display->shown(), QStringLiteral("0012.5"));
}

void tst_LedDisplay::onlyRAndThePointLightTheDiagonal()
{
    constexpr quint8 kMiddle = 1 << 6, kDiagonal = 1 << 7;
    QCOMPARE(LedGlyphs::segments(QLatin1Char('-')), kMiddle);
    QCOMPARE(LedGlyphs::segments(QLatin1Char('M')), kMiddle);
    QCOMPARE(LedGlyphs::segments(LedGlyphs::glyphFor(QLatin1Char(','))), kDiagonal);
    QCOMPARE(LedGlyphs::segments(QLatin1Char('X')), quint8(0));
    for (QChar c : QStringLiteral("0123456789EX-"))
        QVERIFY2(!(LedGlyphs::segments(c) & kDiagonal), qPrintable(QString(c)));
    QVERIFY(LedGlyphs::segments(QLatin1Char('R')) & kDiagonal);
}

void tst_LedDisplay::paintsTheLitSegments()
{
    // The middle bar's centre is lit for "-" and unlit for a blank place.
    LedReadout display(1);
    auto middle = [&] { return display.grab().toImage().pixelColor(15, 29); };
    display.draw(QStringLiteral("X"));
    const QColor unlit = middle();
    display.draw(QStringLiteral("-"));
    const QColor lit = middle();
    QVERIFY(lit.blue() > 200);
    QVERIFY(unlit.blue() < 100);
}

void tst_LedDisplay::markBetweenTwoPlaces()
{
    LedReadout plain(4);
    LedReadout marked(4);
    marked.setMark(1, LedReadout::Mark::Colon);
    QVERIFY(marked.width() > plain.width());
    QCOMPARE(marked.markState(), LedReadout::MarkState::Lit);

    // Lit, unlit and hidden dots each look different; the glyphs keep their places.
    marked.draw(QStringLiteral("0523"));
    const QImage lit = marked.grab().toImage();
    marked.setMarkState(LedReadout::MarkState::Unlit);
    const QImage unlit = marked.grab().toImage();
    marked.setMarkState(LedReadout::MarkState::Hidden);
    const QImage hidden = marked.grab().toImage();
    QVERIFY(lit != unlit && unlit != hidden && lit != hidden);
    marked.setMarkState(LedReadout::MarkState::Lit);
    QCOMPARE(marked.grab().toImage(), lit);
    QCOMPARE(marked.shown(), QStringLiteral("0523"));
}

void tst_LedDisplay::largeDisplayIsHalfAsBigAgain()
{
    LedReadout normal(3);
    LedReadout large(3, nullptr, LedReadout::Size::Large);
    QVERIFY(qAbs(large.height() - normal.height() * 3 / 2) <= 1);
    QVERIFY(qAbs(large.width() - normal.width() * 3 / 2) <= 1);
}

QTEST_MAIN(tst_LedDisplay)
#include "tst_leddisplay.moc"
