// Registry services of the main data module: finding or creating a district
// by name, required columns of a table, and postcode checks.
#include <spdlog/spdlog.h>

#include "core/classes_endereco.h"
#include "core/dm_principal.h"
#include "core/salvar_dados.h"
#include "framework/data/firebird/error_text.h"

namespace tolv {

using fw::data::ClientDataSet;
using fw::data::Value;

namespace {

// Cuts spaces and control characters from both ends; a text of nothing else gives an empty one.
// The cast keeps accented bytes, negative where char is signed, from passing as blanks.
std::string Apara(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
    return std::string(text.substr(b, e - b));
}

// Keeps the ASCII digits alone, so "01310-100" gives "01310100".
std::string Digitos(std::string_view text) {
    std::string d;
    for (char c : text)
        if (c >= '0' && c <= '9') d += c;
    return d;
}

//! Runs `sql` with its parameters on a runner; true when it gives a row. The runner is left closed.
bool TemLinha(ClientDataSet& runner, const std::string& sql, std::initializer_list<std::pair<const char*, std::string>> params) {
    runner.Close();
    runner.Params().Clear();
    runner.SetCommandText(sql);
    for (const auto& [nome, valor] : params) runner.Params().Set(nome, Value(valor));
    runner.Open();
    const bool tem = !runner.IsEmpty();
    runner.Close();
    return tem;
}

}  // namespace

// Looks the district up by name and municipality and, when `Cadastrar`, has NovoBairro post a row
// that SalvarDados then writes. An empty result stands for a blank name, a district not found and
// a failed save alike. The name is trimmed only for the blank test and is searched and stored as
// given.
std::string Tdm::RetornaBairro(std::string_view Nome, std::string_view Municipio, bool Cadastrar) {
    if (Apara(Nome).empty()) return {};
    cdsGet_Data->Close();
    cdsGet_Data->Params().Clear();
    cdsGet_Data->SetCommandText(Classe<TRegiao>().Get_SQL(TipoBanco, 4));
    cdsGet_Data->Params().Set("DESCRICAO", Value(std::string(Nome)));
    cdsGet_Data->Params().Set("CD_MUNICIPIO", Value(std::string(Municipio)));
    cdsGet_Data->Open();
    if (!cdsGet_Data->IsEmpty()) {
        std::string codigo = cdsGet_Data->FieldByName("CD_BAIRRO").AsString();
        cdsGet_Data->Close();
        return codigo;
    }
    cdsGet_Data->Close();
    if (!Cadastrar) return {};
    std::string codigo = NovoBairro(Nome, Municipio);
    try {
        // A save that failed (rolled back) must not hand out the code of a district that is not there.
        if (SalvarDados(*this, {cdsBairro}) != 0) return {};
        // The code is read after the save from a copy of cdsBairro, whose first row is the new one
        // because NovoBairro started from an empty set.
        cdsRetorno->Close();
        cdsRetorno->SetData(cdsBairro->Data());
        cdsRetorno->First();
        codigo = cdsRetorno->FieldByName("CD_BAIRRO").AsString();
        cdsRetorno->Close();
    } catch (const std::exception& e) {
        spdlog::warn("Bairro {} não cadastrado: {}", Nome, fw::data::fb::ErrorText(e));
        return {};
    }
    return codigo;
}

// Posts the new row in cdsBairro only; nothing reaches the database until the caller saves that
// dataset. Reloading cdsBairro first also drops a row left pending by an earlier failed save.
std::string Tdm::NovoBairro(std::string_view Nome, std::string_view Municipio) {
    // The empty result gives cdsBairro the district statements' columns.
    cdsGet_Data->Close();
    cdsGet_Data->Params().Clear();
    cdsGet_Data->SetCommandText(Classe<TRegiao>().Get_SQL(TipoBanco, 1));
    cdsGet_Data->Open();
    cdsBairro->Close();
    cdsBairro->SetData(cdsGet_Data->Data());
    cdsGet_Data->Close();
    cdsBairro->Append();  // OnNewRecord draws CD_BAIRRO
    cdsBairro->FieldByName("DESCRICAO").SetAsString(std::string(Nome));
    cdsBairro->FieldByName("CD_MUNICIPIO").SetAsString(std::string(Municipio));
    cdsBairro->Post();
    return cdsBairro->FieldByName("CD_BAIRRO").AsString();
}

// Checks the current row of `cdsRequired_Fields` against the columns listed for the table and
// stops at the first one not filled, so one message at most is shown. A table with no listed
// columns passes. The list sits in cdsRetorno, which RetornaBairro also uses, so whatever that
// held is replaced.
bool Tdm::CamposObrigatorios(std::string_view Tabela, ClientDataSet& cdsRequired_Fields) {
    cdsGet_Data->Close();
    cdsGet_Data->Params().Clear();
    cdsGet_Data->SetCommandText("SELECT * FROM CAMPOS_OBRIGATORIOS WHERE TABELA = :TABELA");
    cdsGet_Data->Params().Set("TABELA", Value(std::string(Tabela)));
    cdsGet_Data->OpenSetDataTo(*cdsRetorno);
    bool ok = true;
    for (cdsRetorno->First(); !cdsRetorno->Eof(); cdsRetorno->Next()) {
        const std::string campo = Apara(cdsRetorno->FieldByName("CAMPO").AsString());
        const fw::data::Field* f = cdsRequired_Fields.FindField(campo);
        // A listed column the dataset does not carry is logged and passed over: the user could not
        // fill it there.
        if (!f) {
            spdlog::warn("Campo obrigatório {} de {} ausente do conjunto de dados {}", campo, Tabela,
                         cdsRequired_Fields.Name());
            continue;
        }
        // Blanks alone count as not filled, just as null does.
        if (!f->IsNull() && !Apara(f->AsString()).empty()) continue;
        // With no handler set the result is still false, only without a message.
        if (MostraMensagem)
            MostraMensagem("O Campo [ " + cdsRetorno->FieldByName("DESCRICAO").AsString() + " ] é obrigatório!", 2);
        ok = false;
        break;
    }
    cdsRetorno->Close();
    return ok;
}

// True also when there is nothing to check: no digit in the postcode, or ImportouCEP not set.
bool Tdm::Validar_CEP(std::string_view CEP) {
    const std::string cep = Digitos(CEP);
    if (cep.empty() || !ImportouCEP) return true;
    return TemLinha(*cdsAux2, "SELECT * FROM CEP WHERE CD_CEP = :CEP ", {{"CEP", cep}});
}

bool Tdm::Validar_CEP_Municipio(std::string_view CEP, std::string_view IBGE) {
    const std::string cep = Digitos(CEP);
    if (cep.empty() || Digitos(IBGE).empty() || !ImportouCEP) return true;
    // Only the first six characters are looked up: "3550308" is searched as "355030".
    const std::string ibge = Apara(IBGE).substr(0, 6);
    return TemLinha(*cdsAux2, "SELECT * FROM CEP WHERE CD_CEP = :CEP AND CD_MUNICIPIO = :IBGE",
                    {{"CEP", cep}, {"IBGE", ibge}});
}

}  // namespace tolv
