#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>

// The record library of the Sintegra file: one object per generation. Each record operation
// takes the record's fields after its type, as texts the way the program holds them (dates
// "dd/mm/yyyy", amounts with either decimal separator, codes and numbers as stored, fillers of
// any length) and returns either the 126-character line or an error text: "-", a code of four
// digits and, from the sixth character, the message. It never returns an empty text, and it
// never cuts or shifts a number to make it fit: such a value is refused.
//
// What it refuses, each with its own code and message (see sintegralibrary.cpp): a wrong
// number of fields; a missing CNPJ, date or model; letters in a numeric field; a negative or
// too-wide amount; an invalid date or one outside record 10's period (document records only);
// CNPJ/CPF check digits; a state registration neither "ISENTO" nor valid for its state; a state
// outside the 27 and "EX"; a model, issuer, situation, CFOP, tax-situation code or file code
// outside its table.
namespace kd::fiscalfiles::sintegra {

class SintegraLibrary
{
public:
    // Opens a generation: every count, the period and the informant are forgotten, so a run
    // that was aborted without Finaliza_SIntegra leaves nothing behind.
    void Inicia_SIntegra();
    void Finaliza_SIntegra();
    bool active() const { return m_active; }

    QString Registro10(const QString &cnpj, const QString &ie, const QString &nome,
                       const QString &municipio, const QString &uf, const QString &fax,
                       const QString &dataInicial, const QString &dataFinal,
                       const QString &estrutura, const QString &natureza,
                       const QString &finalidade);
    QString Registro11(const QString &logradouro, const QString &numero,
                       const QString &complemento, const QString &bairro, const QString &cep,
                       const QString &contato, const QString &telefone);
    QString Registro50(const QString &cnpj, const QString &ie, const QString &data,
                       const QString &uf, const QString &modelo, const QString &serie,
                       const QString &numero, const QString &cfop, const QString &emitente,
                       const QString &valorTotal, const QString &baseIcms,
                       const QString &valorIcms, const QString &isenta, const QString &outras,
                       const QString &aliquota, const QString &situacao);
    QString Registro51(const QString &cnpj, const QString &ie, const QString &data,
                       const QString &uf, const QString &serie, const QString &numero,
                       const QString &cfop, const QString &valorTotal, const QString &valorIpi,
                       const QString &isentaIpi, const QString &outrasIpi, const QString &brancos,
                       const QString &situacao);
    QString Registro53(const QString &cnpj, const QString &ie, const QString &data,
                       const QString &uf, const QString &modelo, const QString &serie,
                       const QString &numero, const QString &cfop, const QString &emitente,
                       const QString &baseSubstituicao, const QString &icmsRetido,
                       const QString &despesas, const QString &situacao,
                       const QString &antecipacao, const QString &brancos);
    QString Registro54(const QString &cnpj, const QString &modelo, const QString &serie,
                       const QString &numero, const QString &cfop, const QString &cst,
                       const QString &item, const QString &produto, const QString &quantidade,
                       const QString &valorProduto, const QString &desconto,
                       const QString &baseIcms, const QString &baseSubstituicao,
                       const QString &valorIpi, const QString &aliquota);
    QString Registro55(const QString &cnpj, const QString &ie, const QString &dataGnre,
                       const QString &ufSubstituto, const QString &ufFavorecida,
                       const QString &banco, const QString &agencia, const QString &numeroGnre,
                       const QString &valor, const QString &vencimento,
                       const QString &mesAnoReferencia, const QString &convenio);
    QString Registro60M(const QString &data, const QString &serie, const QString &ordem,
                        const QString &modelo, const QString &cooInicial, const QString &cooFinal,
                        const QString &crz, const QString &cro, const QString &vendaBruta,
                        const QString &totalGeral, const QString &brancos);
    QString Registro60A(const QString &data, const QString &serie, const QString &situacao,
                        const QString &valor, const QString &brancos);
    QString Registro60D(const QString &data, const QString &serie, const QString &produto,
                        const QString &quantidade, const QString &valor, const QString &base,
                        const QString &situacao, const QString &valorIcms, const QString &brancos);
    QString Registro60I(const QString &data, const QString &serie, const QString &modelo,
                        const QString &coo, const QString &item, const QString &produto,
                        const QString &quantidade, const QString &valor, const QString &base,
                        const QString &situacao, const QString &valorIcms, const QString &brancos);
    QString Registro60R(const QString &mesAno, const QString &produto, const QString &quantidade,
                        const QString &valor, const QString &base, const QString &situacao,
                        const QString &brancos);
    QString Registro61(const QString &brancos1, const QString &brancos2, const QString &data,
                       const QString &modelo, const QString &serie, const QString &subserie,
                       const QString &numeroInicial, const QString &numeroFinal,
                       const QString &valorTotal, const QString &baseIcms,
                       const QString &valorIcms, const QString &isenta, const QString &outras,
                       const QString &aliquota, const QString &branco);
    QString Registro61R(const QString &mesAno, const QString &produto, const QString &quantidade,
                        const QString &valor, const QString &base, const QString &aliquota,
                        const QString &brancos);
    QString Registro70(const QString &cnpj, const QString &ie, const QString &data,
                       const QString &uf, const QString &modelo, const QString &serie,
                       const QString &subserie, const QString &numero, const QString &cfop,
                       const QString &valorTotal, const QString &baseIcms,
                       const QString &valorIcms, const QString &isenta, const QString &outras,
                       const QString &frete, const QString &situacao);
    QString Registro71(const QString &cnpjTomador, const QString &ieTomador, const QString &data,
                       const QString &ufTomador, const QString &modelo, const QString &serie,
                       const QString &subserie, const QString &numero, const QString &ufNota,
                       const QString &cnpjNota, const QString &ieNota, const QString &dataNota,
                       const QString &modeloNota, const QString &serieNota,
                       const QString &numeroNota, const QString &valorNota,
                       const QString &brancos);
    QString Registro74(const QString &data, const QString &produto, const QString &quantidade,
                       const QString &valor, const QString &posse, const QString &cnpj,
                       const QString &ie, const QString &uf, const QString &brancos);
    QString Registro75(const QString &dataInicial, const QString &dataFinal,
                       const QString &produto, const QString &ncm, const QString &descricao,
                       const QString &unidade, const QString &aliquotaIpi,
                       const QString &aliquotaIcms, const QString &reducaoBase,
                       const QString &baseSubstituicao);

    // The trailer of the lines returned as lines since Inicia_SIntegra: one line per nine
    // pairs, the grand total "99" in the last. Registro90 gives them joined by CR LF (two
    // lines still fit the 255 characters of the old buffer), Registro90Lines one by one; an
    // error text when no record 10 was accepted.
    QString Registro90();
    QStringList Registro90Lines();

    // True for a CNPJ with valid check digits ("./-" passed over).
    bool Verifica_CNPJ(const QString &cnpj) const;
    // True when `ie` is a valid state registration of the state `uf`.
    bool Verifica_InscEst(const QString &ie, const QString &uf) const;
    // True for a model code of the layout's table ("1A" counts as "01").
    bool Verifica_Modelo(const QString &modelo) const;

    // Lines returned as lines since Inicia_SIntegra, by two-character type.
    QMap<QString, int> counts() const;

private:
    friend class SintegraRecordWriter;

    QString record(int which, const QStringList &values);

    bool m_active = false;
    bool m_haveHeader = false;
    QDate m_first;
    QDate m_last;
    QString m_cnpj;
    QString m_ie;
    std::array<int, 100> m_counts = {}; // by the two digits of the type
};

} // namespace kd::fiscalfiles::sintegra
