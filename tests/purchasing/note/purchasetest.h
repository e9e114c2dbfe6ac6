/*
 * Prepares the master rows a purchase refers to, then gives tests what they need to build, save
 * and check a note. The usual path is newNote, then item with that note, then appending the item
 * to the note's list, and finally a save through writer; stock and count read the result back. No
 * note or item row is written before that save, although building them already draws codes from
 * the counters. Rows, counters and writer all go through the base fixture's m_modulo, so the
 * helpers work only once SetUp has run.
 */
#pragma once

// A shop receiving goods: company 000001 in SP, supplier 000012 (complete, in MG) and
// supplier 000013 (another one, in SP), models 55 and 08, entry CFOPs 1102 and 2102, two
// products (a box of 12 and a loose one), chart account 000005, and builders of notes and
// items in memory.

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "purchasing/note/purchasenote.h"
#include "purchasing/note/purchasenotewriter.h"
#include "support/rows.h"
#include "support/workstation.h"

#include <QSqlQuery>

namespace kd::testing {

// Two different days, so that a test can tell whether a stored date came from the issue or from
// the entry.
inline const QDate kIssued(2026, 1, 31);
inline const QDate kEntered(2026, 2, 2);

class PurchaseTest : public WorkstationTest
{
protected:
    // The base SetUp comes first because every insert below goes through db(), which reads
    // m_modulo.
    void SetUp() override
    {
        WorkstationTest::SetUp();
        Row(QStringLiteral("C000004"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000001"))
            .set(QStringLiteral("COD_EMP"), 1)
            .set(QStringLiteral("CAMINHO_BANCO"), QStringLiteral("LOCAL"))
            .set(QStringLiteral("FILIAL"), QStringLiteral("LOJA CENTRO"))
            .set(QStringLiteral("UF"), QStringLiteral("SP"))
            .insert(db());
        supplier(QStringLiteral("000012"), QStringLiteral("DISTRIBUIDORA MINAS"), "MG");
        supplier(QStringLiteral("000013"), QStringLiteral("ATACADO PAULISTA"), "SP");
        // A note's MODELO holds the value of SINTEGRA, such as "55", and not the CODIGO of this
        // row.
        for (const auto &[code, sigla, sintegra] :
             {std::tuple{"000001", "NF", "55"}, std::tuple{"000002", "CTRC", "08"}})
            Row(QStringLiteral("C000082"))
                .set(QStringLiteral("CODIGO"), QString::fromLatin1(code))
                .set(QStringLiteral("MODELO"), QStringLiteral("MODELO ") + sintegra)
                .set(QStringLiteral("SIGLA"), QString::fromLatin1(sigla))
                .set(QStringLiteral("SINTEGRA"), QString::fromLatin1(sintegra))
                .insert(db());
        // In a CFOP a leading 1 means goods from the same state and a leading 2 goods from
        // another. The shop is in SP, so 2102 suits supplier 000012 in MG and 1102 suits 000013.
        for (const char *cfop : {"1102", "2102"})
            Row(QStringLiteral("C000030"))
                .set(QStringLiteral("CFOP"), QString::fromLatin1(cfop))
                .set(QStringLiteral("NATUREZA"), QStringLiteral("COMPRA P/ COMERCIALIZACAO"))
                .set(QStringLiteral("TIPO"), 1)
                .insert(db());
        product(QStringLiteral("000030"), QStringLiteral("CANETA AZUL")).insert(db());
        product(QStringLiteral("000031"), QStringLiteral("CADERNO")).insert(db());
        // Stock figures in tests start from these balances: 3 units of 000031 give 3, while the
        // same purchase of 000030 would give 13.
        setBalance(db(), QStringLiteral("000030"), 10);
        setBalance(db(), QStringLiteral("000031"), 0);
        sql(QStringLiteral("insert into C000035 (CODIGO, CONTA) values ('000005', "
                           "'FORNECEDORES')"));
    }

    db::Connection &db() { return m_modulo->Conexao; }

    // CNPJ and IE are the same for each supplier made here, so tests have to tell them apart by
    // code, name or state.
    void supplier(const QString &code, const QString &name, const char *uf)
    {
        Row(QStringLiteral("C000009"))
            .set(QStringLiteral("CODIGO"), code)
            .set(QStringLiteral("NOME"), name)
            .set(QStringLiteral("UF"), QString::fromLatin1(uf))
            .set(QStringLiteral("CNPJ"), QStringLiteral("11.222.333/0001-81"))
            .set(QStringLiteral("IE"), QStringLiteral("123456789"))
            .insert(db());
    }

    // A new note 001234 of supplier 000012, model 55, issued 31/01/2026, entered 02/02/2026.
    purchasing::PurchaseNote newNote(const QString &numero = QStringLiteral("001234"))
    {
        purchasing::PurchaseNote note = purchasing::PurchaseNote::fresh(
            m_modulo->codifica(QStringLiteral("000087")), kEntered);
        purchasing::ColumnRow &h = note.header;
        h.set(QStringLiteral("NUMERO"), numero);
        h.set(QStringLiteral("CODEMPRESA"), QStringLiteral("000001"));
        h.set(QStringLiteral("CODFORNECEDOR"), QStringLiteral("000012"));
        h.set(QStringLiteral("MODELO"), QStringLiteral("55"));
        h.set(QStringLiteral("ESPECIE"), QStringLiteral("NF"));
        h.set(QStringLiteral("SERIE"), QStringLiteral("1"));
        h.set(QStringLiteral("CFOP"), QStringLiteral("2102"));
        h.set(QStringLiteral("DATA_EMISSAO"), kIssued);
        return note;
    }

    // An item as the item form leaves it: CODIGO = CODLANCAMENTO from counter "000032".
    purchasing::PurchaseItem item(const purchasing::PurchaseNote &note, const QString &product,
                                  double qtde, double total, double fracao = 1,
                                  const QString &unFracao = {})
    {
        purchasing::PurchaseItem it;
        const QString code = m_modulo->codifica(QStringLiteral("000032"));
        it.set(QStringLiteral("CODIGO"), code);
        it.set(QStringLiteral("CODLANCAMENTO"), code);
        it.set(QStringLiteral("CODNOTA"), note.codigo());
        it.set(QStringLiteral("CODPRODUTO"), product);
        it.set(QStringLiteral("QTDE"), qtde);
        it.set(QStringLiteral("FRACAO"), fracao);
        it.set(QStringLiteral("UN_COMPRA"), QStringLiteral("CX"));
        it.set(QStringLiteral("UN_FRACAO"), unFracao);
        it.set(QStringLiteral("TOTAL"), total);
        it.set(QStringLiteral("SUBTOTAL"), total);
        it.set(QStringLiteral("UNITARIO"), total / qtde);
        it.set(QStringLiteral("CST"), QStringLiteral("000"));
        it.set(QStringLiteral("CFOP"), QStringLiteral("2102"));
        it.set(QStringLiteral("ICMS_ALIQUOTA"), 12.0);
        return it;
    }

    // The plain writer, with no part added. Its code source captures this fixture, so a writer
    // must not be kept beyond the test.
    purchasing::PurchaseNoteWriter writer()
    {
        return purchasing::PurchaseNoteWriter(
            db(), [this](const QString &counter) { return m_modulo->codifica(counter); });
    }

    double stock(const QString &product)
    {
        return value(QStringLiteral("select ESTOQUE_ATUAL from C000100 where CODPRODUTO = ?"),
                     {product})
            .toDouble();
    }
    // Reads a single value as an integer, so the query should select one number; fractional
    // quantities need a double, as in stock.
    int count(const QString &sql, const QVariantList &params = {})
    {
        return value(sql, params).toInt();
    }
};

} // namespace kd::testing
