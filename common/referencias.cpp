#include "common/referencias.h"

#include "framework/util/text.h"

namespace tolv {

namespace {

struct Tela {
    std::string_view tabela;
    std::string_view nome;
};

// Every table that refers to another in db/main_references.sql.
constexpr Tela kTelas[] = {
    {"ZQ_PRODUCAO", "Produção Diária"},
    {"ZQ_VISITAS", "Registro de Visita"},
    {"ZQ_VISITA_FINALIDADE", "Registro de Visita"},
    {"ZQ_VISITA_PROVIDENCIA", "Registro de Visita"},
    {"ZQ_VISITAS_PROF", "Registro de Visita"},
    {"ZQ_AGENDA_VISITA", "Agendamento"},
    {"ZQ_AGENDA_FINALIDADE", "Agendamento"},
    {"ZQ_ESTABELECIMENTO", "Estabelecimentos"},
    {"ZQ_ESTAB_CNAE", "Estabelecimentos"},
    {"ZQ_ESTAB_RESPONSAVEL", "Estabelecimentos"},
    {"ZQ_TBCNAE", "Atividades Econômicas (CNAE)"},
    {"ZQ_SOLICITACOES", "Solicitações"},
    {"DOCUMENTO_ANEXO", "Documentos Anexados"},
    {"RUAS", "Logradouros"},
    {"REGIAO", "Bairros"},
};

// The references that tie a detail row to the record it belongs to. The
// screens delete a record's detail rows with it, so such a reference refuses
// a deletion only for rows another user saved after the record was read.
constexpr std::string_view kDetalhesProprios[] = {
    "FK_ZQ_ESTAB_CNAE_ESTAB",  "FK_ZQ_ESTAB_RESP_ESTAB",   "FK_ZQ_AGENDA_FIN_AGENDA",
    "FK_ZQ_VISITA_FIN_VISITA", "FK_ZQ_VISITA_PROV_VISITA", "FK_ZQ_VISITAS_PROF_VISITA",
};

//! The text between the quotes that follow `marca` in `texto`.
std::string EntreAspas(std::string_view texto, std::string_view marca) {
    const size_t m = texto.find(marca);
    if (m == std::string_view::npos) return {};
    const size_t a = texto.find('"', m + marca.size());
    if (a == std::string_view::npos) return {};
    const size_t b = texto.find('"', a + 1);
    if (b == std::string_view::npos) return {};
    return std::string(texto.substr(a + 1, b - a - 1));
}

}  // namespace

std::string_view TelaDaTabela(std::string_view tabela) {
    for (const Tela& t : kTelas)
        if (t.tabela == tabela) return t.nome;
    return {};
}

std::optional<std::string> MensagemDeReferencia(std::string_view mensagem_do_banco) {
    const std::string U = fw::util::AsciiUpper(mensagem_do_banco);
    if (U.find("FOREIGN KEY") == std::string::npos && U.find("FK_") == std::string::npos) return std::nullopt;
    // The engine names the referring table in both directions.
    if (U.find("REFERENCE TARGET DOES NOT EXIST") != std::string::npos)
        return std::string(
            "Um cadastro informado neste registro não existe mais (foi excluído por outro usuário).\r"
            "O registro não foi gravado: verifique os dados e tente novamente.");
    const std::string restricao = EntreAspas(U, "CONSTRAINT");
    for (std::string_view propria : kDetalhesProprios)
        if (restricao == propria)
            return std::string(
                "Este registro foi alterado por outro usuário depois de consultado e não foi excluído.\r"
                "Consulte o registro novamente antes de excluí-lo.");
    const std::string_view tela = TelaDaTabela(EntreAspas(U, "ON TABLE"));
    return "Este registro está em uso em " + std::string(tela.empty() ? "outro cadastro" : tela) +
           " e não pode ser excluído.";
}

}  // namespace tolv
