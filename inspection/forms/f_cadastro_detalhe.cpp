#include "inspection/forms/f_cadastro_detalhe.h"

#include <algorithm>
#include <cctype>

#include "common/dataset_helpers.h"
#include "common/mensagens.h"
#include "common/modulos_sessao.h"
#include "common/text_helpers.h"
#include "common/trata_erro.h"
#include "core/classe_base.h"
#include "core/dm_principal.h"
#include "framework/util/text.h"

namespace tolv {

using namespace fw::web;
using fw::data::ClientDataSet;
using fw::data::DataSetState;
using fw::data::Value;

namespace {

constexpr int kAlturaBotoes = 34;

//! Opens `destino` with statement `numero` of `classe`, the master's columns as parameters.
void AbreDetalhe(const TClasse_Base& classe, int numero, const std::vector<std::string>& mestre,
                 const ClientDataSet* registro, ClientDataSet& destino) {
    TUniClientDataSet& runner = *dm().cdsGet_Data;
    runner.Close();
    runner.Params().Clear();
    runner.SetCommandText(classe.Get_SQL(TipoBanco, numero));
    if (registro)
        for (const std::string& c : mestre) runner.Params().Set(c, registro->FieldByName(c).Value());
    runner.OpenSetDataTo(destino);
}

bool Editando(const ClientDataSet& ds) {
    return ds.State() == DataSetState::Edit || ds.State() == DataSetState::Insert;
}

//! A row's `unicos` as the grid titles them: "CNAE 4723-7/00".
std::string NomeDaChave(const DetalheInfo& info, const std::vector<std::string>& valores) {
    std::string texto;
    for (size_t i = 0; i < info.unicos.size() && i < valores.size(); ++i) {
        std::string titulo = info.unicos[i];
        for (const ColunaDetalhe& col : info.colunas)
            if (col.campo == info.unicos[i] && !col.titulo.empty()) titulo = col.titulo;
        texto += (texto.empty() ? "" : ", ") + titulo + " " + valores[i];
    }
    return texto;
}

//! The refusal of a repeated row, naming its code as the grid titles it.
std::string TextoRepetida(const GradeDetalhe& g) {
    if (!g.info.repetido.empty()) return g.info.repetido;
    std::vector<std::string> valores;
    for (const std::string& c : g.info.unicos) valores.push_back(Trim(g.cds->FieldByName(c).AsString()));
    return NomeDaChave(g.info, valores) + " já consta na lista!";
}

//! Whether the row being edited holds anything in a column the user types
//! (a mask's separators alone are nothing).
bool TemDigitado(const GradeDetalhe& g) {
    for (const ColunaDetalhe& c : g.info.colunas) {
        if (c.leitura) continue;
        const fw::data::Field* f = g.cds->FindField(c.campo);
        if (!f || f->IsNull()) continue;
        const std::string texto = f->AsString();
        if (std::any_of(texto.begin(), texto.end(), [](unsigned char ch) { return std::isalnum(ch) || ch >= 0x80; }))
            return true;
    }
    return false;
}

//! The row's `unicos` as they stand now, for a refusal to put back.
void GuardaAceitos(GradeDetalhe& g) {
    g.aceitos.clear();
    for (const std::string& c : g.info.unicos) {
        const fw::data::Field* f = g.cds->FindField(c);
        g.aceitos.push_back(f ? f->Value() : Value());
    }
}

//! Makes the row holding these `unicos` the grid's current one.
void VaiParaChave(GradeDetalhe& g, const std::vector<std::string>& chave) {
    ClientDataSet& d = *g.cds;
    for (int r = 1; r <= d.RecordCount(); ++r) {
        bool igual = true;
        for (size_t i = 0; i < chave.size() && i < g.info.unicos.size(); ++i)
            igual = igual && Trim(d.ValueAt(r, d.FieldByName(g.info.unicos[i]).Index()).AsString()) == chave[i];
        if (igual) {
            d.SetRecNo(r);
            return;
        }
    }
}

}  // namespace

// ---- One grid ------------------------------------------------------------------------------

const ColunaDetalhe* GradeDetalhe::ColunaCodigo() const {
    const auto c = std::find_if(info.colunas.begin(), info.colunas.end(), [](const auto& c) { return !c.leitura; });
    return c == info.colunas.end() ? nullptr : &*c;
}

bool GradeDetalhe::Repetida() const {
    const ClientDataSet& d = *cds;
    if (info.unicos.empty() || !Editando(d)) return false;
    std::vector<std::pair<int, std::string>> chave;  // field index, value of the row being edited
    for (const std::string& c : info.unicos) {
        const fw::data::Field* f = d.FindField(c);
        if (!f) return false;
        std::string valor = Trim(f->AsString());
        if (valor.empty()) return false;  // an incomplete row repeats nothing
        chave.emplace_back(f->Index(), std::move(valor));
    }
    // The master's own.
    if (!info.unicos_mestre.empty() && registro && registro->Active()) {
        bool igual = true;
        for (size_t i = 0; i < info.unicos_mestre.size() && i < chave.size(); ++i) {
            const fw::data::Field* f = registro->FindField(info.unicos_mestre[i]);
            igual = igual && f && Trim(f->AsString()) == chave[i].second;
        }
        if (igual) return true;
    }
    // The posted rows; one being changed is compared as it now reads.
    const int propria = d.State() == DataSetState::Edit ? d.RecNo() : 0;
    for (int r = 1; r <= d.RecordCount(); ++r) {
        if (r == propria) continue;
        bool igual = true;
        for (const auto& [indice, valor] : chave) igual = igual && Trim(d.ValueAt(r, indice).AsString()) == valor;
        if (igual) return true;
    }
    return false;
}

int GradeDetalhe::PrimeiraRepetida() const {
    const ClientDataSet& d = *cds;
    if (info.unicos.empty() || !d.Active()) return 0;
    std::vector<int> indices;
    for (const std::string& c : info.unicos) {
        const fw::data::Field* f = d.FindField(c);
        if (!f) return 0;
        indices.push_back(f->Index());
    }
    std::vector<std::string> mestre;
    if (registro && registro->Active())
        for (const std::string& c : info.unicos_mestre)
            if (const fw::data::Field* f = registro->FindField(c)) mestre.push_back(Trim(f->AsString()));
    std::vector<std::vector<std::string>> vistas;
    for (int r = 1; r <= d.RecordCount(); ++r) {
        std::vector<std::string> chave;
        for (int i : indices) chave.push_back(Trim(d.ValueAt(r, i).AsString()));
        if (std::any_of(chave.begin(), chave.end(), [](const auto& v) { return v.empty(); })) continue;
        const bool como_mestre = !mestre.empty() && mestre.size() <= chave.size() &&
                                 std::equal(mestre.begin(), mestre.end(), chave.begin());
        if (como_mestre || std::find(vistas.begin(), vistas.end(), chave) != vistas.end()) return r;
        vistas.push_back(std::move(chave));
    }
    return 0;
}

std::vector<std::string> GradeDetalhe::IncluidaPorOutro() const {
    const ClientDataSet& d = *cds;
    if (info.unicos.empty() || !d.Active() || d.ChangeCount() == 0 || !registro || !registro->Active()) return {};
    // A master not saved yet has no rows in the database.
    if (registro->State() == DataSetState::Insert || registro->IsEmpty() ||
        registro->GetUpdateStatus() == fw::data::UpdateStatus::Inserted)
        return {};
    using Chave = std::vector<std::string>;
    auto chave_de = [&](const fw::data::DataPacket& p, const fw::data::Row& linha) {
        Chave k;
        for (const std::string& c : info.unicos)
            for (size_t i = 0; i < p.fields.size(); ++i)
                if (p.fields[i].name == c && i < linha.size()) k.push_back(Trim(linha[i].AsString()));
        return k;
    };
    auto completa = [&](const Chave& k) {
        return k.size() == info.unicos.size() &&
               std::none_of(k.begin(), k.end(), [](const auto& v) { return v.empty(); });
    };
    // The rows as loaded (deleted and changed ones as they were), and those
    // the save would write with a key the grid did not load.
    const fw::data::DataPacket p = d.Data();
    std::vector<const fw::data::RowChange*> mudanca(p.rows.size(), nullptr);
    for (const fw::data::RowChange& m : p.changes)
        if (m.row < mudanca.size()) mudanca[m.row] = &m;
    std::vector<Chave> carregadas, novas;
    for (size_t i = 0; i < p.rows.size(); ++i) {
        const fw::data::RowChange* m = mudanca[i];
        if (m && m->status == fw::data::UpdateStatus::Inserted) continue;
        // A row only deleted keeps its values; a changed one, what it held before.
        carregadas.push_back(chave_de(p, m && !m->original.empty() ? m->original : p.rows[i]));
    }
    for (size_t i = 0; i < p.rows.size(); ++i) {
        const fw::data::RowChange* m = mudanca[i];
        if (!m || m->status == fw::data::UpdateStatus::Deleted) continue;
        Chave k = chave_de(p, p.rows[i]);
        if (completa(k) && std::find(carregadas.begin(), carregadas.end(), k) == carregadas.end())
            novas.push_back(std::move(k));
    }
    if (novas.empty()) return {};
    ClientDataSet banco;
    AbreDetalhe(*info.classe, 2, info.mestre, registro, banco);
    const fw::data::DataPacket b = banco.Data();
    for (const fw::data::Row& linha : b.rows) {
        Chave k = chave_de(b, linha);
        if (std::find(novas.begin(), novas.end(), k) != novas.end()) return k;
    }
    return {};
}

void GradeDetalhe::RecusaCodigo(fw::data::Field& campo, const std::string& texto, IconeMensagem icone) {
    ClientDataSet& d = *cds;
    if (Editando(d)) {
        Value anterior;
        for (size_t i = 0; i < info.unicos.size() && i < aceitos.size(); ++i)
            if (fw::util::AsciiUpper(info.unicos[i]) == fw::util::AsciiUpper(campo.Name())) anterior = aceitos[i];
        {
            struct Fim {
                bool& repondo;
                ~Fim() { repondo = false; }
            } fim{repondo};
            repondo = true;
            campo.SetValue(anterior);
        }
        // A new row left with nothing typed goes, as if never added.
        if (d.State() == DataSetState::Insert && !TemDigitado(*this)) d.Cancel();
    }
    MostraMensagem(texto, icone);
}

bool GradeDetalhe::RecusaRepetida(fw::data::Field& campo) {
    if (!Repetida()) return false;
    RecusaCodigo(campo, TextoRepetida(*this), icInformacao);
    return true;
}

void GradeDetalhe::btnBuscaClick() {
    ClientDataSet& d = *cds;
    if (!d.Active()) return;
    if (d.State() == DataSetState::Browse) {
        if (d.IsEmpty()) d.Append();
        else d.Edit();
    }
    if (Busca) Busca(*this);
}

void GradeDetalhe::btnIncluirClick() {
    ClientDataSet& d = *cds;
    if (!d.Active()) return;
    d.Append();
    if (BuscaInclusao) BuscaInclusao(*this);
    else if (Busca) Busca(*this);
    EditaLinhaNova();
}

void GradeDetalhe::EditaLinhaNova() {
    Session* s = Session::Current();
    if (!s || cds->State() != DataSetState::Insert) return;
    const ColunaDetalhe* coluna = ColunaCodigo();
    // A code the lookup gave is not typed over.
    if (coluna && cds->FieldByName(coluna->campo).AsString().empty()) s->Behaviour("editCurrentRow", dbg->Id());
}

void GradeDetalhe::btnExcluirClick() {
    ClientDataSet& d = *cds;
    if (!d.Active() || (d.IsEmpty() && d.State() != DataSetState::Insert)) return;
    d.Delete();
}

void GradeDetalhe::dbgKeyDown(int Key) {
    if (!dbg->Enabled() || dbg->ReadOnly()) return;
    ClientDataSet& d = *cds;
    if (!d.Active()) return;
    switch (Key) {
        case kKeyF2: btnBuscaClick(); break;
        case kKeyInsert: btnIncluirClick(); break;
        case kKeyDelete: btnExcluirClick(); break;
        case kKeyDown:
            if (Editando(d)) d.Post();
            else if (d.RecNo() == d.RecordCount()) d.Append();
            break;
        case kKeyUp:
            if (Editando(d)) d.Post();
            break;
        default: break;
    }
}

// ---- The window ----------------------------------------------------------------------------

TfrmCadastroDetalhe::TfrmCadastroDetalhe(Session& s, const CadastroInfo& info) : TfrmCadastro(s, info) {}

TfrmCadastroDetalhe::~TfrmCadastroDetalhe() {
    for (auto& g : m_detalhes) {
        g->dbg->SetDataSource(nullptr);
        g->cds->OnNewRecord = nullptr;
        g->cds->BeforePost = nullptr;
        g->cds->AfterOpen = nullptr;
        g->cds->AfterInsert = nullptr;
        g->cds->AfterEdit = nullptr;
    }
}

GradeDetalhe& TfrmCadastroDetalhe::AdicionaDetalhe(const DetalheInfo& info, Component* pai) {
    auto grade = std::make_unique<GradeDetalhe>(GradeDetalhe{.info = info, .registro = &Registro()});
    GradeDetalhe& g = *grade;
    g.cds = std::make_unique<ClientDataSet>("cds" + info.nome);
    g.ds = std::make_unique<fw::data::DataSource>(g.cds.get());

    g.pn = pai->Add<Panel>();
    g.pn->SetName("pn" + info.nome);
    g.pn->SetCaption(info.titulo);
    g.pn->SetBorder(true);
    g.pn->SetAlign(Align::Client);
    g.pnBotoes = g.pn->Add<Panel>();
    g.pnBotoes->SetName("pnBotoes" + info.nome);
    g.pnBotoes->SetAlign(Align::Top);
    g.pnBotoes->SetHeight(kAlturaBotoes);
    auto botao = [&](const std::string& prefixo, const std::string& legenda, int esquerda) {
        auto* b = g.pnBotoes->Add<Button>(legenda);
        b->SetName(prefixo + info.nome);
        b->SetBounds(esquerda, 4, 130, 26);
        b->SetTag(55);  // live only while editing
        return b;
    };
    g.btnBusca = botao("btnBusca", info.rotulo_busca, 4);
    g.btnExcluir = botao("btnExcluir", info.rotulo_excluir, 138);
    g.btnIncluir = botao("btnIncluir", info.rotulo_incluir, 272);

    g.dbg = g.pn->Add<DBGrid>();
    g.dbg->SetName("dbg" + info.nome);
    g.dbg->SetAlign(Align::Client);
    g.dbg->SetTag(9);  // live only while editing
    g.dbg->SetEditable(true);
    g.dbg->SetPageSize(6);  // paged, so the grid's rows never become a region reached only by scrolling
    for (const ColunaDetalhe& c : info.colunas) {
        GridColumn& col = g.dbg->AddColumn(c.campo, c.titulo, c.largura);
        col.read_only = c.leitura;
        col.sortable = false;
        col.edit_mask = c.mascara;
    }
    g.dbg->SetDataSource(g.ds.get());

    g.btnBusca->OnClick.Connect([&g] { g.btnBuscaClick(); });
    g.btnExcluir->OnClick.Connect([&g] { g.btnExcluirClick(); });
    g.btnIncluir->OnClick.Connect([&g] { g.btnIncluirClick(); });
    g.dbg->OnKeyDown.Connect([&g](int Key) { g.dbgKeyDown(Key); });

    // A new row belongs to the master shown: its columns, 0 while it is new.
    g.cds->OnNewRecord = [this, &g](ClientDataSet& linha) {
        const ClientDataSet& r = Registro();
        if (!r.Active()) return;
        for (const std::string& c : g.info.mestre) linha.FieldByName(c).SetValue(r.FieldByName(c).Value());
    };
    g.cds->BeforePost = [&g](ClientDataSet& linha) {
        // A row without its code says which column waits for it.
        if (const ColunaDetalhe* c = g.ColunaCodigo(); c && Trim(linha.FieldByName(c->campo).AsString()).empty()) {
            MostraMensagem("O campo '" + c->titulo + "' deve ser preenchido!", icAlerta);
            fw::data::Abort();
        }
        // A repeat that came by no code change (the key holds it anyway).
        if (g.Repetida()) {
            MostraMensagem(TextoRepetida(g), icInformacao);
            fw::data::Abort();
        }
        if (g.ValidaLinha) g.ValidaLinha(g, linha);
    };
    // What a refused code puts back.
    g.cds->AfterInsert = [&g](ClientDataSet&) { GuardaAceitos(g); };
    g.cds->AfterEdit = [&g](ClientDataSet&) { GuardaAceitos(g); };
    g.cds->AfterOpen = [&g](ClientDataSet& linhas) {
        if (g.Aberto) g.Aberto(g);
        // A field known only by its column name (the screen's own field
        // settings too) takes its grid title, so a message about it names
        // what the user sees.
        for (const ColunaDetalhe& c : g.info.colunas)
            if (fw::data::Field* f = linhas.FindField(c.campo); f && f->DisplayLabel() == f->Name() && !c.titulo.empty())
                f->SetDisplayLabel(c.titulo);
        // A repeat is refused before the screen's own handling of a code (its
        // lookup), which so never fills the row from a code that does not stay.
        for (const std::string& c : g.info.unicos)
            if (fw::data::Field* f = linhas.FindField(c)) {
                fw::data::Hook<void(fw::data::Field&)> depois = f->OnChange;
                f->OnChange = [&g, depois](fw::data::Field& campo) {
                    if (g.repondo || g.RecusaRepetida(campo)) return;
                    if (depois) depois(campo);
                    GuardaAceitos(g);
                };
            }
    };
    m_detalhes.push_back(std::move(grade));
    return g;
}

void TfrmCadastroDetalhe::CarregaDetalhes() {
    const ClientDataSet& r = Registro();
    const bool tem = r.Active() && !r.IsEmpty();
    for (auto& g : m_detalhes) {
        if (tem) AbreDetalhe(*g->info.classe, 2, g->info.mestre, &r, *g->cds);
        else g->cds->Close();
    }
}

void TfrmCadastroDetalhe::CarregaRegistro(const Value& chave) {
    TfrmCadastro::CarregaRegistro(chave);
    CarregaDetalhes();
}

void TfrmCadastroDetalhe::NovoRegistro(ClientDataSet&) {
    for (auto& g : m_detalhes) AbreDetalhe(*g->info.classe, 1, {}, nullptr, *g->cds);
}

void TfrmCadastroDetalhe::AntesDeGravar(ClientDataSet&) {
    for (auto g = m_detalhes.rbegin(); g != m_detalhes.rend(); ++g) PostaDataSet(*(*g)->cds);
    for (auto& g : m_detalhes)
        if (const int linha = g->PrimeiraRepetida()) {
            g->cds->SetRecNo(linha);  // the current row, ready for "Excluir"
            MostraMensagem(TextoRepetida(*g), icInformacao);
            fw::data::Abort();
        }
    // Found before the post, the row is named and can be taken out; the
    // database's own key refusal stays for one saved in between.
    for (auto& g : m_detalhes) {
        const std::vector<std::string> chave = g->IncluidaPorOutro();
        if (chave.empty()) continue;
        VaiParaChave(*g, chave);  // the current row, ready for "Excluir"
        MostraMensagem(TextoIncluidaPorOutro(NomeDaChave(g->info, chave)), icAlerta);
        fw::data::Abort();
    }
}

void TfrmCadastroDetalhe::LigaProvedores() {
    for (auto& g : m_detalhes) g->cds->SetProvider(&g->info.provedor(GetSession()));
}

std::vector<ClientDataSet*> TfrmCadastroDetalhe::DadosParaSalvar() {
    LigaProvedores();
    std::vector<ClientDataSet*> dados{&Registro()};
    for (auto& g : m_detalhes) dados.push_back(g->cds.get());
    return dados;
}

std::vector<ClientDataSet*> TfrmCadastroDetalhe::MarcaExclusao() {
    LigaProvedores();
    std::vector<ClientDataSet*> dados;
    for (auto g = m_detalhes.rbegin(); g != m_detalhes.rend(); ++g) {
        ClientDataSet& d = *(*g)->cds;
        if (!d.Active()) continue;
        if (Editando(d)) d.Cancel();
        d.First();
        while (!d.IsEmpty()) d.Delete();
    }
    for (auto& g : m_detalhes) dados.push_back(g->cds.get());
    ClientDataSet& r = Registro();
    r.Delete();
    dados.push_back(&r);
    return dados;
}

void TfrmCadastroDetalhe::FechaRegistro() {
    TfrmCadastro::FechaRegistro();
    for (auto& g : m_detalhes) g->cds->Close();
}

}  // namespace tolv
