/*
 * Checks the codes printed on a note: the 36-digit contingency key and the consultation and QR
 * Code addresses. Each case starts from a fresh base note or from fixed arguments, changes one
 * thing and compares the result with a text put together here, check digit and SHA-1 included. The
 * addresses come from the services table that Componente loads. The QR Code blocks share one
 * settings object, so the version is set ahead of the calls that need it and the CSC is emptied
 * last.
 */
#include "componente.h"

#include <QCryptographicHash>

#include <functional>

using namespace kd::nfe;
using namespace kd::nfe::notes::teste;
using codes::TnfeTipoAmbiente;
using codes::TnfeVersaoDF;
using codes::TnfeVersaoQrCode;
using document::DateTime;
using document::Decimal4;

namespace {

// Recipient and issuer sit in different states, 35 and 33, so a key shows whose municipality it
// took.
document::TNFe notaFSDA()
{
    document::TNFe nfe;
    nfe.Ide.tpNF = codes::TnfeTipoNFe::tnSaida;
    nfe.Ide.tpEmis = codes::TnfeTipoEmissao::teFSDA;
    nfe.Ide.dEmi = DateTime::fromDateTime(2019, 5, 1, 10, 0, 0);
    nfe.Dest.CNPJCPF = "12345678000195";
    nfe.Dest.EnderDest.cMun = 3550308;
    nfe.Dest.EnderDest.UF = "SP";
    nfe.Emit.EnderEmit.cMun = 3304557;
    nfe.Total.ICMSTot.vNF = Decimal4::parse("10.00").value();
    nfe.Total.ICMSTot.vICMS = Decimal4::parse("1.80").value();
    return nfe;
}

// Forty hexadecimal digits, upper case even where the hashed text holds lower-case ones.
std::string sha1(const std::string &texto)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(texto), QCryptographicHash::Sha1)
        .toHex()
        .toUpper()
        .toStdString();
}

// Has to equal the CSC that Componente configures, or no expected hash matches.
const std::string Csc = "0123456789ABCDEF0123456789ABCDEF";
// "2019-05-01T10:00:00-03:00" and "AAAA" as hexadecimal.
const std::string DhEmiHex = "323031392D30352D30315431303A30303A30302D30333A3030";
// Digits only, so it reads the same where a state gets lower-case hexadecimal.
const std::string DigestHex = "41414141";

} // namespace

TEST(CodigosImpressosTest, ContingencyKey)
{
    Componente c;
    using Chave = const std::string &;
    struct Caso
    {
        const char *nome;
        std::function<void(document::TNFe &)> muda;
        std::function<void(Chave)> confere;
    };
    // State 35, issue type 5, recipient's CNPJ 12345678000195, 10.00 in cents over fourteen
    // digits, 1 for ICMS present, 2 for ST absent, day 01, check digit 9.
    const std::string esperada = "355123456780001950000000000100012019";
    const Caso casos[] = {
        {"FS-DA de saída", [](document::TNFe &) {}, [&](Chave k) { EXPECT_EQ(k, esperada); }},
        {"CNPJ com pontuação", [](document::TNFe &n) { n.Dest.CNPJCPF = " 12.345.678/0001-95 "; },
         [&](Chave k) { EXPECT_EQ(k, esperada); }},
        {"exterior",
         [](document::TNFe &n) {
             // The state EX gives 99 though the municipality is still 3550308, and the missing
             // CNPJ is filled with fourteen zeros.
             n.Dest.EnderDest.UF = "EX";
             n.Dest.CNPJCPF.clear();
         },
         [](Chave k) { EXPECT_EQ(k.substr(0, 17), "995" + std::string(14, '0')); }},
        {"emissão normal",
         [](document::TNFe &n) { n.Ide.tpEmis = codes::TnfeTipoEmissao::teNormal; },
         [](Chave k) { EXPECT_EQ(k[2], '0'); }},
        {"entrada pelo município do emitente",
         [](document::TNFe &n) { n.Ide.tpNF = codes::TnfeTipoNFe::tnEntrada; },
         [](Chave k) { EXPECT_EQ(k.substr(0, 2), "33"); }},
        {"sem ICMS nem ST, meio centavo par",
         [](document::TNFe &n) {
             // Half cents round to the even cent: 0.125 is 12.5 cents and gives 12, and 0.135 in
             // the next case is 13.5 and gives 14.
             n.Total.ICMSTot.vICMS = 0;
             n.Total.ICMSTot.vNF = Decimal4::parse("0.125").value();
             n.Ide.dEmi = DateTime::fromDate(2019, 5, 23);
         },
         [](Chave k) {
             EXPECT_EQ(k.substr(17, 18), std::string("00000000000012") + "22" + "23");
         }},
        {"com ST, meio centavo ímpar",
         [](document::TNFe &n) {
             n.Total.ICMSTot.vST = 1;
             n.Total.ICMSTot.vNF = Decimal4::parse("0.135").value();
         },
         [](Chave k) {
             EXPECT_EQ(k.substr(17, 18), std::string("00000000000014") + "11" + "01");
         }},
    };
    const std::string pesos = "43298765432987654329876543298765432";
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        document::TNFe nfe = notaFSDA();
        caso.muda(nfe);
        const std::string chave = c.fis.GerarChaveContingencia(nfe).toStdString();
        // Must stop here on a wrong length: the checks below index up to position 35.
        ASSERT_EQ(chave.size(), 36u) << chave;
        caso.confere(chave);
        // The check digit of the weights 4,3,2,9..2.
        int soma = 0;
        for (std::size_t i = 0; i < 35; ++i)
            soma += (chave[i] - '0') * (pesos[i] - '0');
        // For the first case the sum is 288, which leaves 2 after 26 times 11, so the digit is 9.
        // Remainders 0 and 1 would lead to 11 and 10, which are no single digit, and give 0.
        const int resto = soma % 11;
        EXPECT_EQ(chave[35] - '0', resto <= 1 ? 0 : 11 - resto);
    }
    // Parts that give no 35 digits get the digit 0.
    document::TNFe semMunicipio = notaFSDA();
    // A municipality of 0 yields one digit instead of two, so 34 digits come before the final 0.
    semMunicipio.Dest.EnderDest.cMun = 0;
    const std::string chave = c.fis.GerarChaveContingencia(semMunicipio).toStdString();
    EXPECT_EQ(chave.substr(0, 2), "05");
    EXPECT_EQ(chave.size(), 35u);
    EXPECT_EQ(chave.back(), '0');
}

TEST(CodigosImpressosTest, QrCodeVersionFollowsTheLayout)
{
    using services::TFisNFe;
    // With layout 4.00, veqr000 is raised to veqr100 and veqr200 stays; layout 3.10 below turns
    // even veqr200 into veqr000.
    EXPECT_EQ(TFisNFe::AjustarVersaoQRCode(TnfeVersaoQrCode::veqr000, TnfeVersaoDF::ve400),
              TnfeVersaoQrCode::veqr100);
    EXPECT_EQ(TFisNFe::AjustarVersaoQRCode(TnfeVersaoQrCode::veqr200, TnfeVersaoDF::ve400),
              TnfeVersaoQrCode::veqr200);
    EXPECT_EQ(TFisNFe::AjustarVersaoQRCode(TnfeVersaoQrCode::veqr200, TnfeVersaoDF::ve310),
              TnfeVersaoQrCode::veqr000);

    Componente c;
    EXPECT_EQ(c.fis.GetURLConsultaNFCe(35, TnfeTipoAmbiente::taHomologacao, 4.00),
              QStringLiteral("https://127.0.0.1/sp/consulta"));
    EXPECT_THROW(c.fis.GetURLConsultaNFCe(35, TnfeTipoAmbiente::taProducao, 4.00),
                 EFisDFeException);
}

TEST(CodigosImpressosTest, QrCodeTexts)
{
    Componente c;
    auto &geral = c.fis.Configuracoes().Geral();
    const DateTime dhEmi = DateTime::fromDateTime(2019, 5, 1, 10, 0, 0);
    const Decimal4 vNF = Decimal4::parse("10.00").value();
    const Decimal4 vICMS = Decimal4::parse("1.8").value();
    const std::string chaveRJ = "33190511222333000181650010000001231102938471";
    auto qr = [&](int cUF, const std::string &chave, const QString &dest) {
        return c.fis
            .GetURLQRCode(cUF, TnfeTipoAmbiente::taHomologacao, QString::fromStdString(chave),
                          dest, dhEmi, vNF, vICMS, QStringLiteral("AAAA"), 4.00)
            .toStdString();
    };

    geral.VersaoQRCode = TnfeVersaoQrCode::veqr100;
    {
        SCOPED_TRACE("1.00, address with a query, with recipient");
        // The hashed text is this, then the token's number padded to 000001, then the CSC. The CSC
        // enters the hash but not the address.
        const std::string p = "chNFe=" + chaveRJ
                              + "&nVersao=100&tpAmb=2&cDest=12345678000195&dhEmi=" + DhEmiHex
                              + "&vNF=10.00&vICMS=1.80&digVal=" + DigestHex + "&cIdToken=";
        EXPECT_EQ(qr(33, chaveRJ, QStringLiteral(" 12345678000195 ")),
                  "https://127.0.0.1/rj/qrcode?tipo=nfce&" + p
                      + "000001&cHashQRCode=" + sha1(p + "000001" + Csc));
    }
    {
        SCOPED_TRACE("1.00, plain address, no recipient, lower-case hexadecimal for SP");
        // Only the state digits change; the key's check digit is not worked out again.
        const std::string chaveSP = "35" + chaveRJ.substr(2);
        const std::string minusculo = QString::fromStdString(DhEmiHex).toLower().toStdString();
        // The hash covers the text as printed, so the lower-case digits change it too.
        const std::string p = "chNFe=" + chaveSP + "&nVersao=100&tpAmb=2&dhEmi=" + minusculo
                              + "&vNF=10.00&vICMS=1.80&digVal=41414141&cIdToken=";
        EXPECT_EQ(qr(35, chaveSP, {}), "https://127.0.0.1/sp/qrcode?" + p
                                           + "000001&cHashQRCode=" + sha1(p + "000001" + Csc));
    }

    geral.VersaoQRCode = TnfeVersaoQrCode::veqr200;
    {
        SCOPED_TRACE("2.00, normal issue: key, version and environment only");
        // Nothing of the recipient appears, and the token's number is 1 without padding.
        const std::string p = chaveRJ + "|2|2|";
        EXPECT_EQ(qr(33, chaveRJ, QStringLiteral("12345678000195")),
                  "https://127.0.0.1/rj/qrcode?tipo=nfce?p=" + p + "1|" + sha1(p + "1" + Csc));
    }
    {
        SCOPED_TRACE("2.00, offline issue, address already ending in ?p=");
        std::string chaveMG = "31" + chaveRJ.substr(2);
        // Position 34, counted from 0, holds the issue type: 9 makes the key an offline one, which
        // adds day, total and digest.
        chaveMG[34] = '9';
        const std::string p = chaveMG + "|2|2|01|10.00|" + DigestHex + "|";
        EXPECT_EQ(qr(31, chaveMG, {}),
                  "https://127.0.0.1/mg/qrcode?p=" + p + "1|" + sha1(p + "1" + Csc));
    }

    // Without the taxpayer's code no hash is made.
    geral.setCSC({});
    EXPECT_EQ(messageOf([&] { qr(33, chaveRJ, {}); }), "CSC da NFC-e não informado.");
}
