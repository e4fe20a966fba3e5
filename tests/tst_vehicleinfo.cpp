// The vehicle information window: the chained lists over the vehicle table, the delivered table
// itself and the model years, the connection snapshot and the supported-PID text, saving into the
// support table and deleting from it, the manual entry dialog and its key filter, and the opening
// button's refusal.
#include "common/General.h"
#include "frame/frmMain.h"
#include "frame/frmMDI.h"
#include "link/LinkState.h"
#include "obd/ObdState.h"
#include "platform/DbfTable.h"
#include "platform/Settings.h"
#include "support/TestEnvironment.h"
#include "vehicle/frmEingabeManu.h"
#include "vehicle/frmOBDInfo.h"
#include "vehicle/SupportTable.h"
#include "vehicle/VehicleTable.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QSet>
#include <QRegularExpression>
#include <QHash>
#include <QMap>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <set>
#include <tuple>

namespace {

QStringList items(const QComboBox *list)
{
    QStringList all;
    for (int i = 0; i < list->count(); ++i)
        all.append(list->itemText(i));
    return all;
}

// A row of the delivered vehicle table, its engine in words.
struct VehicleRow
{
    QString make, model, engine, ecu;
    QStringList words() const { return engine.split(QLatin1Char(' ')); }
    QString where() const { return make + QLatin1Char('/') + model + QLatin1Char('/') + engine; }
};

QList<VehicleRow> vehicleRows(const QString &path)
{
    DbfTable table;
    if (!table.open(path))
        return {};
    QList<VehicleRow> all;
    for (const DbfRow &row : table.rows().value_or(QList<DbfRow>()))
        all.append({row.value(QStringLiteral("MARKE")), row.value(QStringLiteral("MODELL")),
                    row.value(QStringLiteral("TYP")), row.value(QStringLiteral("ECUNUMBER"))});
    return all;
}

QSet<QString> wordSet(const QStringList &words) { return QSet<QString>(words.begin(), words.end()); }

// Words of an engine that say its layout.
const QSet<QString> kLayouts{"V4", "V6", "V8", "V10", "V12", "VR6", "W8", "W12", "W16", "I3", "I4", "I5", "I6",
                             "H4", "H6", "FLAT-4", "FLAT-6"};
// Names a coded row of the same engine leaves out: the family's name of several engines, the fuel.
const QSet<QString> kFamilyWords{"VORTEC", "DIESEL"};
// Words that make another engine of the same size, not the same engine with its code.
const QSet<QString> kVariantWords{"TURBO", "BITURBO", "SUPERCHARGED", "SC", "HYBRID", "MHEV", "PHEV",
                                  "GT", "ST", "RS", "R", "S", "AMG", "SRT", "SRT8", "SPORT"};
// Diesel engines: by their controller's label, or by a word of their own.
const QSet<QString> kDieselWords{"TDI", "HDI", "DCI", "CDI", "CRDI", "CDTI", "TDCI", "MULTIJET", "JTD", "JTDM",
                                 "CRD", "D-4D", "BLUEHDI", "DIESEL", "DURAMAX", "CUMMINS", "POWERSTROKE",
                                 "ECODIESEL", "SDI", "ECOBLUE", "BLUETEC", "TDDI"};
bool isDiesel(const VehicleRow &row)
{
    return row.ecu.contains(QLatin1String("DIESEL")) || row.ecu.contains(QLatin1String("EDC"))
        || row.ecu.contains(QLatin1String("CDI")) || wordSet(row.words()).intersects(kDieselWords);
}

// Whether two model names are one name with words around it, each side's words added by one of
// them only: "VW CADDY" and "CADDY 2K", "C5" and "C5 II"; not "S4 B6" and "S4 B7".
bool oneNameWithWordsAround(const QString &first, const QString &second)
{
    const QStringList a = first.split(QLatin1Char(' ')), b = second.split(QLatin1Char(' '));
    qsizetype run = 0, atA = 0, atB = 0; // the longest run of words both names hold
    for (qsizetype i = 0; i < a.size(); ++i) {
        for (qsizetype j = 0; j < b.size(); ++j) {
            qsizetype k = 0;
            while (i + k < a.size() && j + k < b.size() && a[i + k] == b[j + k])
                ++k;
            if (k > run)
                std::tie(run, atA, atB) = std::tuple(k, i, j);
        }
    }
    const bool bothBefore = atA > 0 && atB > 0;
    const bool bothAfter = atA + run < a.size() && atB + run < b.size();
    return run > 0 && !bothBefore && !bothAfter;
}

// The user picks text in list and the list's click handler runs.
void choose(QComboBox *list, const QString &text, void (frmOBDInfo::*handler)())
{
    list->setEditText(text);
    (frmOBDInfo::instance().*handler)();
}

// A vehicle from the table with every list chosen and location 7.
void fillEveryList(frmOBDInfo &w)
{
    choose(w.Combo2, QStringLiteral("TOYOTA"), &frmOBDInfo::Combo2_Click);
    choose(w.Combo4, QStringLiteral("YARIS"), &frmOBDInfo::Combo4_Click);
    choose(w.Combo5, QStringLiteral("1.3 2SZ-FE"), &frmOBDInfo::Combo5_Click);
    choose(w.Combo6, QStringLiteral("DENSO ECM"), &frmOBDInfo::Combo6_Click);
    choose(w.Combo3, QStringLiteral("2004"), &frmOBDInfo::Combo3_Click);
    choose(w.Combo7, Lang[355], &frmOBDInfo::Combo7_Click);
    w.Label1_Click(7);
}

// Answers the manual entry dialog once it is shown: types entry (if any) and presses OK, or
// presses the close button.
void answerManualEntry(const QString &entry, bool ok = true)
{
    QTimer::singleShot(0, [entry, ok] {
        frmEingabeManu &dialog = frmEingabeManu::instance();
        if (!entry.isNull())
            dialog.Text1->setText(entry);
        (ok ? dialog.OKButton : dialog.CancelButton)->click();
    });
}

} // namespace

class tst_VehicleInfo : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void snapshot_data();
    void snapshot();
    void supportedPids_data();
    void supportedPids();

    void chainedLists();
    void typedMakeWithoutRows();
    void deliveredVehicleTable();
    void oneRowPerCar();
    void engineCodesNameOneSize();
    void modelYears_data();
    void modelYears();
    void saveAddsOneRecord();
    void typedListTextsAreCheckedBeforeSaving();
    void failedSaveKeepsTheEntries();
    void saveInEveryLanguage_data();
    void saveInEveryLanguage();
    void deleteSelected_data();
    void deleteSelected();
    void deleteRefusals();
    void deleteAll();

    void manualEntryThroughTheMakeList();
    void manualEntryKeys();
    void openingRefusedWithoutProtocol();

private:
    void addRecords(int n);
    QByteArray supportFileBytes() const;
    std::unique_ptr<TestEnvironment> env;
};

void tst_VehicleInfo::init()
{
    env = std::make_unique<TestEnvironment>();
    frmMDI::instance();
    PIDSupported.fill(false);
    SelIF = 1;
    ChipIdReply = QStringLiteral("ELM327v1.5");
    Link::instance().setPanelText(Link::stbLineFeed, QStringLiteral("ISO15765-4(CAN11/500)"));
    frmMain::instance().lblOBD->setText(QStringLiteral("EOBD (Europe)"));
}

void tst_VehicleInfo::cleanup()
{
    env.reset();
    ChipIdReply.clear();
    ManualInput.clear();
}

void tst_VehicleInfo::snapshot_data()
{
    QTest::addColumn<int>("selIf");
    QTest::addColumn<QString>("chip");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("interface");
    QTest::addColumn<QString>("protocol");
    QTest::newRow("ELM320") << 0 << "ELM320v2.0" << "" << "ELM320v2.0" << "PWM";
    QTest::newRow("ELM323") << 0 << "ELM323v2.0" << "" << "ELM323v2.0" << "ISO";
    QTest::newRow("ELM327") << 1 << "ELM327v1.5" << "" << "ELM327v1.5-MULTI" << "PANEL";
    QTest::newRow("mOByDic") << 2 << "" << "12" << "OE90C2800v12" << "PANEL";
    QTest::newRow("mOByDic without version") << 2 << "" << "" << "OE90C2800v" << "PANEL";
}

void tst_VehicleInfo::snapshot()
{
    QFETCH(int, selIf);
    QFETCH(QString, chip);
    QFETCH(QString, version);
    QFETCH(QString, interface);
    QFETCH(QString, protocol);
    const auto s = connectionSnapshot(selIf, chip, QStringLiteral("2800"), version, QStringLiteral("PANEL"));
    QVERIFY(s);
    QCOMPARE(s->interface, interface);
    QCOMPARE(s->protocol, protocol);
    QVERIFY(!connectionSnapshot(3, chip, {}, {}, {}));
}

void tst_VehicleInfo::supportedPids_data()
{
    QTest::addColumn<QList<int>>("pids");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << QList<int>{} << "00000000000000000000";
    QTest::newRow("01 03 04 05 0C") << QList<int>{1, 3, 4, 5, 0x0C} << "B8100000000000000000";
    QTest::newRow("20 like any other bit") << QList<int>{0x20} << "00000001000000000000";
    QTest::newRow("50 is the last") << QList<int>{0x50, 0x51} << "00000000000000000001";
}

void tst_VehicleInfo::supportedPids()
{
    QFETCH(QList<int>, pids);
    QFETCH(QString, text);
    std::array<bool, 257> supported{};
    for (int pid : pids)
        supported[pid] = true;
    QCOMPARE(supportedPidText(supported), text);
}

void tst_VehicleInfo::chainedLists()
{
    frmOBDInfo &w = frmOBDInfo::instance();
    QCOMPARE(w.Text8->text(), QStringLiteral("ELM327v1.5-MULTI"));
    QCOMPARE(w.Text10->text(), QStringLiteral("ISO15765-4(CAN11/500)"));
    QCOMPARE(w.Text9->text(), QStringLiteral("EOBD (Europe)"));
    QVERIFY(!w.Command1->isEnabled() && w.Command2->isHidden());
    QVERIFY(w.Combo2->isEnabled() && !w.Combo4->isEnabled() && !w.Combo6->isEnabled());

    // Every make once, after the manual entry item, however often the lists were reset.
    w.ComboINI();
    w.ComboINI();
    const QStringList makes = items(w.Combo2);
    QCOMPARE(makes.first(), Lang[353]);
    QCOMPARE(makes.size(), VehicleTable::makes().size() + 1);
    QCOMPARE(makes.count(QStringLiteral("VW")), 1);
    QVERIFY(makes.contains(QStringLiteral("LAND ROVER")) && makes.contains(QStringLiteral("ALFA ROMEO")));
    QCOMPARE(makes.mid(1), [&] { QStringList s = makes.mid(1); s.sort(); return s; }());
    // A car of this year or the next model year is chosen from the list, not typed.
    const QStringList years = items(w.Combo3);
    QCOMPARE(years.first(), QStringLiteral("1990"));
    QVERIFY(years.contains(QStringLiteral("2018")));
    QCOMPARE(years.last(), QString::number(QDate::currentDate().year() + 1));
    QCOMPARE(items(w.Combo7), (QStringList{Lang[355], Lang[356]}));

    choose(w.Combo2, QStringLiteral("VW"), &frmOBDInfo::Combo2_Click);
    QVERIFY(w.Combo4->isEnabled());
    const QStringList models = items(w.Combo4);
    QCOMPARE(models.mid(0, 2), (QStringList{Lang[353], Lang[354]}));
    QCOMPARE(models.count(QStringLiteral("GOLF IV")), 1);
    QVERIFY(!models.contains(QStringLiteral("COROLLA")));
    QVERIFY(w.filled(w.Combo2));

    choose(w.Combo4, QStringLiteral("GOLF IV"), &frmOBDInfo::Combo4_Click);
    QVERIFY(!w.Combo2->isEnabled());
    QVERIFY(!w.Command2->isHidden()); // a model chosen: NEW appears
    QVERIFY(items(w.Combo5).contains(QStringLiteral("1.8T 20V AWP")));
    choose(w.Combo5, QStringLiteral("1.8T 20V AWP"), &frmOBDInfo::Combo5_Click);
    QCOMPARE(items(w.Combo6), (QStringList{Lang[353], Lang[354], QStringLiteral("BOSCH ME7.5")}));
    QVERIFY(!w.Combo4->isEnabled());
    choose(w.Combo6, QStringLiteral("BOSCH ME7.5"), &frmOBDInfo::Combo6_Click);
    QVERIFY(!w.Combo5->isEnabled() && !w.Combo6->isEnabled());
    choose(w.Combo3, QStringLiteral("2003"), &frmOBDInfo::Combo3_Click);
    choose(w.Combo7, Lang[355], &frmOBDInfo::Combo7_Click);
    QVERIFY(!w.Command1->isEnabled()); // the location is still open
    w.Label1_Click(3);
    QCOMPARE(w.Text11->text(), QStringLiteral("3"));
    QVERIFY(w.Command1->isEnabled());
    for (int n = 1; n <= 8; ++n)
        QVERIFY(!w.Label1[n]->isEnabled());

    w.Command2_Click(); // NEW
    QVERIFY(!w.Command1->isEnabled() && w.Command2->isHidden());
    QCOMPARE(w.Combo2->currentText(), Lang[335]);
    QVERIFY(!w.filled(w.Combo2) && !w.filled(w.Text11));
    QVERIFY(w.Label1[3]->isEnabled());
}

void tst_VehicleInfo::typedMakeWithoutRows()
{
    frmOBDInfo &w = frmOBDInfo::instance();
    choose(w.Combo2, QStringLiteral("TRABANT"), &frmOBDInfo::Combo2_Click);
    QCOMPARE(items(w.Combo4), (QStringList{Lang[353], Lang[354]}));
    // Another make before a model is chosen refills the model list.
    choose(w.Combo2, QStringLiteral("MINI"), &frmOBDInfo::Combo2_Click);
    QVERIFY(items(w.Combo4).contains(QStringLiteral("COOPER R50")));
}

void tst_VehicleInfo::deliveredVehicleTable()
{
    DbfTable table;
    QVERIFY(table.open(env->delivered(QStringLiteral("Vehicles.dbf"))));
    const auto rows = table.rows();
    QVERIFY(rows);
    QVERIFY2(rows->size() >= 1500, qPrintable(QString::number(rows->size())));

    // Each make, model and engine once, whatever its controller's label; every value one the
    // manual entry could have typed, so a typed make matches the list's.
    std::set<std::tuple<QString, QString, QString>> seen;
    for (const DbfRow &row : *rows) {
        const QStringList values{row.value(QStringLiteral("MARKE")), row.value(QStringLiteral("MODELL")),
                                 row.value(QStringLiteral("TYP")), row.value(QStringLiteral("ECUNUMBER"))};
        const QByteArray where = values.join(QLatin1Char('/')).toUtf8();
        for (const QString &value : values)
            QVERIFY2(!value.trimmed().isEmpty() && ManualEntry::allowed(value), where);
        QVERIFY2(seen.emplace(values[0], values[1], values[2]).second, where);
    }

    // The makes a European or US workshop meets, under the names it knows them by.
    const QStringList makes = VehicleTable::makes();
    QVERIFY2(makes.size() >= 45, qPrintable(makes.join(QLatin1Char(' '))));
    for (const char *make : {"ALFA ROMEO", "AUDI", "BUICK", "CADILLAC", "CHEVROLET", "CHRYSLER", "CUPRA", "DACIA",
                             "DODGE", "GENESIS", "GMC", "JAGUAR", "JEEP", "LAND ROVER", "LEXUS", "LINCOLN",
                             "MERCURY", "MINI", "RAM", "RENAULT", "SATURN", "SEAT", "SKODA", "SUZUKI", "VOLVO"})
        QVERIFY2(makes.contains(QLatin1String(make)), make);
    for (const char *gone : {"GM", "CORVETTE", "LANDROVER"})
        QVERIFY2(!makes.contains(QLatin1String(gone)), gone);
    QVERIFY(VehicleTable::models(QStringLiteral("CHEVROLET")).contains(QStringLiteral("CORVETTE C5")));
}

void tst_VehicleInfo::oneRowPerCar()
{
    const QList<VehicleRow> rows = vehicleRows(env->delivered(QStringLiteral("Vehicles.dbf")));
    QVERIFY(!rows.isEmpty());
    QHash<QString, QList<const VehicleRow *>> byModel;
    for (const VehicleRow &row : rows)
        byModel[row.make + QLatin1Char('/') + row.model].append(&row);

    // An engine without its code beside the same engine with it ("4.3 V6 VORTEC" beside "4.3 V6
    // L35", "ML350 V6" beside "ML350 M272"): the same size and fuel, every word of the one but
    // the family's names in the other, which adds its code and no word of another variant.
    QStringList twice;
    for (const QList<const VehicleRow *> &model : std::as_const(byModel)) {
        for (const VehicleRow *plain : model) {
            for (const VehicleRow *coded : model) {
                const QStringList a = plain->words(), b = coded->words();
                if (plain == coded || a.first() != b.first() || isDiesel(*plain) != isDiesel(*coded))
                    continue;
                const QSet<QString> codedWords = wordSet(b.mid(1));
                QSet<QString> plainWords = wordSet(a.mid(1)) - kFamilyWords;
                if (!codedWords.intersects(kLayouts))
                    plainWords -= kLayouts; // the code names the layout
                const QSet<QString> added = codedWords - wordSet(a.mid(1));
                if (plainWords.size() < codedWords.size() && codedWords.contains(plainWords) && !added.isEmpty()
                    && !added.intersects(kVariantWords) && !(added - kFamilyWords - kLayouts).isEmpty())
                    twice << plain->where() + QStringLiteral(" beside ") + coded->engine;
            }
        }
    }
    // One engine written two ways in one make ("5.9 CUMMINS DIESEL", "5.9 CUMMINS").
    QHash<QString, QString> spelling;
    for (const VehicleRow &row : rows) {
        const QStringList words = row.words();
        QStringList key(wordSet(words.mid(1)).subtract(kFamilyWords).values());
        key.sort();
        const QString id = row.make + QLatin1Char('/') + words.first() + QLatin1Char('/') + key.join(u' ')
            + (isDiesel(row) ? QStringLiteral("/diesel") : QString());
        const QString known = spelling.value(id, row.engine);
        if (known != row.engine)
            twice << row.where() + QStringLiteral(" beside ") + known;
        spelling.insert(id, known);
    }
    // One model under two names of one make, with the same engines ("VW CADDY" beside "CADDY
    // 2K"). Models with engines of their own are separate however they are named ("C5" and "C5
    // II", "XSARA" and "XSARA PICASSO"), as are generations and siblings named apart on the same
    // side ("S4 B6" and "S4 B7", "GS 430" and "LS 430").
    QHash<QString, QMap<QString, QSet<QString>>> engines; // make -> model -> engines
    for (const VehicleRow &row : rows)
        engines[row.make][row.model].insert(row.engine);
    for (auto make = engines.cbegin(); make != engines.cend(); ++make)
        for (auto a = make->cbegin(); a != make->cend(); ++a)
            for (auto b = std::next(a); b != make->cend(); ++b)
                if (a.value() == b.value() && oneNameWithWordsAround(a.key(), b.key()))
                    twice << make.key() + QLatin1Char('/') + a.key() + QStringLiteral(" beside ") + b.key();
    QVERIFY2(twice.isEmpty(), qPrintable(twice.join(QStringLiteral("; "))));
}

void tst_VehicleInfo::engineCodesNameOneSize()
{
    // A code names one engine, so one size: "3.5 LL0" beside "1.9 DOHC LL0" is a wrong code.
    // Family names of engines of several sizes and trim names are no codes.
    const QSet<QString> families{"AJ-V6", "AJ-V8", "B38", "D-4D", "EA288", "M135", "N12",
                                 "LT1", "LT4", // each the name of two generations of small-block
                                 "D2", "D5", "T4", "T5", "T6", "SD4", "TD4", "TDV6", "TDV8", "Z06"};
    static const QRegularExpression size(QStringLiteral("^\\d+\\.\\d+$"));
    static const QRegularExpression code(QStringLiteral("^(?=.*\\d)(?=.*[A-Z])(?!\\d+[A-Z]+$)[A-Z0-9-]+$"));
    QHash<QString, QSet<QString>> sizes;
    QHash<QString, QString> firstSeen;
    for (const VehicleRow &row : vehicleRows(env->delivered(QStringLiteral("Vehicles.dbf")))) {
        const QStringList words = row.words();
        if (!size.match(words.first()).hasMatch())
            continue; // a maker's model designation ("ML350"), not a size
        for (const QString &word : words.mid(1)) {
            if (code.match(word).hasMatch() && !kLayouts.contains(word) && !families.contains(word)) {
                sizes[word].insert(words.first());
                firstSeen.insert(word, row.where());
            }
        }
    }
    QStringList mixed;
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
        if (it.value().size() > 1)
            mixed << it.key() + QStringLiteral(" (") + firstSeen.value(it.key()) + QLatin1Char(')');
    QVERIFY2(mixed.isEmpty(), qPrintable(mixed.join(QStringLiteral("; "))));
}

void tst_VehicleInfo::modelYears_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("last");
    QTest::newRow("new year's day") << QDate(2018, 1, 1) << "2019";
    QTest::newRow("new year's eve") << QDate(2026, 12, 31) << "2027";
    QTest::newRow("in the first year") << QDate(1990, 6, 15) << "1991";
}

void tst_VehicleInfo::modelYears()
{
    QFETCH(QDate, today);
    QFETCH(QString, last);
    const QStringList years = VehicleTable::modelYears(today);
    QCOMPARE(years.first(), QStringLiteral("1990"));
    QCOMPARE(years.last(), last);
    for (int i = 1; i < years.size(); ++i)
        QCOMPARE(years[i].toInt(), years[i - 1].toInt() + 1);
}

void tst_VehicleInfo::saveAddsOneRecord()
{
    QFile::remove(env->file(QStringLiteral("Support.dbf")));
    for (int pid : {1, 3, 4, 5, 0x0C})
        PIDSupported[pid] = true;
    frmOBDInfo &w = frmOBDInfo::instance();
    QVERIFY(QFile::exists(env->file(QStringLiteral("Support.dbf")))); // made empty when missing
    QCOMPARE(w.Text12->text(), QStringLiteral("B8100000000000000000"));

    fillEveryList(w);
    QVERIFY(w.Command1->isEnabled());
    w.Command1_Click();

    DbfTable table;
    QVERIFY(table.open(env->file(QStringLiteral("Support.dbf"))));
    QStringList names;
    QList<int> widths;
    for (const DbfField &f : table.fields()) {
        names << f.name;
        widths << f.width;
    }
    QCOMPARE(names, (QStringList{"ECUNUMBER", "CHIP", "MARKE", "MODELL", "ENGINE", "YEAR", "FUEL", "LOCATION",
                                 "INTERFACE", "PROTOCOL", "OBD", "PIDS"}));
    QCOMPARE(widths[7], 1);
    QCOMPARE(widths[11], 20);
    const auto rows = table.rows();
    QCOMPARE(rows->size(), 1);
    QCOMPARE(rows->at(0).values,
             (QStringList{"DENSO ECM", Lang[354], "TOYOTA", "YARIS", "1.3 2SZ-FE", "2004", Lang[355], "7",
                          "ELM327v1.5-MULTI", "ISO15765-4(CAN11/500)", "EOBD (Europe)", "B8100000000000000000"}));

    QCOMPARE(w.Text4->text(), QStringLiteral("1"));
    QCOMPARE(w.MSFlexGrid1->rowCount(), 2);
    QCOMPARE(w.MSFlexGrid1->text(0, 1), QStringLiteral("CHIP"));
    QCOMPARE(w.MSFlexGrid1->text(1, 2), QStringLiteral("TOYOTA"));
    QCOMPARE(w.Combo2->currentText(), Lang[335]); // the selection starts over
    QVERIFY(!w.Command1->isEnabled());

    // The stored tab chosen with the keyboard shows the count as a click does.
    w.SSTab1->setCurrentIndex(0);
    w.Text4->setText(QStringLiteral("Text4"));
    QTest::keyClick(w.SSTab1->tabBar(), Qt::Key_Right);
    QCOMPARE(w.SSTab1->currentIndex(), 1);
    QCOMPARE(w.Text4->text(), QStringLiteral("1"));
    // A click on the other tab shows it once: each showing of the count is taken away again, so
    // that a second one would show too.
    int shown = 0;
    w.Text4->clear();
    const QMetaObject::Connection counting = connect(w.Text4, &QLineEdit::textChanged, this, [&] {
        ++shown;
        const QSignalBlocker quiet(w.Text4);
        w.Text4->clear();
    });
    QTest::mouseClick(w.SSTab1->tabBar(), Qt::LeftButton, {}, w.SSTab1->tabBar()->tabRect(0).center());
    disconnect(counting);
    QCOMPARE(w.SSTab1->currentIndex(), 0);
    QCOMPARE(shown, 1);
}

void tst_VehicleInfo::failedSaveKeepsTheEntries()
{
    frmOBDInfo &w = frmOBDInfo::instance();
    fillEveryList(w);
    QVERIFY(w.Command1->isEnabled());

    // A table that is no longer a dBASE file takes no record.
    QFile file(env->file(QStringLiteral("Support.dbf")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not a table");
    file.close();
    env->messages.clear();
    w.Command1_Click();

    QCOMPARE(env->messages.size(), 1);
    QCOMPARE(env->messages.at(0).text,
             QStringLiteral("File-ERROR : ") + QDir::toNativeSeparators(env->file(QStringLiteral("Support.dbf"))));
    QCOMPARE(w.Combo2->currentText(), QStringLiteral("TOYOTA"));
    QCOMPARE(w.Combo7->currentText(), Lang[355]);
    QVERIFY(w.Command1->isEnabled());
}

void tst_VehicleInfo::saveInEveryLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("earlierTable"); // a Support.dbf made before, in ISO-8859-1
    QTest::addColumn<QString>("stored");    // the ECU column read back; null: text 353 as shown, cut to 20
    // An earlier table cannot hold every letter: those it lacks are stored without their accents.
    const QList<std::pair<const char *, QString>> languages{
        {"English", {}}, {"German", {}}, {"Italiano", {}}, {"French", {}},
        {"Czech", QStringLiteral("<Rucní zadání>")}, {"Rumanian", QStringLiteral("<Introducere manuala")}};
    for (const auto &[language, inEarlierTable] : languages) {
        QTest::addRow("%s, new table", language) << language << false << QString();
        QTest::addRow("%s, earlier table", language) << language << true << inEarlierTable;
    }
}

void tst_VehicleInfo::saveInEveryLanguage()
{
    QFETCH(QString, language);
    QFETCH(bool, earlierTable);
    QFETCH(QString, stored);
    const QString path = env->file(QStringLiteral("Support.dbf"));
    QFile::remove(path);
    if (earlierTable) {
        DbfTable table;
        QVERIFY(table.create(path, SupportTable::fields()));
        QVERIFY(table.addRecord({{QStringLiteral("MARKE"), QStringLiteral("CITROËN")}}));
    }
    Settings::save(QStringLiteral("Language"), language);
    frmOBDInfo &w = frmOBDInfo::instance();
    fillEveryList(w);
    w.Combo6->setEditText(Lang[353]); // the ECU list still shows the manual-entry item
    QVERIFY(w.Command1->isEnabled());
    w.Command1_Click();

    QVERIFY2(env->messages.isEmpty(), qPrintable(env->messages.value(0).text));
    const QList<QStringList> records = SupportTable::records();
    QCOMPARE(records.size(), earlierTable ? 2 : 1);
    const QStringList &saved = records.last();
    QCOMPARE(saved.value(0), stored.isNull() ? Lang[353].left(20) : stored);
    QCOMPARE(saved.value(2), QStringLiteral("TOYOTA"));
    QCOMPARE(saved.value(6), Lang[355]);
    // The earlier records read as before, in the table's own code page.
    if (earlierTable)
        QCOMPARE(records.first().value(2), QStringLiteral("CITROËN"));
    DbfTable table;
    QVERIFY(table.open(path));
    const bool central = !earlierTable && (language == "Czech" || language == "Rumanian");
    QCOMPARE(table.codePage() == DbfTable::TextCodePage::Windows1250, central);
}

void tst_VehicleInfo::typedListTextsAreCheckedBeforeSaving()
{
    frmOBDInfo &w = frmOBDInfo::instance();
    const auto fillAll = [&](const QString &make) {
        choose(w.Combo2, make, &frmOBDInfo::Combo2_Click);
        choose(w.Combo4, QStringLiteral("A4"), &frmOBDInfo::Combo4_Click);
        choose(w.Combo5, QStringLiteral("1.8T"), &frmOBDInfo::Combo5_Click);
        choose(w.Combo6, Lang[354], &frmOBDInfo::Combo6_Click);
        choose(w.Combo3, QStringLiteral("2001"), &frmOBDInfo::Combo3_Click);
        choose(w.Combo7, Lang[356], &frmOBDInfo::Combo7_Click);
        if (w.Label1[1]->isEnabled())
            w.Label1_Click(1);
    };
    fillAll(QStringLiteral("Audi"));
    QVERIFY(w.Command1->isEnabled());
    w.Command1_Click();
    QCOMPARE(SupportTable::count(), 0);
    QCOMPARE(w.Combo2->currentText(), Lang[335]);
    QVERIFY(!w.Command1->isEnabled());

    w.Command2_Click();
    fillAll(QStringLiteral("AUDI QUATTRO SPORT EDITION"));
    w.Command1_Click();
    QCOMPARE(SupportTable::records().value(0).value(2), QStringLiteral("AUDI QUATTRO SPORT E"));
}

QByteArray tst_VehicleInfo::supportFileBytes() const
{
    QFile file(env->file(QStringLiteral("Support.dbf")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void tst_VehicleInfo::addRecords(int n)
{
    for (int i = 1; i <= n; ++i)
        QVERIFY(SupportTable::add({QString::number(i), Lang[354], "MAKE" + QString::number(i)}));
}

void tst_VehicleInfo::deleteSelected_data()
{
    QTest::addColumn<int>("clicked");
    QTest::addColumn<int>("otherEnd");
    QTest::newRow("rows 2 to 4, downwards") << 2 << 4;
    QTest::newRow("rows 2 to 4, upwards") << 4 << 2;
}

void tst_VehicleInfo::deleteSelected()
{
    QFETCH(int, clicked);
    QFETCH(int, otherEnd);
    addRecords(5);
    frmOBDInfo &w = frmOBDInfo::instance();
    QCOMPARE(w.MSFlexGrid1->rowCount(), 6);
    w.MSFlexGrid1->setCurrentCell(clicked, 0);
    w.MSFlexGrid1->clearSelection();
    w.MSFlexGrid1->setRangeSelected(QTableWidgetSelectionRange(qMin(clicked, otherEnd), 0, qMax(clicked, otherEnd),
                                                               w.MSFlexGrid1->columnCount() - 1),
                                    true);
    w.MSFlexGrid1_Click();
    env->nextAnswer = MessageBox::Answer::Yes;
    w.Command3_Click();
    QCOMPARE(env->messages.size(), 1);
    QCOMPARE(env->messages[0].text, Lang[365]);
    QList<QString> left;
    for (const QStringList &r : SupportTable::records())
        left << r.value(0);
    QCOMPARE(left, (QList<QString>{"1", "5"}));
    QCOMPARE(w.Text4->text(), QStringLiteral("2"));
    QCOMPARE(w.MSFlexGrid1->rowCount(), 3);
    // Gone from the file that is sent on, not only marked.
    const QByteArray file = supportFileBytes();
    QVERIFY(file.contains("MAKE1") && file.contains("MAKE5"));
    for (const char *gone : {"MAKE2", "MAKE3", "MAKE4"})
        QVERIFY2(!file.contains(gone), gone);
}

void tst_VehicleInfo::deleteRefusals()
{
    frmOBDInfo &w = frmOBDInfo::instance();
    env->nextAnswer = MessageBox::Answer::Yes;
    w.Command3_Click(); // empty table
    w.Command4_Click();
    QCOMPARE(env->messages.size(), 2);
    QCOMPARE(env->messages[0].text, Lang[363]);
    QCOMPARE(env->messages[1].text, Lang[363]);

    addRecords(3);
    frmOBDInfo::unload();
    frmOBDInfo &fresh = frmOBDInfo::instance();
    env->messages.clear();
    fresh.Command3_Click(); // no row clicked
    fresh.MSFlexGrid1->setCurrentCell(0, 0);
    fresh.MSFlexGrid1_Click(); // the header row
    fresh.Command3_Click();
    QCOMPARE(env->messages.size(), 2);
    QCOMPARE(env->messages[0].text, Lang[364]);
    QCOMPARE(env->messages[1].text, Lang[364]);
    QCOMPARE(SupportTable::count(), 3);

    // "No" deletes nothing, and the row must be clicked again.
    fresh.MSFlexGrid1->setCurrentCell(1, 0);
    fresh.MSFlexGrid1_Click();
    env->nextAnswer = MessageBox::Answer::No;
    fresh.Command3_Click();
    QCOMPARE(SupportTable::count(), 3);
    env->messages.clear();
    fresh.Command3_Click();
    QCOMPARE(env->messages.value(0).text, Lang[364]);
}

void tst_VehicleInfo::deleteAll()
{
    addRecords(4);
    frmOBDInfo &w = frmOBDInfo::instance();
    env->nextAnswer = MessageBox::Answer::No;
    w.Command4_Click();
    QCOMPARE(SupportTable::count(), 4);
    env->nextAnswer = MessageBox::Answer::Yes;
    w.Command4_Click();
    QCOMPARE(env->messages.last().text, Lang[366]);
    QCOMPARE(SupportTable::count(), 0);
    QCOMPARE(w.Text4->text(), QStringLiteral("0"));
    QCOMPARE(w.MSFlexGrid1->rowCount(), 1);
    QVERIFY(!supportFileBytes().contains("MAKE"));
    DbfTable table;
    QVERIFY(table.open(env->file(QStringLiteral("Support.dbf"))));
    QCOMPARE(table.recordCount(), 0);
}

void tst_VehicleInfo::manualEntryThroughTheMakeList()
{
    frmOBDInfo &w = frmOBDInfo::instance();
    answerManualEntry(QStringLiteral("AUDI A4 1.8T"));
    choose(w.Combo2, Lang[353], &frmOBDInfo::Combo2_Click);
    QCOMPARE(w.Combo2->currentText(), QStringLiteral("AUDI A4 1.8T"));
    QVERIFY(!w.Combo2->isEnabled());
    QVERIFY(!w.Command2->isHidden());
    QVERIFY(ManualInput.isEmpty()); // read and emptied by the window
    QCOMPARE(items(w.Combo4), (QStringList{Lang[353], Lang[354]}));

    // A lower-case entry is discarded at OK: the prompt comes back and the dialog stays; then
    // its close button resets the whole selection.
    w.ComboINI();
    QTimer::singleShot(0, [] {
        frmEingabeManu &dialog = frmEingabeManu::instance();
        dialog.Text1->setText(QStringLiteral("Audi"));
        dialog.OKButton->click();
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.Text1->text(), Lang[317]);
        dialog.CancelButton->click();
    });
    choose(w.Combo2, Lang[353], &frmOBDInfo::Combo2_Click);
    QCOMPARE(w.Combo2->currentText(), Lang[335]);
    QVERIFY(w.Combo2->isEnabled());

    // The model list's dialog carries the model texts; OK on the prompt returns nothing.
    choose(w.Combo2, QStringLiteral("VW"), &frmOBDInfo::Combo2_Click);
    QString caption;
    QTimer::singleShot(0, [&caption] {
        frmEingabeManu &dialog = frmEingabeManu::instance();
        caption = dialog.windowTitle() + "|" + dialog.Frame1->title();
        dialog.OKButton->click();
    });
    choose(w.Combo4, Lang[353], &frmOBDInfo::Combo4_Click);
    QCOMPARE(caption, Lang[357] + "|" + Lang[358]);
    QCOMPARE(w.Combo2->currentText(), Lang[335]); // reset by the dialog
}

void tst_VehicleInfo::manualEntryKeys()
{
    frmEingabeManu &dialog = frmEingabeManu::instance();
    QLineEdit *entry = dialog.Text1;
    QCOMPARE(entry->selectedText(), Lang[317]); // the first key replaces the prompt
    QTest::keyClick(entry, 'A', Qt::ShiftModifier);
    QCOMPARE(entry->text(), QStringLiteral("A"));
    QTest::keyClick(entry, 'a');
    QCOMPARE(entry->text(), QStringLiteral("A"));
    QCOMPARE(env->messages.size(), 1);
    QCOMPARE(env->messages[0].text, dialog.helpText());
    QCOMPARE(env->messages[0].icon, MessageBox::Icon::Critical);
    for (Qt::Key key : {Qt::Key_Delete, Qt::Key_Home, Qt::Key_CapsLock})
        QTest::keyClick(entry, key);
    QCOMPARE(env->messages.size(), 4);
    QCOMPARE(entry->text(), QStringLiteral("A"));
    QTest::keyClick(entry, '+', Qt::KeypadModifier);
    QTest::keyClick(entry, '4', Qt::KeypadModifier);
    QTest::keyClicks(entry, QStringLiteral(" ./-"));
    QTest::keyClick(entry, Qt::Key_Backspace);
    QCOMPARE(entry->text(), QStringLiteral("A+4 ./"));
    QCOMPARE(env->messages.size(), 4);

    entry->setText(QString(20, QLatin1Char('X')));
    QTest::keyClick(entry, 'B', Qt::ShiftModifier);
    QCOMPARE(entry->text().size(), 20);
    QCOMPARE(env->messages.size(), 4);

    // Spaces only are accepted as they are.
    entry->setText(QStringLiteral("   "));
    dialog.OKButton_Click();
    QCOMPARE(ManualInput, QStringLiteral("   "));
}

void tst_VehicleInfo::openingRefusedWithoutProtocol()
{
    Link::instance().setPanelText(Link::stbLineFeed, Lang[219]);
    frmMain::instance().cmdHelpus_Click();
    QCOMPARE(env->messages.size(), 1);
    QCOMPARE(env->messages[0].text, Lang[73]);
    QCOMPARE(env->messages[0].icon, MessageBox::Icon::Critical);
    QVERIFY(!frmOBDInfo::isLoaded());
}

QTEST_MAIN(tst_VehicleInfo)
#include "tst_vehicleinfo.moc"
