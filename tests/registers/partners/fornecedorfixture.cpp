#include "fornecedorfixture.h"

#include "frame/schema/schemaupdate.h"
#include "support/testdatabase.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace kd::testing {

bool FornecedorTestServices::authorise(const QString &text, int level)
{
    authorisations << QStringLiteral("%1/%2").arg(text).arg(level);
    return authorised;
}

void FornecedorTestServices::writeUserLog(const QString &text, int kind)
{
    const db::Dataset &suppliers = m_modulo.dataset(QStringLiteral("qrfornecedor"));
    const QString code = suppliers.field(QStringLiteral("CODIGO")).asString();
    const QString sql = QStringLiteral("select codigo from c000009 where codigo = ?");
    rowPresentAtUserLog << db::scalar(m_modulo.Conexao, sql, {code}).isValid();
    m_userLog.logUC(text, kind);
}

void FornecedorFixture::SetUp()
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
    m_modulo->codigo_usuario = QStringLiteral("admin");

    access::AccessSettings accessSettings;
    accessSettings.hashIterations = 1000;
    m_access = std::make_unique<access::AccessControl>(m_modulo->Conexao, accessSettings);
    m_access->initialise();
    ASSERT_TRUE(m_access->logIn(QStringLiteral("admin"), QStringLiteral("123456")));
    if (m_modulo->Conexao.inTransaction())
        m_modulo->Conexao.commit();
    // The counter stands past the codes that the tests write by hand.
    sql(QStringLiteral("delete from c000000 where codigo = '000009'"));
    sql(QStringLiteral("insert into c000000 (codigo, tabela, sequencia) values ('000009', "
                       "'FORNECEDORES', 101)"));
    m_userLog = std::make_unique<frame::UserLog>(*m_access);
    m_services = std::make_unique<FornecedorTestServices>(*m_modulo, *m_userLog);
    m_reports = std::make_unique<FornecedorReportServices>(*m_userLog);
}

void FornecedorFixture::TearDown()
{
    m_reports.reset();
    m_services.reset();
    m_userLog.reset();
    m_access.reset();
    frame::Tfrmmodulo::setCurrent(nullptr);
    m_modulo.reset();
    qunsetenv("KARDOMIR_HOME");
}

void FornecedorFixture::sql(const QString &statement, const QVariantList &params)
{
    db::exec(m_modulo->Conexao, statement, params);
    if (m_modulo->Conexao.inTransaction())
        m_modulo->Conexao.commit();
}

QVariant FornecedorFixture::value(const QString &statement, const QVariantList &params)
{
    return db::scalar(m_modulo->Conexao, statement, params);
}

void FornecedorFixture::addSupplier(const QString &code, const QString &name,
                                    const QString &cnpj, int tipo)
{
    sql(QStringLiteral("insert into c000009 (codigo, nome, uf, cnpj, tipo, endereco) "
                       "values (?, ?, 'SP', ?, ?, 'RUA DO PORTO, 5')"),
        {code, name.isEmpty() ? QVariant() : QVariant(name),
         cnpj.isEmpty() ? QVariant() : QVariant(cnpj), tipo});
}

void FornecedorFixture::addProduct(const QString &code, const QString &name,
                                   const QString &supplier, double stock, const QString &branch)
{
    if (!value(QStringLiteral("select codigo from c000025 where codigo = ?"), {code}).isValid()) {
        sql(QStringLiteral("insert into c000025 (codigo, produto, unidade, codbarra, "
                           "codfornecedor, situacao, estoque, inverte_preco_qtd) "
                           "values (?, ?, 'UN', ?, ?, 0, ?, 0)"),
            {code, name, QStringLiteral("789") + code, supplier, stock});
        sql(QStringLiteral("delete from c000100 where codproduto = ?"), {code});
    }
    // The balance row of the branch, whatever the schema made at the product's creation.
    sql(QStringLiteral("delete from c000100 where codproduto = ? and codfilial = ?"),
        {code, branch});
    sql(QStringLiteral("insert into c000100 (codproduto, codfilial, estoque_atual) "
                       "values (?, ?, ?)"),
        {code, branch, stock});
}

void FornecedorFixture::addMovement(const QString &code, const QString &product, int movement,
                                    double qtde, const QDate &date, const QString &customer,
                                    double total)
{
    // In the first branch, whose balance the products of the tests carry.
    sql(QStringLiteral("insert into c000032 (codigo, codproduto, movimento, qtde, data, "
                       "codcliente, total, codfilial) values (?, ?, ?, ?, ?, ?, ?, '000001')"),
        {code, product, movement, qtde, QDateTime(date, QTime(10, 30)),
         customer.isEmpty() ? QVariant() : QVariant(customer), total});
}

QStringList FornecedorFixture::userLog()
{
    QStringList out;
    QSqlQuery rows = db::exec(m_modulo->Conexao,
                              QStringLiteral("select nivel, msg from UCLog order by nivel, msg"));
    while (rows.next())
        out << rows.value(0).toString() + QLatin1Char(':') + rows.value(1).toString();
    return out;
}

int FornecedorFixture::counter(const QString &name)
{
    return value(QStringLiteral("select sequencia from c000000 where codigo = ?"), {name})
        .toInt();
}

} // namespace kd::testing
