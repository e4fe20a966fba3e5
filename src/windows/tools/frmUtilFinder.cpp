// The utilities window's code-text finder: a filter by code letter, the list of the code table's
// records and the description of the chosen entry.
#include "tools/frmUtil.h"

#include "common/General.h"
#include "obd/CodeFinder.h"
#include "obd/DTCText.h"
#include "platform/EventPump.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"

#include <QComboBox>
#include <QAbstractItemView>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The controls carry fixed English texts until loadFinder puts in those of the chosen language.
// The code list stays empty here: eventFilter has it filled when the group is first shown.
void frmUtil::createFinder()
{
    codeFinderGroup = new QGroupBox(this);
    placeTwips(codeFinderGroup, 3480, 5220, 6360, 2520);
    auto combo = [this](int left, int width) {
        auto *c = placedTwips<QComboBox>(codeFinderGroup, left, 300, width, 315);
        // Editable, so that the field can show a text that is no entry, such as the prompt.
        // NoInsert keeps Enter from adding what was typed, and without a completer typing doesn't
        // complete to a matching entry.
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setCompleter(nullptr);
        c->installEventFilter(this);
        c->lineEdit()->installEventFilter(this);
        return c;
    };
    codeFilterCombo = combo(120, 2400);
    codeListCombo = combo(2640, 3360);
    cmdFindDTC = placedTwips<QPushButton>(codeFinderGroup, 120, 720, 1800, 375);
    cmdFindDTC->setText(QStringLiteral("Find DTC"));
    cmdFindDTC->setToolTip(QStringLiteral("Find the DTC description"));
    lblDTC = placedTwips<QLabel>(codeFinderGroup, 120, 1200, 5880, 1200);
    lblDTC->setWordWrap(true);
    lblDTC->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblDTC->setText(QStringLiteral("Press \"Find DTC\" to search for DTC description."));
    codeListCombo->setEditText(QStringLiteral("Select DTC"));
    codeFinderGroup->installEventFilter(this);

    // activated comes only from a user's choice, so loadFinder can set the index without running
    // the filter.
    connect(codeFilterCombo, &QComboBox::activated, this, &frmUtil::codeFilterCombo_Click);
    connect(cmdFindDTC, &QPushButton::clicked, this, &frmUtil::cmdFindDTC_Click);
}

QString frmUtil::findPrompt() const
{
    const QString quote = QStringLiteral("\"");
    return Lang[Text::PressWord] + QStringLiteral(" ") + quote + Lang[Text::FindCodeCaption] + quote
           + QStringLiteral(" ") + Lang[Text::ToSearchCodeWords];
}

void frmUtil::loadFinder()
{
    cmdFindDTC->setText(Lang[Text::FindCodeCaption]);
    cmdFindDTC->setToolTip(Lang[Text::FindCodeTip]);
    lblDTC->setText(findPrompt());
    codeFilterCombo->clear();
    const QChar letters[] = {u'A', u'B', u'C', u'P', u'U'};
    // The captions follow one another in Lang in the order of the letters: i = 3 pairs P with
    // CodeFilterEntries + 3.
    for (int i = 0; i < 5; ++i)
        codeFilterCombo->addItem(CodeFinder::filterEntry(letters[i], Lang[Text::CodeFilterEntries + i]));
    codeFilterCombo->setCurrentIndex(0);
    codeListCombo->clear();
    codeListCombo->setEditText(Lang[Text::SelectCodePrompt]);
    codeListCombo->setToolTip(Lang[Text::AllCodesTip]);
    LastFilterText = codeFilterCombo->currentText();
    // The clear above emptied the list, so one already filled is read again; otherwise the first
    // show does it.
    if (m_codeListFilled)
        fillCodeList();
}

void frmUtil::fillCodeList()
{
    // Set before the work, so that a Show event arriving during it doesn't start a second fill.
    m_codeListFilled = true;
    codeListCombo->clear();
    codeListCombo->addItems(CodeFinder::entriesFromTable(CodeFinder::kAllCodes));
    // Adding to an empty combo selects its first entry. Dropping that selection empties the field,
    // so the prompt has to be written after it.
    codeListCombo->setCurrentIndex(-1);
    codeListCombo->setEditText(Lang[Text::SelectCodePrompt]);
    Shell::instance().loadControlPanel(); // its load fills CodeFinderCaption and CodesWord
    // The count is that of all codes: codeFilterCombo_Click shortens the list but leaves the title
    // alone.
    codeFinderGroup->setTitle(Lang[Text::CodeFinderCaption] + QStringLiteral(" ")
                              + QString::number(codeListCombo->count()) + QStringLiteral(" ") + Lang[Text::CodesWord]
                              + QStringLiteral(" :"));
}

void frmUtil::codeFilterCombo_Click()
{
    // Read before the pending events run, so the entries belong to the filter as it was chosen.
    // The list is cleared after those events, which replaces whatever they left in it.
    const QStringList list = CodeFinder::entriesFromTable(CodeFinder::filterLetter(codeFilterCombo->currentText()));
    EventPump::doEvents();
    codeListCombo->clear();
    codeListCombo->setEditText(Lang[Text::SelectCodePrompt]);
    lblDTC->setText(findPrompt());
    codeListCombo->addItems(list);
    codeListCombo->setCurrentIndex(-1);
    codeListCombo->setEditText(Lang[Text::SelectCodePrompt]);
    LastFilterText = codeFilterCombo->currentText();
}

void frmUtil::codeFilterCombo_KeyUp()
{
    // The key has already changed the field; writing back the last chosen entry undoes that, so
    // typing can't become a filter of its own.
    codeFilterCombo->setEditText(LastFilterText);
}

void frmUtil::codeListCombo_KeyUp()
{
    codeListCombo->setCurrentIndex(-1);
    codeListCombo->setEditText(Lang[Text::SelectCodePrompt]);
    lblDTC->setText(findPrompt());
}

void frmUtil::cmdFindDTC_Click()
{
    // The text is compared and not the index, since the text is what parseEntry gets.
    if (codeListCombo->currentText() == Lang[Text::SelectCodePrompt]) {
        lblDTC->setText(findPrompt());
        MessageBox::show(Lang[Text::SelectCodeFirstMessage], MessageBox::Icon::Information);
        return;
    }
    const CodeFinder::EntryKeys keys = CodeFinder::parseEntry(codeListCombo->currentText());
    lblDTC->setText(GetDTCText(keys.dtc, keys.manufacturer, keys.language, keys.fuel));
}

bool frmUtil::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == codeFinderGroup && event->type() == QEvent::Show && !m_codeListFilled)
        fillCodeList();
    // The language list opens on the language it shows, not on its first entry.
    if (languageCombo && watched == languageCombo->view() && event->type() == QEvent::Show) {
        const int shown = languageCombo->findText(languageCombo->currentText());
        if (shown >= 0) {
            languageCombo->view()->setCurrentIndex(languageCombo->model()->index(shown, languageCombo->modelColumn()));
            languageCombo->view()->scrollTo(languageCombo->view()->currentIndex());
        }
    }
    // createFinder installs the filter on each combo before its member is assigned, so the members
    // are tested before lineEdit() is called through them.
    if (event->type() == QEvent::KeyRelease) {
        if (languageCombo && (watched == languageCombo || watched == languageCombo->lineEdit()))
            languageCombo_KeyUp();
        else if (codeFilterCombo && (watched == codeFilterCombo || watched == codeFilterCombo->lineEdit()))
            codeFilterCombo_KeyUp();
        else if (codeListCombo && (watched == codeListCombo || watched == codeListCombo->lineEdit()))
            codeListCombo_KeyUp();
    }
    return MdiChild::eventFilter(watched, event);
}
