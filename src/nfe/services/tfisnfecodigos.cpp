// The printed codes: the contingency key of a DANFE in contingency and the NFC-e addresses.
#include "nfe/services/tfisnfe.h"

#include "nfe/model/codes/documentcodes.h"
#include "nfe/model/xml/fisexception.h"
#include "nfe/model/xml/fisnfeutil.h"
#include "nfe/model/xml/timezone.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cstdio>

namespace kd::nfe::services {

namespace {

// One weight for each of the 35 positions, stored as digit characters: from the right they run 2
// to 9 and start over.
const char PesosContingencia[] = "43298765432987654329876543298765432";

// Modulo 11 check digit of 35 digits. Another length or a non-digit gives 0, which is also a
// regular result, so the caller cannot tell the two apart.
int DigitoChaveContingencia(const std::string &digitos)
{
    if (digitos.size() != 35 || !std::all_of(digitos.begin(), digitos.end(), [](char c) {
            return c >= '0' && c <= '9';
        }))
        return 0;
    int soma = 0;
    for (std::size_t i = 0; i < 35; ++i)
        soma += (digitos[i] - '0') * (PesosContingencia[i] - '0');
    const int resto = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which do not fit one digit, so both become 0; a
    // remainder of 4 gives 7.
    return resto <= 1 ? 0 : 11 - resto;
}

std::string hexadecimal(const std::string &texto, bool minusculas)
{
    const QByteArray hex = QByteArray::fromStdString(texto).toHex();
    return (minusculas ? hex : hex.toUpper()).toStdString();
}

// The text is hashed in the 8-bit code page, so an accented letter counts as one byte and not as
// its UTF-8 pair. The result is 40 upper-case hexadecimal digits.
std::string sha1Hex(const std::string &texto)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(xml::detail::paraWindows1252(texto)),
                                    QCryptographicHash::Sha1)
        .toHex()
        .toUpper()
        .toStdString();
}

std::string doisDigitos(int n)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

} // namespace

// Joins fields of fixed width into 35 digits and ends with their check digit: state 2, emission
// type 1, document 14, total 14, ICMS flag 1, ST flag 1, day 2. The padding and cutting below keep
// these widths; a field of another width would shift the rest and turn the check digit into 0.
QString TFisNFe::GerarChaveContingencia(const document::TNFe &fNFe) const
{
    using codes::TnfeTipoEmissao;
    const bool exterior = fNFe.Dest.EnderDest.UF == "EX";
    std::string chave;
    if (exterior) {
        chave = "99";
    } else {
        // An outgoing note takes the recipient's city, any other the issuer's. The first two
        // digits of the city code are the state: 3550308 gives 35.
        const int cMun = fNFe.Ide.tpNF == codes::TnfeTipoNFe::tnSaida ? fNFe.Dest.EnderDest.cMun
                                                                      : fNFe.Emit.EnderEmit.cMun;
        chave = std::to_string(cMun).substr(0, 2);
    }

    switch (fNFe.Ide.tpEmis) {
    case TnfeTipoEmissao::teContingencia:
    case TnfeTipoEmissao::teFSDA:
    case TnfeTipoEmissao::teSVCAN:
    case TnfeTipoEmissao::teSVCRS:
        chave += codes::TipoEmissaoToStr(fNFe.Ide.tpEmis);
        break;
    default:
        chave += "0";
    }

    if (exterior) {
        chave += std::string(14, '0');
    } else {
        // The digits alone: a formatted CNPJ would put its points into the key.
        std::string doc = xml::detail::somenteNumeros(xml::detail::trim(fNFe.Dest.CNPJCPF));
        // An 11-digit CPF gets three zeros in front.
        if (doc.size() < 14)
            doc.insert(0, 14 - doc.size(), '0');
        chave += doc.substr(0, 14);
    }

    // The amount goes in as whole cents: 1234.5650 is 12345650 units, and the division by 100
    // meets a half, which rounds to the even 123456.
    std::string total = std::to_string(
        text::divideRounded(fNFe.Total.ICMSTot.vNF.units(), 100, text::Rounding::HalfEven));
    if (total.size() < 14)
        total.insert(0, 14 - total.size(), '0');
    chave += total.substr(total.size() - 14);

    // Each flag is 1 when the tax has an amount and 2 when it is zero.
    chave += fNFe.Total.ICMSTot.vICMS.isZero() ? "2" : "1";
    chave += fNFe.Total.ICMSTot.vST.isZero() ? "2" : "1";
    chave += doisDigitos(fNFe.Ide.dEmi.day());
    chave += std::to_string(DigitoChaveContingencia(chave));
    return QString::fromStdString(chave);
}

// Layout 4.00 raises the configured version to veqr100 at least; the other layouts give veqr000
// whatever is configured. The maximum relies on the enumerators standing in ascending order.
codes::TnfeVersaoQrCode TFisNFe::AjustarVersaoQRCode(codes::TnfeVersaoQrCode aVersaoQRCode,
                                                     codes::TnfeVersaoDF aVersaoXML)
{
    if (aVersaoXML == codes::TnfeVersaoDF::ve400)
        return std::max(aVersaoQRCode, codes::TnfeVersaoQrCode::veqr100);
    return codes::TnfeVersaoQrCode::veqr000;
}

QString TFisNFe::GetURLConsultaNFCe(int cUF, codes::TnfeTipoAmbiente tipoAmbiente, double versao)
{
    bool ok = false;
    const codes::TnfeVersaoQrCode q = AjustarVersaoQRCode(Configuracoes().Geral().VersaoQRCode,
                                                          codes::DblToVersaoDF(ok, versao));
    return LerURLDeParams(QStringLiteral("NFCe"), QString::fromStdString(xml::CodigoParaUF(cUF)),
                          tipoAmbiente, QStringLiteral("URL-ConsultaNFCe"),
                          codes::VersaoQrCodeToDbl(q));
}

// Under version 2 the fields are named parameters; from 2 on they are bare values separated by
// bars. In both forms the hash covers the parameters, the token and the secret, and the secret
// itself stays out of the address.
QString TFisNFe::GetURLQRCode(int cUF, codes::TnfeTipoAmbiente tipoAmbiente,
                              const QString &aChaveNFe, const QString &destinatario,
                              document::DateTime dataHoraEmissao, document::Decimal4 valorTotalNF,
                              document::Decimal4 valorTotalICMS, const QString &digestValue,
                              double versao)
{
    const TGeralConfNFe &geral = Configuracoes().Geral();
    // Hashing an empty secret would give a code every reader rejects.
    const std::string segredo = geral.CSC().toStdString();
    if (segredo.empty())
        throw EFisNFeException("CSC da NFC-e não informado.");

    bool ok = false;
    const codes::TnfeVersaoQrCode versaoQR = AjustarVersaoQRCode(geral.VersaoQRCode,
                                                                 codes::DblToVersaoDF(ok, versao));
    const int q = int(codes::VersaoQrCodeToDbl(versaoQR));
    const std::string uf = xml::CodigoParaUF(cUF);
    const std::string base = LerURLDeParams(QStringLiteral("NFCe"), QString::fromStdString(uf),
                                            tipoAmbiente, QStringLiteral("URL-QRCode"), q)
                                 .toStdString();

    const std::string chave = xml::detail::somenteNumeros(aChaveNFe.toStdString());
    const std::string dest = destinatario.trimmed().toStdString();
    const document::DateTime d = dataHoraEmissao;
    char quando[32];
    std::snprintf(quando, sizeof quando, "%04d-%02d-%02dT%02d:%02d:%02d", d.year(), d.month(),
                  d.day(), d.hour(), d.minute(), d.second());
    // The offset by the component's time-zone settings, as the notes and requests use them.
    xml::InstanciaTimeZoneConf().Assign(Configuracoes().WebServices().TimeZoneConf);
    // The hash covers the text as written, so the letter case chosen here changes the hash too.
    const bool minusculas = cUF == 35 || cUF == 41 || cUF == 50;
    const std::string dhEmiHex = hexadecimal(quando + xml::FusoHorarioDaUF(uf, d), minusculas);
    const std::string digestHex = hexadecimal(digestValue.toStdString(), minusculas);

    bool numerico = false;
    const long long idCSC = geral.IdCSC().toLongLong(&numerico);
    // An identifier that is not a number counts as 0. Identifier 1 is written 000001 under version
    // 2 and plain 1 from then on.
    const std::string token = q < 2 ? xml::ZerosAEsquerda(numerico ? idCSC : 0, 6)
                                    : std::to_string(numerico ? idCSC : 0);
    const std::string vNF = valorTotalNF.toString(2);
    const std::string vICMS = valorTotalICMS.toString(2);
    const std::string ambiente = codes::TipoAmbienteToStr(tipoAmbiente);

    if (q < 2) {
        std::string parametros = "chNFe=" + chave + "&nVersao=100&tpAmb=" + ambiente;
        if (!dest.empty())
            parametros += "&cDest=" + dest;
        parametros += "&dhEmi=" + dhEmiHex + "&vNF=" + vNF + "&vICMS=" + vICMS
                      + "&digVal=" + digestHex + "&cIdToken=";
        const std::string hash = sha1Hex(parametros + token + segredo);
        const std::string juncao = base.find('?') == std::string::npos ? "?" : "&";
        return QString::fromStdString(base + juncao + parametros + token + "&cHashQRCode=" + hash);
    }

    std::string parametros = chave + "|" + std::to_string(q) + "|" + ambiente + "|";
    // The 35th digit of the access key is the emission type, and 9 is the offline contingency of
    // the NFC-e. Only then do day, total and digest go into the code. The length is tested first
    // because a short key has no such digit.
    if (chave.size() >= 35 && chave[34] == '9')
        parametros += doisDigitos(d.day()) + "|" + vNF + "|" + digestHex + "|";
    const std::string hash = sha1Hex(parametros + token + segredo);
    const std::string juncao = base.find("?p=") == std::string::npos ? "?p=" : "";
    return QString::fromStdString(base + juncao + parametros + token + "|" + hash);
}

} // namespace kd::nfe::services
