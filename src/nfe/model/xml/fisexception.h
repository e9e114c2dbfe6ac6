#pragma once

#include "platform/error/error.h"

#include <string>

// The exceptions of the fiscal-document code. Callers catch EFisDFeException (or its base, or
// kd::Error as any window does) and show the message; the message is kept exactly as given.
namespace kd::nfe {

class EFisException : public kd::Error
{
public:
    explicit EFisException(const std::string &msg)
        : kd::Error(msg)
    {
    }
};

class EFisDFeException : public EFisException
{
public:
    explicit EFisDFeException(const std::string &msg)
        : EFisException(msg)
    {
    }
    static EFisDFeException Create(const std::string &msg) { return EFisDFeException(msg); }
    static EFisDFeException CreateDef(const std::string &msg) { return EFisDFeException(msg); }
};

// A certificate without its private key.
class EFisDFeExceptionNoPrivateKey : public EFisDFeException
{
public:
    using EFisDFeException::EFisDFeException;
};

// Failures of the NF-e collection and of the NF-e services.
class EFisNFeException : public EFisDFeException
{
public:
    using EFisDFeException::EFisDFeException;
};

} // namespace kd::nfe
