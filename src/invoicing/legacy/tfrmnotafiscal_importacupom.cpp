/*
 * Copies the lines of a recorded coupon into the open invoice's draft as items. The constructor
 * builds the controls and fills the ECF list, and both the button and F3 lead to Importar. That
 * method refuses a coupon already invoiced, collects the coupon's lines, has the invoice read its
 * own fields into the draft, and only then adds items and header values. The SQL issued here only
 * selects: the result lives in the draft and in two fields of the shared data module, so the
 * invoice window must outlive this dialog.
 */
#include "invoicing/legacy/tfrmnotafiscal_importacupom.h"

#include "frame/datamodule.h"
#include "invoicing/legacy/tfrmnotafiscal.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTime>
#include <QVBoxLayout>

namespace kd::invoicing {

Tfrmnotafiscal_importacupom::Tfrmnotafiscal_importacupom(LegacyInvoiceServices &services,
                                                         Tfrmnotafiscal &invoice, QWidget *owner)
    : QDialog(owner)
    , m_services(services)
    , m_invoice(invoice)
{
    setWindowTitle(QStringLiteral("NOTAS FISCAIS | Importa Cupom Fiscal"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Informe o Número do Cupom Fiscal Fiscal"), this));
    auto *form = new QFormLayout;
    layout->addLayout(form);
    m_ecupom = new QLineEdit(this);
    m_ecupom->setObjectName(QStringLiteral("ecupom"));
    form->addRow(QStringLiteral("Cupom :"), m_ecupom);
    m_combo_ecf = new QComboBox(this);
    m_combo_ecf->setObjectName(QStringLiteral("combo_ecf"));
    form->addRow(QStringLiteral("ECF :"), m_combo_ecf);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    layout->addWidget(m_progress);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("cxMemo1"));
    m_memo->setReadOnly(true);
    layout->addWidget(m_memo);
    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    auto *bimportar = new QPushButton(QStringLiteral("F3 | Importar"), this);
    bimportar->setObjectName(QStringLiteral("bimportar"));
    auto *bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    bcancelar->setObjectName(QStringLiteral("bcancelar"));
    // With autoDefault on, QDialog would let Enter in the coupon field click a button. Off, Enter
    // there only ends the edit, which runs cupomLeft, and the import waits for a click or F3.
    for (QPushButton *b : {bimportar, bcancelar}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    connect(bimportar, &QPushButton::clicked, this, [this] { Importar(); });
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ecupom, &QLineEdit::editingFinished, this, [this] { cupomLeft(); });

    // Each entry is "SERIE_EMPRESA - SERIE_EQUIPAMENTO". Importar cuts the equipment series back
    // out of this text by position, so the format here and the cut there must change together.
    QSqlQuery ecf = db::exec(m_services.modulo.Conexao,
                             QStringLiteral("select SERIE_EMPRESA, SERIE_EQUIPAMENTO from c000081 "
                                            "order by SERIE_EMPRESA"));
    while (ecf.next())
        m_combo_ecf->addItem(ecf.value(0).toString().trimmed() + QStringLiteral(" - ")
                             + ecf.value(1).toString().trimmed());
    m_ecupom->setFocus();
}

// Pads the number with zeros to six places, the form the queries then compare: "123" becomes
// "000123". A longer number stays whole, and an empty field stays empty so that Importar can still
// tell nothing was typed.
void Tfrmnotafiscal_importacupom::cupomLeft()
{
    const QString typed = m_ecupom->text().trimmed();
    if (!typed.isEmpty())
        m_ecupom->setText(typed.rightJustified(6, QLatin1Char('0')));
}

// True once the draft is filled and the dialog accepted. Each false return leaves the dialog open
// with no item added; an empty number returns without a message.
bool Tfrmnotafiscal_importacupom::Importar()
{
    const QString cupom = m_ecupom->text().trimmed();
    if (cupom.isEmpty())
        return false;
    db::Connection &c = m_services.modulo.Conexao;
    m_progress->setValue(0);
    m_memo->setPlainText(QStringLiteral("Aguarde, Verificando a Exitência da Nota Fiscal!"));
    // Invoiced once the coupon's number is on an invoice's movements, whatever its model.
    if (db::scalar(c,
                   QStringLiteral("select count(*) from c000032 where CUPOM_NUMERO = ? and "
                                  "CUPOM_MODELO <> '2D'"),
                   {cupom})
            .toInt()
        > 0) {
        dialogs::warning(QStringLiteral("Atenção!"),
                         QStringLiteral("Já Foi Emitido Uma Nota Fiscal Para Esse Cupom!"));
        m_ecupom->clear();
        m_ecupom->setFocus();
        m_memo->clear();
        return false;
    }
    // Skips the first six characters, a three-character SERIE_EMPRESA plus " - ", and takes up to
    // 20 more: "001 - ABC123" gives "ABC123". With an empty list the series is empty too.
    const QString serie = m_combo_ecf->currentText().mid(6, 20);
    // The loops below read these columns by position: 0 to 12 come from the movement, 13 to 21
    // from the product. A column added or moved changes those indexes and the bound of 22. The
    // left join keeps lines whose product is gone, with column 13 null.
    QSqlQuery lines = db::exec(
        c,
        QStringLiteral("select m.CODPRODUTO, m.QTDE, m.UNITARIO, m.TOTAL, m.DESCONTO, m.ALIQUOTA, "
                       "m.ICMS_REDUZIDO, m.IPI, m.VALOR_IPI, m.CODGRADE, m.SERIAL, m.CUPOM_ITEM, "
                       "m.CODVENDEDOR, p.CODIGO, p.PRODUTO, p.UNIDADE, p.PESO, p.PESO_LIQUIDO, "
                       "p.PISCOFINS, p.ALIQUOTA, p.CST, p.CODBARRA from c000032 m left join "
                       "c000025 p on p.CODIGO = m.CODPRODUTO where m.CUPOM_NUMERO = ? and "
                       "m.ECF_SERIE = ? and m.CUPOM_MODELO = '2D' order by m.CUPOM_ITEM desc"),
        {cupom, serie});
    struct Line
    {
        QVariantList v;
    };
    // Held in memory so that the number of lines is known for the progress bar, and an unknown
    // coupon is refused, before the draft is touched.
    QList<Line> rows;
    while (lines.next()) {
        Line l;
        for (int i = 0; i < 22; ++i)
            l.v << lines.value(i);
        rows << l;
    }
    if (rows.isEmpty()) {
        dialogs::warning(QStringLiteral("Atenção!"), QStringLiteral("Cupom Não Encontrado!"));
        m_ecupom->clear();
        m_ecupom->setFocus();
        return false;
    }
    m_progress->setMaximum(int(rows.size()));
    m_memo->clear();
    frame::Tfrmmodulo &modulo = m_services.modulo;
    LegacyInvoiceDraft &d = m_invoice.draft();
    // Has to come before the draft is used: the branch, CFOP and number read below are then the
    // ones on screen, and the header values set at the end are not replaced by the fields.
    if (!m_invoice.readFields())
        return false;
    modulo.numero_cupom_nf = cupom;
    modulo.codigo_nf_cupom = d.codigo();
    d.numeroCupom = cupom;
    const QString branch = d.text(QStringLiteral("CODFILIAL"));
    // Both rates stay 0 when the branch is not found, and the items' PIS and COFINS values then
    // come out as 0.
    double pis = 0, cofins = 0;
    QSqlQuery b = db::exec(c, QStringLiteral("select PIS, COFINS from c000004 where CODIGO = ?"),
                           {branch});
    if (b.next()) {
        pis = b.value(0).toDouble();
        cofins = b.value(1).toDouble();
    }
    const QString cfop = d.text(QStringLiteral("CFOP"));
    QStringList skipped;
    for (const Line &l : rows) {
        const auto v = [&l](int i) { return l.v.at(i); };
        const double total = v(3).toDouble();
        m_memo->appendPlainText(v(0).toString().trimmed() + QLatin1Char(' ')
                                + d.text(QStringLiteral("NUMERO")) + QLatin1Char(' ')
                                + text::formatFloat(QStringLiteral("#,###,##0.00"), total));
        // Counted before the product check, so skipped lines also move the bar and it reaches its
        // maximum.
        m_progress->setValue(m_progress->value() + 1);
        if (v(13).toString().trimmed().isEmpty()) {
            // No product any more: no item, and the header (the sum of the items) leaves it out.
            skipped << v(0).toString().trimmed();
            m_memo->appendPlainText(QStringLiteral("Produto %1 não cadastrado: linha ignorada!")
                                        .arg(v(0).toString().trimmed()));
            continue;
        }
        InvoiceItem i;
        i.codproduto = v(0).toString().trimmed();
        i.produto = v(14).toString().trimmed();
        i.unidade = v(15).toString().trimmed();
        i.codbarra = v(21).toString().trimmed();
        i.pesoBruto = v(16).toDouble();
        i.pesoLiquido = v(17).toDouble();
        i.qtde = v(1).toDouble();
        i.unitario = v(2).toDouble();
        i.subtotal = total;
        // The line's discount is the item's, so its base and ICMS are on what was paid.
        i.desconto = v(4).toDouble();
        // A line of 100.00 with a discount of 10.00 gives a total of 90.00; at a rate of 18 its
        // ICMS below is 16.20.
        i.total = text::Arredondar(2, total - i.desconto);
        i.ipi = v(7).toDouble();
        i.valorIpi = v(8).toDouble();
        // The rate the coupon charged, so that the save's bases agree with the line.
        i.icms = v(5).toDouble() > 0 ? v(5).toDouble() : v(19).toDouble();
        i.cfop = cfop;
        i.codgrade = v(9).toString().trimmed();
        i.serial = v(10).toString().trimmed();
        i.cst = v(20).toString().trimmed();
        const double aliquota = v(5).toDouble();
        // Tests the coupon's own rate, not i.icms: a line with rate 0 gets no base or value here,
        // even when the product's rate was put in i.icms.
        if (aliquota > 0) {
            i.baseCalculo = i.total;
            i.valorIcms = text::Arredondar(2, aliquota * i.total / 100);
        }
        i.icmsReduzido = v(6).toDouble();
        // Only products marked "S" get PIS and COFINS, on the same discounted total: 90.00 at 3
        // percent gives 2.70.
        if (v(18).toString().trimmed() == QLatin1String("S")) {
            i.pisAliquota = pis;
            i.pisBase = i.total;
            i.pisValor = text::Arredondar(2, pis * i.total / 100);
            i.cofinsAliquota = cofins;
            i.cofinsBase = i.total;
            i.cofinsValor = text::Arredondar(2, cofins * i.total / 100);
        }
        d.putItem(i, -1);
        // Set after putItem, on the item just added at the end. The number is the coupon's own, so
        // skipped lines leave gaps, and a key is drawn from codifica only for lines that are kept.
        d.items.last().item = v(11).toString().trimmed().toInt();
        d.items.last().codigo = modulo.codifica(QStringLiteral("000062"));
    }
    d.setText(QStringLiteral("HORA"), QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    d.setText(QStringLiteral("TIPO"), QStringLiteral("S"));
    // The query sorts by CUPOM_ITEM descending, so the seller comes from the coupon's
    // highest-numbered line, even if that line was skipped above.
    d.setText(QStringLiteral("CODVENDEDOR"), rows.first().v.at(12).toString().trimmed());
    d.header.insert(QStringLiteral("SITUACAO"), 1);
    d.setText(QStringLiteral("SIT"), QStringLiteral("N"));
    d.setText(QStringLiteral("MOVIMENTO"), QStringLiteral("S"));
    d.setText(QStringLiteral("BAIXA_ESTOQUE"), QStringLiteral("N"));
    d.setText(QStringLiteral("INF1"), QStringLiteral("REF. AO CUPOM NÚMERO ") + cupom);
    m_progress->setValue(0);
    accept();
    return true;
}

void Tfrmnotafiscal_importacupom::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F3) {
        Importar();
        return;
    }
    // The base class handles Esc, which the cancel button's caption promises, so other keys must
    // still reach it.
    QDialog::keyPressEvent(event);
}

} // namespace kd::invoicing
