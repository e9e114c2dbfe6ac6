#include "platform/db/field.h"
#include "platform/text/dates.h"
#include "platform/ui/datebox.h"
#include "platform/ui/numberboxes.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace kd;

namespace {

QString refusal(const QLineEdit *box)
{
    try {
        ui::boxMoney(box);
    } catch (const kd::Error &e) {
        return e.text();
    }
    return {};
}

} // namespace

TEST(NumberBox, ReadsTypedAmountsAndRefusesWithTheCaption)
{
    QLineEdit box;
    ui::makeNumberBox(&box, QStringLiteral("Valor pago:"), text::NumberRule::amount());
    const std::pair<const char *, std::int64_t> taken[] = {
        {"1.500,50", 150050}, {"1500,50", 150050}, {"1500.50", 150050}, {"10.25", 1025}};
    for (const auto &[typed, cents] : taken) {
        box.setText(QString::fromLatin1(typed));
        EXPECT_EQ(ui::boxMoney(&box).cents(), cents) << typed;
    }
    // Typed by keys, what is no number stays in the box and is refused by its caption.
    for (const char *typed : {"abc", "-5", "1,2,3"}) {
        box.clear();
        QTest::keyClicks(&box, QString::fromLatin1(typed));
        EXPECT_EQ(box.text(), QString::fromLatin1(typed));
        EXPECT_TRUE(refusal(&box).contains(QStringLiteral("\"Valor pago:\""))) << typed;
    }
    EXPECT_FALSE(box.hasAcceptableInput());
}

TEST(NumberBox, BoundFieldsReadTypedTextByTheSameReader)
{
    const QMetaType number(QMetaType::Double);
    EXPECT_DOUBLE_EQ(
        db::textToValue(QStringLiteral("1.500"), number, QStringLiteral("PRECO")).toDouble(),
        1500);
    EXPECT_DOUBLE_EQ(
        db::textToValue(QStringLiteral("10.25"), number, QStringLiteral("PRECO")).toDouble(),
        10.25);
    EXPECT_DOUBLE_EQ(
        db::textToValue(QStringLiteral("1.500,50"), number, QStringLiteral("PRECO")).toDouble(),
        1500.5);
    try {
        db::textToValue(QStringLiteral("abc"), number, QStringLiteral("PRECO"));
        ADD_FAILURE() << "read";
    } catch (const kd::Error &e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("O valor digitado em \"PRECO\"")))
            << e.text().toStdString();
    }
}

TEST(DateBox, EmptyShowsEmptyAndImpossibleDaysAreRefused)
{
    ui::DateBox box(QStringLiteral("Data final:"));
    box.setDate(QDate(1752, 9, 14));
    EXPECT_TRUE(box.isBlank());
    EXPECT_FALSE(box.date().isValid());
    box.setDate(QDate(2025, 12, 31));
    EXPECT_EQ(box.date(), QDate(2025, 12, 31));
    box.setText(QStringLiteral("31022025"));
    try {
        box.date();
        ADD_FAILURE() << "31/02 read";
    } catch (const text::DateError &e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("\"Data final:\"")));
    }
}
