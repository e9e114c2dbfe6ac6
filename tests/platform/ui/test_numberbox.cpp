/*
 * Checks how typed amounts and dates become values, and how text that cannot be read is refused.
 * Amounts go through boxMoney as whole cents and through db::textToValue as doubles; dates go
 * through DateBox, its calendar and checkRequiredDates. The focus tests put real widgets in a
 * shown, active window, because selecting on entry and reformatting on leaving depend on focus
 * events. Refusals are caught as exceptions or, for required dates, read back from a scripted
 * dialog.
 */
#include "platform/db/field.h"
#include "platform/dialogs/scopeddialogscript.h"
#include "platform/text/dates.h"
#include "platform/ui/datebox.h"
#include "platform/ui/numberboxes.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace kd;

namespace {

// Gives the text of the error boxMoney throws, or an empty string when the amount reads, so a
// caller looking for the caption also fails if the text was wrongly accepted.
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
    // Expected values are in cents. The comma is the decimal sign in "1.500,50", where the dot
    // groups thousands, but a dot followed by two digits is itself the decimal sign: "1500.50" is
    // 150050.
    const std::pair<const char *, std::int64_t> taken[] = {
        {"1.500,50", 150050}, {"1500,50", 150050}, {"1500.50", 150050}, {"10.25", 1025}};
    for (const auto &[typed, cents] : taken) {
        box.setText(QString::fromLatin1(typed));
        EXPECT_EQ(ui::boxMoney(&box).cents(), cents) << typed;
    }
    // Typed by keys, what is no number stays in the box and is refused by its caption.
    for (const char *typed : {"abc", "-5", "1,2,3"}) {
        box.clear();
        // Sent as key events, unlike the setText above, so a filter on the box would have its
        // chance to drop characters; the next check shows that none is lost.
        QTest::keyClicks(&box, QString::fromLatin1(typed));
        EXPECT_EQ(box.text(), QString::fromLatin1(typed));
        EXPECT_TRUE(refusal(&box).contains(QStringLiteral("\"Valor pago:\""))) << typed;
    }
    // The box still holds "1,2,3" from the last round.
    EXPECT_FALSE(box.hasAcceptableInput());
}

// Entering a box that shows "0,00" selects it, so "10,00" typed is 10,00 and not 10.000,00,
// whether the box is a line edit or a spin box, and whether the focus came by key or mouse.
TEST(NumberBox, EnteringSelectsWhatTheBoxHoldsSoTypingReplacesIt)
{
    QWidget window;
    // A neutral place for the focus: leaving for it before each round makes the next entry a real
    // change of focus.
    auto *before = new QLineEdit(&window);
    auto *line = new QLineEdit(&window);
    ui::makeNumberBox(line, QStringLiteral("Acréscimo:"), text::NumberRule::amount());
    auto *spin = new QDoubleSpinBox(&window);
    // With the Brazilian locale the spin box shows and reads the comma as its decimal sign, as the
    // keys typed below need.
    spin->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    spin->setRange(0, 999999999);
    spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    ui::selectOnEntry(spin);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(before);
    layout->addWidget(line);
    layout->addWidget(spin);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (bool byMouse : {false, true}) {
        SCOPED_TRACE(byMouse ? "mouse" : "key");
        line->setText(QStringLiteral("0,00"));
        spin->setValue(0);
        for (QWidget *box : {static_cast<QWidget *>(line), static_cast<QWidget *>(spin)}) {
            before->setFocus();
            // The click lands near the left edge, where without a selection the caret would stand
            // before "0,00" and the typed text would be joined to it.
            if (byMouse)
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
            else
                box->setFocus(Qt::TabFocusReason);
            // Lets events queued by the entry run before the first key arrives.
            QApplication::processEvents();
            QTest::keyClicks(box, QStringLiteral("10,00"));
        }
        // A second comma in the spin box is refused as it is typed.
        QTest::keyClicks(spin, QStringLiteral(","));
        EXPECT_EQ(ui::boxMoney(line).cents(), 1000);
        // Turns the text typed so far into the value while the focus is still in the spin box.
        spin->interpretText();
        EXPECT_DOUBLE_EQ(spin->value(), 10.0);
    }
}

TEST(NumberBox, BoundFieldsReadTypedTextByTheSameReader)
{
    // The same dot is read two ways: in "1.500" it groups thousands and gives 1500, in "10.25" it
    // is the decimal sign.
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
        // Reached when no exception came, which would mean that "abc" had been read as a number.
        ADD_FAILURE() << "read";
    } catch (const kd::Error &e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("O valor digitado em \"PRECO\"")))
            << e.text().toStdString();
    }
}

// What a person types, with or without separators: read, or refused by the caption and left
// in the box as typed.
TEST(DateBox, TypedDatesAreReadOrRefusedByTheCaptionAndKeptAsTyped)
{
    // One typed text with the date it stands for and the text shown once the focus has moved on.
    struct Case
    {
        const char *typed;
        QDate read; // null: refused
        const char *shownAfterLeaving;
    };
    // A readable date is rewritten in full on leaving, so 5/3/2027 gains its zeros and 15032027
    // its slashes. An unreadable one is left alone: 31022027 does not even get slashes, since
    // February has no day 31.
    const Case cases[] = {
        {"15/03/2027", QDate(2027, 3, 15), "15/03/2027"},
        {"15032027", QDate(2027, 3, 15), "15/03/2027"},
        {"5/3/2027", QDate(2027, 3, 5), "05/03/2027"},
        {"31/02/2027", QDate(), "31/02/2027"},
        {"31022027", QDate(), "31022027"},
        {"28/12/20262", QDate(), "28/12/20262"},
        {"1503202", QDate(), "1503202"},
        {"00/00/0000", QDate(), "00/00/0000"},
    };
    QWidget window;
    auto *box = new ui::DateBox(QStringLiteral("Abertura:"), &window);
    auto *next = new QLineEdit(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(box);
    layout->addWidget(next);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        box->clear();
        box->setFocus();
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        // Checked before the focus moves: nothing is inserted or dropped while typing.
        EXPECT_EQ(box->text(), QString::fromLatin1(c.typed));
        // Leaving the box is what triggers the rewriting.
        next->setFocus();
        EXPECT_EQ(box->text(), QString::fromLatin1(c.shownAfterLeaving));
        if (c.read.isValid()) {
            EXPECT_EQ(box->date(), c.read);
        } else {
            try {
                box->date();
                ADD_FAILURE() << "read";
            } catch (const text::DateError &e) {
                EXPECT_TRUE(e.text().contains(QStringLiteral("\"Abertura:\"")));
                // The message must quote the text as typed besides the caption.
                EXPECT_TRUE(e.text().contains(QString::fromLatin1(c.typed)));
            }
        }
    }
}

// A box that holds a date (stored, or today's that a window puts there on entering it) takes
// a date typed after a click or a jump in its place, never joined to it.
TEST(DateBox, ADateTypedAfterEnteringReplacesTheOneItHeld)
{
    QWidget window;
    auto *box = new ui::DateBox(QStringLiteral("Dt Admissão:"), &window);
    auto *next = new QLineEdit(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(next);
    layout->addWidget(box);
    // As windows do: an empty box takes today's date when entered.
    struct TodayOnEntry : QObject
    {
        using QObject::QObject;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            auto *edit = static_cast<QLineEdit *>(watched);
            if (event->type() == QEvent::FocusIn && edit->text().isEmpty())
                edit->setText(QStringLiteral("28/12/2026"));
            return false;
        }
    };
    box->installEventFilter(new TodayOnEntry(box));
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const bool byMouse : {true, false}) {
        SCOPED_TRACE(byMouse ? "clicked" : "jumped to");
        // Emptied each round, so that the filter puts 28/12/2026 in again on entry; the typed date
        // then has something to replace.
        box->clear();
        next->setFocus();
        if (byMouse)
            QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        else
            box->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        ASSERT_TRUE(box->hasFocus());
        // Had the held date not been selected, these digits would be added to 28/12/2026 and the
        // result would not read as a date.
        QTest::keyClicks(box, QStringLiteral("01022027"));
        next->setFocus();
        EXPECT_EQ(box->text(), QStringLiteral("01/02/2027"));
        EXPECT_EQ(box->date(), QDate(2027, 2, 1));
    }
}

// The calendar opens at the box's date, or today for a blank box, never before 1900, and a
// day chosen in it is written into the box.
TEST(DateBox, TheCalendarStartsIn1900AtTheLatestAndWritesTheDayChosen)
{
    ui::DateBox box(QStringLiteral("Abertura:"));
    box.show();
    // F4 in the box opens the calendar, the same one showCalendar opens below.
    QTest::keyClick(&box, Qt::Key_F4);
    QCalendarWidget *calendar = box.calendar();
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(calendar->isVisible());
    EXPECT_EQ(calendar->minimumDate(), QDate(1900, 1, 1));
    EXPECT_EQ(calendar->yearShown(), QDate::currentDate().year());
    EXPECT_EQ(calendar->monthShown(), QDate::currentDate().month());
    // Hidden first, so the year and month checked next come from a fresh opening and not from the
    // page still showing today.
    calendar->hide();
    // Without slashes on purpose: the calendar must open at the date the text means, here March
    // 2018.
    box.setText(QStringLiteral("15032018"));
    box.showCalendar();
    EXPECT_EQ(calendar->yearShown(), 2018);
    EXPECT_EQ(calendar->monthShown(), 3);
    // Stands in for the user choosing a day; the box must both take the date and close the
    // calendar.
    emit calendar->activated(QDate(2018, 3, 20));
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(box.text(), QStringLiteral("20/03/2018"));
}

TEST(DateBox, EmptyShowsEmptyAndImpossibleDaysAreRefused)
{
    ui::DateBox box(QStringLiteral("Data final:"));
    // This date counts as no date: setting it leaves the box blank. Reading a blank box gives an
    // invalid QDate and does not throw, unlike reading an impossible day.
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

// A date a save cannot do without: blank and impossible are both refused by the box's caption,
// the first such box takes the focus, and boxes before it that read are passed.
TEST(DateBox, RequiredDatesRefuseBlankAndImpossibleByTheCaptionOfTheFirst)
{
    // Texts for the two boxes and the outcome expected from checking them together.
    struct Case
    {
        const char *emissao;
        const char *vencimento;
        const char *refusal; // null: accepted
        // Left at -1 where the dates are accepted, since the loop moves on before using it.
        int focused;         // 0 emissão, 1 vencimento
    };
    // A blank box gets the full "Informe a data" sentence, an impossible date a message that holds
    // the caption. In the third row both boxes are wrong, yet the blank first one alone is
    // reported.
    const Case cases[] = {
        {"01/03/2027", "01042027", nullptr, -1},
        {"01/03/2027", "", "Informe a data em \"Vencimento:\"!", 1},
        {"", "31/02/2027", "Informe a data em \"Emissão:\"!", 0},
        {"01/03/2027", "31/02/2027", "\"Vencimento:\"", 1},
        {"28/12/20262", "01/04/2027", "\"Emissão:\"", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.emissao + std::string(" / ") + c.vencimento);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *emissao = new ui::DateBox(QString::fromUtf8("Emissão:"), &window);
        auto *vencimento = new ui::DateBox(QStringLiteral("Vencimento:"), &window);
        layout->addWidget(emissao);
        layout->addWidget(vencimento);
        window.show();
        QApplication::setActiveWindow(&window);
        emissao->setText(QString::fromLatin1(c.emissao));
        vencimento->setText(QString::fromLatin1(c.vencimento));
        // Must be in place before the check, which shows its refusal as a dialog. An answer is
        // queued just for the rows that expect one.
        kd::dialogs::ScopedDialogScript script;
        if (c.refusal)
            script.answer(kd::dialogs::Button::Ok);
        // The order of this list decides which box counts as the first.
        EXPECT_EQ(ui::checkRequiredDates({emissao, vencimento}), c.refusal == nullptr);
        if (!c.refusal) {
            EXPECT_TRUE(script.calls().isEmpty());
            continue;
        }
        ASSERT_EQ(script.calls().size(), 1);
        EXPECT_TRUE(script.calls()[0].text.contains(QString::fromUtf8(c.refusal)))
            << script.calls()[0].text.toStdString();
        QWidget *focused = c.focused == 0 ? static_cast<QWidget *>(emissao) : vencimento;
        EXPECT_TRUE(focused->hasFocus());
        EXPECT_EQ(emissao->text(), QString::fromLatin1(c.emissao)) << "never emptied";
    }
}
