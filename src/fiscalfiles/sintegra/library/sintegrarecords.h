#pragma once

#include "platform/text/fixedwidth.h"

#include <QList>

// The field tables of the Sintegra records the library writes, as data: for each field its
// width, how a handed text becomes its content, and the check it must pass.
namespace kd::fiscalfiles::sintegra {

enum class SintegraKind {
    Fixed,     // the record type or subtype, not handed by the caller
    Digits,    // N code: digits of the text ("./-()" and blanks passed over), zeros in front
    DocNumber, // N document number: as Digits, a longer number keeps its last digits
    Date,      // N AAAAMMDD from "dd/mm/yyyy"
    MonthYear, // N MMAAAA from "MMYYYY" or "MM/YYYY"
    Amount,    // N with implied decimals, read by the decimal reader
    Text,      // X: plain ASCII, left-aligned, cut to the width
    Blanks,    // X filler: whatever was handed, blanks
};

enum class SintegraCheck {
    None,
    Cnpj,              // CNPJ or CPF check digits
    StateRegistration, // "ISENTO" or valid for the record's state
    State,             // the 27 states and "EX"
    Model,             // a document model of the table ("1A" written "01")
    CouponModel,       // 2B, 2C, 2D
    Issuer,            // P, T
    Situation,         // N, S, E, X, 2, 4
    Cfop,              // four digits, the first 1-3 or 5-7
    TaxCode,           // F, I, N, CANC, DESC, ISS or four digits
    Structure,         // record 10: 1, 2, 3
    Nature,            // record 10: 1, 2, 3
    Purpose,           // record 10: 1, 2, 3, 5 ("4" written "5")
    Anticipation,      // record 53: blank or 1-6
    Freight,           // record 70: 1, 2, else 0
    Possession,        // record 74: 1, 2, 3
    Rate61R,           // record 61R: an amount, or F, I, N written "0000"
};

struct SintegraField
{
    const char *name;
    int width;
    SintegraKind kind;
    SintegraCheck check = SintegraCheck::None;
    int decimals = 0;
    const char *constant = nullptr;
    int stateField = 0;    // number of the field holding the state the check needs
    bool required = false; // an empty text is refused (else zeros or blanks)
    bool inPeriod = false; // a document date: inside record 10's period
    bool zerosAllowed = false;
    QString fixedText = {}; // the constant as a text, made once
};

enum class SintegraRecord {
    R10,
    R11,
    R50,
    R51,
    R53,
    R54,
    R55,
    R60M,
    R60A,
    R60D,
    R60I,
    R60R,
    R61,
    R61R,
    R70,
    R71,
    R74,
    R75,
    R90,
};

struct SintegraRecordLayout
{
    const char *name; // "50", "60M"
    SintegraRecord id;
    QList<SintegraField> fields;
    kd::text::FixedWidthLayout line;
    int handed; // fields the caller hands: all but the fixed ones
};

const SintegraRecordLayout &sintegraLayout(SintegraRecord record);

} // namespace kd::fiscalfiles::sintegra
