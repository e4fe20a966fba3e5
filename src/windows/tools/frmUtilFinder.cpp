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

void frmUtil::createFinder()
{
    Frame1 = new QGroupBox(this);
    placeTwips(Frame1, 3480, 5220, 6360, 2520);
    auto combo = [this](int left, int width) {
        auto *c = placedTwips<QComboBox>(Frame1, left, 300, width, 315);
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setCompleter(nullptr);
        c->installEventFilter(this);
        c->lineEdit()->installEventFilter(this);
        return c;
    };
    Combo3 = combo(120, 2400);
    Combo2 = combo(2640, 3360);
    cmdFindDTC = placedTwips<QPushButton>(Frame1, 120, 720, 1800, 375);
    cmdFindDTC->setText(QStringLiteral("Find DTC"));
    cmdFindDTC->setToolTip(QStringLiteral("Find the DTC description"));
    lblDTC = placedTwips<QLabel>(Frame1, 120, 1200, 5880, 1200);
    lblDTC->setWordWrap(true);
    lblDTC->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblDTC->setText(QStringLiteral("Press \"Find DTC\" to search for DTC description."));
    Combo2->setEditText(QStringLiteral("Select DTC"));
    Frame1->installEventFilter(this);

    connect(Combo3, &QComboBox::activated, this, &frmUtil::Combo3_Click);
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
    Combo3->clear();
    const QChar letters[] = {u'A', u'B', u'C', u'P', u'U'};
    for (int i = 0; i < 5; ++i)
        Combo3->addItem(CodeFinder::filterEntry(letters[i], Lang[Text::CodeFilterEntries + i]));
    Combo3->setCurrentIndex(0);
    Combo2->clear();
    Combo2->setEditText(Lang[Text::SelectCodePrompt]);
    Combo2->setToolTip(Lang[Text::AllCodesTip]);
    LastFilterText = Combo3->currentText();
    if (m_codeListFilled)
        fillCodeList();
}

void frmUtil::fillCodeList()
{
    m_codeListFilled = true;
    Combo2->clear();
    Combo2->addItems(CodeFinder::entriesFromTable(CodeFinder::kAllCodes));
    Combo2->setCurrentIndex(-1);
    Combo2->setEditText(Lang[Text::SelectCodePrompt]);
    Shell::instance().loadControlPanel(); // its load fills CodeFinderCaption and CodesWord
    Frame1->setTitle(Lang[Text::CodeFinderCaption] + QStringLiteral(" ") + QString::number(Combo2->count())
                     + QStringLiteral(" ") + Lang[Text::CodesWord] + QStringLiteral(" :"));
}

void frmUtil::Combo3_Click()
{
    const QStringList list = CodeFinder::entriesFromTable(CodeFinder::filterLetter(Combo3->currentText()));
    EventPump::doEvents();
    Combo2->clear();
    Combo2->setEditText(Lang[Text::SelectCodePrompt]);
    lblDTC->setText(findPrompt());
    Combo2->addItems(list);
    Combo2->setCurrentIndex(-1);
    Combo2->setEditText(Lang[Text::SelectCodePrompt]);
    LastFilterText = Combo3->currentText();
}

void frmUtil::Combo3_KeyUp()
{
    Combo3->setEditText(LastFilterText);
}

void frmUtil::Combo2_KeyUp()
{
    Combo2->setCurrentIndex(-1);
    Combo2->setEditText(Lang[Text::SelectCodePrompt]);
    lblDTC->setText(findPrompt());
}

void frmUtil::cmdFindDTC_Click()
{
    if (Combo2->currentText() == Lang[Text::SelectCodePrompt]) {
        lblDTC->setText(findPrompt());
        MessageBox::show(Lang[Text::SelectCodeFirstMessage], MessageBox::Icon::Information);
        return;
    }
    const CodeFinder::EntryKeys keys = CodeFinder::parseEntry(Combo2->currentText());
    lblDTC->setText(GetDTCText(keys.dtc, keys.manufacturer, keys.language, keys.fuel));
}

bool frmUtil::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Frame1 && event->type() == QEvent::Show && !m_codeListFilled)
        fillCodeList();
    // The language list opens on the language it shows, not on its first entry.
    if (Combo1 && watched == Combo1->view() && event->type() == QEvent::Show) {
        const int shown = Combo1->findText(Combo1->currentText());
        if (shown >= 0) {
            Combo1->view()->setCurrentIndex(Combo1->model()->index(shown, Combo1->modelColumn()));
            Combo1->view()->scrollTo(Combo1->view()->currentIndex());
        }
    }
    if (event->type() == QEvent::KeyRelease) {
        if (Combo1 && (watched == Combo1 || watched == Combo1->lineEdit()))
            Combo1_KeyUp();
        else if (Combo3 && (watched == Combo3 || watched == Combo3->lineEdit()))
            Combo3_KeyUp();
        else if (Combo2 && (watched == Combo2 || watched == Combo2->lineEdit()))
            Combo2_KeyUp();
    }
    return MdiChild::eventFilter(watched, event);
}
