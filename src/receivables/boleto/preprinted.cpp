/*
 * Lays slips out as fixed pages of text for pre-printed forms and sends them to a printer port. A
 * page starts as a grid of spaces; the text of each box is fitted to its width and written over
 * the grid at the line and column the account stores for it. documentoPreImpresso then adds the
 * prefix and the feeds, and imprimirPreImpressos writes the resulting documents in order.
 * Positions count from 1, and a page line keeps its full width whatever is laid on it.
 */
#include "receivables/boleto/preprinted.h"

#include "platform/text/money.h"
#include "platform/text/text.h"
#include "platform/textprint/printjob.h"
#include "platform/textprint/textdocument.h"

#include <cmath>

namespace kd::receivables::boleto {

namespace {

// porCaixa clips against this size and indexes the page without checking the list's own length, so
// a page must be built with exactly this many lines and columns.
constexpr int kLinhas = 50;
constexpr int kColunas = 111;
constexpr char kPrefixo[] = "\x1B\x33\x0F\x1B\x48";

enum class Alinha { Direita, Esquerda, Valor };

// One entry of the layout table. The field is a member pointer, which lets a single loop serve the
// whole table. Keys and fields need not match in name: the CEDENTE keys place sacado and
// enderecoSacado.
struct Caixa
{
    const char *linha;
    const char *coluna;
    int largura;
    Alinha alinha;
    QString BoletoPreImpresso::*campo;
};

using B = BoletoPreImpresso;

// In the order they are laid: a later box wins where two overlap.
const Caixa kCaixas[] = {
    {"LIN_VENCIMENTO", "COL_VENCIMENTO", 10, Alinha::Direita, &B::vencimento},
    {"LIN_DATADOC", "COL_DATADOC", 10, Alinha::Direita, &B::dataDocumento},
    {"LIN_NUMERO", "COL_NUMERO", 20, Alinha::Direita, &B::numero},
    {"LIN_ESPDOC", "COL_ESPDOC", 7, Alinha::Esquerda, &B::especieDoc},
    {"LIN_ACEITE", "COL_ACEITE", 6, Alinha::Esquerda, &B::aceite},
    {"LIN_ESP", "COL_ESP", 10, Alinha::Esquerda, &B::especie},
    {"LIN_QTDE", "COL_QTDE", 10, Alinha::Direita, &B::quantidade},
    {"LIN_VALOR", "COL_VALOR", 10, Alinha::Direita, &B::valor},
    {"LIN_VALORDOC", "COL_VALORDOC", 10, Alinha::Valor, &B::valorDocumento},
    {"LIN_DESCONTO", "COL_DESCONTO", 10, Alinha::Valor, &B::desconto},
    {"LIN_OUTRAS", "COL_OUTRAS", 10, Alinha::Valor, &B::outrasDeducoes},
    {"LIN_MORA", "COL_MORA", 10, Alinha::Valor, &B::mora},
    {"LIN_OUTROS", "COL_OUTROS", 10, Alinha::Valor, &B::outrosAcrescimos},
    {"LIN_COBRADO", "COL_COBRADO", 10, Alinha::Valor, &B::valorCobrado},
    {"LIN_CEDENTE", "COL_CEDENTE", 90, Alinha::Esquerda, &B::sacado},
    {"LIN_CEDENTEENDER", "COL_CEDENTEENDER", 90, Alinha::Esquerda, &B::enderecoSacado},
};

QString encaixar(const QString &valor, int largura, Alinha alinha)
{
    switch (alinha) {
    case Alinha::Direita:
        return kd::text::texto_justifica(valor, largura, QStringLiteral("E"), u' ');
    case Alinha::Esquerda:
        return kd::text::texto_justifica(valor, largura, QStringLiteral("D"), u' ');
    case Alinha::Valor:
        // An empty amount becomes spaces without passing through amountField, so an unused box
        // stays blank on the form.
        return valor.isEmpty() ? QString(largura, u' ')
                               : kd::textprint::amountField(valor, largura);
    }
    return valor;
}

void porCaixa(QStringList &pagina, int linha, int coluna, const QString &texto)
{
    // A position off the grid switches the box off without an error; a stored 0 is enough.
    if (linha < 1 || linha > kLinhas || coluna < 1 || coluna > kColunas)
        return;
    QString &l = pagina[linha - 1];
    // Replacing exactly as many characters as are laid keeps the line at 111. At column 102 there
    // is room for 111 - 102 + 1 = 10, so a text of 20 loses its last 10.
    const int cabe = std::min<int>(int(texto.size()), kColunas - coluna + 1);
    l.replace(coluna - 1, cabe, texto.left(cabe));
}

} // namespace

QString dataPreImpresso(const QDate &data)
{
    return data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString valorPreImpresso(double valor, bool brancoSeZero)
{
    // The zero test and the printed digits both work on whole cents, so an amount that comes to
    // zero cents counts as zero.
    const qint64 centavos = text::Money::fromDouble(valor).cents();
    if (brancoSeZero && centavos == 0)
        return {};
    // The sign is set aside because whole division would lose it on small amounts: -5 cents has 0
    // units, yet must read "-0,05".
    const qint64 absoluto = centavos < 0 ? -centavos : centavos;
    QString inteiro = QString::number(absoluto / 100);
    // Working from the right keeps the places still to come unshifted: "1234567" becomes
    // "1234.567" and then "1.234.567". Stopping at 0 keeps a dot from being put before "123".
    for (qsizetype i = inteiro.size() - 3; i > 0; i -= 3)
        inteiro.insert(i, u'.');
    return (centavos < 0 ? QStringLiteral("-") : QString()) + inteiro + u','
           + QStringLiteral("%1").arg(absoluto % 100, 2, 10, QLatin1Char('0'));
}

QStringList comporPaginaPreImpressa(const BillingAccount &conta, const BoletoPreImpresso &b)
{
    QStringList pagina;
    for (int i = 0; i < kLinhas; ++i)
        pagina << QString(kColunas, u' ');
    for (const Caixa &c : kCaixas)
        porCaixa(pagina, conta.posicao(QLatin1String(c.linha)),
                 conta.posicao(QLatin1String(c.coluna)),
                 encaixar(b.*(c.campo), c.largura, c.alinha));
    // The instructions are laid after the boxes, so they win where the two overlap. The six share
    // one column, and LIN_INST1 to LIN_INST6 give their lines.
    const int coluna = conta.posicao(QStringLiteral("COL_INSTRUCOES"));
    for (int i = 0; i < 6; ++i)
        porCaixa(pagina, conta.posicao(QStringLiteral("LIN_INST%1").arg(i + 1)), coluna,
                 encaixar(b.instrucoes[i], 80, Alinha::Esquerda));
    return pagina;
}

QList<kd::textprint::TextDocument> documentoPreImpresso(const BillingAccount &conta,
                                                        const QList<BoletoPreImpresso> &boletos,
                                                        bool renegociacao)
{
    QList<kd::textprint::TextDocument> docs;
    const int entre = std::max(0, conta.posicao(QStringLiteral("ENTRE_LINHAS")));
    const int acerto = renegociacao
                           ? std::max(0, conta.posicao(QStringLiteral("ACERTO_ENTRE_LINHAS")))
                           : 0;
    for (qsizetype n = 0; n < boletos.size(); ++n) {
        kd::textprint::TextDocument d;
        for (const QString &linha : comporPaginaPreImpressa(conta, boletos[n]))
            d.line(kPrefixo, linha);
        // With ENTRE_LINHAS at 4 and ACERTO_ENTRE_LINHAS at 1, a renegotiation feeds 5 lines after
        // the first slip and 4 after each later one; otherwise it is 4 throughout. Negative
        // settings count as 0.
        const int feed = entre + (n == 0 ? acerto : 0);
        for (int i = 0; i < feed; ++i)
            d.line(kPrefixo, renegociacao ? QString(kColunas, u' ') : QString());
        docs << d;
    }
    // The form feed is a document of its own, so an empty list of slips still yields this one.
    kd::textprint::TextDocument fim;
    fim.formFeed();
    docs << fim;
    return docs;
}

void imprimirPreImpressos(const QString &porta, const BillingAccount &conta,
                          const QList<BoletoPreImpresso> &boletos, bool renegociacao)
{
    // The whole run is composed before the port is opened. Each slip then goes out in its own
    // write, with the closing form feed last.
    const auto docs = documentoPreImpresso(conta, boletos, renegociacao);
    kd::textprint::PrintJob job(porta);
    job.open();
    for (const auto &d : docs)
        job.write(d);
    job.close();
}

} // namespace kd::receivables::boleto
