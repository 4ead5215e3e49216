/*
 * Describes the scheduling, the visits and the production of the inspection as constants handed to
 * TClasseTabela. An agenda entry is identified by CD_AGENDA alone, while a visit needs the unit
 * and the visit number together. The detail tables repeat their parent's key and add one code, so
 * their text 2 takes the parent's key and returns the list that belongs to it. Production has its
 * own number within the unit and can be read by that number or by visit. The selects also join in
 * the descriptions of the codes, and each TabelaInfo lists those joined columns in `descricoes`.
 */
#include "inspection/classes/classes_zq_visitas.h"

namespace tolv {
namespace {

// Two digits, two digits and four digits with two slashes: ten characters, with the year in full.
constexpr std::string_view kMascaraData = "!99/99/9999;1;_";

// ---- ZQ_AGENDA_VISITA --------------------------------------------------------
constexpr std::string_view kAgendaBase =
    "SELECT A.*, E.NOME_FANTASIA, AG.NOME AS AGENTE, O.OR_DESCRI, U.NOMEFANTASIA AS UNIDADE FROM ZQ_AGENDA_VISITA A "
    "LEFT JOIN CADUNI U ON U.CD_UNIDADE = A.CD_UNIDADE "
    "LEFT JOIN ZQ_ESTABELECIMENTO E ON E.CD_ESTABELECIMENTO=A.CD_ESTABELECIMENTO "
    "LEFT JOIN AGENTES AG ON AG.CD_AGENTE=A.CD_AGENTE LEFT JOIN ZQ_TBVIOR O ON O.OR_CODIGO=A.CD_ORIGEM_VISITA ";
// NOMEFANTASIA of CADUNI and NOME_FANTASIA of the establishment differ only by the underscore, so
// the first is renamed UNIDADE to keep them apart. All four joins are LEFT, so an entry without
// agent or origin is still listed.
constexpr SqlTexto kAgendaSql[] = {
    {0, {kAgendaBase}},
    {1, {kAgendaBase, " WHERE A.CD_AGENDA IS NULL"}},
    {2, {kAgendaBase, " WHERE A.CD_AGENDA = :CD_AGENDA"}},
    {9, {kAgendaBase}},
};
// Agent, origin, date and time are not required, so an entry can be stored before they are known.
constexpr ColunaExibicao kAgendaExibicao[] = {
    {.coluna = "CD_AGENDA", .titulo = "Cód. Agenda", .obrigatorio = true},
    {.coluna = "CD_UNIDADE", .titulo = "Cód. Unidade", .obrigatorio = true},
    {.coluna = "CD_ESTABELECIMENTO", .titulo = "Cód. Estabelecimento", .obrigatorio = true},
    {.coluna = "CD_AGENTE", .titulo = "Cód. Agente", .tamanho = 2},
    {.coluna = "CD_ORIGEM_VISITA", .titulo = "Cód. Origem"},
    {.coluna = "DT_VISITA", .titulo = "Data", .mascara = kMascaraData},
    {.coluna = "HR_VISITA", .titulo = "Hora", .mascara = "!99:99;1;_"},
    {.coluna = "RELATO", .titulo = "Relato"},
};
constexpr std::string_view kAgendaChaves[] = {"CD_AGENDA"};
// The agent and establishment lookups attached to cdsAgenda bring descriptions under these names,
// so an alias changed in the select has to change there as well.
constexpr std::string_view kAgendaDescricoes[] = {"NOME_FANTASIA", "AGENTE", "OR_DESCRI", "UNIDADE"};
constexpr TabelaInfo kAgendaInfo{.bancos = Bancos::FBeMSSQL,
                                 .fb = kAgendaSql,
                                 .mssql = kAgendaSql,
                                 .exibicao = kAgendaExibicao,
                                 .chaves = kAgendaChaves,
                                 .descricoes = kAgendaDescricoes};

// ---- ZQ_AGENDA_FINALIDADE ----------------------------------------------------
constexpr std::string_view kAgeFinBase =
    "SELECT AF.*, F.FI_DESCRI FROM ZQ_AGENDA_FINALIDADE AF LEFT JOIN ZQ_TBVIFI F ON F.FI_CODIGO=AF.CD_FINALIDADE ";
// Text 2 names only the agenda, half of the key, and so returns all the purposes of that entry.
constexpr SqlTexto kAgeFinSql[] = {
    {0, {kAgeFinBase}},
    {1, {kAgeFinBase, " WHERE AF.CD_AGENDA IS NULL"}},
    {2, {kAgeFinBase, " WHERE AF.CD_AGENDA = :CD_AGENDA"}},
    {9, {kAgeFinBase}},
};
constexpr ColunaExibicao kAgeFinExibicao[] = {
    {.coluna = "CD_AGENDA", .titulo = "CD_AGENDA", .obrigatorio = true},
    {.coluna = "CD_FINALIDADE", .titulo = "CD_FINALIDADE", .obrigatorio = true},
};
// Both columns form the key, so the same purpose can be recorded only once for an entry.
constexpr std::string_view kAgeFinChaves[] = {"CD_FINALIDADE", "CD_AGENDA"};
constexpr std::string_view kAgeFinDescricoes[] = {"FI_DESCRI"};
constexpr TabelaInfo kAgeFinInfo{.bancos = Bancos::FBeMSSQL,
                                 .fb = kAgeFinSql,
                                 .mssql = kAgeFinSql,
                                 .exibicao = kAgeFinExibicao,
                                 .chaves = kAgeFinChaves,
                                 .descricoes = kAgeFinDescricoes};

// ---- ZQ_VISITAS --------------------------------------------------------------
constexpr std::string_view kVisitaBase =
    "SELECT V.*, A.NOME AS AGENTE, O.OR_DESCRI, E.NOME_FANTASIA FROM ZQ_VISITAS V "
    "LEFT JOIN AGENTES A ON A.CD_AGENTE = V.CD_AGENTE LEFT JOIN ZQ_TBVIOR O ON O.OR_CODIGO = V.CD_ORIGEM_VISITA "
    "LEFT JOIN ZQ_ESTABELECIMENTO E ON V.CD_ESTABELECIMENTO = E.CD_ESTABELECIMENTO ";
// Text 1 tests CD_UNIDADE alone: one key column that is always filled is enough to leave the
// result without rows. Text 2 needs both parameters, since visit 10 may exist in more than one
// unit. Text 3 lists the visits that one unit made to an establishment.
constexpr SqlTexto kVisitaSql[] = {
    {0, {kVisitaBase}},
    {1, {kVisitaBase, " WHERE V.CD_UNIDADE IS NULL"}},
    {2, {kVisitaBase, " WHERE V.CD_UNIDADE = :CD_UNIDADE AND V.CD_VISITA = :CD_VISITA"}},
    {3, {kVisitaBase, " WHERE V.CD_UNIDADE = :CD_UNIDADE AND V.CD_ESTABELECIMENTO = :CD_ESTABELECIMENTO"}},
    {9, {kVisitaBase}},
};
// Only the unit, the visit number and the establishment are required; the report, conclusion, risk
// and deadline can be filled in later.
constexpr ColunaExibicao kVisitaExibicao[] = {
    {.coluna = "CD_UNIDADE", .titulo = "Cód.Unidade", .obrigatorio = true},
    {.coluna = "CD_VISITA", .titulo = "Cód. Visita", .obrigatorio = true},
    {.coluna = "CD_ESTABELECIMENTO", .titulo = "Código Estabelecimento", .obrigatorio = true},
    {.coluna = "CD_AGENTE", .titulo = "Código Agente", .tamanho = 2},
    {.coluna = "CD_ORIGEM_VISITA", .titulo = "Código Origem"},
    {.coluna = "DT_VISITA", .titulo = "Data Visita"},
    {.coluna = "HR_VISITA", .titulo = "Hora Visita"},
    {.coluna = "RELATO", .titulo = "Relato"},
    {.coluna = "CONSIDERACOES", .titulo = "Considerações Finais"},
    {.coluna = "FLG_CONCLUSAO", .titulo = "Conclusão"},
    {.coluna = "FLG_RISCO", .titulo = "Risco"},
    {.coluna = "PRAZO_ADEQUACAO", .titulo = "Prazo Adequação"},
};
// CD_VISITA is a number within a unit, so code that keeps a reference to a visit has to keep both
// values.
constexpr std::string_view kVisitaChaves[] = {"CD_UNIDADE", "CD_VISITA"};
constexpr std::string_view kVisitaDescricoes[] = {"NOME_FANTASIA", "AGENTE", "OR_DESCRI"};
// Gives texts for FB alone, although the purpose and measure tables of a visit below answer both
// databases.
constexpr TabelaInfo kVisitaInfo{.bancos = Bancos::SoFB,
                                 .fb = kVisitaSql,
                                 .exibicao = kVisitaExibicao,
                                 .chaves = kVisitaChaves,
                                 .descricoes = kVisitaDescricoes};

// ---- ZQ_VISITA_FINALIDADE ----------------------------------------------------
constexpr std::string_view kVisFinBase =
    "SELECT VF.*, F.FI_DESCRI FROM ZQ_VISITA_FINALIDADE VF LEFT JOIN ZQ_TBVIFI F ON F.FI_CODIGO=VF.CD_FINALIDADE ";
// Filters by the two columns of the visit key and leaves CD_FINALIDADE open: a visit with three
// purposes gives three rows.
constexpr SqlTexto kVisFinSql[] = {
    {0, {kVisFinBase}},
    {1, {kVisFinBase, " WHERE VF.CD_UNIDADE IS NULL"}},
    {2, {kVisFinBase, " WHERE VF.CD_UNIDADE = :CD_UNIDADE AND VF.CD_VISITA = :CD_VISITA"}},
    {9, {kVisFinBase}},
};
constexpr ColunaExibicao kVisFinExibicao[] = {
    {.coluna = "CD_UNIDADE", .titulo = "Cód.Unidade", .obrigatorio = true},
    {.coluna = "CD_VISITA", .titulo = "Cód. Visita", .obrigatorio = true},
    {.coluna = "CD_FINALIDADE", .titulo = "Código Finalidade", .obrigatorio = true},
};
// The visit key plus the purpose. Leaving one of the three out would let an update or delete by
// key reach other rows of the visit or of another unit.
constexpr std::string_view kVisFinChaves[] = {"CD_FINALIDADE", "CD_UNIDADE", "CD_VISITA"};
constexpr std::string_view kVisFinDescricoes[] = {"FI_DESCRI"};
constexpr TabelaInfo kVisFinInfo{.bancos = Bancos::FBeMSSQL,
                                 .fb = kVisFinSql,
                                 .mssql = kVisFinSql,
                                 .exibicao = kVisFinExibicao,
                                 .chaves = kVisFinChaves,
                                 .descricoes = kVisFinDescricoes};

// ---- ZQ_VISITA_PROVIDENCIA ---------------------------------------------------
constexpr std::string_view kVisProvBase =
    "SELECT VP.*, P.PV_DESCRI FROM ZQ_VISITA_PROVIDENCIA VP LEFT JOIN ZQ_TBPROV P ON P.PV_CODIGO=VP.CD_PROVIDENCIA ";
// Follows the purposes of a visit, with the measure in place of the purpose. The alias P stands
// for ZQ_TBPROV here, while in the production select below it is the main table.
constexpr SqlTexto kVisProvSql[] = {
    {0, {kVisProvBase}},
    {1, {kVisProvBase, " WHERE VP.CD_UNIDADE IS NULL"}},
    {2, {kVisProvBase, " WHERE VP.CD_UNIDADE = :CD_UNIDADE AND VP.CD_VISITA = :CD_VISITA"}},
    {9, {kVisProvBase}},
};
constexpr ColunaExibicao kVisProvExibicao[] = {
    {.coluna = "CD_UNIDADE", .titulo = "Cód.Unidade", .obrigatorio = true},
    {.coluna = "CD_VISITA", .titulo = "Código Visita", .obrigatorio = true},
    {.coluna = "CD_PROVIDENCIA", .titulo = "Código Providencia", .obrigatorio = true},
};
constexpr std::string_view kVisProvChaves[] = {"CD_PROVIDENCIA", "CD_UNIDADE", "CD_VISITA"};
// PV_DESCRI belongs to ZQ_TBPROV and is only shown here; the row itself stores just the code.
constexpr std::string_view kVisProvDescricoes[] = {"PV_DESCRI"};
constexpr TabelaInfo kVisProvInfo{.bancos = Bancos::FBeMSSQL,
                                  .fb = kVisProvSql,
                                  .mssql = kVisProvSql,
                                  .exibicao = kVisProvExibicao,
                                  .chaves = kVisProvChaves,
                                  .descricoes = kVisProvDescricoes};

// ---- ZQ_VISITAS_PROF ---------------------------------------------------------
constexpr std::string_view kVisProfBase =
    "SELECT VP.*, A.NOME AS AGENTE FROM ZQ_VISITAS_PROF VP LEFT JOIN AGENTES A ON A.CD_AGENTE = VP.CD_AGENTE ";
// Gives the agents of one visit. AGENTES.NOME is renamed AGENTE, the same name that the visit
// select uses for its own agent.
constexpr SqlTexto kVisProfSql[] = {
    {0, {kVisProfBase}},
    {1, {kVisProfBase, " WHERE VP.CD_UNIDADE IS NULL"}},
    {2, {kVisProfBase, " WHERE VP.CD_UNIDADE = :CD_UNIDADE AND VP.CD_VISITA = :CD_VISITA"}},
    {9, {kVisProfBase}},
};
constexpr ColunaExibicao kVisProfExibicao[] = {
    {.coluna = "CD_UNIDADE", .titulo = "CD_UNIDADE", .obrigatorio = true},
    {.coluna = "CD_VISITA", .titulo = "CD_VISITA", .obrigatorio = true},
    {.coluna = "CD_AGENTE", .titulo = "CD_AGENTE", .obrigatorio = true, .tamanho = 2},
};
// An agent can appear once in a visit, but the same agent can be in many visits.
constexpr std::string_view kVisProfChaves[] = {"CD_UNIDADE", "CD_VISITA", "CD_AGENTE"};
constexpr std::string_view kVisProfDescricoes[] = {"AGENTE"};
constexpr TabelaInfo kVisProfInfo{.bancos = Bancos::SoFB,
                                  .fb = kVisProfSql,
                                  .exibicao = kVisProfExibicao,
                                  .chaves = kVisProfChaves,
                                  .descricoes = kVisProfDescricoes};

// ---- ZQ_PRODUCAO -------------------------------------------------------------
constexpr std::string_view kProdBase =
    "SELECT P.*, C.NOME_FANTASIA, PR.CD_ESPEC, PR.PR_DESCRI, PR.CD_PROCED, PR.CD_SERVICO, PR.CD_CLASS, "
    "E.ESPECIFICACAO, E.CD_CBO, A.NOME AS AGENTE, PC.NOME AS DE_PROCED, SC.DE_CLASS FROM ZQ_PRODUCAO P "
    "LEFT JOIN ZQ_ESTABELECIMENTO C ON C.CD_ESTABELECIMENTO = P.CD_ESTABELECIMENTO "
    "LEFT JOIN AGENTES A ON A.CD_AGENTE = P.CD_AGENTE INNER JOIN ZQ_TBPROC PR ON PR.PR_CODIGO = P.CD_PROCEDIMENTO "
    "LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = PR.CD_ESPEC LEFT JOIN CADPROCED PC ON PC.CD_PROCED = PR.CD_PROCED "
    "LEFT JOIN TU_SERV_CLASS SC ON SC.CD_SERVICO = PR.CD_SERVICO AND SC.CD_CLASS = PR.CD_CLASS ";
// The join to ZQ_TBPROC is INNER, unlike the others: a production row whose CD_PROCEDIMENTO is
// null or unknown is left out by every text here, even 0 and 9. The specialty, national procedure
// and class are reached through PR, so that join has to stay ahead of theirs. Text 2 lists the
// production of a visit and text 3 finds one row by its key.
constexpr SqlTexto kProdSql[] = {
    {0, {kProdBase}},
    {1, {kProdBase, " WHERE P.CD_UNIDADE IS NULL"}},
    {2, {kProdBase, " WHERE P.CD_UNIDADE = :CD_UNIDADE AND P.CD_VISITA = :CD_VISITA"}},
    {3, {kProdBase, " WHERE P.CD_UNIDADE = :CD_UNIDADE AND P.NPRODUCAO = :NPRODUCAO"}},
    {9, {kProdBase}},
};
// The codes that come from the procedure, such as CD_PROCED and CD_ESPEC, have no entry here
// because they are not columns of ZQ_PRODUCAO.
constexpr ColunaExibicao kProdExibicao[] = {
    {.coluna = "CD_UNIDADE", .titulo = "Cód. Unidade", .obrigatorio = true},
    {.coluna = "NPRODUCAO", .titulo = "Lançamento", .obrigatorio = true},
    {.coluna = "DATA", .titulo = "Data", .mascara = kMascaraData, .obrigatorio = true},
    {.coluna = "CD_ESTABELECIMENTO", .titulo = "Cód. Estabelecimento"},
    {.coluna = "CD_PROCEDIMENTO", .titulo = "Cód. Procedimento"},
    {.coluna = "QTD", .titulo = "Quantidade"},
    {.coluna = "VALOR", .titulo = "Valor"},
    {.coluna = "CD_AGENTE", .titulo = "Cód. Agente", .tamanho = 7},
    {.coluna = "CD_VISITA", .titulo = "Cód. Visita"},
    {.coluna = "CD_CARATER_ATEND", .titulo = "Cód. Caráter Atendimento", .tamanho = 2},
};
// The number counts together with the unit; CD_VISITA is outside the key and not required, so
// production can exist without a visit.
constexpr std::string_view kProdChaves[] = {"NPRODUCAO", "CD_UNIDADE"};
// Codes stand here beside descriptions because CD_PROCED, CD_SERVICO, CD_CLASS and CD_ESPEC belong
// to ZQ_TBPROC and CD_CBO to ESPECIALIDADES. The list matches the eleven columns that the select
// adds to P.*, and a new joined column has to be added to both. AGENTE and DE_PROCED are both
// aliases of a column called NOME.
constexpr std::string_view kProdDescricoes[] = {"NOME_FANTASIA", "PR_DESCRI",  "CD_PROCED",     "CD_SERVICO",
                                                "CD_CLASS",      "DE_CLASS",   "DE_PROCED",     "CD_ESPEC",
                                                "ESPECIFICACAO", "CD_CBO",     "AGENTE"};
constexpr TabelaInfo kProdInfo{.bancos = Bancos::SoFB,
                               .fb = kProdSql,
                               .exibicao = kProdExibicao,
                               .chaves = kProdChaves,
                               .descricoes = kProdDescricoes};

}  // namespace

// The constructors differ only in the info they pass, so each one must name the constants of its
// own table: a swapped pair would still compile.
TZq_agenda_visita::TZq_agenda_visita() : TClasseTabela(kAgendaInfo) {}
TZq_agenda_finalidade::TZq_agenda_finalidade() : TClasseTabela(kAgeFinInfo) {}
TZq_visitas::TZq_visitas() : TClasseTabela(kVisitaInfo) {}
TZq_visita_finalidade::TZq_visita_finalidade() : TClasseTabela(kVisFinInfo) {}
TZq_visita_providencia::TZq_visita_providencia() : TClasseTabela(kVisProvInfo) {}
TZq_Visitas_Prof::TZq_Visitas_Prof() : TClasseTabela(kVisProfInfo) {}
TZq_producao::TZq_producao() : TClasseTabela(kProdInfo) {}

}  // namespace tolv
