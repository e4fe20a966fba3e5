/*
 * Builds the two frames of labelled input fields at fixed places in a given window and hands out
 * what was typed in them. The constructor creates the controls without captions, and setCaptions
 * fills these from Lang, so it can run again for another language. values reads the fields as they
 * stand, unchecked.
 */
#include "tools/reports/HeaderFields.h"

#include "common/General.h"
#include "platform/MdiChild.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int kFieldLeft = 1680;
constexpr int kFieldWidth = 3240;
constexpr int kRowHeight = 315;

void row(QGroupBox *frame, int top, QLabel *&label, QLineEdit *&field)
{
    label = placedTwips<QLabel>(frame, 120, top, kFieldLeft - 180, kRowHeight);
    field = placedTwips<QLineEdit>(frame, kFieldLeft, top, kFieldWidth, kRowHeight);
}

QString colonCaption(int text)
{
    return Lang[text] + QStringLiteral(" :");
}

} // namespace

HeaderFields::HeaderFields(QWidget *window)
{
    shopGroup = placedTwips<QGroupBox>(window, 120, 120, 5160, 1095);
    row(shopGroup, 300, shopNameLabel, txtShop);
    row(shopGroup, 690, userLabel, txtUser);
    fmeCustomer = placedTwips<QGroupBox>(window, 120, 1320, 5160, 2535);
    // Addresses of the members, because row creates the controls and assigns them.
    QLabel **labels[] = {&customerNameLabel, &brandLabel, &modelLabel, &lbPlate, &lblYear, &engineLabel};
    QLineEdit **fields[] = {&txtCustName, &txtBrand, &txtModel, &txtLicense, &txtYear, &txtEngine};
    // The last row starts at 300 + 5 * 360 = 2100 and ends at 2415, inside the frame's 2535.
    for (int i = 0; i < 6; ++i)
        row(fmeCustomer, 300 + i * 360, *labels[i], *fields[i]);
}

void HeaderFields::setCaptions()
{
    shopGroup->setTitle(colonCaption(Text::ShopInfoCaption));
    shopNameLabel->setText(colonCaption(Text::ShopNameCaption));
    userLabel->setText(colonCaption(Text::UserCaption));
    fmeCustomer->setTitle(colonCaption(Text::CustomerInfoCaption));
    QLabel *labels[] = {customerNameLabel, brandLabel, modelLabel, lbPlate, lblYear, engineLabel};
    for (int i = 0; i < 6; ++i)
        labels[i]->setText(colonCaption(Text::CustomerFieldCaptions + i));
}

ReportHeader HeaderFields::values() const
{
    // Every member is a QString, so a swapped pair would still compile; the order must stay that
    // of ReportHeader.
    return {txtShop->text(),  txtUser->text(),    txtCustName->text(), txtBrand->text(),
            txtModel->text(), txtLicense->text(), txtYear->text(),     txtEngine->text()};
}

std::array<QLineEdit *, 6> HeaderFields::customerFields() const
{
    return {txtCustName, txtBrand, txtModel, txtLicense, txtYear, txtEngine};
}
