/*
 * Checks what a masked field holds once it is left, and what two kinds of plain line edit keep of
 * the keys pressed in them. A table pairs typed text with the expected result and runs through
 * formatOnLeave with no widget; the second test sends key events to real QLineEdits, so the
 * filters act as they would while typing.
 */
#include "platform/ui/maskededit.h"

#include <QTest>

#include <gtest/gtest.h>

using kd::ui::MaskKind;

namespace {

struct MaskCase
{
    const char *name;
    MaskKind kind;
    const char *typed;
    const char *stored;
};

// Digits fill the mask from the left, so 8233334444 gives (82)3333-4444. Too few digits for the
// mask come back bare: "82 3333" loses its space and gives 823333.
const MaskCase kMaskCases[] = {
    {"postcode digits", MaskKind::Cep, "57035000", "57035-000"},
    {"postcode already formatted", MaskKind::Cep, "57035-000", "57035-000"},
    {"phone digits", MaskKind::Phone, "8233334444", "(82)3333-4444"},
    {"phone with its dash kept", MaskKind::Phone, "3333-4444", "3333-4444"},
    {"mobile digits", MaskKind::Mobile, "82999998888", "(82)99999-8888"},
    {"CPF digits", MaskKind::Cpf, "11144477735", "111.444.777-35"},
    {"CPF with points but no dash", MaskKind::Cpf, "111.444.77735", "111.444.777-35"},
    {"CNPJ digits", MaskKind::Cnpj, "11222333000181", "11.222.333/0001-81"},
    // Only the slash counts for a CNPJ: a dash alone still gets the mask.
    {"CNPJ with a dash only", MaskKind::Cnpj, "11222333000-181", "11.222.333/0001-81"},
    {"CNPJ with its slash kept", MaskKind::Cnpj, "11222333/000181", "11222333/000181"},
    {"empty stays empty", MaskKind::Cep, "", ""},
    {"short postcode keeps its digits", MaskKind::Cep, "123", "123"},
    {"short phone keeps its digits", MaskKind::Phone, "82 3333", "823333"},
    {"longer text is cut to the mask", MaskKind::Cep, "570350001", "57035-000"},
};

} // namespace

TEST(MaskedEdit, LeavingFormatsOnlyTextsThatLackTheSeparator)
{
    for (const MaskCase &row : kMaskCases) {
        // The rows share one expectation, so the trace tells which one failed.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(kd::ui::formatOnLeave(row.kind, QString::fromUtf8(row.typed)),
                  QString::fromUtf8(row.stored));
    }
}

TEST(MaskedEdit, DigitsOnlyFieldIgnoresLettersAndUpperCaseFieldTurnsTextUpper)
{
    QLineEdit digits;
    kd::ui::makeDigitsOnly(&digits);
    // The letter, the dash and the space are dropped singly; the digits around them stay in order.
    QTest::keyClicks(&digits, QStringLiteral("1a2-3 4"));
    EXPECT_EQ(digits.text(), QStringLiteral("1234"));

    QLineEdit upper;
    kd::ui::makeUpperCase(&upper);
    QTest::keyClicks(&upper, QStringLiteral("sao joao"));
    EXPECT_EQ(upper.text(), QStringLiteral("SAO JOAO"));
}
