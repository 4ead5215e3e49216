/*
 * Searches establishments by part of a name or by the whole CNPJ, two modes told apart by the
 * index of the field combo. cmbCampoChange adapts the controls to the mode, ComandoPesquisa writes
 * an IN or a LIKE condition to match, and Prefixo switches off the inherited prefix for a CNPJ.
 * ComecaVazio runs on each showing and resets the form, so neither the text nor the rows of an
 * earlier use remain.
 */
#include "inspection/pickers/f_pesquisa_estabelecimento.h"

#include "common/check_digits.h"
#include "common/modulos_sessao.h"
#include "common/text_helpers.h"
#include "common/texto_pesquisa.h"

namespace tolv {

using namespace fw::web;

namespace {
// This is the position of "CNPJ" in the constructor's .campos, counted from 0. Reordering those
// entries means changing this too.
constexpr int kCnpj = 2;  // the field combo's "CNPJ"
}

TfrmPesq_Estabelecimento::TfrmPesq_Estabelecimento(Session& s)
    : TfrmPesqEndereco(s, {.nome = "frmPesq_Estabelecimento",
                           .caption = "Localizando Estabelecimento",
                           .campos = {{"Nome Fantasia", "UPPER(NOME_FANTASIA)"},
                                      {"Razão Social", "UPPER(RAZAO_SOCIAL)"},
                                      {"CNPJ", "CNPJ"}},
                           .colunas = {{.field = "CD_ESTABELECIMENTO", .title = "Código", .width = 70, .align = "right"},
                                       {.field = "CNPJ", .title = "CNPJ", .width = 140},
                                       {.field = "NOME_FANTASIA", .title = " Nome Fantasia", .width = 240},
                                       {.field = "RAZAO_SOCIAL", .title = " Razão Social", .width = 240}},
                           .sql_base = "SELECT CD_ESTABELECIMENTO, RAZAO_SOCIAL, CNPJ, NOME_FANTASIA FROM "
                                       "ZQ_ESTABELECIMENTO ",
                           .chave = "CD_ESTABELECIMENTO"}) {
    btnNovo->SetVisible(false);
    cmbCampo->SetName("cbPesquisa");
    cmbOpcao->SetName("cbOpcao");
    cmbCampo->OnChange.Connect(this, &TfrmPesq_Estabelecimento::cmbCampoChange);
    OnShow.Connect(this, &TfrmPesq_Estabelecimento::ComecaVazio);
}

void TfrmPesq_Estabelecimento::ComecaVazio() {
    cmbCampo->SetItemIndex(0, Fire::No);
    // Called by hand because Fire::No above suppressed the event: after an earlier CNPJ search the
    // mask would otherwise stay on and the option stay disabled.
    cmbCampoChange();
    LimitaCaixa();
    cmbOpcao->SetItemIndex(0, Fire::No);
    edConteudo->SetText("", Fire::No);
    // With the result closed, the counter and Ok are reset as well, so there is no old row left to
    // accept.
    cdsPesquisa->Close();
    pnRecNo->SetCaption("0/0");
    btnOk->SetEnabled(false);
}

std::string TfrmPesq_Estabelecimento::ComandoPesquisa(fw::data::Params& params) const {
    params = {};
    std::string sql = Info().sql_base;
    bool primeira = true;
    // Writes WHERE for the first condition and AND for later ones. Text and vCondicao are both
    // optional, so either may come first, and with neither the statement has no WHERE.
    auto condicao = [&](const std::string& c) {
        sql += (primeira ? " WHERE " : " AND ") + c;
        primeira = false;
    };
    const std::string texto = Utf8Upper(Trim(edConteudo->Text()));
    if (!texto.empty()) {
        const int campo = cmbCampo->ItemIndex();
        if (campo == kCnpj) {
            // The whole CNPJ, stored with its mask or without it.
            const std::string normal = SoCaracteresCNPJ(texto);
            condicao(" (CNPJ IN (:CONTEUDO, :SEM_MASCARA)) ");
            // Fourteen characters are bound in both forms: 11222333000181 as 11.222.333/0001-81
            // and bare. With any other length the first value is the text as typed, so an
            // incomplete number is compared whole and not as a prefix.
            params.Set("CONTEUDO", normal.size() == 14 ? FormataCPFCNPJ(normal) : texto);
            params.Set("SEM_MASCARA", normal);
        } else {
            // The column is an UPPER() expression for both names, which is why the text was
            // upper-cased too.
            condicao(" (" + Coluna() + " LIKE :CONTEUDO ESCAPE '\\') ");
            params.Set("CONTEUDO", PadraoPesquisa(texto, cmbOpcao->ItemIndex() == 1, true, edConteudo->MaxLength()));
        }
    }
    if (!Trim(vCondicao).empty()) condicao("(" + vCondicao + ")");
    return sql;
}

void TfrmPesq_Estabelecimento::cmbCampoChange() {
    const bool cnpj = cmbCampo->ItemIndex() == kCnpj;
    // "Começando" and "Contendo" mean nothing for a whole-number comparison, and ComandoPesquisa
    // ignores the option in that mode.
    cmbOpcao->SetEnabled(!cnpj);
    edConteudo->SetEditMask(cnpj ? std::string(kMascaraCNPJ) : std::string());  // alphanumeric CNPJs too
}

std::string TfrmPesq_Estabelecimento::Ordem() const { return "NOME_FANTASIA"; }

PrefixoPesquisa TfrmPesq_Estabelecimento::Prefixo(const fw::data::Params& params) const {
    return cmbCampo->ItemIndex() == kCnpj ? PrefixoPesquisa{} : TfrmPesqEndereco::Prefixo(params);
}

TfrmPesq_Estabelecimento& frmPesq_Estabelecimento(Session& s) { return s.FormInstance<TfrmPesq_Estabelecimento>(); }
TfrmPesq_Estabelecimento& frmPesq_Estabelecimento() { return frmPesq_Estabelecimento(SessaoAtual()); }

}  // namespace tolv
