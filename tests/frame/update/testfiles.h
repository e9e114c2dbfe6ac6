#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Small helpers of the update tests: scratch folders, files with a version marker and a
// given time, running the openssl and 7-Zip commands.
namespace kd::frame::test {

// A fresh folder under the test scratch area, removed with the object.
std::unique_ptr<QTemporaryDir> scratch(const QString &name);

void writeFile(const QString &path, const QByteArray &bytes, const QDateTime &modified = {});
QByteArray readFile(const QString &path);
QDateTime modified(const QString &path);

// A program file of `version` ("5.9.0.1") as VersaoExe reads it, with `filler` around.
QByteArray programBytes(const QString &version, const QByteArray &filler = "conteudo");

// Runs a program to its end; false (with its output) when it fails.
bool run(const QString &program, const QStringList &arguments, QString *output,
         const QString &workingFolder = {});

QString sevenZip();

} // namespace kd::frame::test
