/*
 * Gives the sale tests a ready session for one customer and one sale, helpers that insert stock
 * data, and readers for the results. A test adds its products, takes an ItemEntry from entry(),
 * which is given the fixture's module, session and work table, and checks the outcome with
 * serialState(), cellStock() or rows(). The choices a user would make are answered by hooks(),
 * partly from fields that the test sets.
 */
#pragma once

// A workstation with what the sale tests add: products with their balance rows, serials,
// grid cells, and an autentica that records what it was asked and answers `authorised`.

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "sales/counter/itementry.h"
#include "sales/counter/salesession.h"
#include "sales/counter/saleworktable.h"
#include "support/rows.h"
#include "support/workstation.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <memory>
#include <string>

namespace kd::testing {

class SaleTest : public WorkstationTest
{
protected:
    // The base SetUp() must come first, because the work table takes the connection of m_modulo.
    // The last two lines put the module's settings at known values, whatever they were before.
    void SetUp() override
    {
        WorkstationTest::SetUp();
        m_session.terminal = QStringLiteral("0001");
        m_session.header.clienteCodigo = QStringLiteral("000001");
        m_session.header.clienteNome = QStringLiteral("JOSE DA SILVA");
        m_session.header.vendaCodigo = QStringLiteral("000777");
        m_session.header.vendaData = QDate(2026, 12, 17);
        m_table = std::make_unique<sales::SaleWorkTable>(m_modulo->Conexao, m_session.terminal);
        m_modulo->estoque_negativo = false;
        m_modulo->importando_orcamento = 0;
    }

    // The defaults describe a plain product at 10.00 with 100 in stock and neither grid nor
    // serials, so a test names only what it is about.
    struct Product
    {
        QString code;
        QString name;
        QString barcode;
        double price = 10.0;
        double stock = 100.0;
        int grade = 0;
        int serial = 0;
        QString tbPc = QStringLiteral("NAO");
        double atacado2 = 0.0;
    };

    // The stock is kept in c000100, apart from the product row, so both must be written for the
    // product to have a balance.
    void addProduct(const Product &p)
    {
        product(p.code, p.name)
            .set(QStringLiteral("SITUACAO"), 0)
            .set(QStringLiteral("CODBARRA"), p.barcode)
            .set(QStringLiteral("PRECOVENDA"), p.price)
            .set(QStringLiteral("PRECOATACADO2"), p.atacado2)
            .set(QStringLiteral("USA_GRADE"), p.grade)
            .set(QStringLiteral("USA_SERIAL"), p.serial)
            .set(QStringLiteral("USA_TB_PC"), p.tbPc)
            .set(QStringLiteral("CST"), QStringLiteral("000"))
            .set(QStringLiteral("ALIQUOTA"), 18)
            .set(QStringLiteral("PISCOFINS"), QStringLiteral("S"))
            .insert(m_modulo->Conexao);
        upsert("c000100", {{"CODPRODUTO", p.code}, {"ESTOQUE_ATUAL", p.stock}});
    }
    // State 1 is a serial free to be sold; a sale puts it at 2.
    void addSerial(const QString &code, const QString &product, const QString &serial,
                   int situacao = 1)
    {
        sql(QStringLiteral("insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO) "
                           "values (?, ?, ?, ?)"),
            {code, product, serial, situacao});
    }
    void addCell(const QString &code, const QString &product, const QString &barcode,
                 const QString &size, double stock)
    {
        sql(QStringLiteral(
                "insert into c000021 (CODIGO, CODPRODUTO, CODBARRA, NUMERACAO, ESTOQUE) "
                "values (?, ?, ?, ?, ?)"),
            {code, product, barcode, size, stock});
    }

    // The lambdas hold the fixture itself, so they must not be called after it is gone.
    // m_authorised and m_priceLevel are read at each call, so a change made after entry() still
    // takes effect.
    sales::ItemEntryHooks hooks()
    {
        sales::ItemEntryHooks h;
        h.autentica = [this](const QString &funcao, int nivel) {
            m_asked << funcao + QLatin1Char('/') + QString::number(nivel);
            return m_authorised;
        };
        // Both pickers answer 0 whatever list they get, even an empty one.
        h.pickCell = [](const QList<QVariantMap> &) { return std::optional<int>(0); };
        h.pickSerial = [](const QList<QVariantMap> &) { return std::optional<int>(0); };
        h.pickPriceLevel = [this](const QString &) { return m_priceLevel; };
        return h;
    }

    std::unique_ptr<sales::ItemEntry> entry(sales::ItemEntry::Mode mode
                                            = sales::ItemEntry::Mode::Sale)
    {
        return std::make_unique<sales::ItemEntry>(*m_modulo, m_session, *m_table, hooks(), mode);
    }

    int serialState(const QString &code)
    {
        return value(QStringLiteral("select situacao from c000022 where codigo = ?"), {code})
            .toInt();
    }
    double cellStock(const QString &code)
    {
        return value(QStringLiteral("select estoque from c000021 where codigo = ?"), {code})
            .toDouble();
    }
    // The rows as "a|b|c" lines, readable in a failure.
    std::string rows(const QString &statement)
    {
        // Null and empty text look alike in the result. Lines are joined without a break at the
        // end, and a query with no rows gives "".
        QStringList out;
        QSqlQuery q = db::exec(m_modulo->Conexao, statement);
        while (q.next()) {
            QStringList cols;
            for (int i = 0; i < q.record().count(); ++i)
                cols << q.value(i).toString();
            out << cols.join(u'|');
        }
        return out.join(u'\n').toStdString();
    }

    QStringList messages() const
    {
        QStringList texts;
        for (const auto &call : m_script.calls())
            texts << call.text;
        return texts;
    }

    sales::SaleSession m_session;
    std::unique_ptr<sales::SaleWorkTable> m_table;
    // One entry for each question, as name, slash and level, such as "Cancelar Venda/4".
    QStringList m_asked;
    bool m_authorised = true;
    QString m_priceLevel;
};

} // namespace kd::testing
