#include "healthtables/change_saude.h"

#include "core/dm_principal.h"
#include "framework/data/client_dataset.h"
#include "framework/data/field.h"
#include "healthtables/classe_internacao.h"
#include "healthtables/classes_cidadao.h"
#include "healthtables/classes_estoque.h"
#include "healthtables/classes_faturamento.h"
#include "healthtables/dm_saude.h"

namespace tolv::saude {

using fw::data::ClientDataSet;
using fw::data::DataPacket;
using fw::data::Field;
using fw::data::Params;
using fw::data::Value;

namespace {

constexpr int kErro = 1;
constexpr int kInformacao = 2;

DataPacket Consulta(ClientDataSet& runner, const std::string& sql, const Params& params) {
    runner.Close();
    runner.SetCommandText(sql);
    runner.Params() = params;
    runner.Open();
    DataPacket p = runner.ToPacket();
    runner.Close();
    return p;
}

Value Coluna(const DataPacket& p, size_t linha, std::string_view nome) {
    for (size_t i = 0; i < p.fields.size(); ++i)
        if (p.fields[i].name == nome && linha < p.rows.size()) return p.rows[linha][i];
    return Value();
}

std::string Texto(const Value& v) { return v.IsNull() ? std::string() : v.AsString(); }

void Mostra(Tdm& dm, const std::string& texto, int icone) {
    if (dm.MostraMensagem) dm.MostraMensagem(texto, icone);
}

bool NaInternacao(const Field& f) { return f.DataSet().Name() == "cdsInterna"; }

}  // namespace

const ArgumentosLookup TChange_principal::NMATRICULA{
    "CADSOCIAL", "NMATRICULA", "NOME,DATANASCIMENTO,CPF,SEXO,DATAMATRICULA,NCARTAO,FONE,FONE2,CELULAR", "",
    "Paciente não encontrado!", "I", true};
const ArgumentosLookup TChange_principal::CD_CONVENIO_PAC{
    "CONVENIOS", "CD_CONVENIO",
    "NOME,FLG_EXIGE_PLANO_PAC,FLG_EXIGE_CARTEIRA_PAC,FLG_EXIGE_VALIDADE_PAC,FLG_EXIGE_ADM_PAC",
    "CONVENIO,FLG_EXIGE_PLANO_PAC,FLG_EXIGE_CARTEIRA_PAC,FLG_EXIGE_VALIDADE_PAC,FLG_EXIGE_ADM_PAC",
    "Convênio não encontrado!", "I", true};
const ArgumentosLookup TChange_principal::ID_PROCED_TABELA{"PROCEDIMENTO", "ID_PROCED", "CD_PROCED,DE_PROCED,CD_TABELA",
                                                           "", "Procedimento não encontrado!", "I", true};

void TChange_principal::NMATRICULA_OnChange(Tdm& dm, Field& Sender) {
    dm.ValidaCampoLookup(NMATRICULA, Sender);
    if (Sender.IsNull() || NaInternacao(Sender)) return;
    const DataPacket p = Consulta(*dm.cdsGet_Values, Classe<TInternacao>().Get_SQL(TipoBanco, 17),
                                  {{"NMATRICULA", Sender.Value()}});
    if (p.rows.empty()) return;
    Mostra(dm, "Paciente já está internado! No. da Internação: " + Texto(Coluna(p, 0, "CD_INTERNACAO")), kInformacao);
    Sender.Clear();
}

void TChange_principal::NMATRICULA_CONVENIO_OnChange(TdmSaude& s, Field& Sender) {
    Tdm& dm = s.dm;
    ClientDataSet& ds = Sender.DataSet();
    static constexpr const char* kCampos[] = {"NOME",    "DATANASCIMENTO", "SEXO", "CPF",    "DATAMATRICULA",
                                              "NCARTAO", "FONE",           "FONE2", "CELULAR"};
    if (Sender.IsNull()) {
        for (const char* c : kCampos)
            if (Field* f = ds.FindField(c)) f->Clear();
        if (Field* f = ds.FindField("CD_CONVENIO")) f->Clear();
        return;
    }
    const DataPacket p = Consulta(*dm.cdsGet_Data, Classe<TCadsocial>().Get_SQL(TipoBanco, 2),
                                  {{"NMATRICULA", Value(Sender.DisplayText())}});
    if (!p.rows.empty()) {
        for (const char* c : kCampos)
            if (Field* f = ds.FindField(c)) f->SetAsString(Texto(Coluna(p, 0, c)));
        if (Field* f = ds.FindField("CD_CONVENIO"); f && f->IsNull()) f->SetValue(Coluna(p, 0, "CD_CONVENIO"));
        if (Field* f = ds.FindField("CD_PLANO"); f && f->IsNull() && !Coluna(p, 0, "CD_PLANO").IsNull())
            f->SetValue(Coluna(p, 0, "CD_PLANO"));
    }
    if (Sender.IsNull() || NaInternacao(Sender) || ds.State() != fw::data::DataSetState::Insert) return;
    const auto& internacao = Classe<TInternacao>();
    const DataPacket aberta =
        Consulta(*dm.cdsAux, internacao.Get_SQL(TipoBanco, 17), {{"NMATRICULA", Sender.Value()}});
    if (!aberta.rows.empty()) {
        Mostra(dm, "Paciente já está internado!\rInternação: " + Texto(Coluna(aberta, 0, "CD_INTERNACAO")),
               kInformacao);
        Sender.Clear();
        return;
    }
    const Field* entrada = ds.FindField("DT_INTERNA");
    const DataPacket recente = Consulta(*dm.cdsAux, internacao.Get_SQL(TipoBanco, 23),
                                        {{"NMATRICULA", Sender.Value()}, {"DATA", entrada ? entrada->Value() : Value()}});
    if (recente.rows.empty()) return;
    const std::string pergunta = "Paciente possui alta recente!\r\r  Internação: " +
                                 Texto(Coluna(recente, 0, "CD_INTERNACAO")) + "\r  Alta: " +
                                 Texto(Coluna(recente, 0, "DT_SAIDA")) +
                                 "\r\r  Deseja realmente registrar nova internação?";
    if (!s.Confirma || !s.Confirma(pergunta)) Sender.Clear();
}

void TChange_principal::CD_CONVENIO_PAC_OnChange(TdmSaude& s, Field& Sender) {
    Tdm& dm = s.dm;
    dm.ValidaCampoLookup(CD_CONVENIO_PAC, Sender);
    if (Sender.IsNull()) return;
    const DataPacket planos =
        Consulta(*dm.cdsGet_Data, Classe<TPlanos>().Get_SQL(TipoBanco, 2), {{"CD_CONVENIO", Sender.Value()}});
    s.PlanosDoConvenio = planos;
    if (planos.rows.size() == 1)
        if (Field* f = Sender.DataSet().FindField("CD_PLANO")) f->SetValue(Coluna(planos, 0, "CD_PLANO"));
}

void TChange_principal::ID_PROCED_TABELA_OnChange(Tdm& dm, Field& Sender) {
    dm.ValidaCampoLookup(ID_PROCED_TABELA, Sender);
    ClientDataSet& ds = Sender.DataSet();
    const Field* convenio = ds.FindField("CD_CONVENIO");
    if (Sender.IsNull() || NaInternacao(Sender) || !convenio || convenio->IsNull()) return;
    const DataPacket p =
        Consulta(*dm.cdsGet_Values, Classe<TConvenios>().Get_SQL(TipoBanco, 2), {{"CD_CONVENIO", convenio->Value()}});
    const Field* tabela = ds.FindField("CD_TABELA");
    const std::string t = tabela ? Texto(tabela->Value()) : std::string();
    for (const char* c : {"CD_TAB_PROF", "CD_TAB_HOSP", "CD_TAB_SADT"})
        if (t == Texto(Coluna(p, 0, c))) return;
    Mostra(dm, "Procedimento inválido para o Convênio do Paciente!", kInformacao);
    Sender.Clear();
}

void TChange_principal::CADPRO_MOnChange(Tdm& dm, Field& Sender) {
    if (Sender.IsNull()) return;
    const Value unidade =
        dm.cdsUA->Active() ? dm.cdsUA->FieldByName("CD_UNIDADE").Value() : Value();
    const DataPacket p = Consulta(*dm.cdsGet_Data, Classe<TCadest>().Get_SQL(TipoBanco, 3),
                                  {{"CD_UNIDADE", unidade}, {"CADPRO", Value(Sender.DisplayText())}});
    ClientDataSet& ds = Sender.DataSet();
    for (const char* c : {"DISC1", "UNID1"})
        if (Field* f = ds.FindField(c)) f->SetAsString(Texto(Coluna(p, 0, c)));
}

namespace {

//! The item of statement 11 checked and copied into `destino`; false when refused.
void ProdutoUso(Tdm& dm, Field& Sender, ClientDataSet* destino, bool pacuso) {
    if (Sender.IsNull()) return;
    const DataPacket p = Consulta(*dm.cdsGet_Data, Classe<TCadest>().Get_SQL(TipoBanco, 11),
                                  {{"CADPRO", Value(Sender.DisplayText())}});
    if (p.rows.empty()) {
        Mostra(dm, pacuso ? "Produto não Cadastrado !" : "Produto não Cadastrado!", kErro);
        return;
    }
    if (Texto(Coluna(p, 0, "FLG_ATIVO")) == "F") {
        Mostra(dm,
               "Produto INATIVO - " + Texto(Coluna(p, 0, "DISC1")) + "\r\r" +
                   (pacuso ? "Operação cancelada!!!" : "Operação cancelada!"),
               kErro);
        Sender.Clear();
        return;
    }
    if (!destino) return;
    for (const char* c : {"DISC1", "UNID1"})
        if (Field* f = destino->FindField(c)) f->SetAsString(Texto(Coluna(p, 0, c)));
}

}  // namespace

void TChange_principal::CADPRO_USO_OnChange(Tdm& dm, Field& Sender) {
    ProdutoUso(dm, Sender, &Sender.DataSet(), false);
}

void TChange_principal::CADPRO_PACUSO_OnChange(TdmSaude& s, Field& Sender) {
    ProdutoUso(s.dm, Sender, s.cdsPacUso->Active() ? s.cdsPacUso : nullptr, true);
}

}  // namespace tolv::saude
