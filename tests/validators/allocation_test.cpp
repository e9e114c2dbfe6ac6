#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "validators/tfisvalidador.h"

// Every allocation of this executable is counted, so that a test can show that the checks
// the registers run on each document allocate nothing.
namespace {

std::atomic<long> g_allocations{0};

} // namespace

void *operator new(std::size_t size)
{
    ++g_allocations;
    if (void *block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

void operator delete(void *block) noexcept
{
    std::free(block);
}

void operator delete(void *block, std::size_t) noexcept
{
    std::free(block);
}

using namespace kd::validators;

namespace {

struct AllocationRow
{
    const char *name;
    TFisValTipoDocto tipo;
    const char *documento;
    const char *uf;
};

// A message longer than a string keeps in place must be allocated once, by whoever holds it.
long allowedFor(const std::string &message)
{
    return message.size() > std::string().capacity() ? 1 : 0;
}

std::string plainCheck(TFisValTipoDocto tipo, const std::string &documento, const std::string &uf)
{
    switch (tipo) {
    case TFisValTipoDocto::docCPF:
        return ValidarCPF(documento);
    case TFisValTipoDocto::docCNPJ:
        return ValidarCNPJ(documento);
    default:
        return ValidarIE(documento, uf);
    }
}

} // namespace

TEST(ValidatorAllocations, ChecksOfCpfCnpjAndStateRegistrationAllocateNothing)
{
    using T = TFisValTipoDocto;
    const AllocationRow rows[] = {
        {"cpf valid", T::docCPF, "123.456.789-09", ""},
        {"cpf wrong digits", T::docCPF, "123.456.789-00", ""},
        {"cpf repeated", T::docCPF, "111.111.111-11", ""},
        {"cpf short", T::docCPF, "1234567890", ""},
        {"cnpj valid", T::docCNPJ, "12.345.678/0001-95", ""},
        {"cnpj wrong digits", T::docCNPJ, "12.345.678/0001-00", ""},
        {"cnpj zeros", T::docCNPJ, "00.000.000/0000-00", ""},
        {"ie valid SP", T::docInscEst, "110.042.490.114", "SP"},
        {"ie valid SP rural", T::docInscEst, "P-01100424.3/002", "SP"},
        {"ie valid MG", T::docInscEst, "062.307.904/0081", "MG"},
        {"ie valid BA short form", T::docInscEst, "12345663", "BA"},
        {"ie valid MT short form", T::docInscEst, "130000019", "MT"},
        {"ie exempt", T::docInscEst, " isento ", "RJ"},
        {"ie wrong digit", T::docInscEst, "110.042.490.115", "SP"},
        {"ie wrong length", T::docInscEst, "99999993-0", "RJ"},
        {"ie wrong position", T::docInscEst, "209876547", "GO"},
        {"ie unknown state", T::docInscEst, "110042490114", "XX"},
        {"empty", T::docInscEst, " ", "SP"},
    };
    for (const AllocationRow &row : rows) {
        SCOPED_TRACE(row.name);
        const std::string documento = row.documento;
        const std::string uf = row.uf;

        long before = g_allocations;
        const std::string plain = plainCheck(row.tipo, documento, uf);
        EXPECT_EQ(g_allocations - before, allowedFor(plain)) << plain;

        // As the partner registers check a typed document: a validator of their own.
        before = g_allocations;
        {
            TFisValidador validador;
            validador.setTipoDocto(row.tipo);
            validador.setIgnorarChar("./-");
            validador.setDocumento(documento);
            validador.setComplemento(uf);
            validador.Validar();
            EXPECT_EQ(validador.MsgErro(), plain);
            // Texts too long to be kept in place: the copies the validator holds.
            const long copies = allowedFor(documento) + allowedFor(validador.DoctoValidado())
                                + allowedFor(uf) + allowedFor(plain);
            EXPECT_EQ(g_allocations - before, copies);
        }
    }
}
