/*
 * Turns the JSON replies of two company-registry services into one DadosEmpresa. Each service has
 * its own reader class, which walks the members recursively and in order, writes string values
 * straight into the caller's struct and remembers the last telling container, because a key such
 * as "nome" means different things in different places. The free functions parse the text and run
 * a reader, or look for an error without touching the struct. The two filling functions throw on a
 * body that is not an object; the two error checks answer with an empty string or false instead.
 */
#include "inspection/leitura_cnpj.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

namespace tolv {

namespace {

// Member order matters to both readers, so the reply keeps it.
using Ordenado = nlohmann::ordered_json;

// Replies are small and flat; a deeper one is not walked further.
constexpr int kProfundidadeMaxima = 16;

// Parsing with exceptions off gives a discarded value for malformed text; that is not an object
// either, so bad JSON and a bare array or number end in the same exception.
Ordenado Objeto(std::string_view json) {
    Ordenado j = Ordenado::parse(json, nullptr, false);
    if (!j.is_object()) throw std::runtime_error("resposta não é um objeto JSON");
    return j;
}

//! A string value as the boxes take it: every double quote removed.
std::string Texto(const Ordenado& v) {
    // get<std::string>() throws on another type, so callers check is_string() first.
    std::string s = v.get<std::string>();
    std::erase(s, '"');
    return s;
}

// The error detail's key has been spelled both ways by the service.
bool ChaveDetalhe(std::string_view chave) { return chave == "detahes" || chave == "detalhes"; }

// Reads the first service's flat keys. "nome" and "text" occur in several containers, so m_item
// decides whether they reach a box.
class LeitorA {
public:
    explicit LeitorA(DadosEmpresa& d) : m_d(d) {}

    // The root is level 0, so objects down to level 16 are read and a deeper one is skipped
    // without an error.
    void Objeto(const Ordenado& obj, int nivel) {
        if (nivel > kProfundidadeMaxima) return;
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            const std::string& k = it.key();
            // These keys belong to the company itself, so meeting one ends the effect of an
            // earlier list. With "qsa":[{"nome":"ANA"}], then "logradouro", then "nome":"ACME",
            // ANA is passed over and ACME becomes razao_social.
            if (k == "abertura" || k == "logradouro") m_item.clear();
            // Set before Valor descends, so that the members inside the container already read
            // under its name.
            if (k == "atividade_principal" || k == "atividades_secundarias" || k == "qsa") m_item = k;
            Valor(k, it.value(), nivel);
        }
    }

private:
    void Valor(const std::string& k, const Ordenado& v, int nivel) {
        if (v.is_object()) return Objeto(v, nivel + 1);
        if (v.is_array()) {
            // The array adds no level of its own: its objects count one deeper than the object
            // that holds the array. Plain strings and nested arrays in it are passed over.
            for (const Ordenado& e : v)
                if (e.is_object()) Objeto(e, nivel + 1);
            return;
        }
        // Null, numbers and booleans leave the box as it was.
        if (!v.is_string()) return;
        const std::string t = Texto(v);
        if (k == "tipo") m_d.tipo = t;
        else if (k == "nome") {
            if (m_item != "qsa") m_d.razao_social = t;
        } else if (k == "abertura") m_d.abertura = t;
        else if (k == "fantasia") m_d.nome_fantasia = t;
        else if (k == "logradouro") m_d.endereco = t;
        else if (k == "numero") m_d.numero = t;
        else if (k == "bairro") m_d.bairro = t;
        else if (k == "municipio") m_d.municipio = t;
        else if (k == "uf") m_d.uf = t;
        else if (k == "cep") m_d.cep = t;
        else if (k == "situacao") m_d.situacao = t;
        else if (k == "text") {
            // Under "atividades_secundarias" m_item differs, so a secondary activity does not
            // replace the main one.
            if (m_item == "atividade_principal") m_d.cnae = t;
        } else if (k == "telefone") m_d.telefone = t;
        else if (k == "complemento") m_d.complemento = t;
    }

    DadosEmpresa& m_d;
    std::string m_item;  //!< the last container met that decides how keys read
};

// Reads the second service's nested reply: city, state and main activity are told apart by m_item,
// while address and phone are put together from several keys. Use one reader per reply, since the
// error and the phone flag are kept between members.
class LeitorB {
public:
    explicit LeitorB(DadosEmpresa& d) : m_d(d) {}

    void Objeto(const Ordenado& obj, int nivel) {
        if (nivel > kProfundidadeMaxima) return;
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            const std::string& k = it.key();
            // Lets "nome" reach the municipality under "cidade", "sigla" the state under "estado"
            // and "descricao" the activity under "atividade_principal".
            if (k == "cidade" || k == "estado" || k == "atividade_principal") m_item = k;
            Valor(k, it.value(), nivel);
        }
    }
    const std::string& Erro() const { return m_erro; }

private:
    void Valor(const std::string& k, const Ordenado& v, int nivel) {
        if (v.is_object()) return Objeto(v, nivel + 1);
        if (v.is_array()) {
            for (const Ordenado& e : v)
                if (e.is_object()) Objeto(e, nivel + 1);
            return;
        }
        if (!v.is_string()) return;
        const std::string t = Texto(v);
        // The detail is kept apart for the caller and goes into no box.
        if (ChaveDetalhe(k)) {
            m_erro = t;
            return;
        }
        if (k == "tipo") m_d.tipo = t;
        else if (k == "razao_social") m_d.razao_social = t;
        else if (k == "data_inicio_atividade") m_d.abertura = t;
        else if (k == "nome_fantasia") m_d.nome_fantasia = t;
        else if (k == "tipo_logradouro") m_d.endereco = t;
        else if (k == "logradouro") m_d.endereco = m_d.endereco + " " + t;
        else if (k == "numero") m_d.numero = t;
        else if (k == "bairro") m_d.bairro = t;
        else if (k == "nome") {
            if (m_item == "cidade") m_d.municipio = t;
        } else if (k == "sigla") {
            if (m_item == "estado") m_d.uf = t;
        } else if (k == "cep") m_d.cep = t;
        else if (k == "situacao_cadastral") m_d.situacao = t;
        else if (k == "descricao") {
            if (m_item == "atividade_principal") m_d.cnae = t;
        } else if (k == "ddd1") {
            // The phone grows in steps: ddd1 "11" gives "(11)", then telefone1 "55550000" gives
            // "(11)55550000". An empty string changes nothing and leaves m_primeiro false, so the
            // second pair can still fill the box.
            if (!t.empty()) {
                m_d.telefone = "(" + t + ")";
                m_primeiro = true;
            }
        } else if (k == "telefone1") {
            if (!t.empty()) {
                m_d.telefone += t;
                m_primeiro = true;
            }
        } else if (k == "ddd2") {
            if (!t.empty() && !m_primeiro) m_d.telefone = "(" + t + ")";
        } else if (k == "telefone2") {
            if (!t.empty() && !m_primeiro) m_d.telefone += t;
        } else if (k == "complemento") m_d.complemento = t;
    }

    DadosEmpresa& m_d;
    std::string m_item;
    std::string m_erro;
    bool m_primeiro = false;  //!< a first phone was given: the second is not used
};

// Depth-first search in member order that returns the first detail found; an empty result from a
// nested object lets the search go on with the next member.
std::string ProcuraDetalhe(const Ordenado& v, int nivel) {
    if (nivel > kProfundidadeMaxima) return "";
    if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (ChaveDetalhe(it.key()) && it.value().is_string()) return Texto(it.value());
            if (std::string d = ProcuraDetalhe(it.value(), nivel + 1); !d.empty()) return d;
        }
    }
    return "";
}

}  // namespace

// Parsing comes first, so a body that throws leaves `dados` untouched. Boxes whose keys the reply
// lacks keep what they held.
void LeRespostaA(std::string_view json, DadosEmpresa& dados) {
    const Ordenado j = Objeto(json);
    LeitorA(dados).Objeto(j, 0);
}

// A reply may both fill boxes and carry a detail, so the caller has to look at the returned text
// as well.
std::string LeRespostaB(std::string_view json, DadosEmpresa& dados) {
    const Ordenado j = Objeto(json);
    LeitorB leitor(dados);
    leitor.Objeto(j, 0);
    return leitor.Erro();
}

std::string DetalheErroB(std::string_view json) {
    const Ordenado j = Ordenado::parse(json, nullptr, false);
    return j.is_discarded() ? "" : ProcuraDetalhe(j, 0);
}

// A body that is not a JSON object gives false here; LeRespostaA is the one that throws on it.
bool RespostaAComErro(std::string_view json) {
    const Ordenado j = Ordenado::parse(json, nullptr, false);
    if (!j.is_object()) return false;
    auto it = j.find("status");
    return it != j.end() && it->is_string() && it->get<std::string>() == "ERROR";
}

}  // namespace tolv
