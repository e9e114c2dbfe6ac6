#pragma once

// The nfeProc checked by tools that share nothing with the component: its signature by
// xmlsec1 with the company's certificate, and the procNFe schema by python3-xmlschema.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace kd::invoicing::test {

// Empty when both accept the file; else what the one that refused it said.
inline QString independentNfeProcCheck(const QString &proc, const QString &certificatePem)
{
    QProcess xmlsec;
    xmlsec.start(QStringLiteral("xmlsec1"),
                 {QStringLiteral("--verify"), QStringLiteral("--pubkey-cert-pem"), certificatePem,
                  QStringLiteral("--id-attr:Id"),
                  QStringLiteral("http://www.portalfiscal.inf.br/nfe:infNFe"), proc});
    if (!xmlsec.waitForFinished(30000) || xmlsec.exitCode() != 0)
        return QStringLiteral("xmlsec1: ") + QString::fromUtf8(xmlsec.readAllStandardError());
    QProcess schema;
    schema.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, xmlschema\n"
                                 "xmlschema.XMLSchema(sys.argv[1]).validate(sys.argv[2])\n"),
                  QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/Schemas/procNFe_v4.00.xsd"), proc});
    if (!schema.waitForFinished(120000) || schema.exitCode() != 0)
        return QStringLiteral("xmlschema: ")
               + QString::fromUtf8(schema.readAllStandardError().right(800));
    return {};
}

} // namespace kd::invoicing::test
