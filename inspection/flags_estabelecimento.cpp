#include "inspection/flags_estabelecimento.h"

#include "core/valores_delta.h"
#include "framework/data/client_dataset.h"

namespace tolv {

namespace fb = fw::data::fb;
using fw::data::Value;

namespace {

// The highest complexity 1..3 among the activities (an activity whose code
// is missing from ZQ_TBCNAE counts for nothing), and how many activities
// require a licence (1) or a registration (2).
constexpr std::string_view kContagem =
    "SELECT MAX(CASE WHEN C.CN_COMPLE IN (1, 2, 3) THEN C.CN_COMPLE END), "
    "COUNT(CASE WHEN C.CN_LICFSN = 1 THEN 1 END), COUNT(CASE WHEN C.CN_LICFSN = 2 THEN 1 END) "
    "FROM ZQ_ESTAB_CNAE EC LEFT JOIN ZQ_TBCNAE C ON C.CN_CODIGO = EC.CD_CNAE "
    "WHERE EC.CD_ESTABELECIMENTO = :CD_ESTABELECIMENTO";

constexpr std::string_view kAtualiza =
    "UPDATE ZQ_ESTABELECIMENTO SET FLG_COMPLEXIDADE = :COMPLEXIDADE, FLG_LICENCA = :LICENCA, "
    "FLG_CADASTRO = :CADASTRO WHERE CD_ESTABELECIMENTO = :CD_ESTABELECIMENTO AND "
    "(FLG_COMPLEXIDADE IS DISTINCT FROM :COMPLEXIDADE OR FLG_LICENCA IS DISTINCT FROM :LICENCA OR "
    "FLG_CADASTRO IS DISTINCT FROM :CADASTRO)";

// Exemption of the whole table, written only where it changes. The last
// test adds nothing to the ones before it: it is the expression of the index
// IX_ZQ_ESTAB_ISENCAO, so that only the rows out of step are read instead of
// the whole table on every save.
#define TOLV_FORA_DE_PASSO \
    "IIF(FLG_ISENTO IS NOT DISTINCT FROM IIF(FLG_LICENCA IS NULL AND FLG_CADASTRO IS NULL, 'S', NULL), 0, 1) = 1"
constexpr std::string_view kIsenta =
    "UPDATE ZQ_ESTABELECIMENTO SET FLG_ISENTO = 'S' WHERE FLG_LICENCA IS NULL AND FLG_CADASTRO IS NULL "
    "AND FLG_ISENTO IS DISTINCT FROM 'S' AND " TOLV_FORA_DE_PASSO;
constexpr std::string_view kDesisenta =
    "UPDATE ZQ_ESTABELECIMENTO SET FLG_ISENTO = NULL WHERE (FLG_LICENCA IS NOT NULL OR FLG_CADASTRO IS NOT NULL) "
    "AND FLG_ISENTO IS NOT NULL AND " TOLV_FORA_DE_PASSO;
#undef TOLV_FORA_DE_PASSO

Value SimOuNulo(bool sim) { return sim ? Value(std::string("S")) : Value(); }

}  // namespace

FlagsEstabelecimento RecalculaFlagsEstabelecimento(fb::Attachment& att, fb::Transaction& tr,
                                                   int64_t CD_ESTABELECIMENTO) {
    const auto contagem = fb::Query(att, tr, kContagem, {{"CD_ESTABELECIMENTO", CD_ESTABELECIMENTO}});
    const auto& linha = contagem.rows.at(0);
    FlagsEstabelecimento flags;
    const int64_t maior = linha[0].IsNull() ? 0 : linha[0].AsInteger();
    flags.complexidade = maior == 3 ? 'A' : maior == 2 ? 'M' : maior == 1 ? 'B' : 'N';
    flags.licenca = linha[1].AsInteger() > 0;
    flags.cadastro = linha[2].AsInteger() > 0;
    flags.isento = !flags.licenca && !flags.cadastro;

    fb::Execute(att, tr, kAtualiza,
                {{"COMPLEXIDADE", std::string(1, flags.complexidade)},
                 {"LICENCA", SimOuNulo(flags.licenca)},
                 {"CADASTRO", SimOuNulo(flags.cadastro)},
                 {"CD_ESTABELECIMENTO", CD_ESTABELECIMENTO}});
    fb::Execute(att, tr, kIsenta);
    fb::Execute(att, tr, kDesisenta);
    return flags;
}

FlagsEstabelecimento RecalculaFlagsEstabelecimento(fb::Attachment& att, fb::Transaction& tr,
                                                   const fw::data::ClientDataSet& delta) {
    const Value chave = _NewOrOldValue(delta.FieldByName("CD_ESTABELECIMENTO"));
    return RecalculaFlagsEstabelecimento(att, tr, chave.AsInteger());
}

}  // namespace tolv
