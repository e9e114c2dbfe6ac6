/*
 * Prepares a database that print tests share and gives the windows under test services whose
 * outcome a test can steer. SetUp writes the form settings, two customers, a carrier and three
 * products; a derived fixture calls it first and then stores its documents with invoice(), whose
 * rows refer to those codes. printServices() builds what a print window takes, with callbacks that
 * report back through asked, editorsShown and onPreview. A continuous form test sets the printer
 * path, opens a window, prints, and reads the file back with fileBytes().
 */
#pragma once

// A shop whose pre-printed form has 19 item lines (jump on 25, carry-over mark on 23,
// subtotals on 22), with stored legacy invoices written straight into the tables as the
// legacy save leaves them, and the print services of a test: the source tree's templates,
// a fixed clock, text printouts into files and reports handed to the test.

#include "frame/datamodule.h"
#include "invoicing/printing/printservices.h"
#include "platform/report/report.h"
#include "support/rows.h"
#include "support/workstation.h"
#include "treasury/recordingreportservices.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <functional>

namespace kd::testing {

class PrintTest : public WorkstationTest
{
protected:
    void SetUp() override
    {
        // The connection and the sql() helper used below come from the base class, so its set-up
        // has to run before anything is written.
        WorkstationTest::SetUp();
        // Without a where clause the settings reach whatever row c000001 holds. NF_TIPO = 1 makes
        // a print window open on layout index 1, the continuous form; a test of another layout
        // changes the combo box or this column.
        sql(QStringLiteral("update c000001 set NF_ITENS_PAGINA = 19, NF_SALTO_PAGINA = 25, "
                           "NF_LINHA_TRANSPORTE = 23, NF_LINHA_SUBTOTAL = 22, NF_TIPO = 1"));
        // The CFOP may already be in the table, so the row is matched and overwritten instead of
        // inserted a second time.
        sql(QStringLiteral("update or insert into c000030 (CFOP, NATUREZA, TIPO) values "
                           "('5102', 'VENDA DE MERCADORIA', 2) matching (CFOP)"));
        sql(QStringLiteral("update or insert into c000030 (CFOP, NATUREZA, TIPO) values "
                           "('7101', 'VENDA PARA EXPORTAÇÃO', 4) matching (CFOP)"));
        // The name is 18 characters plus 62 N, 80 in all: in a field of 90 columns its last N
        // stands at index 79 and blanks follow.
        Row(QStringLiteral("C000007"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000001"))
            .set(QStringLiteral("NOME"), QStringLiteral("JOSÉ DA CONCEIÇÃO ") + QString(62, u'N'))
            .set(QStringLiteral("CPF"), QStringLiteral("123.456.789-09"))
            .set(QStringLiteral("RG"), QStringLiteral("12.345.678-9"))
            .set(QStringLiteral("ENDERECO"), QStringLiteral("RUA DA ESTAÇÃO, 10"))
            .set(QStringLiteral("BAIRRO"), QStringLiteral("CENTRO"))
            .set(QStringLiteral("CEP"), QStringLiteral("13010-100"))
            .set(QStringLiteral("CIDADE"), QStringLiteral("CAMPINAS"))
            .set(QStringLiteral("UF"), QStringLiteral("SP"))
            .set(QStringLiteral("TELEFONE1"), QStringLiteral("(19) 3333-4444"))
            .set(QStringLiteral("TELEFONE2"), QStringLiteral("(19) 9999-0000"))
            .set(QStringLiteral("SITUACAO"), 1)
            .insert(m_modulo->Conexao);
        // This customer has no document numbers, street or telephone; the memorandum tests use it
        // as the sender.
        Row(QStringLiteral("C000007"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000002"))
            .set(QStringLiteral("NOME"), QStringLiteral("MARIA EXPORTADORA"))
            .set(QStringLiteral("CIDADE"), QStringLiteral("SANTOS"))
            .set(QStringLiteral("UF"), QStringLiteral("SP"))
            .set(QStringLiteral("SITUACAO"), 1)
            .insert(m_modulo->Conexao);
        Row(QStringLiteral("C000010"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000005"))
            .set(QStringLiteral("NOME"), QStringLiteral("TRANSPORTES RÁPIDO"))
            .set(QStringLiteral("ENDERECO"), QStringLiteral("AV. DAS NAÇÕES, 500"))
            .set(QStringLiteral("CIDADE"), QStringLiteral("SÃO PAULO"))
            .set(QStringLiteral("UF"), QStringLiteral("SP"))
            .set(QStringLiteral("CPF"), QStringLiteral("11.222.333/0001-81"))
            .set(QStringLiteral("RG"), QStringLiteral("111.222.333.444"))
            .insert(m_modulo->Conexao);
        // The names hold accents in UTF-8, so they need fromUtf8; fromLatin1 would turn each
        // accented letter into two characters. The codes are plain ASCII.
        for (const auto &[code, name] :
             {std::pair{"000040", "CAMISETA ALGODÃO"}, std::pair{"000041", "CALÇA JEANS"},
              std::pair{"000042", "MEIA"}})
            product(QString::fromLatin1(code), QString::fromUtf8(name)).insert(m_modulo->Conexao);
    }

    // One item line as a test writes it. The pointers are not copied, so they should be string
    // literals; a line break inside complemento starts another printed row.
    struct ItemRow
    {
        const char *produto;
        const char *cfop;
        double qtde, unitario;
        const char *complemento = "";
    };

    // A stored legacy invoice of customer 000001, carrier 000005, with its items.
    void invoice(const QString &codigo, const QString &numero, const QString &movimento,
                 const QList<ItemRow> &items, const QString &cliente = QStringLiteral("000001"))
    {
        // The header amounts are derived from the items so that both tables agree: 2 x 35.90 plus
        // 1 x 129.90 gives 201.70, and with the freight of 12.50 TOTAL_NOTA is 214.20.
        double total = 0;
        for (const ItemRow &i : items)
            total += i.qtde * i.unitario;
        // The header takes the CFOP of the first item, even when later items have others. value(0)
        // yields a zeroed row for an empty list, so an invoice without items gets a null CFOP.
        // Bills 1, 3 and 4 are filled and bill 2 is left out, which gives the printouts a gap to
        // deal with.
        Row(QStringLiteral("C000061"))
            .set(QStringLiteral("CODIGO"), codigo)
            .set(QStringLiteral("NUMERO"), numero)
            .set(QStringLiteral("DATA"), QDate(2024, 3, 15).startOfDay())
            .set(QStringLiteral("CODCLIENTE"), cliente)
            .set(QStringLiteral("CODFILIAL"), QStringLiteral("000001"))
            .set(QStringLiteral("CODTRANSPORTADOR"), QStringLiteral("000005"))
            .set(QStringLiteral("CFOP"), QString::fromLatin1(items.value(0).cfop))
            .set(QStringLiteral("MOVIMENTO"), movimento)
            .set(QStringLiteral("MODELO_NF"), QStringLiteral("01"))
            .set(QStringLiteral("SERIE_NF"), QStringLiteral("1"))
            .set(QStringLiteral("SITUACAO"), 1)
            .set(QStringLiteral("INDPRES"), 1)
            .set(QStringLiteral("VALOR_PRODUTOS"), total)
            .set(QStringLiteral("BASE_CALCULO"), total)
            .set(QStringLiteral("VALOR_ICMS"), total * 0.18)
            .set(QStringLiteral("FRETE"), 12.5)
            .set(QStringLiteral("TOTAL_NOTA"), total + 12.5)
            .set(QStringLiteral("FRETE_CONTA"), 1)
            .set(QStringLiteral("PLACA"), QStringLiteral("ABC1D23"))
            .set(QStringLiteral("PLACA_UF"), QStringLiteral("SP"))
            .set(QStringLiteral("VOL_QTDE"), 3.0)
            .set(QStringLiteral("VOL_ESPECIE"), QStringLiteral("CAIXA"))
            .set(QStringLiteral("PESO_BRUTO"), 12.5)
            .set(QStringLiteral("FATURAMENTO_NUMERO1"), numero + QStringLiteral("/01"))
            .set(QStringLiteral("FATURAMENTO_VALOR1"), 1234.56)
            .set(QStringLiteral("FATURAMENTO_DATA1"), QDate(2024, 4, 15).startOfDay())
            .set(QStringLiteral("FATURAMENTO_NUMERO3"), numero + QStringLiteral("/03"))
            .set(QStringLiteral("FATURAMENTO_VALOR3"), 30.0)
            .set(QStringLiteral("FATURAMENTO_DATA3"), QDate(2024, 6, 15).startOfDay())
            .set(QStringLiteral("FATURAMENTO_NUMERO4"), numero + QStringLiteral("/04"))
            .set(QStringLiteral("FATURAMENTO_VALOR4"), 40.0)
            .set(QStringLiteral("FATURAMENTO_DATA4"), QDate(2024, 7, 15).startOfDay())
            .set(QStringLiteral("INF1"), QStringLiteral("PEDIDO 77 - ENTREGA IMEDIATA"))
            .set(QStringLiteral("INF5"), QStringLiteral("OBRIGADO PELA PREFERÊNCIA"))
            .insert(m_modulo->Conexao);
        int n = 0;
        for (const ItemRow &i : items) {
            ++n;
            // The item code is the last three digits of the invoice code and the item number in
            // three digits: item 3 of 000501 becomes 501003. Two invoices ending in the same three
            // digits would therefore produce the same item codes.
            Row(QStringLiteral("C000062"))
                .set(QStringLiteral("CODIGO"),
                     codigo.right(3) + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')))
                .set(QStringLiteral("CODNOTA"), codigo)
                .set(QStringLiteral("ITEM"), n)
                .set(QStringLiteral("CODPRODUTO"), QString::fromLatin1(i.produto))
                .set(QStringLiteral("QTDE"), i.qtde)
                .set(QStringLiteral("UNITARIO"), i.unitario)
                .set(QStringLiteral("TOTAL"), i.qtde * i.unitario)
                .set(QStringLiteral("CFOP"), QString::fromLatin1(i.cfop))
                .set(QStringLiteral("CST"), QStringLiteral("000"))
                .set(QStringLiteral("CLASSIFICACAO_FISCAL"), QStringLiteral("61091000"))
                .set(QStringLiteral("ICMS"), 18.0)
                .set(QStringLiteral("COMPLEMENTO"), QString::fromUtf8(i.complemento))
                .set(QStringLiteral("CODLANCAMENTO"), QStringLiteral("XXXXXX"))
                .insert(m_modulo->Conexao);
        }
    }

    invoicing::printing::PrintServices printServices()
    {
        // The callbacks hold this fixture and read its members when they are called, so a test may
        // change authorised or onPreview after its window exists. The services must not be used
        // once the fixture is gone.
        invoicing::printing::PrintServices s{*m_modulo};
        s.programFolder = QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/");
        // A fixed time keeps a printed hour the same on each run, without which a byte comparison
        // could not hold.
        s.clock = [] { return QTime(14, 5, 9); };
        s.autentica = [this](const QString &funcao, int nivel) {
            asked << QStringLiteral("%1/%2").arg(funcao).arg(nivel);
            return authorised;
        };
        // With no onPreview set the report is dropped silently and no preview opens.
        s.preview = [this](report::Report &r) {
            if (onPreview)
                onPreview(r);
        };
        s.editor = [this](QDialog &) { ++editorsShown; };
        return s;
    }

    // The device files stay in the test's own folder (the golden comparison leaves a copy
    // among the artifacts).
    QString devicePath(const QString &name) const
    {
        return m_folder.path() + QLatin1Char('/') + name;
    }

    void setPrinterPath(const QString &path)
    {
        // The path is bound, so quotes or other special characters in it reach the column
        // unchanged.
        sql(QStringLiteral("update c000001 set NF_IMPRESSORA = ?"), {path});
    }

    QByteArray fileBytes(const QString &path)
    {
        // A file that cannot be opened gives an empty array, the same as an empty file; check the
        // size before indexing its lines.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // One entry per authorisation request, function and level joined by a slash, whether it was
    // granted or not.
    QStringList asked;
    bool authorised = true;
    int editorsShown = 0;
    std::function<void(report::Report &)> onPreview;
};

} // namespace kd::testing
