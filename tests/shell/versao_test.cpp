// The module's version text and the file version of a Windows program,
// read from a small program image made here with a version resource.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "shell/versao.h"
#include "tests/support/test_databases.h"

namespace tolv {
namespace {

struct Imagem {
    std::vector<unsigned char> b = std::vector<unsigned char>(0x400, 0);
    void U16(size_t at, uint32_t v) { b[at] = v & 0xFF; b[at + 1] = (v >> 8) & 0xFF; }
    void U32(size_t at, uint32_t v) { U16(at, v & 0xFFFF); U16(at + 2, v >> 16); }
};

//! A 32-bit or 64-bit program image with one section of resources whose
//! version resource says `ms`.`ls`; `assinatura` damages it when changed.
std::vector<unsigned char> Programa(bool pe64, uint32_t ms, uint32_t ls, uint32_t assinatura = 0xFEEF04BD) {
    Imagem p;
    p.b[0] = 'M';
    p.b[1] = 'Z';
    p.U32(0x3C, 0x40);
    p.U32(0x40, 0x00004550);
    const size_t coff = 0x44, opcional = 0x58;
    const uint32_t tam_opcional = pe64 ? 240 : 224;
    p.U16(coff + 2, 1);                 // one section
    p.U16(coff + 16, tam_opcional);
    p.U16(opcional, pe64 ? 0x20B : 0x10B);
    const size_t dirs = opcional + (pe64 ? 112 : 96);
    p.U32(dirs - 4, 16);                // number of directories
    p.U32(dirs + 16, 0x1000);           // resources at 0x1000
    p.U32(dirs + 20, 0x100);
    const size_t secao = opcional + tam_opcional;
    p.U32(secao + 8, 0x200);
    p.U32(secao + 12, 0x1000);
    p.U32(secao + 16, 0x200);
    p.U32(secao + 20, 0x200);           // raw data at 0x200
    const size_t r = 0x200;
    p.U16(r + 14, 1);                   // root: one numbered entry, type 16
    p.U32(r + 16, 16);
    p.U32(r + 20, 0x80000000u | 0x18);
    p.U16(r + 0x18 + 14, 1);            // name 1
    p.U32(r + 0x18 + 16, 1);
    p.U32(r + 0x18 + 20, 0x80000000u | 0x30);
    p.U16(r + 0x30 + 14, 1);            // language 0x416
    p.U32(r + 0x30 + 16, 0x416);
    p.U32(r + 0x30 + 20, 0x48);
    p.U32(r + 0x48, 0x1000 + 0x58);     // data entry
    p.U32(r + 0x48 + 4, 0x5C);
    const size_t v = r + 0x58;
    p.U16(v, 0x5C);
    p.U16(v + 2, 52);
    const std::string chave = "VS_VERSION_INFO";
    for (size_t i = 0; i < chave.size(); ++i) p.U16(v + 6 + 2 * i, static_cast<unsigned char>(chave[i]));
    p.U32(v + 40, assinatura);
    p.U32(v + 48, ms);
    p.U32(v + 52, ls);
    return p.b;
}

TEST(Versao, ModuleTextWithAndWithoutPrefix) {
    EXPECT_EQ(VersaoModulo(""), "1.0.0.0");
    EXPECT_EQ(VersaoModulo("  "), "1.0.0.0");
    EXPECT_EQ(VersaoModulo("Tolvarinda"), "Tolvarinda (1.0.0.0)");
}

TEST(Versao, FileVersionOfWindowsProgramsOrNothing) {
    testing::TempFolder dir;
    auto grava = [&](const std::string& nome, const std::vector<unsigned char>& b) {
        std::ofstream(dir.Path() / nome, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        return (dir.Path() / nome).string();
    };
    EXPECT_EQ(VersaoArquivo(grava("Movex.exe", Programa(false, 0x00020000, 0x00010005))), "2.0.1.5");
    EXPECT_EQ(VersaoArquivo(grava("zoredovadi.exe", Programa(true, 0x000A0003, 0x01000010))), "10.3.256.16");
    EXPECT_EQ(VersaoArquivo(grava("estragado.exe", Programa(false, 0x00020000, 0x00010005, 0x12345678))), "");
    std::vector<unsigned char> cortado = Programa(false, 0x00020000, 0x00010005);
    cortado.resize(0x260);  // the resource runs past the end
    EXPECT_EQ(VersaoArquivo(grava("cortado.exe", cortado)), "");
    EXPECT_EQ(VersaoArquivo(grava("texto.exe", {'M', 'Z', 'x'})), "");
    EXPECT_EQ(VersaoArquivo((dir.Path() / "nao_existe.exe").string()), "");
    EXPECT_EQ(VersaoArquivo("/proc/self/exe"), "");  // no version resource in this build's own program
}

}  // namespace
}  // namespace tolv
