// A download library for the tests: it records each call with its arguments' bytes in the
// file KD_BAIXAR_LOG names, copies the picture KD_BAIXAR_CAPTCHA names as the captcha,
// downloads (copies KD_BAIXAR_XML, or writes a small XML) when KD_BAIXAR_RESULT is "1" and answers its texts in
// Windows-1252.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Opens, appends and closes on each call, so a line is in the file once the call returns. Without
// KD_BAIXAR_LOG nothing is recorded.
void record(const std::string &line)
{
    const char *log = std::getenv("KD_BAIXAR_LOG");
    if (!log)
        return;
    if (FILE *f = std::fopen(log, "ab")) {
        std::fwrite(line.data(), 1, line.size(), f);
        std::fputc('\n', f);
        std::fclose(f);
    }
}

std::string text(const char *s)
{
    return s ? std::string(s) : std::string("(null)");
}

// The source is opened first, so a missing one leaves an existing target untouched instead of
// emptying it.
bool copyFile(const char *from, const char *to)
{
    FILE *in = std::fopen(from, "rb");
    if (!in)
        return false;
    FILE *out = std::fopen(to, "wb");
    if (!out) {
        std::fclose(in);
        return false;
    }
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        std::fwrite(buffer, 1, n, out);
    std::fclose(in);
    std::fclose(out);
    return true;
}

// The call is recorded before the result is looked up, so refused downloads appear in the log too,
// as name|chave|captcha|salvarEm with "(null)" for a null argument. If KD_BAIXAR_XML is set but
// cannot be copied, the answer is 0; the small XML is no fallback for that.
unsigned char download(const char *name, const char *chave, const char *captcha,
                       const char *salvarEm)
{
    record(std::string(name) + "|" + text(chave) + "|" + text(captcha) + "|" + text(salvarEm));
    const char *result = std::getenv("KD_BAIXAR_RESULT");
    if (!result || std::string(result) != "1")
        return 0;
    if (const char *xml = std::getenv("KD_BAIXAR_XML"))
        return copyFile(xml, salvarEm) ? 1 : 0;
    if (FILE *f = std::fopen(salvarEm, "wb")) {
        std::fputs("<nfeProc/>", f);
        std::fclose(f);
        return 1;
    }
    return 0;
}

// Keeps the serial alive after GetCertificadoDigital returns; the pointer handed out is good until
// the next call replaces the text.
std::string certificate;

} // namespace

extern "C" {

unsigned char Captcha(const char *salvarEm)
{
    record("Captcha|" + text(salvarEm));
    const char *source = std::getenv("KD_BAIXAR_CAPTCHA");
    return source && copyFile(source, salvarEm) ? 1 : 0;
}

unsigned char BaixarXMLNFeComCert(const char *chave, const char *captcha, const char *salvarEm)
{
    return download("BaixarXMLNFeComCert", chave, captcha, salvarEm);
}

unsigned char BaixarXMLNFeSemCert(const char *chave, const char *captcha, const char *salvarEm)
{
    return download("BaixarXMLNFeSemCert", chave, captcha, salvarEm);
}

const char *GetCertificadoDigital()
{
    record("GetCertificadoDigital");
    const char *serial = std::getenv("KD_BAIXAR_CERT");
    certificate = serial ? serial : "";
    return certificate.c_str();
}

// Leaves a record and nothing else: GetCertificadoDigital goes on answering from KD_BAIXAR_CERT,
// whatever was set here.
void SetCertificadoDigital(const char *serial)
{
    record("SetCertificadoDigital|" + text(serial));
}

// The port is written in decimal, so a call without credentials gives a line like
// Proxy|host|8080|(null)|(null).
void Proxy(const char *host, std::int32_t port, const char *user, const char *pass)
{
    record("Proxy|" + text(host) + "|" + std::to_string(port) + "|" + text(user) + "|"
           + text(pass));
}

// Returns a literal with static storage, so the caller has nothing to free.
const char *Msg()
{
    record("Msg");
    // "Captcha inválido" in Windows-1252.
    return "Captcha inv\xe1lido";
}
}
