/*
 * Plain scoped enumerations with no behaviour of their own, shared by the slip records that
 * include them. Titles, payers and occurrences hold them as fields, and the title code compares
 * them to choose a document kind, a sender or a way of counting days. Apart from the bank list,
 * the values are implicit and count up from 0, so a name inserted, removed or moved shifts the
 * ordinal of the names after it. A setting stored as an ordinal would then read back as something
 * else.
 */
#pragma once

// The enumerations of the bank-slip records. Their values keep the order (and so the ordinals)
// in which the stored settings of the forms name them.
namespace kd::boleto {

// pessoaEfetiva settles the last two by counting document digits, 11 giving pFisica and 14
// pJuridica. The first two are taken at their word, whatever the document.
enum class TFisPessoa { pFisica, pJuridica, pOutras, pNenhum };

// The TFisTitulo constructor tests only for tbCliEmite, which gives tceCedente. The other four
// give tceBanco.
enum class TFisResponEmissao {
    tbCliEmite,
    tbBancoEmite,
    tbBancoReemite,
    tbBancoNaoReemite,
    tbBancoPreEmite
};

enum class TFisCaracTitulo {
    tcSimples,
    tcVinculada,
    tcCaucionada,
    tcDescontada,
    tcVendor,
    tcDireta,
    tcSimplesRapComReg,
    tcCaucionadaRapComReg,
    tcDiretaEspecial
};

enum class TFisTipoCarteira { tctSimples, tctRegistrada, tctEletronica };
enum class TFisIdentDistribuicao { tbBancoDistribui, tbClienteDistribui };
// atSim is ordinal 0, so a zeroed value would mean yes; TFisTitulo therefore initialises its field
// to atNao explicitly.
enum class TFisAceiteTitulo { atSim, atNao };
// Five days after a Friday is the next Wednesday with diCorridos, but the next Friday with
// diUteis, which skips Saturday and Sunday.
enum class TFisTipoDiasIntrucao { diCorridos, diUteis };
// A new title starts with one of the first two. tceBancoEmail has to be assigned to the field
// afterwards.
enum class TFisCarteiraEnvio { tceCedente, tceBanco, tceBancoEmail };
enum class TFisCodigoJuros { cjValorDia, cjTaxaMensal, cjIsento, cjValorMensal, cjTaxaDiaria };

// Independent of how days are counted: setVencimento reads TipoDiasProtesto and
// TipoDiasNegativacao, so cnProtestarUteis alone does not make it count working days.
enum class TFisCodigoNegativacao {
    cnNenhum,
    cnProtestarCorrido,
    cnProtestarUteis,
    cnNaoProtestar,
    cnNegativar,
    cnNaoNegativar,
    cnCancelamento
};

enum class TFisTipoDesconto {
    tdNaoConcederDesconto,
    tdValorFixoAteDataInformada,
    tdPercentualAteDataInformada,
    tdValorAntecipacaoDiaCorrido,
    tdValorAntecipacaoDiaUtil,
    tdPercentualSobreValorNominalDiaCorrido,
    tdPercentualSobreValorNominalDiaUtil,
    tdCancelamentoDesconto
};

// The remittance instructions take ordinals 0 to 78; the occurrences a bank reports in its
// return files follow from 79. No return file is read, so only where they start is kept.
enum class TFisTipoOcorrencia {
    // Ordinal 0 and the default of TFisOcorrencia, so a title that is given no other occurrence is
    // a registration.
    toRemessaRegistrar,
    toRemessaBaixar,
    toRemessaDebitarEmConta,
    toRemessaConcederAbatimento,
    toRemessaCancelarAbatimento,
    toRemessaConcederDesconto,
    toRemessaCancelarDesconto,
    toRemessaAlterarVencimento,
    toRemessaAlterarVencimentoSustarProtesto,
    toRemessaProtestar,
    toRemessaSustarProtesto,
    toRemessaCancelarInstrucaoProtestoBaixa,
    toRemessaCancelarInstrucaoProtesto,
    toRemessaDispensarJuros,
    toRemessaAlterarNomeEnderecoSacado,
    toRemessaAlterarNumeroControle,
    toRemessaOutrasOcorrencias,
    toRemessaAlterarControleParticipante,
    toRemessaAlterarSeuNumero,
    toRemessaTransfCessaoCreditoIDProd10,
    toRemessaTransferenciaCarteira,
    toRemessaDevTransferenciaCarteira,
    toRemessaDesagendarDebitoAutomatico,
    toRemessaAcertarRateioCredito,
    toRemessaCancelarRateioCredito,
    toRemessaAlterarUsoEmpresa,
    toRemessaNaoProtestar,
    toRemessaProtestoFinsFalimentares,
    toRemessaBaixaporPagtoDiretoCedente,
    toRemessaCancelarInstrucao,
    toRemessaAlterarVencSustarProtesto,
    toRemessaCedenteDiscordaSacado,
    toRemessaCedenteSolicitaDispensaJuros,
    toRemessaOutrasAlteracoes,
    toRemessaAlterarModalidade,
    toRemessaAlterarExclusivoCliente,
    toRemessaNaoCobrarJurosMora,
    toRemessaCobrarJurosMora,
    toRemessaAlterarValorTitulo,
    toRemessaExcluirSacadorAvalista,
    toRemessaAlterarNumeroDiasProtesto,
    toRemessaAlterarPrazoProtesto,
    toRemessaAlterarPrazoDevolucao,
    toRemessaAlterarOutrosDados,
    toRemessaAlterarDadosEmissaoBloqueto,
    toRemessaAlterarProtestoDevolucao,
    toRemessaAlterarDevolucaoProtesto,
    toRemessaNegativacaoSerasa,
    toRemessaExcluirNegativacaoSerasa,
    toRemessaAlterarJurosMora,
    toRemessaAlterarMulta,
    toRemessaDispensarMulta,
    toRemessaAlterarDesconto,
    toRemessaNaoConcederDesconto,
    toRemessaAlterarValorAbatimento,
    toRemessaAlterarPrazoLimiteRecebimento,
    toRemessaDispensarPrazoLimiteRecebimento,
    toRemessaAlterarNumeroTituloBeneficiario,
    toRemessaAlterarDadosPagador,
    toRemessaAlterarDadosSacadorAvalista,
    toRemessaRecusaAlegacaoPagador,
    toRemessaAlterarDadosRateioCredito,
    toRemessaPedidoCancelamentoDadosRateioCredito,
    toRemessaPedidoDesagendamentoDebietoAutom,
    toRemessaAlterarEspecieTitulo,
    toRemessaAlterarContratoCobran,
    toRemessaNegativacaoSemProtesto,
    toRemessaBaixaTituloNegativadoSemProtesto,
    toRemessaAlterarValorMinimo,
    toRemessaAlterarValorMaximo,
    toRemessaExcluirNegativacaoSerasaBaixar,
    toRemessaPedidoNegativacao,
    toRemessaExcluirNegativacaoBaixar,
    toRemessaExcluirNegativacaoManterEmCarteira,
    toRemessaSustarProtestoBaixarTitulo,
    toRemessaSustarProtestoManterCarteira,
    toRemessaRecusaAlegacaoSacado,
    toRemessaProtestoAutomatico,
    toRemessaAlterarStatusDesconto,
    // The value is counted from the names above, not written out, so a name added or dropped there
    // moves it away from 79.
    toRetornoPrimeiro, // 79: the first of the return occurrences
};

// c400 is 0 and c240 is 1; sorting the names by number would swap them.
enum class TFisLayoutRemessa { c400, c240 };

// The banks this system offers keep the ordinals of the full list of 44 (stored settings).
enum class TFisTipoCobranca {
    // Written out because the list has gaps: 4, 7, 8 and 9 have no name here, so an integer cast
    // to this type may match no enumerator.
    cobNenhum = 0,
    cobBancoDoBrasil = 1,
    cobSantander = 2,
    cobCaixaEconomica = 3,
    cobBradesco = 5,
    cobItau = 6,
    cobBanrisul = 10,
};

} // namespace kd::boleto
