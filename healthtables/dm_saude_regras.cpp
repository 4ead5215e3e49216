// Record rules of the wider system's client datasets: placeholder keys and
// defaults of new records, the user and unit of a change, the patient's
// family-health and plan checks, the continuous-use item key and the
// prescription items' counter.

#include <fmt/format.h>

#include "common/fonetica.h"
#include "framework/data/errors.h"
#include "healthtables/classes_faturamento.h"
#include "healthtables/classes_profissional.h"
#include "healthtables/dm_saude.h"

namespace tolv {

using fw::data::ClientDataSet;
using fw::data::DataPacket;
using fw::data::DataSetState;
using fw::data::Field;
using fw::data::Params;
using fw::data::Value;

namespace {

constexpr int kInformacao = 2;

// A dataset without the field is passed over silently, so a rule can name a column that a given
// query doesn't bring.
void Poe(ClientDataSet& ds, std::string_view campo, const Value& v) {
    if (Field* f = ds.FindField(campo)) f->SetValue(v);
}

// Strips every byte up to the space at both ends, control characters included. The unsigned cast
// matters: where char is signed, accented letters would compare as negative and be cut off as
// blanks.
std::string Apara(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
    return std::string(text.substr(b, e - b));
}

// A missing field and a null one both read as empty text, so callers test only for empty.
std::string TextoDe(const ClientDataSet& ds, std::string_view campo) {
    const Field* f = ds.FindField(campo);
    return f && !f->IsNull() ? f->AsString() : std::string();
}

//! A code written with `digitos` digits, when it is a whole number.
bool Formata(Field& f, int digitos) {
    // Only empty text gives false. Text that isn't wholly a number, such as "12a", or one too
    // large to convert, returns true and stays as typed.
    const std::string t = Apara(f.IsNull() ? std::string() : f.AsString());
    if (t.empty()) return false;
    try {
        size_t usados = 0;
        const long long n = std::stoll(t, &usados);
        if (usados != t.size()) return true;
        // The width comes from the second argument: 5 with four digits becomes "0005". It is a
        // minimum, so a longer number is never shortened.
        f.SetAsString(fmt::format("{:0{}d}", n, digitos));
    } catch (const std::exception&) {
    }
    return true;
}

}  // namespace

// Installs the event handlers on the datasets. The local lambdas are captured by value because
// they must outlive this call, while the user and unit they return are read anew at each event.
// Handlers also hold this object, so it has to live as long as they can fire.
void TdmSaude::RegrasDosDados() {
    auto usuario = [this]() -> Value {
        try {
            // A code that doesn't convert, or isn't above zero, ends as a null user rather than an
            // error.
            const long long n = std::stoll(dm.uMM.US_CODIGO);
            if (n > 0) return Value(static_cast<int64_t>(n));
        } catch (const std::exception&) {
        }
        return Value();
    };
    auto unidadeAtual = [this]() -> Value {
        // Null when the unit dataset is closed or lacks the field.
        return dm.cdsUA()->Active() && dm.cdsUA()->FindField("CD_UNIDADE") ? dm.cdsUA()->FieldByName("CD_UNIDADE").Value()
                                                                        : Value();
    };
    // The returned handler keeps only the pointer to the field name, so pass string literals,
    // which stay valid for the whole run.
    auto zero = [](const char* campo) { return [campo](ClientDataSet& ds) { Poe(ds, campo, Value(int64_t{0})); }; };

    // Patients and floating citizens.
    cdsPaciente->OnNewRecord = [usuario](ClientDataSet& ds) {
        // Read once, so that both date fields carry the same instant.
        const auto agora = fw::data::Timestamp::Now();
        Poe(ds, "NMATRICULA", Value(int64_t{0}));
        Poe(ds, "DATAMATRICULA", Value(agora));
        Poe(ds, "DT_ALTEROU", Value(agora));
        Poe(ds, "USUARIO_ALTEROU", usuario());
        Poe(ds, "ATIVO", Value("T"));
        Poe(ds, "ESUS_SITUACAO", Value("S"));
        Poe(ds, "FLG_FLUTUANTE", Value("F"));
    };
    cdsFlutuante->OnNewRecord = [usuario](ClientDataSet& ds) {
        const auto agora = fw::data::Timestamp::Now();
        Poe(ds, "NMATRICULA", Value(int64_t{0}));
        Poe(ds, "DATAMATRICULA", Value(agora));
        Poe(ds, "DT_ALTEROU", Value(agora));
        Poe(ds, "USUARIO_ALTEROU", usuario());
        Poe(ds, "ATIVO", Value("T"));
        Poe(ds, "FLG_FLUTUANTE", Value("T"));
    };
    // Stamped as soon as editing starts, not at post. PacienteAntesDeGravar depends on this: for
    // an edited patient it takes the unit to check from CD_UNIDADE_ALTEROU.
    auto alterou = [usuario, unidadeAtual](ClientDataSet& ds) {
        Poe(ds, "USUARIO_ALTEROU", usuario());
        Poe(ds, "CD_UNIDADE_ALTEROU", unidadeAtual());
    };
    cdsPaciente->AfterEdit = alterou;
    cdsFlutuante->AfterEdit = alterou;
    cdsPaciente->BeforePost = [this](ClientDataSet& ds) { PacienteAntesDeGravar(ds); };
    cdsFlutuante->BeforePost = [](ClientDataSet& ds) {
        if (ds.State() == DataSetState::Edit) {
            Poe(ds, "DT_ALTEROU", Value(fw::data::Timestamp::Now().date));
            // Set again at every edited post, so editing through this dataset can't turn the
            // record into a non-floating one.
            Poe(ds, "FLG_FLUTUANTE", Value("T"));
        }
        // Outside the edit test, so inserts get the phonetic name too.
        Poe(ds, "NOME_FONETICO", Value(GeraFonetica(TextoDe(ds, "NOME"), false)));
    };
    cdsPacUni->OnNewRecord = [this, unidadeAtual](ClientDataSet& ds) {
        if (cdsPaciente->Active()) Poe(ds, "NMATRICULA", cdsPaciente->FieldByName("NMATRICULA").Value());
        Poe(ds, "CD_UNIDADE", unidadeAtual());
    };
    cdsPacFot->OnNewRecord = zero("NMATRICULA");
    // A continuous-use item is keyed by its product or medicine code.
    cdsPacUso->BeforePost = [](ClientDataSet& ds) {
        const std::string cadpro = Apara(TextoDe(ds, "CADPRO")), medicamento = Apara(TextoDe(ds, "CD_MEDICAMENTO"));
        // With neither code there is nothing to build the key from, so the post is stopped.
        if (cadpro.empty() && medicamento.empty()) fw::data::Abort();
        std::string chave;
        for (char c : cadpro)
            if (c >= '0' && c <= '9') chave += c;
        // Only the digits of CADPRO enter the key, while the medicine code goes in as trimmed:
        // CADPRO "12.34-5" with no medicine gives "12345". When both are filled, they are joined
        // in that order.
        Poe(ds, "CD_ITEM", Value(chave + medicamento));
    };
    cdsFamilia->BeforePost = [](ClientDataSet& ds) {
        if (ds.State() == DataSetState::Edit) Poe(ds, "DT_ATUALIZACAO", Value(fw::data::Timestamp::Now().date));
    };

    // Professionals and registries.
    cdsEntidade->OnNewRecord = zero("CONT");
    cdsProfissional->OnNewRecord = [](ClientDataSet& ds) { Poe(ds, "FLG_ATIVO", Value("T")); };
    cdsProfUni->OnNewRecord = [this](ClientDataSet& ds) {
        if (cdsProfissional->Active()) Poe(ds, "CD_MEDICO", cdsProfissional->FieldByName("CD_MEDICO").Value());
    };
    cdsFornecedor->OnNewRecord = zero("CODIF");
    cdsOutMed->OnNewRecord = zero("CD_MEDICAMENTO");
    cdsCampo->OnNewRecord = zero("ID_CAMPO");
    cdsChamadas->OnNewRecord = zero("CD_CHAMADA");
    cdsMPre->OnNewRecord = zero("CD_PRESCRICAO_MODELO");
    cdsQuest->AfterOpen = [](ClientDataSet& ds) {
        // Tag 99 is a mode set from outside that must survive opening; in it, new records don't
        // get the placeholder key below. Other tags go back to 0.
        if (ds.Tag() != 99) ds.SetTag(0);
    };
    cdsQuest->OnNewRecord = [](ClientDataSet& ds) {
        if (ds.Tag() != 99) Poe(ds, "CD_QUESTIONARIO", Value(int64_t{0}));
    };
    cdsRecEnv->OnNewRecord = [](ClientDataSet& ds) {
        // Date and time are split from one reading, so they can't fall on two sides of midnight.
        const auto agora = fw::data::Timestamp::Now();
        Poe(ds, "ID_RECADO", Value(int64_t{0}));
        for (const char* f : {"FLG_LIDO", "FLG_EXCLUIDO_ORIGEM", "FLG_EXCLUIDO_DESTINO"}) Poe(ds, f, Value("N"));
        Poe(ds, "DATA", Value(agora.date));
        Poe(ds, "HORA", Value(agora.time));
    };
    cdsNotifica->OnNewRecord = [this](ClientDataSet& ds) {
        Poe(ds, "CD_NOTIFICACAO", Value(int64_t{0}));
        Poe(ds, "CD_NOTIFICACAO", Value(std::to_string(GeraIdentificador(dm, "NOTIFICACAO"))));
    };

    // The prescription items number themselves: Tag holds the highest item.
    cdsItMPre->AfterOpen = [](ClientDataSet& ds) {
        ds.DisableControls();
        // The highest item is read from the last row, so the rows must come ordered by
        // CD_PRESCRICAO_ITEM. The controls are disabled so that the jump to the end and back
        // doesn't show.
        ds.Last();
        ds.SetTag(ds.IsEmpty() ? 0 : static_cast<int>(ds.FieldByName("CD_PRESCRICAO_ITEM").AsInteger()));
        ds.First();
        ds.EnableControls();
    };
    cdsItMPre->OnNewRecord = [this](ClientDataSet& ds) {
        if (cdsMPre->Active()) Poe(ds, "CD_PRESCRICAO_MODELO", cdsMPre->FieldByName("CD_PRESCRICAO_MODELO").Value());
        // Advanced before it is written: with 7 as the highest item, the new one gets 8 and Tag
        // stays at 8.
        ds.SetTag(ds.Tag() + 1);
        Poe(ds, "CD_PRESCRICAO_ITEM", Value(int64_t{ds.Tag()}));
    };
    auto devolveItem = [](ClientDataSet& ds) {
        const Field* f = ds.FindField("CD_PRESCRICAO_ITEM");
        // A number is given back only if it is the highest. With Tag 8, deleting item 8 lets the
        // next record take 8 again; deleting item 3 leaves a gap, because lowering Tag then would
        // repeat a number in use. It runs before the delete, while the row can still be read.
        if (f && !f->IsNull() && f->AsInteger() == ds.Tag()) ds.SetTag(ds.Tag() - 1);
    };
    cdsItMPre->BeforeCancel = devolveItem;
    cdsItMPre->BeforeDelete = devolveItem;

    // The single settings row; the units' family-health areas and the lotations.
    cdsInstituicao->OnNewRecord = [](ClientDataSet& ds) { Poe(ds, "CONT", Value(int64_t{1})); };
    cdsValidaPSF->OnNewRecord = [unidadeAtual](ClientDataSet& ds) { Poe(ds, "CD_UNIDADE", unidadeAtual()); };
    cdsValidaPSF->BeforePost = [](ClientDataSet& ds) {
        if (Field* f = ds.FindField("SEGMENTO")) Formata(*f, 2);
        if (Field* f = ds.FindField("AREA")) Formata(*f, 4);
    };
    cdsProfEspec->OnNewRecord = [this](ClientDataSet& ds) {
        if (cdsProfissional->Active()) Poe(ds, "CD_MEDICO", cdsProfissional->FieldByName("CD_MEDICO").Value());
    };
    cdsProfEspec->BeforePost = [this](ClientDataSet& ds) { LotacaoAntesDeGravar(ds); };
}

// The order matters: required fields first, then the codes are normalised, and only then are area
// and microarea compared with what is stored, so that "5" and "0005" count as the same area.
void TdmSaude::LotacaoAntesDeGravar(ClientDataSet& ds) {
    auto recusa = [this](const char* texto) {
        if (dm.MostraMensagem) dm.MostraMensagem(texto, kInformacao);
        // The professional and his lotation stay in edit.
        if (cdsProfissional->Active()) cdsProfissional->Edit();
        // The checks below count on this not returning: after a refusal for a missing area, the
        // code goes on to use the area field.
        fw::data::Abort();
    };
    if (Apara(TextoDe(ds, "CD_UNIDADE")).empty()) recusa("É obrigatório informar uma unidade!");
    if (Apara(TextoDe(ds, "CD_ESPEC")).empty()) recusa("É obrigatório informar uma especialidade!");
    // Codes written with their digits; a code that is no number is emptied.
    auto normaliza = [](Field* f, int digitos) {
        if (!f || f->IsNull()) return;
        const std::string t = Apara(f->AsString());
        size_t usados = 0;
        try {
            const long long n = std::stoll(t, &usados);
            // The whole text must be numeric. For INE, "12" becomes "0000000012", while "12a"
            // stops after two of its three characters and falls through to the clearing below,
            // unlike Formata, which keeps such text.
            if (usados == t.size()) {
                f->SetAsString(fmt::format("{:0{}d}", n, digitos));
                return;
            }
        } catch (const std::exception&) {
        }
        f->Clear();
    };
    normaliza(ds.FindField("INE"), 10);
    normaliza(ds.FindField("AREA"), 4);
    Field* micro = ds.FindField("MICROAREA");
    // "FA" is an accepted microarea that isn't a number; without this exception it would be
    // cleared.
    if (micro && !micro->IsNull() && micro->AsString() != "FA") normaliza(micro, 2);
    // Tested after normalising, so a microarea that was just cleared also ends here and needs no
    // area.
    if (!micro || micro->IsNull()) return;
    Field* area = ds.FindField("AREA");
    // Takes the rows out as a packet before closing, so the shared dataset is free for the next
    // query.
    auto consulta = [this](const std::string& sql, const Params& p) {
        dm.cdsGet_Data->Close();
        dm.cdsGet_Data->SetCommandText(sql);
        dm.cdsGet_Data->Params() = p;
        dm.cdsGet_Data->Open();
        DataPacket r = dm.cdsGet_Data->ToPacket();
        dm.cdsGet_Data->Close();
        return r;
    };
    const Value unidade = ds.FieldByName("CD_UNIDADE").Value();
    // The unit's only area, when it has just one.
    if (area && area->IsNull()) {
        const DataPacket areas =
            consulta("SELECT AREA FROM CADUNI_PSF WHERE CD_UNIDADE = :CD_UNIDADE", {{"CD_UNIDADE", unidade}});
        // With no area or several there is no choice to make, so the field stays null and the
        // refusal below follows.
        if (areas.rows.size() == 1) area->SetValue(areas.rows[0][0]);
    }
    if (!area || area->IsNull()) recusa("É obrigatório informar a Área quando informada a Microárea!");
    // A nonzero Tag skips the search for another professional in the same area and microarea.
    if (ds.Tag() != 0) return;
    // The professional's own rows are left out, so saving a lotation again doesn't clash with
    // itself.
    const DataPacket outros = consulta(
        "SELECT * FROM UNIDADE_PROF_ESPEC WHERE CD_UNIDADE = :CD_UNIDADE AND AREA = :AREA AND MICROAREA = :MICROAREA "
        "AND CD_MEDICO <> :CD_MEDICO",
        {{"CD_UNIDADE", unidade},
         {"AREA", area->Value()},
         {"MICROAREA", micro->Value()},
         {"CD_MEDICO", Value(TextoDe(ds, "CD_MEDICO"))}});
    if (!outros.rows.empty()) recusa("Esta área/microárea já está vinculada à outro profissional! Verifique");
}

void TdmSaude::PacienteAntesDeGravar(ClientDataSet& ds) {
    const bool novo = ds.State() == DataSetState::Insert;
    // 1-2. Units with family-health areas demand all four codes or none.
    dm.cdsGet_Values->Close();
    dm.cdsGet_Values->SetCommandText(Classe<TCaduni_psf>().Get_SQL(TipoBanco, 2));
    // A patient without a unit has no areas to check against.
    const Field* unidade = ds.FindField(novo ? "CD_UNIDADE_ORIGEM" : "CD_UNIDADE_ALTEROU");
    Params porUnidade;
    porUnidade.Set("CD_UNIDADE", unidade ? unidade->Value() : Value());
    dm.cdsGet_Values->Params() = porUnidade;
    dm.cdsGet_Values->Open();
    // Only whether the unit has rows counts; their contents aren't compared with the patient's
    // codes.
    const bool temAreas = !dm.cdsGet_Values->IsEmpty();
    dm.cdsGet_Values->Close();
    if (temAreas) {
        struct Codigo {
            const char* campo;
            int digitos;
        } codigos[] = {{"SEGMENTO", 2}, {"AREA", 4}, {"MICROAREA", 2}, {"FAMILIA", 4}};
        int preenchidos = 0;
        for (const auto& c : codigos) {
            Field* f = ds.FindField(c.campo);
            if (!f) continue;
            const std::string t = Apara(f->IsNull() ? std::string() : f->AsString());
            if (t.empty()) continue;
            ++preenchidos;
            // Text that isn't a number stays and still counts as filled. For example "1", "5",
            // "FA" and "12" become "01", "0005", "FA" and "0012".
            if (!(std::string_view(c.campo) == "MICROAREA" && t == "FA")) Formata(*f, c.digitos);
        }
        // None or all four pass; one to three stop the post.
        if (preenchidos > 0 && preenchidos < 4) {
            if (dm.MostraMensagem)
                dm.MostraMensagem("Preencha todas as informações do PSF! (Segmento + Área + Micro Área + Família)",
                                  kInformacao);
            fw::data::Abort();
        }
    }
    // 3. Unit 0 is no unit.
    if (TextoDe(ds, "CD_UNIDADE_ORIGEM") == "0") Poe(ds, "CD_UNIDADE_ORIGEM", Value());
    // 4. A plan only with its agreement, and only one the agreement has.
    const std::string convenio = Apara(TextoDe(ds, "CD_CONVENIO")), plano = Apara(TextoDe(ds, "CD_PLANO"));
    if (!convenio.empty() && !plano.empty()) {
        dm.cdsGet_Values->Close();
        dm.cdsGet_Values->SetCommandText(Classe<TPlanos>().Get_SQL(TipoBanco, 3));
        dm.cdsGet_Values->Params() = {{"CD_CONVENIO", Value(convenio)}, {"CD_PLANO", Value(plano)}};
        dm.cdsGet_Values->Open();
        const bool existe = !dm.cdsGet_Values->IsEmpty();
        dm.cdsGet_Values->Close();
        // A plan the agreement doesn't have is dropped without a message, and the post goes on.
        if (!existe) Poe(ds, "CD_PLANO", Value());
    } else {
        // Also reached when only the agreement was removed, so its old plan doesn't stay behind.
        Poe(ds, "CD_PLANO", Value());
    }
    // 5-6. A change marks the record for revision; the phonetic name follows the name.
    if (ds.State() == DataSetState::Edit) {
        Poe(ds, "DT_ALTEROU", Value(fw::data::Timestamp::Now().date));
        Poe(ds, "FLG_REVISAO", Value("*"));
    }
    Poe(ds, "NOME_FONETICO", Value(GeraFonetica(TextoDe(ds, "NOME"), false)));
}

}  // namespace tolv
