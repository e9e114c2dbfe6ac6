#pragma once

// The state of one counter sale, owned by its sale window and handed to the windows it opens:
// the terminal, the mode, the header the sale start filled in and the flags the closing reads.

#include <QDate>
#include <QString>

namespace kd::sales {

struct SaleHeader
{
    QString vendaCodigo; // lvenda_codigo: next code of "000048"
    QDate vendaData;     // lvenda_data: business date of the open register
    QString caixaCodigo; // lcaixa_codigo
    QString vendedorCodigo, vendedorNome;
    QString clienteCodigo, clienteNome, clienteCpf;
    QString clienteLimite; // formatted, empty in the supplier modes
    QString retirado;      // LRETIRADO
    QString cupom;         // lvenda_cupom
};

struct SaleSession
{
    QString terminal; // terminal_venda
    QString natoperacao = QStringLiteral("venda");
    SaleHeader header;
    bool orcamentoImportado = false;
    bool gradeEscolhida = false;
    bool vendaConcluida = false;
    bool flagFechamento = false;
    QString observacaoVenda;

    bool isSale() const { return natoperacao == QLatin1String("venda"); }
};

} // namespace kd::sales
