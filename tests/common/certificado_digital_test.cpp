/*
 * Builds certificates in memory with OpenSSL, packs them as PKCS#12 under a chosen password and
 * checks what LeCertificado reads back. A Pfx describes the certificate wanted and FazPfx turns it
 * into the bytes of a file, so no certificate files are needed. Key and dates are new on each run,
 * which is why values derived from them are checked by length while the chosen ones are compared
 * exactly. The last test feeds the reader a wrong password and broken files, and expects a
 * different failure for each.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <string>

#include "common/certificado_digital.h"

namespace tolv {
namespace {

//! A self-signed certificate in a PKCS#12 file, made here.
struct Pfx {
    // Either a plain name or "name:document"; the tests expect the reader to split it at the
    // colon.
    std::string cn;
    std::string alt_names;  //!< subjectAltName value; empty: none
    long dias = 365;        //!< validity from now (negative: already expired)
    // Read back as hexadecimal text, so this default is expected as "1A2B3C".
    long serial = 0x1A2B3C;
};

// Each field is set first, the signature comes next and the packing last. The password protects
// the PKCS#12 container; the certificate itself does not depend on it.
std::string FazPfx(const Pfx& p, const std::string& senha) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> chave(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), &X509_free);
    // The stored number is one less than the version, so 2 means X.509 version 3, the one that
    // allows extensions such as subjectAltName.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), p.serial);
    // For an expired certificate the start goes back twice as far as the end: dias = -10 gives a
    // validity from 20 days ago to 10 days ago, keeping the start before the end. A positive value
    // starts now. The factor 86400 turns days into seconds.
    const long inicio = p.dias < 0 ? p.dias * 2 : 0;
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), inicio * 86400);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), p.dias * 86400);
    X509_set_pubkey(cert.get(), chave.get());
    // This pointer belongs to the certificate and must not be freed, unlike the issuer name
    // created below.
    X509_NAME* nome = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(p.cn.c_str()), -1, -1, 0);
    X509_NAME* emissor = X509_NAME_new();
    X509_NAME_add_entry_by_txt(emissor, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("AC TESTE RFB v5"), -1,
                               -1, 0);
    // OpenSSL copies the name, so the local one has to be freed afterwards. It differs from the
    // subject, which lets the test tell whether the issuer was the name read.
    X509_set_issuer_name(cert.get(), emissor);
    X509_NAME_free(emissor);
    if (!p.alt_names.empty()) {
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        // The extension text is parsed against this context, with the certificate as both issuer
        // and subject.
        X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, p.alt_names.c_str());
        EXPECT_NE(ext, nullptr);
        // Adds a copy, so ext is still ours to free.
        X509_add_ext(cert.get(), ext, -1);
        X509_EXTENSION_free(ext);
    }
    // Has to follow all other changes, because the signature covers the whole content of the
    // certificate.
    X509_sign(cert.get(), chave.get(), EVP_sha256());
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> p12(
        PKCS12_create(senha.c_str(), "teste", chave.get(), cert.get(), nullptr, 0, 0, 0, 0, 0), &PKCS12_free);
    // Starting from null makes i2d_PKCS12 allocate the buffer itself, which must then be released
    // with OPENSSL_free. The length is passed to the string because DER data may contain zero
    // bytes.
    unsigned char* der = nullptr;
    const int n = i2d_PKCS12(p12.get(), &der);
    std::string bytes(reinterpret_cast<char*>(der), size_t(n));
    OPENSSL_free(der);
    return bytes;
}

TEST(CertificadoDigital, ReadsACompanyCertificateWithItsBrazilianFields) {
    // The document number stands in both the common name and the entry ending in 3.3. The entry
    // ending in 3.4 holds another number after its first eight digits, and the 14-digit one is
    // expected to win.
    const std::string pfx = FazPfx({.cn = "EMPRESA TESTE LTDA:11222333000181",
                                    .alt_names = "otherName:2.16.76.1.3.3;UTF8:11222333000181,"
                                                 "otherName:2.16.76.1.3.4;UTF8:0101198012345678909000000000000000000000"},
                                   "s3nh@");
    const LeituraCertificado l = LeCertificado(pfx, "s3nh@");
    ASSERT_TRUE(l.dados);
    const DadosCertificado& d = *l.dados;
    EXPECT_EQ(d.tipo, 1);
    EXPECT_EQ(d.razao_social, "EMPRESA TESTE LTDA");
    EXPECT_EQ(d.cpf_cnpj, "11222333000181");
    EXPECT_EQ(d.certificadora, "AC TESTE RFB v5");
    EXPECT_EQ(d.serial, "1A2B3C");
    // The key is new on each run, so the thumbprint changes and just its length can be checked: 40
    // hexadecimal digits are the 20 bytes of a SHA-1 hash.
    EXPECT_EQ(d.thumbprint.size(), 40u);
    EXPECT_EQ(d.vencimento.size(), 19u);
    EXPECT_FALSE(d.vencido);
}

TEST(CertificadoDigital, PersonCertificateAndCommonNameFallback) {
    struct Caso {
        Pfx pfx;
        std::string nome, documento;
        bool vencido;
    };
    // The first case has its number in both places, after eight other digits in the alternative
    // name. The second has no alternative name, so the number comes from after the colon. The
    // third has neither, so the whole common name is the name and the document is empty; having
    // expired, it must still be read and just be marked as such.
    const Caso casos[] = {
        {{.cn = "MARIA DA SILVA:12345678909", .alt_names = "otherName:2.16.76.1.3.1;UTF8:0101198012345678909"},
         "MARIA DA SILVA", "12345678909", false},
        {{.cn = "JOAO PEREIRA:98765432100"}, "JOAO PEREIRA", "98765432100", false},
        {{.cn = "SEM DOCUMENTO", .dias = -10}, "SEM DOCUMENTO", "", true},
    };
    for (const Caso& c : casos) {
        const LeituraCertificado l = LeCertificado(FazPfx(c.pfx, "x"), "x");
        ASSERT_TRUE(l.dados) << c.nome;
        EXPECT_EQ(l.dados->razao_social, c.nome);
        EXPECT_EQ(l.dados->cpf_cnpj, c.documento);
        EXPECT_EQ(l.dados->vencido, c.vencido) << c.nome;
    }
}

TEST(CertificadoDigital, WrongPasswordAndFilesThatAreNoCertificate) {
    const std::string pfx = FazPfx({.cn = "X:12345678909"}, "certa");
    const LeituraCertificado errada = LeCertificado(pfx, "errada");
    EXPECT_FALSE(errada.dados);
    EXPECT_EQ(errada.falha, FalhaCertificado::SenhaIncorreta);
    // All three use the right password, so the content alone causes the failure: no bytes, the
    // start of another kind of file, and a real certificate file cut in half.
    for (const std::string& lixo : {std::string(), std::string("%PDF-1.4 nada"), pfx.substr(0, pfx.size() / 2)}) {
        const LeituraCertificado l = LeCertificado(lixo, "certa");
        EXPECT_FALSE(l.dados);
        EXPECT_EQ(l.falha, FalhaCertificado::NaoEhCertificado);
    }
}

}  // namespace
}  // namespace tolv
