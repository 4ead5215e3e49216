#include "shell/versao.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <optional>
#include <vector>

namespace tolv {

namespace {

std::string Texto(uint32_t ms, uint32_t ls) {
    return fmt::format("{}.{}.{}.{}", ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF);
}

//! A Windows program file read with every offset checked: a damaged or
//! foreign file gives no version, never a read outside it.
class ArquivoPE {
public:
    explicit ArquivoPE(std::vector<unsigned char> bytes) : m_b(std::move(bytes)) {}

    std::optional<uint32_t> U16(size_t at) const {
        if (at > m_b.size() || m_b.size() - at < 2) return std::nullopt;
        return uint32_t(m_b[at]) | uint32_t(m_b[at + 1]) << 8;
    }
    std::optional<uint32_t> U32(size_t at) const {
        if (at > m_b.size() || m_b.size() - at < 4) return std::nullopt;
        return uint32_t(m_b[at]) | uint32_t(m_b[at + 1]) << 8 | uint32_t(m_b[at + 2]) << 16 | uint32_t(m_b[at + 3]) << 24;
    }

    //! File version from the version resource, or nullopt.
    std::optional<std::string> Versao() {
        if (m_b.size() < 64 || m_b[0] != 'M' || m_b[1] != 'Z') return std::nullopt;
        const auto pe = U32(0x3C);
        if (!pe || U32(*pe) != 0x00004550u) return std::nullopt;  // "PE\0\0"
        const auto secoes = U16(*pe + 6), tam_opcional = U16(*pe + 20);
        const size_t opcional = size_t(*pe) + 24;
        const auto magico = U16(opcional);
        if (!secoes || !tam_opcional || !magico) return std::nullopt;
        size_t diretorios = 0, quantos = 0;
        if (*magico == 0x10B) diretorios = opcional + 96, quantos = opcional + 92;
        else if (*magico == 0x20B) diretorios = opcional + 112, quantos = opcional + 108;
        else return std::nullopt;
        const auto n = U32(quantos);
        if (!n || *n < 3) return std::nullopt;
        const auto rva_recursos = U32(diretorios + 2 * 8);
        if (!rva_recursos || *rva_recursos == 0) return std::nullopt;
        m_secoes = opcional + *tam_opcional;
        m_n_secoes = *secoes;
        const auto raiz = Posicao(*rva_recursos);
        if (!raiz) return std::nullopt;

        // Type 16 (version), then its first name and first language.
        auto entrada = Entrada(*raiz, *raiz, 16);
        if (!entrada || !(*entrada & 0x80000000u)) return std::nullopt;
        entrada = Entrada(*raiz, *raiz + (*entrada & 0x7FFFFFFFu), std::nullopt);
        if (!entrada || !(*entrada & 0x80000000u)) return std::nullopt;
        entrada = Entrada(*raiz, *raiz + (*entrada & 0x7FFFFFFFu), std::nullopt);
        if (!entrada || (*entrada & 0x80000000u)) return std::nullopt;
        const auto rva_dados = U32(*raiz + *entrada);
        if (!rva_dados) return std::nullopt;
        const auto info = Posicao(*rva_dados);
        if (!info) return std::nullopt;
        // VS_VERSIONINFO: three words, the key "VS_VERSION_INFO" in UTF-16
        // with its end, padded to 32 bits, then the fixed part.
        static constexpr char kChave[] = "VS_VERSION_INFO";
        const auto tam_valor = U16(*info + 2);
        if (!tam_valor || *tam_valor < 52) return std::nullopt;
        for (size_t i = 0; i < sizeof kChave; ++i)
            if (U16(*info + 6 + 2 * i) != uint32_t(static_cast<unsigned char>(kChave[i]))) return std::nullopt;
        const size_t fixo = (*info + 6 + 2 * sizeof kChave + 3) & ~size_t(3);
        if (U32(fixo) != 0xFEEF04BDu) return std::nullopt;
        const auto ms = U32(fixo + 8), ls = U32(fixo + 12);
        if (!ms || !ls) return std::nullopt;
        return Texto(*ms, *ls);
    }

private:
    //! File offset of a virtual address, through the section table.
    std::optional<size_t> Posicao(uint32_t rva) const {
        for (size_t i = 0; i < m_n_secoes; ++i) {
            const size_t s = m_secoes + 40 * i;
            const auto tam_virtual = U32(s + 8), endereco = U32(s + 12), tam_bruto = U32(s + 16), bruto = U32(s + 20);
            if (!tam_virtual || !endereco || !tam_bruto || !bruto) return std::nullopt;
            const uint32_t tam = std::max(*tam_virtual, *tam_bruto);
            if (rva >= *endereco && rva - *endereco < tam) {
                const size_t at = size_t(*bruto) + (rva - *endereco);
                return at < m_b.size() ? std::optional<size_t>(at) : std::nullopt;
            }
        }
        return std::nullopt;
    }
    //! The data word of a resource directory's entry with this id (or its
    //! first entry); offsets in it count from the resources' root.
    std::optional<uint32_t> Entrada(size_t raiz, size_t dir, std::optional<uint32_t> id) const {
        if (dir < raiz) return std::nullopt;
        const auto nomeadas = U16(dir + 12), numeradas = U16(dir + 14);
        if (!nomeadas || !numeradas) return std::nullopt;
        const uint32_t total = *nomeadas + *numeradas;
        for (uint32_t i = 0; i < total; ++i) {
            const size_t e = dir + 16 + 8 * size_t(i);
            const auto nome = U32(e), dados = U32(e + 4);
            if (!nome || !dados) return std::nullopt;
            if (!id || (i >= *nomeadas && *nome == *id)) return dados;
        }
        return std::nullopt;
    }

    std::vector<unsigned char> m_b;
    size_t m_secoes = 0;  //!< the section table
    size_t m_n_secoes = 0;
};

}  // namespace

std::string VersaoModulo(std::string_view Prefixo) {
    const VersaoPrograma& v = kVersaoModulo;
    const std::string versao = std::to_string(v.maior) + "." + std::to_string(v.menor) + "." +
                               std::to_string(v.lancamento) + "." + std::to_string(v.compilacao);
    bool branco = true;
    for (char c : Prefixo) branco = branco && std::isspace(static_cast<unsigned char>(c));
    return branco ? versao : std::string(Prefixo) + " (" + versao + ")";
}

std::string VersaoArquivo(std::string_view Arquivo) {
    // The family's programs are Windows executables, whose version sits in
    // a resource; a program file is never this big.
    constexpr std::streamoff kMaximo = 512LL * 1024 * 1024;
    std::ifstream in{std::string(Arquivo), std::ios::binary | std::ios::ate};
    if (!in) return "";
    const std::streamoff tamanho = in.tellg();
    if (tamanho <= 0 || tamanho > kMaximo) return "";
    char mz[2] = {};
    in.seekg(0);
    if (!in.read(mz, 2) || mz[0] != 'M' || mz[1] != 'Z') return "";  // not a Windows program
    std::vector<unsigned char> bytes(static_cast<size_t>(tamanho));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), tamanho)) return "";
    return ArquivoPE(std::move(bytes)).Versao().value_or("");
}

}  // namespace tolv
