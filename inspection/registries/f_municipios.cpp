/*
 * Sets up the shared registry window for municipalities and adds a state filter beside its name
 * filter. The constructor makes room for the state box and connects Enter in it to the window's
 * search handler. Pesquisa then reads both boxes, turns each into a LIKE parameter and hands the
 * statement to AbreLista. The session accessors at the end return the form that belongs to a
 * session.
 */
#include "inspection/registries/f_municipios.h"

#include <algorithm>

#include "common/modulos_sessao.h"
#include "common/text_helpers.h"
#include "core/classe_base.h"
#include "core/classes_endereco.h"
#include "core/dm_principal.h"
#include "framework/web/components/text_case.h"
#include "framework/web/keys.h"

namespace tolv {

using namespace fw::web;
using fw::data::Value;

const CadastroInfo kCadastroMunicipios{
    .nome = "frmMunicipios",
    .caption = ".: Cadastro de Municípios",
    .acao = "acCadMunicipio",
    .classe = &Classe<TCadmun>(),
    .registro = [](Session& s) -> fw::data::ClientDataSet& { return *dm(s).cdsMunicipio; },
    .chave = "CD_MUNICIPIO",
    .descricao = "MUNICIPIO",
    .titulo_detalhes = "Dados do Município",
    .campos = {{"CD_MUNICIPIO", "Código IBGE", 90, true}, {"MUNICIPIO", "Município", 400}, {"UF", "UF", 40}},
    .rotulo_pesquisa = "Nome",
    .colunas = {{"CD_MUNICIPIO", "Código IBGE", 100, 25}, {"MUNICIPIO", "Município"}, {"UF", "UF", 50, 15}},
    .obrigatorios = {{"CD_MUNICIPIO", "O código IBGE do município é obrigatório!"},
                     {"MUNICIPIO", "O nome do município é obrigatório!"},
                     {"UF", "A unidade federativa (UF) do município é obrigatória!"}},
    .pergunta_exclusao = "Deseja excluir o município ",
    .arquivo_impressao = "Listagem_municipios",
    .titulo_listagem = "Relação de Municípios",
    .linhas_grid = 16,
    .msg_alterar = "Impossível alterar registro!",
    .msg_excluir = "Impossivel excluir este registro!",
    .fecha_com_tag = true,
    .origem_layout = "LIS_MUNICIPIOS",
};

namespace {
constexpr int kLarguraUF = 60;
}

TfrmMunicipios::TfrmMunicipios(Session& s) : TfrmCadastro(s, kCadastroMunicipios) {
    // The state box goes between the name box and Pesquisa.
    edNome->SetWidth(edNome->Width() - kLarguraUF - 8);
    // Taken after the name box was narrowed, so the state box ends where the name box used to. A
    // name box at 12 with width 300 shrinks to 232; the state box starts at 12 + 232 + 8 = 252 and
    // ends at 312, the old right edge.
    const int esquerda = edNome->Left() + edNome->Width() + 8;
    lblUF = tsVisualizar->Add<Label>("UF");
    lblUF->SetName("lblUF");
    lblUF->SetBounds(esquerda, lblPesquisa->Top(), kLarguraUF, 16);
    lblUF->SetAnchors(akTop | akRight);
    edUF = tsVisualizar->Add<Edit>();
    edUF->SetName("edUF");
    edUF->SetTag(3);
    edUF->SetCharCase(CharCase::Upper);
    edUF->SetMaxLength(2);
    edUF->SetBounds(esquerda, edNome->Top(), kLarguraUF, edNome->Height());
    edUF->SetAnchors(akTop | akRight);
    edUF->OnKeyDown.Connect(this, &TfrmMunicipios::edUFKeyDown);
}

TfrmMunicipios::~TfrmMunicipios() = default;

// An accented letter still counts as one: "é" becomes "É", two bytes in UTF-8, of which the second
// is skipped, so the result is "É%". Two letters such as "mg" give "MG", an exact match.
std::string ParametroUF(const std::string& uf) {
    const std::string u = Trim(Utf8Upper(uf));
    if (u.empty()) return "%%";
    // Letters, not bytes: continuation bytes of a UTF-8 sequence are not counted.
    const auto letras =
        std::count_if(u.begin(), u.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    return letras == 1 ? u + "%" : u;
}

void TfrmMunicipios::edUFKeyDown(int Key) {
    if (Key == kKeyEnter) btnPesquisaClick();
}

// With both boxes blank the select runs without a WHERE, which also keeps rows whose name or state
// is null; LIKE would drop them.
void TfrmMunicipios::Pesquisa(const std::string& texto) {
    const std::string sql0 = Classe<TCadmun>().Get_SQL(TipoBanco, 0);
    if (Trim(texto).empty() && Trim(edUF->Text()).empty()) {
        AbreLista(sql0, nullptr);
        return;
    }
    const std::string nome = ParametroPesquisa(texto);
    const std::string uf = ParametroUF(edUF->Text());
    // The substr takes one character off each end of the name parameter, so ParametroPesquisa has
    // to keep returning text wrapped in one character on each side.
    AbreLista(
        sql0 + " WHERE MUNICIPIO LIKE :MUNICIPIO AND UF LIKE :UF",
        [&](fw::data::Params& p) {
            p.Set("MUNICIPIO", Value(nome));
            p.Set("UF", Value(uf));
        },
        "MUNICIPIO", nome.substr(1, nome.size() - 2));
}

Component* TfrmMunicipios::FocoInclusao() const { return EditDoCampo("MUNICIPIO"); }

TfrmMunicipios& frmMunicipios(Session& s) { return s.FormInstance<TfrmMunicipios>(); }
TfrmMunicipios& frmMunicipios() { return frmMunicipios(SessaoAtual()); }

}  // namespace tolv
