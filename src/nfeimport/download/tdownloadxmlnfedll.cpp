/*
 * Loads a shared library with dlopen and turns Qt calls into calls on its C functions. Each
 * wrapper asks funcao for a fresh address, casts it to the matching function type, and converts
 * texts to Windows-1252 on the way in and from it on the way out. A failed load leaves DLLHandle
 * null, after which the wrappers do nothing or return false or an empty text, while m_erro keeps
 * the reason.
 */
#include "nfeimport/download/tdownloadxmlnfedll.h"

#include "platform/text/codepage.h"

#include <QByteArray>
#include <QFile>

#include <cstdint>

#include <dlfcn.h>

namespace kd::nfeimport::download {
namespace {

using FnTexto = unsigned char (*)(const char *);
using FnTresTextos = unsigned char (*)(const char *, const char *, const char *);
using FnDevolveTexto = const char *(*)();
using FnRecebeTexto = void (*)(const char *);
using FnProxy = void (*)(const char *, std::int32_t, const char *, const char *);

// A null pointer becomes a null QString; otherwise the bytes are copied before decoding, so the
// result does not depend on the library's buffer.
QString copiaDoTexto(const char *texto)
{
    return texto ? text::fromWindows1252(QByteArray(texto)) : QString();
}

} // namespace

TDownloadXMLNFeDLL::TDownloadXMLNFeDLL(const QString &arquivo)
{
    if (!QFile::exists(arquivo)) {
        m_erro = QStringLiteral("not found");
        return;
    }
    // RTLD_NOW resolves the library's undefined functions here, so a missing dependency fails the
    // load instead of a later call. RTLD_LOCAL keeps its symbols out of the lookups of libraries
    // loaded later.
    DLLHandle = dlopen(QFile::encodeName(arquivo).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!DLLHandle) {
        const char *e = dlerror();
        m_erro = e ? QString::fromLocal8Bit(e) : QStringLiteral("dlopen");
    }
}

TDownloadXMLNFeDLL::~TDownloadXMLNFeDLL()
{
    if (DLLHandle)
        dlclose(DLLHandle);
}

void *TDownloadXMLNFeDLL::funcao(const char *nome)
{
    // Returning early leaves the load error in m_erro. On Linux a null handle given to dlsym would
    // search the whole process instead.
    if (!DLLHandle)
        return nullptr;
    void *f = dlsym(DLLHandle, nome);
    if (!f)
        m_erro = QStringLiteral("%1: operation not found").arg(QLatin1String(nome));
    return f;
}

bool TDownloadXMLNFeDLL::Captcha(const QString &SalvarEm)
{
    auto f = reinterpret_cast<FnTexto>(funcao("Captcha"));
    // The converted bytes are a temporary that lives until the end of this full expression, so the
    // pointer is valid just for the call.
    return f && f(text::toWindows1252(SalvarEm).constData()) != 0;
}

bool TDownloadXMLNFeDLL::BaixarXMLNFeComCert(const QString &Chave, const QString &Captcha,
                                             const QString &SalvarEm)
{
    auto f = reinterpret_cast<FnTresTextos>(funcao("BaixarXMLNFeComCert"));
    return f
           && f(text::toWindows1252(Chave).constData(), text::toWindows1252(Captcha).constData(),
                text::toWindows1252(SalvarEm).constData())
                  != 0;
}

bool TDownloadXMLNFeDLL::BaixarXMLNFeSemCert(const QString &Chave, const QString &Captcha,
                                             const QString &SalvarEm)
{
    auto f = reinterpret_cast<FnTresTextos>(funcao("BaixarXMLNFeSemCert"));
    return f
           && f(text::toWindows1252(Chave).constData(), text::toWindows1252(Captcha).constData(),
                text::toWindows1252(SalvarEm).constData())
                  != 0;
}

QString TDownloadXMLNFeDLL::GetCertificadoDigital()
{
    auto f = reinterpret_cast<FnDevolveTexto>(funcao("GetCertificadoDigital"));
    return f ? copiaDoTexto(f()) : QString();
}

void TDownloadXMLNFeDLL::SetCertificadoDigital(const QString &CertSerialNumber)
{
    if (auto f = reinterpret_cast<FnRecebeTexto>(funcao("SetCertificadoDigital")))
        f(text::toWindows1252(CertSerialNumber).constData());
}

void TDownloadXMLNFeDLL::Proxy(const QString &Host, int Port, const QString &User,
                               const QString &Pass)
{
    if (auto f = reinterpret_cast<FnProxy>(funcao("Proxy")))
        f(text::toWindows1252(Host).constData(), std::int32_t(Port),
          text::toWindows1252(User).constData(), text::toWindows1252(Pass).constData());
}

QString TDownloadXMLNFeDLL::Msg()
{
    auto f = reinterpret_cast<FnDevolveTexto>(funcao("Msg"));
    // With no library this is the load error; with a library lacking Msg, funcao has just written
    // that into m_erro.
    return f ? copiaDoTexto(f()) : m_erro;
}

} // namespace kd::nfeimport::download
