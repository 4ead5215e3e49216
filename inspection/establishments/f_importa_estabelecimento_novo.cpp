/*
 * Looks a company up by CNPJ on up to two web services and hands the result to an establishment
 * record. btnPesquisarClick checks the number, ConsultaA asks the first service and ConsultaB the
 * second when the first is not configured or gives no usable reply. The boxes are the only store
 * in between: a reply is read over their current contents through Dados and shown by MostraDados.
 * ImportaPara later copies the boxes as they then stand, looking for the street in the register
 * first.
 */
#include "inspection/establishments/f_importa_estabelecimento_novo.h"

#include <spdlog/spdlog.h>

#include "common/check_digits.h"
#include "common/cliente_http.h"
#include "common/dm_imagens.h"
#include "common/mensagens.h"
#include "common/modulos_sessao.h"
#include "common/text_helpers.h"
#include "common/texto_pesquisa.h"
#include "core/dm_principal.h"
#include "framework/web/components/text_case.h"
#include "shell/main_module.h"
#include "shell/server_module.h"

namespace tolv {

using namespace fw::web;
using fw::data::ClientDataSet;

namespace {

// Told when there is no second service to turn to, when the second one cannot be reached or read,
// and when it fails without giving a detail.
constexpr const char* kFalhaServicos = "Não foi possível buscar informações do CNPJ! Tente novamente mais tarde!";
constexpr const char* kDesligado =
    "A pesquisa de empresas pela internet não está disponível. Preencha os dados da empresa.";

// Request paths are appended starting with a slash, so trailing ones are dropped to avoid doubling
// them: "host/api//" becomes "host/api". Text of slashes alone becomes empty, which counts as no
// service.
std::string SemBarraFinal(std::string s) {
    s = Trim(s);
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}

//! The host of an address, as the caption names the service.
std::string NomeServico(const std::string& url) {
    std::string_view u = url;
    // Without a scheme the text is taken from its start, and without a slash to its end. A port
    // stays in the name: "host:81/api" gives "host:81".
    if (auto p = u.find("://"); p != std::string_view::npos) u.remove_prefix(p + 3);
    return std::string(u.substr(0, u.find('/')));
}

//! Accents and case do not tell two spellings of a municipality apart.
std::string Comparavel(std::string_view s) { return Utf8Upper(RemoveAcentos(s)); }

}  // namespace

// The setting is "first;second". Without a semicolon the whole text is the first service and the
// second stays empty; ";x" leaves the first empty, and searches then go straight to x. Only the
// first semicolon divides, so a further one would become part of the second address.
ServicosCnpj LeServicosCnpj(std::string_view configuracao) {
    ServicosCnpj s;
    const std::string texto(configuracao);
    const size_t p = texto.find(';');
    s.a = SemBarraFinal(texto.substr(0, p));
    if (p != std::string::npos) s.b = SemBarraFinal(texto.substr(p + 1));
    return s;
}

TfrmEstabelecimento_Importar_Novo::TfrmEstabelecimento_Importar_Novo(Session& s) : Form(s) {
    SetName("frmEstabelecimento_Importar_Novo");
    SetCaption(kCaption);
    SetBounds(0, 0, 640, 470);
    SetBorderStyle(BorderStyle::Single);
    // Read once, when the form is created, and not again for each search.
    Servicos = ServicosDaSessao(s);

    auto* topo = Add<Panel>();
    topo->SetName("pnCNPJ");
    topo->SetAlign(Align::Top);
    topo->SetHeight(58);
    edCNPJ = Caixa(topo, "edCNPJ", "Informe um CNPJ", 10, 4, 200);
    edCNPJ->SetCharCase(CharCase::Upper);  // alphanumeric CNPJs carry upper-case letters
    edCNPJ->OnChange.Connect(this, &TfrmEstabelecimento_Importar_Novo::edCNPJChange);
    edCNPJ->OnExit.Connect(this, &TfrmEstabelecimento_Importar_Novo::edCNPJExit);
    btnPesquisar = topo->Add<Button>("Pesquisar");
    btnPesquisar->SetName("btnPesquisar");
    btnPesquisar->SetBounds(220, 20, 110, 30);
    btnPesquisar->SetIcon(dmImg().UniImageIcon16.Icone(3));
    btnPesquisar->SetScreenMask("Pesquisando...");
    btnPesquisar->OnClick.Connect(this, &TfrmEstabelecimento_Importar_Novo::btnPesquisarClick);

    auto* dados = Add<Panel>();
    dados->SetName("pnDados");
    dados->SetAlign(Align::Client);
    edTipo = Caixa(dados, "edTipo", "Tipo de Empresa", 10, 4, 150);
    edAbertura = Caixa(dados, "edAbertura", "Abertura", 170, 4, 110);
    edSituacao = Caixa(dados, "edSituacao", "Situação", 290, 4, 150);
    edRazaoSocial = Caixa(dados, "edRazaoSocial", "Razão Social", 10, 50, 600);
    edNomeFantasia = Caixa(dados, "edNomeFantasia", "Nome Fantasia", 10, 96, 600);
    edEndereco = Caixa(dados, "edEndereco", "Endereço", 10, 142, 500);
    edNumero = Caixa(dados, "edNumero", "Nº", 520, 142, 90);
    edBairro = Caixa(dados, "edBairro", "Bairro", 10, 188, 230);
    edMunicipio = Caixa(dados, "edMunicipio", "Município", 250, 188, 230);
    edUF = Caixa(dados, "edUF", "UF", 490, 188, 40);
    edCEP = Caixa(dados, "edCEP", "CEP", 10, 234, 110);
    edTelefone = Caixa(dados, "edTelefone", "Telefone", 130, 234, 150);
    edCNAE = Caixa(dados, "edCNAE", "CNAE Principal", 10, 280, 600);
    // Never seen by the clerk and without a label: it carries the complement from the reply to
    // ImportaPara, as the visible boxes do for their fields.
    edComplemento = dados->Add<Edit>();
    edComplemento->SetName("edComplemento");
    edComplemento->SetVisible(false);

    auto* botoes = Add<Panel>();
    botoes->SetName("pnBotoes");
    botoes->SetAlign(Align::Bottom);
    botoes->SetHeight(45);
    btnImportar = botoes->Add<Button>("Importar");
    btnImportar->SetName("btnImportar");
    btnImportar->SetBounds(404, 6, 110, 33);
    btnImportar->SetIcon(dmImg().UniImageIcon16.Icone(25));
    // Only closes the form with mrOk; the copying is done by ImportaPara, which has to be called
    // separately with the target dataset.
    btnImportar->SetModalResult(mrOk);
    btnCancelar = botoes->Add<Button>("Cancelar");
    btnCancelar->SetName("btnCancelar");
    btnCancelar->SetBounds(520, 6, 110, 33);
    btnCancelar->SetIcon(dmImg().UniImageIcon16.Icone(6));
    btnCancelar->SetModalResult(mrCancel);
}

ServicosCnpj TfrmEstabelecimento_Importar_Novo::ServicosDaSessao(Session& s) {
    const TUniServerModule* servidor = uMM(s).Servidor;
    // Without a server module both addresses stay empty, the same as a setting left blank.
    return servidor ? LeServicosCnpj(servidor->Config().company_service) : ServicosCnpj{};
}

Edit* TfrmEstabelecimento_Importar_Novo::Caixa(Component* pai, const char* nome, const char* rotulo, int x, int y,
                                               int largura) {
    auto* l = pai->Add<Label>(rotulo);
    // Skips the two letters "ed" of the box's name: "edCNPJ" gets the label "lblCNPJ". A name
    // shorter than two characters would be read past its end.
    l->SetName(std::string("lbl") + (nome + 2));
    l->SetBounds(x, y, largura, 16);
    auto* e = pai->Add<Edit>();
    e->SetName(nome);
    // The box sits 18 below its label and is 24 high, so a pair takes 42; the rows of the
    // constructor, 46 apart (4, 50, 96), leave 4 between them.
    e->SetBounds(x, y + 18, largura, 24);
    return e;
}

void TfrmEstabelecimento_Importar_Novo::edCNPJChange() {
    if (edCNPJ->Text().empty()) return;
    const std::string f = FormataCPFCNPJ(edCNPJ->Text());
    // Written back only when the mask changes something, and without firing, so the handler does
    // not call itself again.
    if (f != edCNPJ->Text()) edCNPJ->SetText(f, Fire::No);
}

// Leaving the box only tidies a valid number: the clerk hears of an invalid
// one once, when he asks for the search (leaving for "Cancelar" says nothing).
void TfrmEstabelecimento_Importar_Novo::edCNPJExit() {
    // The mask is stripped before the check digits are tested; an incomplete or wrong number stays
    // as typed.
    if (edCNPJ->Text().empty() || !ValidaCNPJ(SoCaracteresCNPJ(edCNPJ->Text()))) return;
    edCNPJ->SetText(FormataCPFCNPJ(edCNPJ->Text()), Fire::No);
}

// Also the starting point of each reply, so that a field the reader does not touch keeps what its
// box held. A field added to DadosEmpresa must go in here and in MostraDados, or it is lost on the
// way; C++20 requires the initialisers to follow the order of the struct's members.
DadosEmpresa TfrmEstabelecimento_Importar_Novo::Dados() const {
    return DadosEmpresa{.tipo = edTipo->Text(),
                        .razao_social = edRazaoSocial->Text(),
                        .abertura = edAbertura->Text(),
                        .nome_fantasia = edNomeFantasia->Text(),
                        .situacao = edSituacao->Text(),
                        .endereco = edEndereco->Text(),
                        .numero = edNumero->Text(),
                        .bairro = edBairro->Text(),
                        .municipio = edMunicipio->Text(),
                        .uf = edUF->Text(),
                        .cep = edCEP->Text(),
                        .telefone = edTelefone->Text(),
                        .cnae = edCNAE->Text(),
                        .complemento = edComplemento->Text()};
}

// The counterpart of Dados. The CNPJ is in neither, so a reply cannot alter the number that was
// searched for.
void TfrmEstabelecimento_Importar_Novo::MostraDados(const DadosEmpresa& d) {
    edTipo->SetText(d.tipo);
    edRazaoSocial->SetText(d.razao_social);
    edAbertura->SetText(d.abertura);
    edNomeFantasia->SetText(d.nome_fantasia);
    edSituacao->SetText(d.situacao);
    edEndereco->SetText(d.endereco);
    edNumero->SetText(d.numero);
    edBairro->SetText(d.bairro);
    edMunicipio->SetText(d.municipio);
    edUF->SetText(d.uf);
    edCEP->SetText(d.cep);
    edTelefone->SetText(d.telefone);
    edCNAE->SetText(d.cnae);
    edComplemento->SetText(d.complemento);
}

void TfrmEstabelecimento_Importar_Novo::btnPesquisarClick() {
    const std::string cnpj = SoCaracteresCNPJ(edCNPJ->Text());
    if (cnpj.empty()) {
        MostraMensagem("Digite um CNPJ válido!", icInformacao);
        return;
    }
    // Checked before anything is sent, and before the services are looked at, so a mistyped number
    // is told as such even where the search is switched off.
    if (!ValidaCNPJ(cnpj)) {
        MostraMensagem("CNPJ Inválido!", icAlerta);
        edCNPJ->SetFocus();
        return;
    }
    if (!Servicos.Ligado()) {
        MostraMensagem(kDesligado, icInformacao);
        return;
    }
    try {
        ConsultaA(cnpj);
    } catch (const std::exception& e) {
        spdlog::warn("Pesquisa de CNPJ: {}", e.what());
        MostraMensagem("Erro ao buscar informações do CNPJ!", icErro);
    }
    // Reached after success and failure alike, because both queries put the name of the service in
    // the caption.
    SetCaption(kCaption);
}

void TfrmEstabelecimento_Importar_Novo::ConsultaA(const std::string& cnpj) {
    // A setting with only the second service works: the first is skipped without any message.
    if (Servicos.a.empty()) return ConsultaB(cnpj);
    SetCaption(".: Pesquisa de Empresas na Base Nacional do SERPRO - Pesquisando API " + NomeServico(Servicos.a) + " ::..");
    try {
        // Each service has its own time limit, so a search that falls through to the second may
        // wait for both in turn.
        const RespostaHttp r = HttpGet({.url = Servicos.a + "/v1/cnpj/" + cnpj,
                                        .cabecalhos = {{"Accept", "application/json"}},
                                        .tempo_limite_ms = TempoLimite});
        // A reply of 200 may still say the lookup failed; the second service is asked then too.
        if (r.status == 200 && !RespostaAComErro(r.corpo)) {
            // Filled apart from the boxes: if reading the reply throws, they are still untouched
            // when the second service is asked.
            DadosEmpresa d = Dados();
            LeRespostaA(r.corpo, d);
            MostraDados(d);
            return;
        }
        // Also logs a status of 200 whose body reported an error, so that number here does not
        // mean the lookup worked.
        spdlog::info("Pesquisa de CNPJ: {} respondeu {}", NomeServico(Servicos.a), r.status);
    } catch (const std::exception& e) {
        spdlog::info("Pesquisa de CNPJ: {} falhou: {}", NomeServico(Servicos.a), e.what());
    }
    // A refused status, an error inside the reply and an exception all end up here; the user is
    // told nothing of the first failure.
    ConsultaB(cnpj);
}

void TfrmEstabelecimento_Importar_Novo::ConsultaB(const std::string& cnpj) {
    if (Servicos.b.empty()) {
        MostraMensagem(kFalhaServicos, icAlerta);
        return;
    }
    SetCaption(".: Pesquisa de Empresas na Base Nacional do SERPRO - Pesquisando API " + NomeServico(Servicos.b) + " ::..");
    // Keeps the message of an earlier search from outliving it.
    Msg_Erro.clear();
    try {
        const RespostaHttp r = HttpGet({.url = Servicos.b + "/cnpj/" + cnpj, .tempo_limite_ms = TempoLimite});
        // 429 is HTTP's "too many requests". Its body is read like a normal reply, and the text
        // LeRespostaB returns becomes the message. The boxes are refreshed even when there is one.
        if (r.status == 200 || r.status == 429) {
            DadosEmpresa d = Dados();
            Msg_Erro = LeRespostaB(r.corpo, d);
            MostraDados(d);
        } else {
            // Any other status is a failure the user must hear of: its detail when it gives one.
            Msg_Erro = DetalheErroB(r.corpo);
            if (Msg_Erro.empty()) Msg_Erro = kFalhaServicos;
        }
        if (!Msg_Erro.empty()) MostraMensagem(Msg_Erro, icAlerta);
    } catch (const std::exception& e) {
        // Ends here and is not passed on, so the user gets this one message and not the general
        // one of btnPesquisarClick as well.
        spdlog::info("Pesquisa de CNPJ: {} falhou: {}", NomeServico(Servicos.b), e.what());
        MostraMensagem(kFalhaServicos, icAlerta);
    }
}

// Returns the code of the register's street for the address shown, or 0 when there is none. A
// street in the reply's own town wins; failing that, the lowest code of the same name is taken.
// With 10 and 40 in other towns and 25 in the reply's, the result is 25; without 25 it is 10.
int TfrmEstabelecimento_Importar_Novo::LogradouroDoEndereco() const {
    Tdm& d = dm(GetSession());
    // The reply's text is data, bound and matched literally, and never
    // longer than the column it is compared with: a longer street is none
    // of the register's.
    const auto nome = PadraoComecaCom(Utf8Upper(Trim(edEndereco->Text())), TamanhoColuna(d, "UPPER(R.NOME)", "FROM RUAS R"));
    if (!nome) return 0;
    d.cdsGet_Data->Close();
    // The left joins keep streets that have no type, district or town on record; such a street can
    // still be the fallback. Ordering by code makes the choice the same on every run.
    d.cdsGet_Data->SetCommandText(
        "SELECT R.*, T.TIPO, B.DESCRICAO AS BAIRRO, M.MUNICIPIO, M.UF FROM RUAS R "
        "LEFT JOIN TIPOLOGR T ON T.CD_TIPOLOGR = R.CD_TIPOLOGR LEFT JOIN REGIAO B ON B.CD_BAIRRO = R.CD_BAIRRO "
        "LEFT JOIN CADMUN M ON M.CD_MUNICIPIO = R.CD_MUNICIPIO WHERE UPPER(R.NOME) LIKE :NOME ESCAPE '\\' "
        "ORDER BY R.CD_LOGRADOURO");
    d.cdsGet_Data->Params() = fw::data::Params{{"NOME", *nome}};
    d.cdsGet_Data->Open();
    ClientDataSet& ruas = *d.cdsGet_Data;
    // Streets of the same name lie in many towns: the reply's own comes first.
    const std::string municipio = Comparavel(edMunicipio->Text());
    const std::string uf = Comparavel(edUF->Text());
    int primeira = 0;
    int da_cidade = 0;
    for (ruas.First(); !ruas.Eof(); ruas.Next()) {
        const int codigo = int(ruas.FieldByName("CD_LOGRADOURO").AsInteger());
        // 0 stands for "none yet", so only the first row sets it.
        if (!primeira) primeira = codigo;
        // Without a town in the reply nothing can match and the first street is used. A missing UF
        // is not held against a street: the town alone then decides.
        if (!municipio.empty() && Comparavel(ruas.FieldByName("MUNICIPIO").AsString()) == municipio &&
            (uf.empty() || Comparavel(ruas.FieldByName("UF").AsString()) == uf)) {
            da_cidade = codigo;
            // Rows come in code order, so the first match is the lowest code in the town and the
            // rest need not be read.
            break;
        }
    }
    // Same dataset as the session's shared runner, released here for the next query.
    ruas.Close();
    return da_cidade ? da_cidade : primeira;
}

void TfrmEstabelecimento_Importar_Novo::ImportaPara(ClientDataSet& cdsEstab) {
    // An empty company name means there is nothing to import, for instance before a search, and
    // the record is left alone. Otherwise fields are only set: the dataset is neither put in edit
    // nor posted here.
    if (Trim(edRazaoSocial->Text()).empty()) return;
    // A reply's text longer than its column is cut to it, and the clerk is
    // told which, to check them before he saves.
    std::string cortados;
    auto poe = [&](const char* campo, const char* rotulo, const std::string& valor) {
        fw::data::Field* f = cdsEstab.FindField(campo);
        // A column the dataset does not have is passed over in silence.
        if (!f) return;
        f->SetAsString(valor);
        const std::string guardado = f->AsString();
        // The value is read back to see what the field kept. "ABCDEF" in a field of 4 comes back
        // as "ABCD", shorter and a prefix, so it is reported. A value merely rewritten, such as
        // "12.345" kept as "12345", is shorter but no prefix and is not.
        if (guardado.size() >= valor.size() || !valor.starts_with(guardado)) return;
        cortados += (cortados.empty() ? "" : ", ") + std::string(rotulo) + " (" + std::to_string(f->Size()) +
                    " caracteres)";
    };
    // Called on each way out after the first field is set, so all the cuts are told together in
    // one message.
    auto avisa = [&] {
        if (cortados.empty()) return;
        MostraMensagem("Dados da empresa maiores que os campos do cadastro foram cortados: " + cortados +
                           ".\rConfira-os antes de salvar.",
                       icAlerta);
    };
    poe("CNPJ", "CNPJ", edCNPJ->Text());
    poe("RAZAO_SOCIAL", "Razão Social", edRazaoSocial->Text());
    poe("NOME_FANTASIA", "Nome Fantasia", edNomeFantasia->Text());
    poe("TEL", "Telefone", edTelefone->Text());
    const std::string endereco = edEndereco->Text();
    // Some replies mask the address with asterisks. Then, as with an empty one, the district, town
    // and CEP are skipped too, and only the company's identification and telephone are imported.
    if (endereco.empty() || endereco.find("******") != std::string::npos) return avisa();
    // A street of the register takes precedence over the reply's text, of which only the number is
    // still used. A result of 0 goes on to the free-text fields below.
    if (const int rua = LogradouroDoEndereco()) {
        // As if typed into the street box: the record's lookup fills the address and district.
        cdsEstab.FieldByName("CD_LOGRADOURO").SetAsInteger(rua);
        poe("NUMERO", "Número", edNumero->Text());
        return avisa();
    }
    // No street code is set on this path: the address is kept as plain text, each part as the
    // reply gave it.
    poe("ENDERECO", "Endereço", endereco);
    poe("NUMERO", "Número", edNumero->Text());
    poe("BAIRRO", "Bairro", edBairro->Text());
    poe("COMPLEMENTO", "Complemento", edComplemento->Text());
    poe("CEP", "CEP", edCEP->Text());
    poe("MUNICIPIO", "Município", edMunicipio->Text());
    avisa();
}

}  // namespace tolv
