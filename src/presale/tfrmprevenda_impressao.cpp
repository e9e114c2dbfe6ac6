/*
 * Prints a pending pre-sale as an A4 report or as one of two text layouts. The constructor builds
 * the dialog and loads what the text layouts need: items, customer, port, code page and the
 * configured model and copies. imprimir() picks the path from the selected row. The text path
 * fills a layout from those loaded members through textLayout() and sends it to one print job,
 * while the A4 path queries the sale and its items again and binds them to a template. Both paths
 * share the header, the optional customer record and the item list.
 */
#include "presale/tfrmprevenda_impressao.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/paths.h"
#include "platform/report/report.h"
#include "platform/report/templatefinder.h"
#include "platform/text/codepage.h"
#include "platform/textprint/printjob.h"
#include "platform/textprint/printsink.h"
#include "platform/ui/enterchain.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace kd::presale {

// The arguments are moved into the members first, so the body must read m_services, m_header and
// m_record; the parameters are spent by then.
Tfrmprevenda_impressao::Tfrmprevenda_impressao(sales::ClosingServices services,
                                               PreSaleHeader header,
                                               std::optional<PrintCustomer> record, QWidget *owner)
    : QDialog(owner)
    , m_services(std::move(services))
    , m_header(std::move(header))
    , m_record(std::move(record))
{
    setObjectName(QStringLiteral("frmprevenda_impressao"));
    setWindowTitle(QStringLiteral("Aviso de Impressão"));
    m_modelo = new QComboBox(this);
    m_modelo->setObjectName(QStringLiteral("combo_modelo"));
    // Row order is a contract: the switch in imprimir() and the type number read from the
    // configuration both use these positions. The blank fourth row, index 3, stands for no layout.
    m_modelo->addItems({QStringLiteral("01 - Papel A4"),
                        QStringLiteral("02 - Formulário Contínuo - Razão"),
                        QStringLiteral("03 - Formulário Contínuo - Carta"), QString()});
    m_vias = new QSpinBox(this);
    m_vias->setObjectName(QStringLiteral("evias"));
    m_vias->setRange(0, 100);
    auto *bgravar = new QPushButton(QStringLiteral("Imprimir"), this);
    bgravar->setObjectName(QStringLiteral("bgravar"));
    auto *bcancelar = new QPushButton(QStringLiteral("ESC | Sair"), this);
    bcancelar->setObjectName(QStringLiteral("bcancelar"));
    // Without this the button would become the default one while focused, and Enter would press
    // it; Esc still reaches reject().
    bcancelar->setAutoDefault(false);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmprevenda_impressao::imprimir);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the model or the copies goes to "Imprimir", which Enter then presses, as a
    // dialog's button does while it has the focus.
    ui::chainEnter({m_modelo, bgravar});
    ui::chainEnter({m_vias, bgravar});
    auto *form = new QFormLayout;
    form->addRow(new QLabel(QStringLiteral("Pré-venda"), this));
    form->addRow(QStringLiteral("Modelo:"), m_modelo);
    form->addRow(QStringLiteral("Vias:"), m_vias);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bgravar);
    buttons->addWidget(bcancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    db::Connection &db = m_services.modulo.Conexao;
    // Read once, when the window is built: the text layouts print this list, and the A4 path uses
    // only its size.
    m_items = PreSaleDesk(db).items(m_header);
    QString registerTelefone1, registerCelular, registerTelefone2;
    PrintoutCustomer fromRegister;
    QSqlQuery c = db::exec(db,
                           QStringLiteral("select CODIGO, NOME, ENDERECO, BAIRRO, CIDADE, UF, "
                                          "CEP, TELEFONE1, CELULAR, TELEFONE2, CPF, RG from "
                                          "c000007 where CODIGO = ?"),
                           {m_header.codcliente});
    if (c.next()) {
        // Filled by position, so the order must follow PrintoutCustomer. The phones stay empty
        // here because columns 7 to 9 are joined further down. With no matching row the structure
        // stays blank.
        fromRegister = {c.value(0).toString(),  c.value(1).toString(),
                        c.value(2).toString(),  c.value(3).toString(),
                        c.value(4).toString(),  c.value(5).toString(),
                        c.value(6).toString(),  {},
                        c.value(10).toString(), c.value(11).toString()};
        registerTelefone1 = c.value(7).toString();
        registerCelular = c.value(8).toString();
        registerTelefone2 = c.value(9).toString();
    }
    // The order of the tests sets the priority: the walk-in code wins even when a record was
    // passed, then the record, then the register.
    if (m_header.codcliente.trimmed() == kWalkIn) {
        m_customer = walkInCustomer();
    } else if (m_record) {
        // The mobile typed in the customer-data window is not printed: the register's is.
        const PrintCustomer &r = *m_record;
        // Only the first phone comes from the record; the second, like the mobile, is the
        // register's. Both slashes are kept when a part is empty: "3211", "" and "3222" give
        // "3211//3222".
        m_customer = {r.codigo,
                      r.nome,
                      r.endereco,
                      r.bairro,
                      r.cidade,
                      r.uf,
                      r.cep,
                      r.telefone1 + QLatin1Char('/') + registerCelular + QLatin1Char('/')
                          + registerTelefone2,
                      r.cpf,
                      r.rg};
    } else {
        m_customer = fromRegister;
        // Joins the phones only when the register had the customer; otherwise a blank customer
        // would print a lone "//".
        if (!fromRegister.codigo.isEmpty())
            m_customer.telefones = registerTelefone1 + QLatin1Char('/') + registerCelular
                                   + QLatin1Char('/') + registerTelefone2;
    }

    QSqlQuery config = db::exec(db, QStringLiteral("select ORCAMENTO_TIPONOTA, "
                                                   "ORCAMENTO_QTDE_VIAS_NOTA, "
                                                   "VENDA_PORTA_IMPRESSORA, VENDA_PAGINA_CODIGO "
                                                   "from c000001"));
    // -1 means no model selected. It is also kept for NULL, which toInt() would turn into 0 and so
    // into the A4 row.
    int tipo = -1;
    if (config.next()) {
        tipo = config.value(0).isNull() ? -1 : config.value(0).toInt();
        // The spin box clamps to its range: NULL gives 0 copies and 150 gives 100. Without a
        // configuration row the copies stay at 0, the port empty and the code page 437.
        m_vias->setValue(config.value(1).toInt());
        m_porta = config.value(2).toString();
        m_codePage = text::printerCodePage(config.value(3).toString());
    }
    // Types 0 to 3 select their row, 3 being the blank one; a stored 7 becomes -1 and leaves the
    // box without a selection.
    m_modelo->setCurrentIndex(tipo >= 0 && tipo <= 3 ? tipo : -1);
}

// Takes a layout that already carries its paper settings and returns it filled with the sale's
// data. Items are appended, so the layout should arrive without any. The dialog itself is not
// changed.
TextPrintout Tfrmprevenda_impressao::textLayout(TextPrintout p) const
{
    const frame::Tfrmmodulo &modulo = m_services.modulo;
    p.fantasia = modulo.emitente_fantasia;
    p.telefone = modulo.emitente_telefone;
    p.codigo = m_header.codigo;
    p.data = m_header.data.date().toString(QStringLiteral("dd/MM/yyyy"));
    // The date above is the pre-sale's, but the time is read when the layout is filled: a sale of
    // the 3rd printed on the 5th at 14:20 shows the 3rd and 14:20.
    p.hora = m_services.clock().toString(QStringLiteral("HH:mm"));
    p.vendedor = m_header.vendedor;
    p.customer = m_customer;
    p.codePage = m_codePage;
    for (const PreSaleItem &i : m_items)
        p.items << PrintoutItem{i.codproduto, i.produto, i.unidade, i.qtde, i.unitario, i.total};
    p.subtotal = m_header.subtotal;
    p.desconto = m_header.desconto;
    p.acrescimo = m_header.acrescimo;
    p.total = m_header.total;
    // An empty mask in the settings leaves the layout's own mask in force; the quantity mask
    // follows the same rule.
    if (!modulo.mascara_valor.isEmpty())
        p.mascaraValor = modulo.mascara_valor;
    if (!modulo.mascara_qtde.isEmpty())
        p.mascaraQtde = modulo.mascara_qtde;
    return p;
}

// An exception from either path shows its message and returns before accept(), so the user can
// correct the printer and try again. Template and preparation errors are reported inside
// printA4(), which returns normally, so the window closes after them.
void Tfrmprevenda_impressao::imprimir()
{
    try {
        switch (m_modelo->currentIndex()) {
        case 0:
            printA4();
            break;
        case 1:
            printText(TextPrintout::razao());
            break;
        case 2:
            printText(TextPrintout::carta());
            break;
        // The blank row and an empty selection (-1) print nothing, and the window still closes as
        // accepted.
        default:
            break;
        }
    } catch (const textprint::PrintError &failure) {
        dialogs::error(QStringLiteral("Erro"), failure.message());
        return;
    } catch (const kd::Error &failure) {
        dialogs::error(QStringLiteral("Erro"), failure.text());
        return;
    }
    accept();
}

// Opens the device, fills the layout and prints the copies. A sink factory, when set, replaces the
// opening of the configured port.
void Tfrmprevenda_impressao::printText(TextPrintout layout)
{
    QString reason;
    std::unique_ptr<textprint::PrintSink> sink = m_sinkFactory
                                                     ? m_sinkFactory(m_porta)
                                                     : textprint::sinkForPath(m_porta, &reason);
    // Checked before the job is built, so nothing is laid out for a device that did not open;
    // imprimir() shows the error. The reason stays empty when the null sink came from the factory.
    if (!sink)
        throw textprint::PrintError(m_porta, reason);
    // The job takes ownership of the sink, and this one job serves the whole number of copies.
    textprint::PrintJob job(std::move(sink));
    printCopies(job, textPrintout(textLayout(std::move(layout))), m_vias->value());
}

// Builds the report's datasets, loads the template and shows the preview. The number of copies in
// the window is not used on this path.
void Tfrmprevenda_impressao::printA4()
{
    db::Connection &db = m_services.modulo.Conexao;
    // 28 items give "1" and 29 give "2". It has to be set before the header rows are bound to the
    // report.
    m_reportHeader.setLine(8, m_items.size() < 29 ? QStringLiteral("1") : QStringLiteral("2"));
    // The sale is looked up by code and date together. The left joins keep its row when the
    // customer or the seller is not registered.
    QSqlQuery h = db::exec(db,
                           QStringLiteral("select v.*, c.NOME as cliente, s.NOME as vendedor "
                                          "from c000074 v left join c000007 c on c.CODIGO = "
                                          "v.CODCLIENTE left join c000008 s on s.CODIGO = "
                                          "v.CODVENDEDOR where v.CODIGO = ? and v.DATA = ?"),
                           {m_header.codigo, m_header.data});
    report::RowSet presale = report::RowSet::fromQuery(h);
    // This is an inner join, unlike the one above: an item whose product is not in c000025 does
    // not reach the report.
    QSqlQuery i = db::exec(db,
                           QStringLiteral("select i.*, p.PRODUTO as produto, p.CODBARRA as "
                                          "codbarra, p.CST as cst, p.ALIQUOTA as aliquota from "
                                          "c000075 i join c000025 p on p.CODIGO = i.CODPRODUTO "
                                          "where i.NUMERONOTA = ? and i.DATA = ? order by "
                                          "i.CODIGO"),
                           {m_header.codigo, m_header.data});
    report::RowSet items = report::RowSet::fromQuery(i);
    report::RowSet customer({QStringLiteral("NOME"), QStringLiteral("CODIGO"),
                             QStringLiteral("CPF"), QStringLiteral("ENDERECO"),
                             QStringLiteral("APELIDO"), QStringLiteral("BAIRRO"),
                             QStringLiteral("CIDADE"), QStringLiteral("UF"), QStringLiteral("CEP"),
                             QStringLiteral("COMPLEMENTO"), QStringLiteral("TELEFONE1"),
                             QStringLiteral("CELULAR"), QStringLiteral("RG")});
    // Values follow the column order declared above. The record's own mobile is used here, unlike
    // in the text layouts. Without a record the dataset keeps its columns but has no row.
    if (m_record) {
        const PrintCustomer &r = *m_record;
        customer.appendRow({r.nome, r.codigo, r.cpf, r.endereco, r.apelido, r.bairro, r.cidade,
                            r.uf, r.cep, r.complemento, r.telefone1, r.celular, r.rg});
    }
    QSqlQuery e = db::exec(db, QStringLiteral("select * from c999999"));
    report::RowSet issuer = report::RowSet::fromQuery(e);

    report::Report printout;
    const QString folder = m_programFolder.isEmpty() ? os::programPath(QString())
                                                     : m_programFolder;
    const QString path = report::findTemplate(folder, QStringLiteral("rel\\f000131.fr3"));
    // The empty path is tested first so that load() is not tried on it; the same test then chooses
    // between the not-found message and the report's own error.
    if (path.isEmpty() || !printout.load(path)) {
        dialogs::error(QStringLiteral("Erro"),
                       path.isEmpty() ? QStringLiteral("Arquivo rel\\f000131.fr3 não encontrado!")
                                      : printout.errorString());
        return;
    }
    // The datasets are passed by address, so the local row sets must outlive the report's use of
    // them. They are declared before printout and are therefore destroyed after it. Bind them
    // before prepare().
    printout.setDataset(QStringLiteral("fsprevenda"), &presale);
    printout.setDataset(QStringLiteral("fsitemprevenda"), &items);
    printout.setDataset(QStringLiteral("fsorcamento_cliente"), &customer);
    printout.setDataset(QStringLiteral("fxemitente"), &issuer);
    printout.setDataset(QStringLiteral("fxrelatorio"), &m_reportHeader.rows());
    if (!printout.prepare()) {
        dialogs::error(QStringLiteral("Erro"), printout.errorString());
        return;
    }
    // A runner, when set, receives the prepared report in place of the preview window.
    if (m_previewRunner)
        m_previewRunner(printout);
    else
        printout.showPreview(this);
}

} // namespace kd::presale
