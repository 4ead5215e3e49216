#include "common/referencias.h"

#include <algorithm>

#include "framework/data/client_dataset.h"
#include "framework/data/field.h"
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

//! What the user calls the record a referring column names.
struct Nome {
    std::string_view coluna;
    std::string_view nome;
    bool feminino = false;
};

// Every referring column of db/main_references.sql (a visit is named by
// CD_VISITA, its unit left out).
constexpr Nome kNomes[] = {
    {"CD_AGENTE", "agente"},
    {"CD_ESTABELECIMENTO", "estabelecimento"},
    {"CD_PROCEDIMENTO", "procedimento"},
    {"CD_FINALIDADE", "finalidade", true},
    {"CD_PROVIDENCIA", "providência", true},
    {"CD_ORIGEM_VISITA", "origem de visita", true},
    {"CD_AGENDA", "agendamento"},
    {"CD_VISITA", "visita", true},
    {"CD_CNAE", "atividade (CNAE)", true},
    {"CD_RESPONSAVEL", "técnico/responsável"},
    {"ID_TIPO_ANEXO", "tipo de documento"},
    {"CD_LOGRADOURO", "logradouro"},
    {"CD_BAIRRO", "bairro"},
    {"CD_MUNICIPIO", "município"},
    {"CD_TIPOLOGR", "tipo de logradouro"},
    {"CD_ESFERA_ADMINISTRATIVA", "esfera administrativa", true},
    {"CD_NATUREZA_JURIDICA", "natureza jurídica", true},
    {"GR_CODIGO", "grupo de CNAE"},
    {"SG_CODIGO", "subgrupo de CNAE"},
};

const Nome* NomeDaColuna(std::string_view coluna) {
    for (const Nome& n : kNomes)
        if (n.coluna == coluna) return &n;
    return nullptr;
}

//! Rows that keep, unseen in their grid, copies of their owner's columns as
//! they were when each row was added: a visit's procedures (production rows
//! whose CD_VISITA is set) keep its agent and establishment.
struct LinhaComCopias {
    std::string_view tabela;
    std::string_view dono;    //!< the owner's column; null: a row of its own
    std::string_view coluna;  //!< the column its grid names the row by
};
constexpr LinhaComCopias kLinhasComCopias[] = {{"ZQ_PRODUCAO", "CD_VISITA", "CD_PROCEDIMENTO"}};

std::string_view G(const Nome& n, std::string_view masculino, std::string_view feminino) {
    return n.feminino ? feminino : masculino;
}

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

//! A record named by the row `Registro` of `tabela` no longer exists: which
//! one and, when the row's grid does not show it, in which row and how to
//! mend it. Nothing when the engine named no column this module knows.
std::optional<std::string> ReferenciaPerdida(std::string_view mensagem, std::string_view tabela,
                                             const fw::data::ClientDataSet* Registro) {
    const auto valores = ValoresDaChave(mensagem);
    const auto par = std::find_if(valores.begin(), valores.end(),
                                  [](const auto& p) { return NomeDaColuna(p.first) != nullptr; });
    if (par == valores.end()) return std::nullopt;
    const Nome& n = *NomeDaColuna(par->first);
    const std::string perdido = std::string(G(n, "O ", "A ")) + std::string(n.nome) + " " + par->second;
    const std::string excluido = std::string(G(n, "excluído", "excluída"));
    auto texto = [&](const fw::data::Field& f) { return fw::util::TrimBlanks(f.AsString()); };
    for (const LinhaComCopias& l : kLinhasComCopias) {
        if (l.tabela != tabela || !Registro || par->first == l.coluna || par->first == l.dono) continue;
        const fw::data::Field* dono = Registro->FindField(l.dono);
        const fw::data::Field* codigo = Registro->FindField(l.coluna);
        if (!dono || dono->IsNull() || !codigo || texto(*codigo).empty()) continue;
        const Nome& linha = *NomeDaColuna(l.coluna);
        const Nome& do_dono = *NomeDaColuna(l.dono);
        const std::string qual = std::string(linha.nome) + " " + texto(*codigo);
        return perdido + " " + std::string(G(linha, "do ", "da ")) + qual + " não existe mais (foi " + excluido +
               " por outro usuário).\rO registro não foi gravado: exclua " + std::string(G(linha, "o ", "a ")) + qual +
               " e " + std::string(G(linha, "inclua-o", "inclua-a")) + " de novo, para que " +
               std::string(G(linha, "ele", "ela")) + " receba os dados atuais " + std::string(G(do_dono, "do ", "da ")) +
               std::string(do_dono.nome) + ".";
    }
    return perdido + " " + std::string(G(n, "informado", "informada")) + " neste registro não existe mais (foi " +
           excluido + " por outro usuário).\rO registro não foi gravado: informe " + std::string(G(n, "outro ", "outra ")) +
           std::string(n.nome) + " e tente novamente.";
}

}  // namespace

std::string_view TelaDaTabela(std::string_view tabela) {
    for (const Tela& t : kTelas)
        if (t.tabela == tabela) return t.nome;
    return {};
}

std::string AlteradoAntesDaExclusao() {
    return "Este registro foi alterado por outro usuário depois de consultado e não foi excluído.\r"
           "Consulte o registro novamente antes de excluí-lo.";
}

std::vector<std::pair<std::string, std::string>> ValoresDaChave(std::string_view M) {
    std::vector<std::pair<std::string, std::string>> r;
    const std::string U = fw::util::AsciiUpper(M);
    constexpr std::string_view kInicio = "KEY VALUE IS (";
    size_t i = U.find(kInicio);
    if (i == std::string::npos) return r;
    i += kInicio.size();
    while (i < M.size() && M[i] == '"') {
        const size_t fim = M.find('"', i + 1);
        const size_t igual = fim == std::string_view::npos ? fim : M.find("= ", fim);
        if (igual == std::string_view::npos) break;
        std::string coluna(M.substr(i + 1, fim - i - 1)), valor;
        i = igual + 2;
        if (i < M.size() && M[i] == '\'') {
            for (++i; i < M.size(); ++i) {
                if (M[i] != '\'') valor += M[i];
                else if (i + 1 < M.size() && M[i + 1] == '\'') valor += M[++i];
                else break;
            }
            ++i;
        } else {
            const size_t f = std::min(M.find_first_of(",)", i), M.size());
            valor = std::string(M.substr(i, f - i));
            i = f;
        }
        r.emplace_back(std::move(coluna), fw::util::TrimBlanks(valor));
        if (i >= M.size() || M[i] != ',') break;
        i = M.find('"', i);
        if (i == std::string_view::npos) break;
    }
    return r;
}

std::optional<std::string> MensagemDeReferencia(std::string_view mensagem_do_banco,
                                                const fw::data::ClientDataSet* Registro) {
    const std::string U = fw::util::AsciiUpper(mensagem_do_banco);
    if (U.find("FOREIGN KEY") == std::string::npos && U.find("FK_") == std::string::npos) return std::nullopt;
    // The engine names the referring table in both directions.
    const std::string tabela = EntreAspas(U, "ON TABLE");
    if (U.find("REFERENCE TARGET DOES NOT EXIST") != std::string::npos) {
        if (auto perdida = ReferenciaPerdida(mensagem_do_banco, tabela, Registro)) return perdida;
        return std::string(
            "Um cadastro informado neste registro não existe mais (foi excluído por outro usuário).\r"
            "O registro não foi gravado: verifique os dados e tente novamente.");
    }
    const std::string restricao = EntreAspas(U, "CONSTRAINT");
    for (std::string_view propria : kDetalhesProprios)
        if (restricao == propria) return AlteradoAntesDaExclusao();
    const std::string_view tela = TelaDaTabela(tabela);
    return "Este registro está em uso em " + std::string(tela.empty() ? "outro cadastro" : tela) +
           " e não pode ser excluído.";
}

}  // namespace tolv
