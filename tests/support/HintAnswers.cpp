#include "support/HintAnswers.h"

#include "platform/frmInfo.h"
#include "platform/Hints.h"

#include <QPushButton>

HintAnswers::HintAnswers()
{
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (frmInfo::isLoaded() && frmInfo::instance().isVisible()) {
            hints << HintNumber;
            frmInfo::instance().okButton->click();
        }
    });
    m_timer.start(5);
}
