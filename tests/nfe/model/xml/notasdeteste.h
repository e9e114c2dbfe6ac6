#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "nfe/model/document/tnfe.h"

// What the XML tests share: the fixture and schema folders, artefacts of the running test,
// schema validation and the notes behind the golden documents.
namespace kd::nfe::xml::teste {

// Documents carry the offset "-03:00" while a test of this fixture runs.
class ComFusoFixo : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};

extern const std::filesystem::path Fixtures;
extern const std::filesystem::path Schemas;

std::string lerArquivo(const std::filesystem::path &caminho);
// A copy under build/test-artifacts/<suite>.<test>/.
void guardarArtefato(const std::string &nome, const std::string &texto);
// The schema's verdict: empty when valid, else libxml2's messages.
std::string validarEsquema(const std::string &xml, const std::string &xsd = "nfe_v4.00.xsd");
// The first difference between two texts, with some context around it; empty when equal.
std::string diferenca(const std::string &esperado, const std::string &obtido);

void preencherEmitente(document::TNFe &nfe, int modelo);
document::TDetCollectionItem &novoItem(document::TNFe &nfe, int n, document::Decimal4 q, double un,
                                       document::Decimal4 total);
void pisCofins(document::TDetCollectionItem &det, document::Decimal4 base);
// The full NF-e: recipient, delivery place, downloader, three items, carrier, invoice, card.
document::TNFe notaCompleta();
document::TNFe nfceSimples();
// The full NF-e with references, import, export, batch, medicine, fuel, arms and vehicle.
document::TNFe notaComSubgrupos();

} // namespace kd::nfe::xml::teste
