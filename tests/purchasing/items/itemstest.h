/*
 * Seeds a test database with products, grid cells, yield parts and zero balances, then gives tests
 * a writer to save notes with and queries to read the stocks back. The rows go in during SetUp, on
 * top of what the base fixture prepares. A test saves through itemWriter and compares cell and lot
 * figures before and after, all of them read by number.
 */
#pragma once

// The purchase shop of the note's tests with what the item form works on: a box product of
// 12 (000040) with three grid cells, a serial product (000041), a carcass (000042) with
// its yield parts, and the item part installed in every writer.

#include "purchasing/items/itemattachments.h"
#include "purchasing/items/itemwriterpart.h"
#include "purchasing/note/purchasetest.h"

namespace kd::testing {

class ItemsTest : public PurchaseTest
{
protected:
    void SetUp() override
    {
        // The inserts below go through db(), so the base fixture is set up before them.
        PurchaseTest::SetUp();
        product(QStringLiteral("000040"), QStringLiteral("CAMISA POLO"))
            .set(QStringLiteral("QTDE_EMBALAGEM"), 12.0)
            .set(QStringLiteral("USA_GRADE"), 1)
            .set(QStringLiteral("PRECOCUSTO"), 7.0)
            .insert(db());
        // The three cells add up to 3 pieces; G exists with a stock of zero, so a test can move a
        // cell that starts empty.
        for (const auto &[code, size, stock] :
             {std::tuple{"000101", "P", 1.0}, std::tuple{"000102", "M", 2.0},
              std::tuple{"000103", "G", 0.0}})
            Row(QStringLiteral("C000021"))
                .set(QStringLiteral("CODIGO"), QString::fromLatin1(code))
                .set(QStringLiteral("CODPRODUTO"), QStringLiteral("000040"))
                .set(QStringLiteral("NUMERACAO"), QString::fromLatin1(size))
                .set(QStringLiteral("ESTOQUE"), stock)
                .insert(db());
        product(QStringLiteral("000041"), QStringLiteral("CELULAR"))
            .set(QStringLiteral("USA_SERIAL"), 1)
            .insert(db());
        product(QStringLiteral("000042"), QStringLiteral("CARCACA BOVINA"))
            .set(QStringLiteral("USA_RENTABILIDADE"), 1)
            .insert(db());
        product(QStringLiteral("000043"), QStringLiteral("ALCATRA")).insert(db());
        product(QStringLiteral("000044"), QStringLiteral("COSTELA")).insert(db());
        // The shares add up to 100 (60 + 35 + 5). OSSO carries product code 000000, for which no
        // product is inserted here.
        for (const auto &[code, part, name, share] :
             {std::tuple{"000001", "000043", "ALCATRA", 60.0},
              std::tuple{"000002", "000044", "COSTELA", 35.0},
              std::tuple{"000003", "000000", "OSSO", 5.0}})
            Row(QStringLiteral("C000078"))
                .set(QStringLiteral("CODIGO"), QString::fromLatin1(code))
                .set(QStringLiteral("RENTABILIDADE"), QStringLiteral("000042"))
                .set(QStringLiteral("CODPRODUTO"), QString::fromLatin1(part))
                .set(QStringLiteral("PRODUTO"), QString::fromLatin1(name))
                .set(QStringLiteral("RENDIMENTO"), share)
                .insert(db());
        // Balances start at 0 even for 000040, whose cells hold 3, so the two figures must be
        // checked separately.
        for (const char *p : {"000040", "000041", "000042", "000043", "000044"})
            setBalance(db(), QString::fromLatin1(p), 0);
    }

    purchasing::PurchaseNoteWriter itemWriter()
    {
        // Each call builds a fresh writer and installs the part on it. The counter function
        // captures this fixture, so the writer must not be used after the fixture is gone.
        purchasing::PurchaseNoteWriter w = writer();
        purchasing::items::installItemPart(
            w, db(), [this](const QString &counter) { return m_modulo->codifica(counter); });
        return w;
    }

    double number(const QString &sql, const QVariantList &params = {})
    {
        return value(sql, params).toDouble();
    }
    double cell(const char *code)
    {
        return number(QStringLiteral("select ESTOQUE from C000021 where CODIGO = ?"),
                      {QString::fromLatin1(code)});
    }
    double lot(const QString &product, const QString &lote)
    {
        // The sum adds up several rows of one lot. Rows with a null LOTE are found by passing an
        // empty lot.
        return number(QStringLiteral("select sum(ESTOQUE) from C000131 where CODPRODUTO = ? and "
                                     "coalesce(LOTE, '') = ?"),
                      {product, lote});
    }
};

} // namespace kd::testing
