/*
 * Chooses the bank layout that a TFisBanco works through and keeps the facade consistent when the
 * bank changes. A bank type is turned into a new layout object, which replaces the current one
 * together with the type. The payment-place text is held beside the layout: it is filled from the
 * layout when read empty, and a change of bank drops it if it is still the old default. A bank
 * code from the configuration is mapped to its type separately, without touching any object.
 */
#include "boleto/tfisbanco.h"

#include "boleto/tfisbancobradesco.h"
#include "boleto/tfisbancobrasil.h"
#include "boleto/tfisbancoitau.h"
#include "boleto/tfisbancosantander.h"
#include "boleto/tfisbanrisul.h"
#include "boleto/tfisboleto.h"
#include "boleto/tfiscaixaeconomica.h"
#include "platform/error/error.h"

namespace kd::boleto {

namespace {

// A slip or file of a bank without its layout would go out with the generic records.
[[noreturn]] std::unique_ptr<TFisBancoClass> semLeiaute(const QString &banco)
{
    throw kd::Error(QStringLiteral("Leiaute do banco %1 não disponível").arg(banco));
}

std::unique_ptr<TFisBancoClass> criarLayout(TFisTipoCobranca tipo, TFisBanco &banco)
{
    switch (tipo) {
    case TFisTipoCobranca::cobNenhum:
        return std::make_unique<TFisBancoClass>(banco);
    case TFisTipoCobranca::cobBradesco:
        return std::make_unique<TFisBancoBradesco>(banco);
    case TFisTipoCobranca::cobBancoDoBrasil:
        return std::make_unique<TFisBancoBrasil>(banco);
    case TFisTipoCobranca::cobSantander:
        return std::make_unique<TFisBancoSantander>(banco);
    case TFisTipoCobranca::cobCaixaEconomica:
        return std::make_unique<TFisCaixaEconomica>(banco);
    case TFisTipoCobranca::cobItau:
        return std::make_unique<TFisBancoItau>(banco);
    case TFisTipoCobranca::cobBanrisul:
        return std::make_unique<TFisBanrisul>(banco);
    }
    // Reached by a value outside the cases above, which ends in an error instead of a null layout.
    return semLeiaute(QString::number(int(tipo)));
}

} // namespace

TFisBanco::TFisBanco(TFisBoleto &boleto)
    : m_boleto(boleto)
    , m_bancoClass(std::make_unique<TFisBancoClass>(*this))
{
}

TFisBanco::~TFisBanco() = default;

void TFisBanco::setTipoCobranca(TFisTipoCobranca tipo)
{
    if (tipo == m_tipoCobranca)
        return;
    // Created before anything is changed, so a refusal leaves the current bank whole.
    auto novo = criarLayout(tipo, *this);
    // Compared while the old layout still exists. A text the user typed differs from the default
    // and is kept for the new bank.
    if (m_localPagamento == m_bancoClass->TextoLocalPagamento())
        m_localPagamento.clear();
    m_bancoClass = std::move(novo);
    m_tipoCobranca = tipo;
}

void TFisBanco::AposCarregar()
{
    if (m_tipoCobranca != TFisTipoCobranca::cobBanrisul)
        return;
    // Zero counts as not set; a stored version is left alone.
    if (m_bancoClass->LayoutVersaoArquivo == 0)
        m_bancoClass->LayoutVersaoArquivo = 40;
    if (m_bancoClass->LayoutVersaoLote == 0)
        m_bancoClass->LayoutVersaoLote = 20;
}

QString TFisBanco::LocalPagamento()
{
    if (m_localPagamento.isEmpty())
        m_localPagamento = m_bancoClass->TextoLocalPagamento();
    return m_localPagamento;
}

// The code is compared as text after trimming: " 001 " is found, while "1" gives nothing.
std::optional<TFisTipoCobranca> TipoCobrancaDoCodigo(const QString &codigo)
{
    const QString c = codigo.trimmed();
    if (c == u"001")
        return TFisTipoCobranca::cobBancoDoBrasil;
    if (c == u"033" || c == u"353")
        return TFisTipoCobranca::cobSantander;
    if (c == u"104")
        return TFisTipoCobranca::cobCaixaEconomica;
    if (c == u"237")
        return TFisTipoCobranca::cobBradesco;
    if (c == u"341")
        return TFisTipoCobranca::cobItau;
    if (c == u"041")
        return TFisTipoCobranca::cobBanrisul;
    return std::nullopt;
}

} // namespace kd::boleto
