// The shop, user, customer and vehicle fields with their frames and captions, shared by the text
// report window and the report header dialog, laid out at the top of their window.
#pragma once

#include "platform/ReportTexts.h"
#include "tools/reports/ReportData.h"

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

class HeaderFields
{
public:
    explicit HeaderFields(QWidget *window);

    // Captions from the "PRINT" texts, ShopInfoCaption on, each followed by " :".
    void setCaptions();
    ReportHeader values() const;
    // Customer name, brand, model, plate, year and engine, in that order.
    std::array<QLineEdit *, 6> customerFields() const;

    QGroupBox *shopGroup = nullptr, *fmeCustomer = nullptr;
    QLabel *shopNameLabel = nullptr, *userLabel = nullptr, *customerNameLabel = nullptr, *brandLabel = nullptr,
           *modelLabel = nullptr, *lbPlate = nullptr, *lblYear = nullptr, *engineLabel = nullptr;
    QLineEdit *txtShop = nullptr, *txtUser = nullptr, *txtCustName = nullptr, *txtBrand = nullptr,
              *txtModel = nullptr, *txtLicense = nullptr, *txtYear = nullptr, *txtEngine = nullptr;

    // The "PRINT" texts of the report windows.
    static constexpr int kTextsFirst = ReportTexts::kFirst, kTextsLast = ReportTexts::kLast;

    // Where the window's own controls may start, in twips from its top.
    static constexpr int kBottomTwips = 3960;
};
