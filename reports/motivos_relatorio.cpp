/*
 * Turns load statuses and print exceptions into user sentences, with no state and no logging of
 * its own.
 */
#include "reports/motivos_relatorio.h"

#include "framework/report/renderer.h"

namespace tolv {

namespace rep = fw::report;

std::string MotivoLayout(const rep::LoadResult& r) {
    switch (r.status) {
    // A successful load gives an empty string, so callers can't treat every result as a failure
    // text.
    case rep::LoadStatus::Ok: return {};
    case rep::LoadStatus::Foreign: return "O conteúdo não está no formato de layout deste sistema.";
    case rep::LoadStatus::Corrupt: return "O layout está incompleto ou tem um valor inválido.";
    case rep::LoadStatus::NewerVersion: return "O layout foi feito por uma versão mais nova do sistema.";
    }
    // Reached only by a status outside the cases above; with no default label, the compiler can
    // warn when a new enumerator is left out.
    return "O layout não pôde ser lido.";
}

std::string MotivoImpressao(const std::exception& e) {
    // The pointer form of the cast yields null for other exception types instead of throwing.
    const auto* r = dynamic_cast<const rep::RenderError*>(&e);
    if (!r) return "Ocorreu um erro interno ao montar o relatório.";
    switch (r->kind()) {
    case rep::RenderError::Kind::UnboundPipeline:
        // The subject is the pipeline's name: for "Lista" the sentence starts: O layout usa a
        // fonte de dados "Lista".
        return "O layout usa a fonte de dados \"" + r->subject() + "\", que este relatório não oferece.";
    case rep::RenderError::Kind::SubReportWithoutPipeline:
        return "O sub-relatório \"" + r->subject() + "\" do layout não tem fonte de dados.";
    case rep::RenderError::Kind::PageSmallerThanMargins: return "A página do layout é menor que as suas margens.";
    case rep::RenderError::Kind::CannotWrite: return "Não foi possível gravar o documento no servidor.";
    }
    return "Ocorreu um erro interno ao montar o relatório.";
}

}  // namespace tolv
