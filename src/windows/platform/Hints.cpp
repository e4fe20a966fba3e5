/*
 * Builds the numbered hints and information texts and shows them. ShowHint looks its number up in
 * the catalogue function hint(), records it in HintNumber, checks whether the user's settings
 * switch that hint off, and only then lays out and runs frmInfo. ShowInfo has no such switch: it
 * picks a text and passes it to a message box. Hint texts are put together anew at each call, so
 * they follow the current language and the captions that Shell can quote at that moment.
 */
#include "platform/Hints.h"

#include "common/ComposedText.h"
#include "common/General.h"
#include "platform/frmInfo.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/Shell.h"
#include "platform/WindowHelpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <optional>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kQuote = QStringLiteral("\"");
const QString kGeneral = QStringLiteral("General information !");

using Hint = frmInfo::Hint;

// The numeric value of a stored text: its leading number, 0 when it starts with none.
double numericValue(const QString &text)
{
    // Takes what a number begins with and ignores the rest: "1x" gives 1, ".5" gives 0.5, "abc"
    // and an empty text give 0. An exponent is not part of the pattern, so "1e3" gives 1, and
    // "1,5" gives 1 as well.
    static const QRegularExpression leading(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)"));
    const QRegularExpressionMatch m = leading.match(text);
    return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0;
}

// A caption of a loaded live-value window's control, or its design.
QString masterCaption(Shell::Quote button, const char *design)
{
    // The design caption stands in when Shell has nothing to quote for the button.
    return Shell::instance().quoted(button).value_or(QString::fromLatin1(design));
}

// The caption of the button that shows a live-value window's panel.
QString menueCaption()
{
    return LangOr(Text::MenuCaption, QStringLiteral("Menue"));
}

QString about(const QString &control)
{
    // With the English text, about("View") gives: Information about "View".
    return ComposedText::fill(LangOr(Text::InformationAboutTitle, QStringLiteral("Information about \"%1\"")),
                              {control});
}

// The catalogue; captions and texts it quotes are read now, the controls' captions from the
// controls themselves. The live-value windows' hints come from the master's slice: their English
// design where it has not been loaded.
std::optional<Hint> hint(int n)
{
    // Shared title of the hints that are not about one particular control.
    const QString general = LangOr(Text::GeneralInformationTitle, kGeneral);
    switch (n) {
    case 4:
        // The list fills the placeholders in order: %1 is the master button's caption, %2 the menu
        // button's. A translated text has to keep both numbers.
        return Hint{
            general,
            ComposedText::fill(LangOr(Text::MorePidsHint, QStringLiteral("You can select up to 16 Pids !") + kCrLf
                                                              + QStringLiteral("Press \"%1\" or \"%2\" for more !")),
                               {masterCaption(Shell::Quote::MasterButton, "Master"), menueCaption()}),
            true, 2};
    case 5:
        return Hint{about(LangOr(Text::ViewCaption, QStringLiteral("View"))),
                    LangOr(Text::ClickGraphHint, QStringLiteral("You can also click on the graph !")), true, 1};
    case 6: {
        // Unlike the button captions, this one has no design text to fall back on; without a label
        // to quote, the name in the hint is empty.
        const QString label = Shell::instance().quoted(Shell::Quote::SizeLabel).value_or(QString());
        return Hint{about(LangOr(Text::SizeCaption, QStringLiteral("Size"))),
                    ComposedText::fill(LangOr(Text::ClickLabelHint, QStringLiteral("You can also click on the label ,")
                                                                        + kCrLf + QStringLiteral("\"%1\"")),
                                       {label}),
                    true, 2};
    }
    case 7:
        return Hint{general,
                    LangOr(Text::ClosePriorityHint, QStringLiteral("If you want to begin scanning ,") + kCrLf
                                    + QStringLiteral("close all priority windows !")),
                    false, 2};
    // This hint and the next three take their text straight from the language table, with no
    // English wording given here as a substitute.
    case 8: return Hint{general, Lang[Text::PidNotSupportedHint], false, 2};
    case 9: return Hint{general, Lang[Text::ConnectFirstHint], false, 2};
    case 10: return Hint{general, Lang[Text::NoLiveValueWindowHint], false, 2};
    case 11: return Hint{general, Lang[Text::SimulationFinishedMessage], false, 1};
    case 12:
        return Hint{LangOr(Text::OutOfMemoryTitle, QStringLiteral("Out of memory !")),
                    LangOr(Text::ScanningCanceledHint, QStringLiteral("Scanning automatically canceld !")), false, 1};
    case 13:
        // The title and %2 in the text read the same Arrange caption, so the hint names the button
        // alike in both places.
        return Hint{about(masterCaption(Shell::Quote::ArrangeButton, "Arrange")),
                    ComposedText::fill(
                        LangOr(Text::MoveMasterHint, QStringLiteral("Move \"%1\" to start position ,") + kCrLf
                                                         + QStringLiteral("\"%2\" will arrange all other windows "
                                                                          "automatically !")),
                        {masterCaption(Shell::Quote::MasterButton, "Master"),
                         masterCaption(Shell::Quote::ArrangeButton, "Arrange")}),
                    true, 3};
    case 14:
        return Hint{LangOr(Text::NoValidProtocolTitle, QStringLiteral("No valid protocol found !")),
                    LangOr(Text::NoValidProtocolHint,
                           QStringLiteral("If the ELM327-Automatic detection don't work, use the Semi-Automatic "
                                          "or select the protocol manually !")),
                    true, 3};
    case 16:
        // Only the first part goes through fill(). The last line is joined on afterwards from the
        // press word, a space and the connect caption in quotes, so a percent sign in that caption
        // is not taken for a placeholder.
        return Hint{*Shell::instance().quoted(Shell::Quote::SearchStatus),
                    ComposedText::fill(LangOr(Text::SettingsSavedHint, QStringLiteral("Settings saved !") + kCrLf
                                                                           + QStringLiteral("Switch to \"%1\"")),
                                       {*Shell::instance().quoted(Shell::Quote::MainScreenButton)})
                        + kCrLf + Lang[Text::PressWord] + QStringLiteral(" ") + kQuote + Lang[Text::ConnectCaption]
                        + kQuote,
                    false, 3};
    case 17:
        return Hint{
            LangOr(Text::NoInterfaceFoundTitle, QStringLiteral("No interface found !")),
            LangOr(Text::TryManuallyHint, QStringLiteral("Try it manually and select your interface and COM-Port !")),
            false, 2};
    case 18:
        // The only hint that sets the fifth value of Hint, and the only one whose text asks a
        // question.
        return Hint{LangOr(Text::NoInterfaceFoundTitle, QStringLiteral("No interface found !")),
                    LangOr(Text::ExtendedSpeedsHint, QStringLiteral("Should I use ELM327 extended Baudrates ?") + kCrLf
                                    + QStringLiteral("This can take several minutes !")),
                    false, 3, true};
    // Numbers without a case, 15 among them, have no hint.
    default: return std::nullopt;
    }
}

} // namespace

void ShowHint(int n)
{
    // No caller passes a number outside the catalogue; such a number shows nothing.
    const std::optional<Hint> h = hint(n);
    // Leaving here keeps HintNumber at the last number that was in the catalogue.
    if (!h)
        return;
    // Set before the settings are read, so the number changes even if the hint is switched off and
    // no dialog appears. The catalogue ends at 18, so the cast to eight bits loses nothing.
    HintNumber = static_cast<quint8>(n);
    // Each hint has a setting of its own: hint 14 reads "InfoMessage14". Any number other than 0
    // switches the hint off; a missing entry, or a text that does not start with a number, lets it
    // show.
    if (numericValue(Settings::get(QStringLiteral("InfoMessage") + QString::number(n), QStringLiteral("0")))
        != 0)
        return;
    frmInfo &w = frmInfo::instance();
    // The hint must be laid out before exec(), which returns only when the dialog is closed.
    w.layOut(*h);
    w.exec();
}

void ShowInfo(int n)
{
    QString text;
    // The first eleven texts lie one after another in the language table, so 3 reads the entry
    // three places after InformationMessages. Entries put in between would shift them.
    if (n >= 0 && n <= 10)
        text = Lang[Text::InformationMessages + n];
    else if (n == 11)
        text = Lang[Text::LoggingFinishedMessage];
    else if (n == 12)
        text = Lang[Text::LoggingFinishedMessage] + kCrLf + Lang[Text::RecordLengthReachedMessage];
    else if (n == 13)
        text = Lang[Text::NoSensorTestsMessage];
    // Reached for every number: one that no branch above handles still opens the box, with an
    // empty text.
    MessageBox::show(text, MessageBox::Icon::Information, MessageBox::Buttons::Ok);
}
