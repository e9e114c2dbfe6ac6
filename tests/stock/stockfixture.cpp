#include "stockfixture.h"

#include "frame/schema/schemaupdate.h"
#include "platform/db/query.h"
#include "support/testdatabase.h"

#include <QDir>
#include <QFile>

namespace kd::testing {

void StockFixture::SetUp()
{
    ASSERT_TRUE(m_folder.isValid());
    QDir(m_folder.path()).mkpath(QStringLiteral("ini"));
    QDir(m_folder.path()).mkpath(QStringLiteral("BD"));
    qputenv("KARDOMIR_HOME", m_folder.path().toLocal8Bit());
    const QString database = m_folder.path() + QStringLiteral("/BD/BASE.fdb");
    TestDatabase::copyTemplate(QStringLiteral("catalogue"),
                               [](db::Connection &c) { schema::updateSchema(c); }, database);
    QFile settings(m_folder.path() + QStringLiteral("/ini/com.ini"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write((QStringLiteral("999-001 ") + database + QStringLiteral("\r\n")).toLatin1());
    settings.close();

    m_modulo = std::make_unique<frame::Tfrmmodulo>();
    ASSERT_FALSE(m_modulo->DataModuleCreate().endProgram);
    frame::Tfrmmodulo::setCurrent(m_modulo.get());
    if (m_modulo->Conexao.inTransaction())
        m_modulo->Conexao.commit();
}

void StockFixture::TearDown()
{
    frame::Tfrmmodulo::setCurrent(nullptr);
    m_modulo.reset();
    qunsetenv("KARDOMIR_HOME");
}

void StockFixture::sql(const QString &statement, const QVariantList &params)
{
    db::exec(m_modulo->Conexao, statement, params);
}

QVariant StockFixture::value(const QString &statement, const QVariantList &params)
{
    return db::scalar(m_modulo->Conexao, statement, params);
}

void StockFixture::addProduct(const QString &code, const QString &name, double price,
                              double balance, const QString &recipe)
{
    sql(QStringLiteral("insert into C000025 (CODIGO, PRODUTO, UNIDADE, PRECOVENDA, PRECOCUSTO,"
                       " ESTOQUE, CODRECEITA, CODBARRA, INVERTE_PRECO_QTD)"
                       " values (?, ?, 'UN', ?, ?, ?, ?, ?, 0)"),
        {code, name, price, price / 2, balance < 0 ? 0.0 : balance,
         recipe.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(recipe),
         QStringLiteral("789") + code});
    if (balance >= 0) {
        sql(QStringLiteral("insert into c000100 (CODPRODUTO, ESTOQUE_INICIAL, ENTRADAS, SAIDAS,"
                           " ESTOQUE_ATUAL) values (?, ?, 0, 0, ?)"),
            {code, balance, balance});
    }
}

double StockFixture::balance(const QString &product)
{
    return value(QStringLiteral("select sum(ESTOQUE_ATUAL) from c000100 where CODPRODUTO = ?"),
                 {product})
        .toDouble();
}

int StockFixture::movements(const QString &where)
{
    return value(QStringLiteral("select count(*) from c000032 where ") + where).toInt();
}

} // namespace kd::testing
