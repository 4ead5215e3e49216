/*
 * Pictures reach the page under names made from their content. UrlImagemCache tells the type from
 * the bytes, builds the name from their SHA-256 and has GravaCache write the file only when that
 * name is not there yet. GravaCache throws when a write fails; UrlImagemCache turns that into an
 * empty address.
 */
#include "common/arquivos_cache.h"

#include <openssl/evp.h>
#include <spdlog/spdlog.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "framework/web/components/media.h"
#include "framework/web/session.h"

namespace tolv {

std::string GravaCache(fw::web::Session& s, const std::vector<uint8_t>& bytes, const std::string& nome) {
    const std::filesystem::path caminho = s.CacheFolder() / nome;
    std::ofstream out(caminho, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes the buffer, so a write that fails only then, as on a full disk, still shows
    // in the state tested next.
    out.close();
    if (!out) {
        std::error_code ec;
        std::filesystem::remove(caminho, ec);  // never a half copy under the name
        throw std::runtime_error("não foi possível gravar " + nome);
    }
    return nome;
}

std::string UrlImagemCache(fw::web::Session& s, const std::vector<uint8_t>& bytes) {
    const std::string tipo = fw::web::ContentType(bytes);
    if (tipo != "image/jpeg" && tipo != "image/png") return {};
    unsigned char hash[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (!EVP_Digest(bytes.data(), bytes.size(), hash, &n, EVP_sha256(), nullptr)) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string nome = "Imagem-";
    // Sixteen bytes of the hash give 32 hex digits between the prefix and the extension.
    for (unsigned int i = 0; i < 16 && i < n; ++i) {
        nome += kHex[hash[i] >> 4];
        nome += kHex[hash[i] & 15];
    }
    nome += tipo == "image/png" ? ".png" : ".jpg";
    try {
        std::error_code ec;
        if (!std::filesystem::exists(s.CacheFolder() / nome, ec)) GravaCache(s, bytes, nome);
    } catch (const std::exception& e) {
        spdlog::warn("cópia da imagem no cache: {}", e.what());  // shown without the picture
        return {};
    }
    return s.FileUrl(nome);
}

}  // namespace tolv
