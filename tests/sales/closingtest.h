/*
 * Stores the rows a closing needs, builds sale and closing forms in memory and lets a test look at
 * what was written, printed and asked. A test calls saleWith, hands the result to closingOf, fills
 * fields through type and then reads the outcome from saleRows, committed or m_printed. Log-in
 * requests are answered by m_authorised and noted in m_asked. The helpers are tied together by
 * fixed codes, above all sale 000777, which saleWith sets and saleRows searches for.
 */
#pragma once

// A workstation with an open register, a customer, two products, payment forms, a payment
// condition and a sale form holding lines, for the closing tests.

#include "saletest.h"

#include "platform/db/dataset.h"
#include "platform/textprint/printsink.h"
#include "sales/closing/closingservices.h"
#include "sales/closing/salewriter.h"
#include "sales/closing/tfrmvenda_fechamento.h"
#include "sales/counter/counterservices.h"
#include "sales/counter/tfrmvenda.h"

#include <QDir>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>

namespace kd::testing {

// A printer that keeps what it was sent in the test's own buffer (the job owns the sink).
class BufferSink final : public textprint::PrintSink
{
public:
    // The buffer belongs to the test and must outlive the sink, which keeps only its address. That
    // way the bytes can still be read after the job has destroyed the sink.
    BufferSink(QString path, QByteArray *bytes)
        : m_path(std::move(path))
        , m_bytes(bytes)
    {
    }
    QString path() const override { return m_path; }
    bool open(QString *) override { return true; }
    // Appends, so several writes and several jobs on one buffer follow each other; a test that
    // wants one job alone has to clear the buffer first.
    bool write(QByteArrayView bytes, QString *) override
    {
        m_bytes->append(bytes);
        return true;
    }
    bool close(QString *) override { return true; }

private:
    QString m_path;
    QByteArray *m_bytes;
};

class ClosingTest : public SaleTest
{
protected:
    void SetUp() override
    {
        SaleTest::SetUp();
        m_modulo->numero_terminal = QStringLiteral("0001");
        m_modulo->natoperacao = QStringLiteral("venda");
        upsert("c000045", {{"CODIGO", "000001"},
                           {"DESCRICAO", "CAIXA 1"},
                           {"DATA", QDate(2026, 12, 17).startOfDay()},
                           {"SITUACAO", 1}});
        db::Dataset &registers = *m_modulo->qrcaixa_operador;
        // The dataset is closed and opened again after the row is stored, so that it reads the new
        // register, and is then left standing on it as the current one.
        registers.close();
        registers.setSql(QStringLiteral("select * from c000045 order by codigo"));
        registers.open();
        registers.locate(QStringLiteral("CODIGO"), QStringLiteral("000001"));
        sql(QStringLiteral("update c000001 set PLANO_VENDA_AV = '1.01', PLANO_VENDA_AP = '1.02', "
                           "PLANO_OUTRAS_ENTRADAS = '1.09', VENDA_CADASTRO_CARTAO = 0, "
                           "DESCONTO_TOTALNOTA = 10, VENDA_LIMITE_CLIENTE = 0, "
                           "CONTROLA_ENTREGA = 0, BOBINA_SUBIRPAPEL = 3"));
        sql(QStringLiteral("insert into c000007 (CODIGO, NOME, SITUACAO, LIMITE, CODREGIAO, "
                           "ENDERECO, BAIRRO, CIDADE, UF, CEP, CPF) values ('000001', "
                           "'JOSE DA SILVA', 1, 0, '000002', 'RUA DAS FLORES 10', 'CENTRO', "
                           "'CAMPINAS', 'SP', '13010-000', '11144477735')"));
        sql(QStringLiteral("insert into c000008 (CODIGO, NOME) values ('000005', 'ANA VENDAS')"));
        addProduct({QStringLiteral("000030"), QStringLiteral("CANETA"), QStringLiteral("7893"),
                    10.0, 50.0});
        addProduct({QStringLiteral("000031"), QStringLiteral("CADERNO"), QStringLiteral("7894"),
                    25.0, 50.0});
        int n = 0;
        for (const char *form : {"DINHEIRO", "CHEQUE A VISTA", "CARTAO DE DEBITO",
                                 "CARTAO DE CREDITO", "CARTEIRA", "CONVENIO"}) {
            // The counter is raised before use and padded to two digits, so the codes run from
            // 900001 for DINHEIRO to 900006 for CONVENIO.
            upsert("c000014",
                   {{"CODIGO", QStringLiteral("9000%1").arg(++n, 2, 10, QLatin1Char('0'))},
                    {"FORMAPGTO", QString::fromLatin1(form)},
                    {"TIPO", 1}});
        }
        // 0/30/60 in thirds: the down payment in cash, two instalments on the customer's account.
        sql(QStringLiteral("insert into c000015 (CODIGO, CONDPGTO, PARCELAS) "
                           "values ('000901', '0/30/60', 3)"));
        const struct
        {
            int dias;
            const char *tipo;
        } rows[] = {{0, "CARTEIRA"}, {30, "CARTEIRA"}, {60, "CARTEIRA"}};
        // Builds the codes 800001 to 800003 with the numbers 1 to 3; the second row, for one, is
        // 800002, number 2, at 30 days. The shares add up to 99.9999 and not 100, which matters
        // when a test adds or splits amounts to the cent.
        for (int i = 0; i < 3; ++i)
            sql(QStringLiteral(
                    "insert into c000016 (CODIGO, CODCONDPGTO, NUMERO, DIAS, PERCENTUAL, "
                    "JUROS, TIPO) values (?, '000901', ?, ?, 33.3333, 0, ?)"),
                {QStringLiteral("80000%1").arg(i + 1), i + 1, rows[i].dias,
                 QString::fromLatin1(rows[i].tipo)});
        // A card administrator: 3 % on credit, 30 days a part.
        sql(QStringLiteral("insert into c000013 (NUMERO, BANCO, CARTAO_CREDITO, COMISSAO_CREDITO, "
                           "REC_CREDITO, COMISSAO_DEBITO, REC_DEBITO) "
                           "values ('000007', 'VISTACARD', 1, 3, 30, 1, 1)"));

        m_counter = std::make_unique<sales::CounterServices>(*m_modulo);
        // Stands in for the supervisor's log-in: notes what was asked as "function/level", so a
        // call with "X" and 2 adds "X/2", and answers whatever the test has set at that moment,
        // since the fixture is read at the call and not copied.
        m_counter->autentica = [this](const QString &funcao, int nivel) {
            m_asked << funcao + QLatin1Char('/') + QString::number(nivel);
            return m_authorised;
        };
        m_counter->forms = &m_forms;
    }

    // The kind of line comes last and has a default, so a test can give just product, quantity and
    // price.
    struct Line
    {
        const char *product;
        double qtde;
        double unitario;
        int tipo = sales::Plain;
    };

    // The sale form with its header and these lines on terminal "0001".
    std::unique_ptr<sales::Tfrmvenda> saleWith(std::initializer_list<Line> lines,
                                               const QString &customer = QStringLiteral("000001"))
    {
        auto sale = std::make_unique<sales::Tfrmvenda>(*m_counter);
        sales::SaleHeader &h = sale->session().header;
        h.vendaCodigo = QStringLiteral("000777");
        h.vendaData = QDate(2026, 12, 17);
        h.caixaCodigo = QStringLiteral("000001");
        h.vendedorCodigo = QStringLiteral("000005");
        h.vendedorNome = QStringLiteral("ANA VENDAS");
        h.clienteCodigo = customer;
        // Only 999999 is named as the unregistered consumer; any other code gets the name of
        // customer 000001, so a test with a further customer has to set the name itself.
        h.clienteNome = customer == QLatin1String("999999") ? QStringLiteral("CONSUMIDOR")
                                                            : QStringLiteral("JOSE DA SILVA");
        // The window is not shown here, so the work table is opened by hand, and before the lines
        // go in.
        sale->workTable().openSale();
        addLines(*sale, lines);
        return sale;
    }

    // Name and barcode follow from the product code: 000030 is the pen, and every other code is
    // written as the notebook. The total is plain quantity times price, so {"000030", 2, 10} makes
    // a line of 20. Can be called again on a sale that already has lines.
    static void addLines(sales::Tfrmvenda &sale, std::initializer_list<Line> lines)
    {
        for (const Line &l : lines) {
            sales::WorkLine w;
            w.codproduto = QString::fromLatin1(l.product);
            w.produto = w.codproduto == QLatin1String("000030") ? QStringLiteral("CANETA")
                                                                : QStringLiteral("CADERNO");
            w.numeracao = QStringLiteral("UN");
            w.qtde = l.qtde;
            w.unitario = l.unitario;
            w.total = l.qtde * l.unitario;
            w.tipo = l.tipo;
            w.cst = QStringLiteral("000");
            w.aliquota = 18;
            w.piscofins = QStringLiteral("S");
            w.codbarras = w.codproduto == QLatin1String("000030") ? QStringLiteral("7893")
                                                                  : QStringLiteral("7894");
            sale.workTable().addLine(w);
        }
        sale.refreshLines();
    }

    // The closing refers to the sale and has it as owner, so it must be destroyed first: declare
    // it after the sale in a test. It shares the counter's log-in function, so requests from both
    // forms end up in the same m_asked.
    std::unique_ptr<sales::Tfrmvenda_fechamento> closingOf(sales::Tfrmvenda &sale)
    {
        sales::ClosingServices services(*m_modulo);
        services.autentica = m_counter->autentica;
        services.forms = &m_forms;
        // A fixed time of day, so that what is stored or printed with it can be compared exactly.
        services.clock = [] { return QTime(10, 30); };
        auto closing = std::make_unique<sales::Tfrmvenda_fechamento>(services, sale, &sale);
        // Nothing reaches a printer; each print request is kept in order for the test to count and
        // inspect.
        closing->setPrinter([this](const salesdocs::SalePrintContext &c) { m_printed << c; });
        return closing;
    }

    // setText does not emit editingFinished, so it is sent by hand to make the form take the value
    // over as if the clerk had left the field.
    static void type(sales::Tfrmvenda_fechamento &closing, const char *field, const QString &text)
    {
        QLineEdit *edit = closing.edit(field);
        edit->setText(text);
        Q_EMIT edit->editingFinished();
    }

    // What another workstation sees: committed rows only.
    QVariant committed(const QString &statement, const QVariantList &params = {})
    {
        // A second connection with the same parameters, opened for each call. Rows the form's own
        // connection has written but not committed do not show here, which is what tells a
        // finished sale from a half-done one.
        db::Connection other(QStringLiteral("other"), m_modulo->Conexao.params());
        other.open();
        return db::scalar(other, statement, params);
    }

    // Rows of the sale in every table the writer fills.
    QString saleRows()
    {
        // Gives one string such as "c000044:1 c000049:2", with all seven tables in this fixed
        // order, so a whole sale is compared in one expectation. A table without rows shows as 0
        // and is not left out.
        const std::pair<const char *, const char *> tables[] = {
            {"c000044", "HISTORICO like '%000777%'"}, {"c000049", "CODVENDA = '000777'"},
            {"c000048", "CODIGO = '000777'"},         {"c000123", "CODVENDA = '000777'"},
            {"c000124", "COD_VENDA = '000777'"},      {"c000032", "CODNOTA = '000777'"},
            {"c000115", "CODVENDA = '000777'"}};
        QStringList counts;
        for (const auto &[table, where] : tables)
            counts << QString::fromLatin1(table) + u':'
                          + committed(
                                QStringLiteral("select count(*) from %1 where %2")
                                    .arg(QString::fromLatin1(table), QString::fromLatin1(where)))
                                .toString();
        return counts.join(u' ');
    }

    QString artifactFolder(const QString &test) const
    {
        // Only puts the path together; whoever writes there has to create the folder.
        return QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/") + test;
    }

    // Built on the base fixture's data module and forms. Members of the derived class are
    // destroyed before those of the base, so it goes first.
    std::unique_ptr<sales::CounterServices> m_counter;
    QList<salesdocs::SalePrintContext> m_printed;
};

} // namespace kd::testing
