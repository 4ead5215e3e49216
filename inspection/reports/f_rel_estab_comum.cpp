/*
 * Builds the type, legal nature and sphere controls and turns what was chosen into conditions of
 * an establishment report's statement. The Cria methods have to run first, because PreencheCombos
 * and the filters use the control pointers without testing them. PreencheCombos keeps a vector of
 * codes beside each table list, and FiltroNaturezaEsfera takes the code from there, not from the
 * text shown. The filters append to the caller's `where` and bind into its `params`, counting on
 * the aliases E and V in its FROM.
 */
#include "inspection/reports/f_rel_estab_comum.h"

#include <fmt/format.h>

#include "common/modulos_sessao.h"
#include "common/text_helpers.h"
#include "common/valida_campo_lookup.h"
#include "core/dm_principal.h"
#include "inspection/classes/classes_zq_codigos.h"

namespace tolv {

void TfrmRelEstabelecimentoBase::CriaTipo(int top) {
    Rotulo("Tipo", 12, top);
    cmbTipo = Lista("cmbTipo", 140, top - 4, 180, {"TODOS", "PESSOA FÍSICA", "PESSOA JURÍDICA", "MEI"}, 0);
}

void TfrmRelEstabelecimentoBase::CriaNaturezaEsfera(int top) {
    Rotulo("Natureza Jurídica", 12, top);
    cmbNatureza = Lista("cmbNatureza", 140, top - 4, Info().largura - 160, {"TODOS"}, 0);
    Rotulo("Esfera Administrativa", 12, top + 36);
    cmbEsfera = Lista("cmbEsfera", 140, top + 32, Info().largura - 160, {"TODOS"}, 0);
}

void TfrmRelEstabelecimentoBase::PreencheCombos() {
    Tdm& d = dm(GetSession());
    auto enche = [&](std::string_view sql, const char* codigo, const char* descricao, fw::web::ComboBox& combo,
                     std::vector<int64_t>& codigos) {
        // The query dataset is the data module's own, so it is closed and its old parameters are
        // dropped before this statement opens.
        d.cdsGet_Data->Close();
        d.cdsGet_Data->SetCommandText(std::string(sql));
        d.cdsGet_Data->Params().Clear();
        d.cdsGet_Data->OpenSetDataTo(cdsAux);
        std::vector<std::string> itens{"TODOS"};
        codigos.clear();
        for (cdsAux.First(); !cdsAux.Eof(); cdsAux.Next()) {
            const int64_t c = cdsAux.FieldByName(codigo).AsInteger();
            // The 02 pads but never cuts: code 7 is listed as "07-...", code 123 as "123-...".
            itens.push_back(fmt::format("{:02}-{}", c, cdsAux.FieldByName(descricao).AsString()));
            codigos.push_back(c);
        }
        cdsAux.Close();
        combo.SetItems(std::move(itens));
        combo.SetItemIndex(0, fw::web::Fire::No);
    };
    enche(Classe<TZq_tbesea>().Get_SQL(TipoBanco, 0), "EF_CODIGO", "EF_DESCRI", *cmbEsfera, m_esferas);
    enche(Classe<TZq_tbesnj>().Get_SQL(TipoBanco, 0), "NJ_CODIGO", "NJ_DESCRI", *cmbNatureza, m_naturezas);
}

void TfrmRelEstabelecimentoBase::FiltroTipo(std::string& where) const {
    switch (cmbTipo->ItemIndex()) {
    case 1: where += RetornaWhereAnd(where) + " E.FLG_FISICA_JURIDICA = 'F'"; break;
    case 2: where += RetornaWhereAnd(where) + " E.FLG_FISICA_JURIDICA = 'J'"; break;
    case 3: where += RetornaWhereAnd(where) + " E.FLG_MEI = 'S'"; break;
    default: break;
    }
}

void TfrmRelEstabelecimentoBase::FiltroCnae(std::string& where, fw::data::Params& params) const {
    if (Trim(edCnae->Text()).empty()) return;
    where += RetornaWhereAnd(where) + " V.CD_CNAE = :CD_CNAE";
    params.Set("CD_CNAE", fw::data::Value(edCnae->Text()));
}

void TfrmRelEstabelecimentoBase::FiltroNaturezaEsfera(std::string& where, fw::data::Params& params) const {
    // The code of the entry chosen, whatever its number of digits.
    const int n = cmbNatureza->ItemIndex();
    // With the codes {1, 4, 7}, entry 2 binds 4. Entry 0 or no selection adds nothing, and the
    // upper bound keeps n - 1 inside the vector.
    if (n > 0 && static_cast<size_t>(n) <= m_naturezas.size()) {
        where += RetornaWhereAnd(where) + " E.CD_NATUREZA_JURIDICA = :CD_NATUREZA_JURIDICA";
        params.Set("CD_NATUREZA_JURIDICA", fw::data::Value(m_naturezas[static_cast<size_t>(n - 1)]));
    }
    const int e = cmbEsfera->ItemIndex();
    if (e > 0 && static_cast<size_t>(e) <= m_esferas.size()) {
        where += RetornaWhereAnd(where) + " E.CD_ESFERA_ADMINISTRATIVA = :CD_ESFERA_ADMINISTRATIVA";
        params.Set("CD_ESFERA_ADMINISTRATIVA", fw::data::Value(m_esferas[static_cast<size_t>(e - 1)]));
    }
}

bool TfrmRelEstabelecimentoBase::FiltroEstabelecimento(std::string& where, fw::data::Params& params) {
    bool vazio = false;
    const auto estab = CodigoNumerico(*edEstabelecimento, "Estabelecimento", vazio);
    // This tests the optional, not the number: a blank code comes back as 0 with `vazio` set,
    // passes here and adds no condition.
    if (!estab) return false;
    if (!vazio) {
        where += RetornaWhereAnd(where) + " E.CD_ESTABELECIMENTO = :CD_ESTABELECIMENTO";
        params.Set("CD_ESTABELECIMENTO", fw::data::Value(*estab));
    }
    return true;
}

}  // namespace tolv
