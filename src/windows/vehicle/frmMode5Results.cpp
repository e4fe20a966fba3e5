// What the decoder reads of the oxygen sensors, as the oxygen-sensor window shows it: the sensors
// in the list, the tests' progress and each test's row and field.
#include "vehicle/frmMode5.h"

#include "common/General.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>

void frmMode5::forgetSensors()
{
    ProgressBar1->setValue(ProgressBar1->maximum());
    O2Sensor->clear();
    InitMode5Grid();
    UpdateTIDSupported();
}

void frmMode5::showConnectPrompt()
{
    O2Sensor->clear();
    const QString quote = QStringLiteral("\"");
    O2Sensor->setEditText(Lang[Text::PleasePressWords] + QStringLiteral(" ") + quote + Lang[Text::ConnectCaption]
                          + quote + QStringLiteral(" ") + Lang[Text::ToReadSensorsWords]);
    InitMode5Grid();
    UpdateTIDSupported();
}

void frmMode5::showSensorPrompt(const QString &prompt)
{
    O2Sensor->setEditText(prompt);
}

void frmMode5::addSensors(const QList<QPair<QString, int>> &sensors)
{
    // The first item put into an empty list would become its choice and replace the prompt.
    const bool chosen = O2Sensor->currentIndex() >= 0;
    const QString shown = O2Sensor->currentText();
    for (const auto &[name, number] : sensors)
        O2Sensor->addItem(name, number); // the entry knows its sensor number
    if (!chosen && O2Sensor->currentIndex() >= 0) {
        O2Sensor->setCurrentIndex(-1);
        O2Sensor->setEditText(shown);
    }
}

void frmMode5::startTestProgress(int count)
{
    ProgressBar1->setMaximum(count + 1);
    ProgressBar1->setValue(1);
}

void frmMode5::clearTestProgress()
{
    ProgressBar1->setValue(0);
}

void frmMode5::showTestResult(int tid, const QStringList &results)
{
    MSFlexGrid1->setText(tid, 2, Lang[Text::SensorResultYes]);
    if (ProgressBar1->value() < ProgressBar1->maximum())
        ProgressBar1->setValue(ProgressBar1->value() + 1);
    for (int column = 3; column <= 5; ++column)
        MSFlexGrid1->setText(tid, column, results[column - 3]);
    resultField(tid)->setText(MSFlexGrid1->text(tid, 3));
}
