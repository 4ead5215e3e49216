/*
 * Lists establishments with one row per activity, filtered by the shared criteria plus a street
 * and a district. The constructor builds the controls, AoMostrar fills the lists, and MontaSQL
 * joins the conditions onto a fixed SELECT, stopping at the first code that is not a number. The
 * exit handlers only keep the descriptions in step with the codes; MontaSQL reads the code boxes
 * again and does not depend on a description having been found. The search buttons put the picked
 * code in its box and then run the same exit handler.
 */
#include "inspection/reports/f_rel_estabelecimentos.h"

#include <charconv>

#include "common/mensagens.h"
#include "common/modulos_sessao.h"
#include "common/text_helpers.h"
#include "common/valida_campo_lookup.h"
#include "core/classes_endereco.h"
#include "core/dm_principal.h"
#include "inspection/pickers/f_pesq_bairro.h"
#include "inspection/pickers/f_pesq_logradouro.h"
#include "inspection/reports/desenhos_relatorios.h"

namespace tolv {

using namespace fw::web;

namespace {

// The joins are LEFT, so an establishment without activity, legal nature or sphere still gives a
// row, with nulls in those columns. One with three activities gives three rows. The text ends in a
// space because the conditions are appended straight after it.
const char* const kEstabelecimentos =
    "SELECT E.*, V.CD_CNAE, C.CN_DESCRI AS DE_CNAE, N.NJ_DESCRI, ES.EF_DESCRI, CASE WHEN E.FLG_FISICA_JURIDICA = 'F' "
    "THEN 'PESSOA FISICA'      WHEN E.FLG_MEI = 'S' THEN 'MEI'      ELSE 'PESSOA JURIDICA' END AS TIPO FROM "
    "ZQ_ESTABELECIMENTO E LEFT JOIN ZQ_ESTAB_CNAE V ON V.CD_ESTABELECIMENTO = E.CD_ESTABELECIMENTO LEFT JOIN "
    "ZQ_TBESNJ N ON N.NJ_CODIGO = E.CD_NATUREZA_JURIDICA LEFT JOIN ZQ_TBESEA ES ON ES.EF_CODIGO = "
    "E.CD_ESFERA_ADMINISTRATIVA LEFT JOIN ZQ_TBCNAE C ON C.CN_CODIGO = V.CD_CNAE ";

}  // namespace

// Fields not named here keep the defaults of InfoRelatorio, such as the width of 560. Designated
// initializers have to stay in the order the struct declares its fields.
TfrmRel_Estabelecimentos::TfrmRel_Estabelecimentos(Session& s)
    : TfrmRelEstabelecimentoBase(s,
                                 {.nome = "frmRel_Estabelecimentos",
                                  .caption = ".: Relação de Estabelecimentos",
                                  .origem = "ZQ_REL_EST",
                                  .titulo = "Rel_Atividades_Estabelecimento",
                                  .nome_gerenciador = "Estabelecimentos",
                                  .altura = 380},
                                 DesenhoEstabelecimentos()) {
    CriaEstabelecimento(20);
    CriaTipo(56);
    CriaCnae(92);
    CriaNaturezaEsfera(128);
    grpEndereco = Add<GroupBox>("Endereço");
    grpEndereco->SetName("grpEndereco");
    grpEndereco->SetBounds(8, 190, Info().largura - 24, 90);
    const int w = Info().largura - 24;
    // Builds one row of the group box and hands the three controls back through the reference
    // parameters, which are the class's own pointers. The description takes the width left over:
    // 536 - 250 = 286, from 234 to 520 inside the box.
    auto linha = [&](const char* rotulo, int top, const char* codigo, const char* busca, const char* nome, Edit*& ed,
                     Button*& btn, Edit*& desc) {
        Label* l = grpEndereco->Add<Label>(rotulo);
        l->SetBounds(8, top + 4, 120, 16);
        ed = grpEndereco->Add<Edit>();
        ed->SetName(codigo);
        ed->SetBounds(132, top, 70, 24);
        btn = grpEndereco->Add<Button>("...");
        btn->SetName(busca);
        btn->SetHint("Pesquisar");
        btn->SetBounds(204, top, 28, 24);
        btn->SetTabStop(false);
        desc = grpEndereco->Add<Edit>();
        desc->SetName(nome);
        desc->SetBounds(234, top, w - 250, 24);
        desc->SetReadOnly(true);
        desc->SetTabStop(false);
    };
    linha("Logradouro", 20, "edLogradouro", "btnBusca_Logradouro", "edNomeLogradouro", edLogradouro,
          btnBusca_Logradouro, edNomeLogradouro);
    linha("Bairro", 52, "edBairro", "btnBusca_Bairro", "edNomeBairro", edBairro, btnBusca_Bairro, edNomeBairro);
    edLogradouro->SetMaxLength(9);  // an INTEGER key: nine digits never overflow it
    edBairro->SetMaxLength(5);
    edLogradouro->OnExit.Connect(this, &TfrmRel_Estabelecimentos::edLogradouroExit);
    edBairro->OnExit.Connect(this, &TfrmRel_Estabelecimentos::edBairroExit);
    btnBusca_Logradouro->OnClick.Connect(this, &TfrmRel_Estabelecimentos::btnBusca_LogradouroClick);
    btnBusca_Bairro->OnClick.Connect(this, &TfrmRel_Estabelecimentos::btnBusca_BairroClick);
}

void TfrmRel_Estabelecimentos::AoMostrar() {
    PreencheCombos();
    edEstabelecimento->SetFocus();
}

// `where` starts empty and the SELECT has no WHERE of its own, so the first condition added has to
// get that keyword from RetornaWhereAnd. Every value goes into `params` under the name its
// condition uses.
std::optional<std::string> TfrmRel_Estabelecimentos::MontaSQL(fw::data::Params& params) {
    std::string where;
    if (!FiltroEstabelecimento(where, params)) return std::nullopt;
    FiltroTipo(where);
    bool vazio = false;
    const auto rua = CodigoNumerico(*edLogradouro, "Logradouro", vazio);
    if (!rua) return std::nullopt;
    if (!vazio) {
        where += RetornaWhereAnd(where) + " E.CD_LOGRADOURO = :CD_LOGRADOURO";
        params.Set("CD_LOGRADOURO", fw::data::Value(*rua));
    }
    // The district code is bound as trimmed text with no number check, unlike the street code
    // above.
    const std::string bairro = Trim(edBairro->Text());
    if (!bairro.empty()) {
        where += RetornaWhereAnd(where) + " E.CD_BAIRRO = :CD_BAIRRO";
        params.Set("CD_BAIRRO", fw::data::Value(bairro));
    }
    FiltroCnae(where, params);
    FiltroNaturezaEsfera(where, params);
    return std::string(kEstabelecimentos) + where + " ORDER BY E.CD_ESTABELECIMENTO, E.NOME_FANTASIA";
}

void TfrmRel_Estabelecimentos::edBairroExit() {
    BuscaDescricao("REGIAO", "CD_BAIRRO", "DESCRICAO", *edBairro, edNomeBairro, "Bairro não encontrado");
}

// Shows the street's name for the code typed, and offers the search when the code is unknown. It
// runs when the box is left and also at the end of btnBusca_LogradouroClick, so it can be entered
// again from its own question.
void TfrmRel_Estabelecimentos::edLogradouroExit() {
    const std::string codigo = Trim(edLogradouro->Text());
    if (codigo.empty()) {
        edNomeLogradouro->SetText("");
        return;
    }
    // An unknown code is asked about once: leaving the box again with the
    // same code does not ask again.
    if (codigo == m_logradouro_recusado) return;
    // A different code was typed, so the earlier refusal no longer counts; going back to that code
    // later asks again.
    m_logradouro_recusado.clear();
    // A code that is not a number is not a street either.
    int64_t numero = -1;
    // from_chars stops at the first character that is not a digit, so the end has to be checked
    // too: "12a" reads 12 but leaves `fim` on the "a" and is refused. "-3" reads in full and is
    // refused by the sign test.
    const auto [fim, erro] = std::from_chars(codigo.data(), codigo.data() + codigo.size(), numero);
    if (erro == std::errc() && fim == codigo.data() + codigo.size() && numero >= 0) {
        Tdm& d = dm(GetSession());
        fw::data::ClientDataSet rua;
        d.cdsGet_Data->Close();
        d.cdsGet_Data->SetCommandText(Classe<TRuas>().Get_SQL(TipoBanco, 2));
        d.cdsGet_Data->Params().Clear();
        d.cdsGet_Data->Params().Set("CD_LOGRADOURO", fw::data::Value(numero));
        d.cdsGet_Data->OpenSetDataTo(rua);
        if (!rua.IsEmpty()) {
            edNomeLogradouro->SetText(rua.FieldByName("NOME").AsString());
            // The street's own district is only a suggestion: it fills an empty district box and
            // never replaces a code already typed. The name is set along with it, so no second
            // lookup is needed here.
            if (Trim(edBairro->Text()).empty() && !Trim(rua.FieldByName("CD_BAIRRO").AsString()).empty()) {
                edBairro->SetText(rua.FieldByName("CD_BAIRRO").AsString());
                edNomeBairro->SetText(rua.FieldByName("BAIRRO").AsString());
            }
            return;
        }
    }
    // Stored before the question is asked: if the search is cancelled, the exit handler runs again
    // with the same code and returns early instead of asking once more.
    m_logradouro_recusado = codigo;
    edNomeLogradouro->SetText("");
    if (ConfirmaMensagem("Logradouro não existe!\rDeseja consultar ?") == mrYes)
        btnBusca_LogradouroClick();
    else
        edLogradouro->SetFocus();
}

// The exit handler runs whether or not a district was picked, so the description matches whatever
// code the box now holds.
void TfrmRel_Estabelecimentos::btnBusca_BairroClick() {
    edBairro->SetFocus();
    TfrmPesq_Bairro& p = frmPesq_Bairro(GetSession());
    if (p.ShowModal() == mrOk && p.cdsPesquisa->Active() && !p.cdsPesquisa->IsEmpty())
        edBairro->SetText(p.cdsPesquisa->FieldByName("CD_BAIRRO").AsString());
    edBairroExit();
}

void TfrmRel_Estabelecimentos::btnBusca_LogradouroClick() {
    edLogradouro->SetFocus();
    TfrmPesq_Logradouro& p = frmPesq_Logradouro(GetSession());
    // The code is taken only when the picker closed with OK and its dataset is open with a row;
    // otherwise the typed code stays.
    if (p.ShowModal() == mrOk && p.cdsPesquisa->Active() && !p.cdsPesquisa->IsEmpty())
        edLogradouro->SetText(p.cdsPesquisa->FieldByName("CD_LOGRADOURO").AsString());
    edLogradouroExit();
}

}  // namespace tolv
