/*
 * Turns the document-flow objects into JSON and reads a person back from a reply. ordered_json
 * keeps members in the order they are assigned, so the order of the lines in ParaJson is the order
 * sent. Reading is lenient: a member that is absent or null leaves the field at its default.
 */
#include "shell/caldrix_objetos.h"

#include <fmt/format.h>

#include <ctime>

namespace tolv {

namespace {

template <class T>
void Le(const nlohmann::json& j, const char* nome, T& destino) {
    if (!j.is_object()) return;
    auto it = j.find(nome);
    if (it == j.end() || it->is_null()) return;
    if constexpr (std::is_same_v<T, std::string>) {
        // A member that is not text is taken as its JSON form: 42 gives "42" and true gives
        // "true".
        destino = it->is_string() ? it->template get<std::string>() : it->dump();
    } else {
        // Text goes through stoll: "12" gives 12, and text with no number at its start throws
        // std::invalid_argument. A fraction or boolean changes nothing.
        if (it->is_number_integer()) destino = it->template get<T>();
        else if (it->is_string()) destino = T(std::stoll(it->template get<std::string>()));
    }
}

}  // namespace

nlohmann::ordered_json TCaldrixFilesArquivo::ParaJson() const {
    nlohmann::ordered_json j;
    j["download_arq"] = Download;
    j["alterar_arq"] = Alterar;
    j["excluir_arq"] = Excluir;
    j["status_arq"] = Status;
    j["content_type_arq"] = ContentType;
    j["cod_pas_arq"] = Pasta;
    j["descricao_arq"] = Descricao;
    j["ocerizar_arq"] = Ocerizar;
    j["assinar_arq"] = Assinar;
    return j;
}

std::string TCaldrixFilesPasta::DescricaoAgora() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    // Fills the caller's own tm; the shared one of localtime could be overwritten by another
    // thread.
    localtime_r(&t, &tm);
    // tm counts months from 0 and years from 1900: tm_mon 0 and tm_year 100 print as 01 and 2000.
    return fmt::format("{:02}/{:02}/{:04} - {:02}:{:02}:{:02}", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900,
                       tm.tm_hour, tm.tm_min, tm.tm_sec);
}

nlohmann::ordered_json TCaldrixFilesPasta::ParaJson() const {
    nlohmann::ordered_json j;
    j["descr_pas"] = Descricao;
    j["cod_cad_pas"] = Cadastro;
    j["raiz_pas"] = Raiz;
    j["alterar_pas"] = Alterar;
    j["excluir_pas"] = Excluir;
    j["abrir_pas"] = Abrir;
    j["criar_pas"] = Criar;
    j["upload_pas"] = Upload;
    return j;
}

nlohmann::ordered_json TCaldrixFilesCadastro::ParaJson() const {
    nlohmann::ordered_json j;
    j["tabela_cad"] = Tabela;
    j["sistema_cad"] = Sistema;
    j["origem_cad"] = Origem;
    return j;
}

nlohmann::ordered_json TCaldrixPessoa::ParaJson() const {
    nlohmann::ordered_json j;
    j["id_pes"] = Id;
    j["tipo_pes"] = Tipo;
    j["documento_pes"] = Documento;
    j["nome_pes"] = Nome;
    j["status_pes"] = Status;
    return j;
}

// A reply that is no object yields a person with default fields; IdUsuario and Login are not read
// here.
TCaldrixPessoa TCaldrixPessoa::DeJson(const nlohmann::json& j) {
    TCaldrixPessoa p;
    Le(j, "id_pes", p.Id);
    Le(j, "tipo_pes", p.Tipo);
    Le(j, "documento_pes", p.Documento);
    Le(j, "nome_pes", p.Nome);
    Le(j, "status_pes", p.Status);
    return p;
}

}  // namespace tolv
