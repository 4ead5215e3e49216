/*
 * Serves one grid of a form: its context-menu tools and its column layout kept per user. DBGrid
 * and Tela_Grid must be set before CarregaDBGrid, which remembers the designed layout and creates
 * KVBGrid; until then saving and restoring do nothing. AbrePopupDBGrid adds the tools to a menu
 * and routes its clicks to MenuGridClick, which picks the tool by caption and the column by index.
 * A pattern search leaves its field and pattern in the object, and the search for the next match
 * goes on from those.
 */
#include "common/dm_funcoes_grid.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "common/grid_layout.h"
#include "common/imprime_grid.h"
#include "common/formatos.h"
#include "common/mensagens.h"
#include "common/text_helpers.h"
#include "core/dm_principal.h"

namespace tolv {

using fw::data::ClientDataSet;
using fw::data::Field;
using fw::data::FieldType;

namespace {

bool TextoOuInteiro(FieldType t) {
    return t == FieldType::String || t == FieldType::FixedChar || t == FieldType::SmallInt || t == FieldType::Integer ||
           t == FieldType::LargeInt;
}
bool Inteiro(FieldType t) { return t == FieldType::SmallInt || t == FieldType::Integer || t == FieldType::LargeInt; }
bool Numerico(FieldType t) { return Inteiro(t) || t == FieldType::Float || t == FieldType::Decimal; }

}  // namespace

bool CombinaPadrao(std::string_view texto, std::string_view padrao) {
    // Greedy match with one back-track point per "%".
    size_t t = 0, p = 0, estrela = std::string_view::npos, volta = 0;
    while (t < texto.size()) {
        if (p < padrao.size() && (padrao[p] == '_' || padrao[p] == texto[t])) {
            ++t;
            ++p;
        } else if (p < padrao.size() && padrao[p] == '%') {
            // Remembers where the "%" stands and where its run ends in the text; the run starts
            // out empty.
            estrela = p++;
            volta = t;
        } else if (estrela != std::string_view::npos) {
            // On a mismatch the last "%" takes in one more character and the pattern resumes just
            // after it. For "banana" against "%na", the first "na" leaves text over, so the run
            // grows until the "na" at the end matches.
            p = estrela + 1;
            t = ++volta;
        } else {
            return false;
        }
    }
    while (p < padrao.size() && padrao[p] == '%') ++p;
    // The text is used up; what remains of the pattern may only be "%", which also matches nothing
    // at all.
    return p == padrao.size();
}

TdmFuncoesGrid::TdmFuncoesGrid(Tdm& dm) : m_dm(dm) {}
TdmFuncoesGrid::~TdmFuncoesGrid() = default;

const std::vector<std::string>& TdmFuncoesGrid::ItensMenu() {
    static const std::vector<std::string> itens = {"Localizar",   "Localizar Próximo", "Somar", "-", "Salvar Grid",
                                                   "Restaurar Grid", "-",                 "Imprimir"};
    return itens;
}

void TdmFuncoesGrid::AbrePopupDBGrid(fw::web::GridMenu& pmGrid) {
    // Done before the early return below, so that a menu already prepared still follows the grid
    // now in DBGrid.
    pmGrid.SetGrid(DBGrid);
    const auto& atuais = pmGrid.Items();
    // Without this check each opening would add the tools again and connect the click handler once
    // more.
    if (std::find(atuais.begin(), atuais.end(), "Localizar") != atuais.end()) return;
    std::vector<std::string> itens = atuais;
    if (itens.size() >= 2) itens.push_back("-");
    itens.insert(itens.end(), ItensMenu().begin(), ItensMenu().end());
    pmGrid.SetItems(std::move(itens));
    pmGrid.OnItemClick.Connect(this, &TdmFuncoesGrid::MenuItemClick);
}

void TdmFuncoesGrid::CarregaDBGrid() {
    // Has to come before the saved layout is applied, as the grid's designed columns could not be
    // read from it afterwards.
    m_colunas_anteriores = GetColunasJSON(*DBGrid);
    KVBGrid = std::make_unique<TConfigGrid>(m_dm);
    // User, screen and grid name select the stored layout, so all three are set before KVBGrid is
    // asked whether there is one.
    KVBGrid->SetUsuario(m_dm.uMM.US_CODIGO);
    KVBGrid->SetTela(Tela_Grid);
    KVBGrid->SetComponente(DBGrid->Name());
    if (KVBGrid->GetTemColunasPersonalizadas()) SetColunasJSON(*DBGrid, *KVBGrid->GetColunasPersonalizadas());
}

void TdmFuncoesGrid::SalvarColunasDBGRID() {
    if (KVBGrid && DBGrid) KVBGrid->SetColunasPersonalizadas(GetColunasJSON(*DBGrid));
}

void TdmFuncoesGrid::RestaurarColunasDBGRID() {
    if (!KVBGrid || !DBGrid || !KVBGrid->GetTemColunasPersonalizadas()) return;
    SetColunasJSON(*DBGrid, m_colunas_anteriores);
    // Works on the columns as just restored, so it has to follow SetColunasJSON.
    TornaColunasOrdenaveis();
    KVBGrid->SetColunasPersonalizadas(std::nullopt);
}

void TdmFuncoesGrid::TornaColunasOrdenaveis() {
    std::vector<fw::web::GridColumn> colunas = DBGrid->Columns();
    for (auto& c : colunas) c.sortable = true;
    DBGrid->SetColumns(std::move(colunas));
}

std::string TdmFuncoesGrid::MunicipioCliente() {
    // Borrows the session's cdsGet_Data: the query it held is closed and its parameters dropped,
    // so no caller may still be reading from it across this call.
    m_dm.cdsGet_Data->Close();
    m_dm.cdsGet_Data->Params().Clear();
    m_dm.cdsGet_Data->SetCommandText("SELECT MUNICIPIO FROM DADOSMUNICIPIOS");
    m_dm.cdsGet_Data->Open();
    std::string m = m_dm.cdsGet_Data->IsEmpty() ? std::string() : m_dm.cdsGet_Data->FieldByName("MUNICIPIO").AsString();
    m_dm.cdsGet_Data->Close();
    return m;
}

void TdmFuncoesGrid::MenuGridClick(std::string_view Caption, int Coluna) {
    if (!DBGrid || !DBGrid->DataSource() || !DBGrid->DataSource()->DataSet()) return;
    ClientDataSet& ds = *DBGrid->DataSource()->DataSet();
    std::string acao;
    for (char c : Caption)
        if (c != '&') acao += c;
    const auto& colunas = DBGrid->Columns();
    // Stays null for a column index out of range, a closed dataset or a column without a field.
    // Searching and summing then end silently, while the layout tools and printing need no column.
    const Field* campo = Coluna >= 0 && size_t(Coluna) < colunas.size() && ds.Active() ? ds.FindField(colunas[Coluna].field)
                                                                                       : nullptr;
    if (acao == "Localizar" || acao == "Localizar Próximo" || acao == "Somar") {
        if (!campo) return;
        if (acao == "Localizar" && TextoOuInteiro(campo->DataType()))
            Localizar(*campo, colunas[Coluna].title.empty() ? campo->DisplayLabel() : colunas[Coluna].title);
        else if (acao == "Localizar Próximo" && TextoOuInteiro(campo->DataType()))
            LocalizarProximo(*campo);
        else if (acao == "Somar" && Numerico(campo->DataType()))
            Somar(*campo);
    } else if (acao == "Salvar Grid") {
        SalvarColunasDBGRID();
    } else if (acao == "Restaurar Grid") {
        RestaurarColunasDBGRID();
    } else if (acao == "Imprimir" || acao == "Imprimir Modificando Layout" || acao == "Alterar Layout") {
        if (!ds.Active() || ds.IsEmpty()) {
            MostraMensagem("Nada a imprimir.", icInformacao);
            return;
        }
        // The layout-changing variants have no designer here: only "Imprimir" prints.
        if (acao == "Imprimir") {
            const std::string nome = NomeFormulario + DBGrid->Name();
            ImprimeGrid(*DBGrid->DataSource(), DBGrid, MunicipioCliente(), "", 8, nome);
        }
    }
}

int TdmFuncoesGrid::ProximoPadrao(ClientDataSet& ds, int inicio) const {
    const int coluna = ds.FieldByName(m_campo_filtro).Index();
    // r counts from 0 and ValueAt from 1. Reading by row number leaves the cursor alone until the
    // caller moves it to a match.
    for (int r = inicio; r < ds.RecordCount(); ++r)
        if (CombinaPadrao(ds.ValueAt(r + 1, coluna).AsString(), m_ultimo_filtro)) return r;
    return -1;
}

void TdmFuncoesGrid::Localizar(const Field& campo, const std::string& titulo) {
    ClientDataSet& ds = *DBGrid->DataSource()->DataSet();
    std::string resposta = Trim(CaixaEntradaTexto("Localizar", titulo + ":"));
    if (resposta.empty()) return;
    // A leading "%" asks for a match anywhere in the value: "%silva" is kept as "%silva%". Only
    // this branch stores the field and pattern, so a plain search leaves the previous pattern in
    // force for "Localizar Próximo".
    if (resposta[0] == '%') {
        if (resposta.back() != '%') resposta += '%';
        m_campo_filtro = campo.Name();
        m_ultimo_filtro = resposta;
        if (const int r = ProximoPadrao(ds, 0); r >= 0) ds.SetRecNo(r + 1);
        return;
    }
    // From the first record, the value beginning with the text (case counts).
    const auto marca = ds.GetBookmark();
    ds.First();
    // On a miss the bookmark brings the user back, as First has already moved the cursor to the
    // top.
    if (!ds.Locate(campo.Name(), fw::data::Value(resposta), fw::data::loPartialKey)) ds.GotoBookmark(marca);
}

// Goes on with the field of the last pattern search, whatever column was clicked; the clicked one
// only had to pass the type check in MenuGridClick.
void TdmFuncoesGrid::LocalizarProximo(const Field&) {
    if (Trim(m_ultimo_filtro).empty()) return;
    ClientDataSet& ds = *DBGrid->DataSource()->DataSet();
    if (!ds.FindField(m_campo_filtro)) return;
    // RecNo counts from 1 and the start index from 0, so passing it unchanged begins at the
    // following record: on record 3, index 3 is record 4. Past the last record there is no wrap to
    // the top, and the cursor stays.
    if (const int r = ProximoPadrao(ds, ds.RecNo()); r >= 0) ds.SetRecNo(r + 1);
}

void TdmFuncoesGrid::Somar(const Field& campo) {
    ClientDataSet& ds = *DBGrid->DataSource()->DataSet();
    const int coluna = campo.Index();
    const bool inteiro = Inteiro(campo.DataType());
    // Integer columns are added in 64 bits, which keeps large totals exact where a double would
    // round; other numeric columns use the double. Nulls are skipped, so an empty dataset or a
    // column of nulls shows a sum of zero.
    int64_t soma_inteira = 0;
    double soma = 0;
    for (int r = 1; r <= ds.RecordCount(); ++r) {
        const fw::data::Value v = ds.ValueAt(r, coluna);
        if (v.IsNull()) continue;
        if (inteiro) soma_inteira += v.AsInteger();
        else soma += v.AsFloat();
    }
    MostraMensagem("A soma da coluna é: " + (inteiro ? std::to_string(soma_inteira) : FormataNumero(soma, 2)),
                   icInformacao);
}

}  // namespace tolv
