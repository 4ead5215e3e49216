#pragma once
// The user list as a report: the users and profiles a statement selects,
// under the municipality header, printed from the stored default layout of
// the origin "LIS_USUARIOS" or, when there is none, from its own design. The
// statement comes whole from the caller (the users window's last search,
// its values written in as quoted literals).

#include <string>

#include "framework/data/client_dataset.h"
#include "framework/report/dataset_pipeline.h"
#include "framework/report/report.h"

namespace tolv {

class Tdm;

inline constexpr const char* kOrigemUsuarios = "LIS_USUARIOS";

//! What a report data module of the family receives.
struct pParamsSrvRep {
    Tdm* _ConKVB = nullptr;  //!< the session's data module: its main, report and photo connections
    int _Unidade = 0;
    int _Municipio = 0;
    std::string _Titulo;
};

struct pdmusuarios {
    pParamsSrvRep pGeral;
    std::string _SQL;
};

class Tdmr_usuarios {
public:
    explicit Tdmr_usuarios(const pdmusuarios& vParams);

    //! Reads the header and the users; with none, "Não há dados para imprimir."
    //! and false.
    bool CarregaDados();
    //! Prints the users with the stored default layout (or the design).
    void Imprimir();

    fw::data::ClientDataSet qrRel{"qrRel"};
    fw::data::ClientDataSet qrCab{"qrCab"};
    fw::report::DataSetPipeline ppRel{qrRel};  //!< "Rel"
    fw::report::DataSetPipeline ppCab{qrCab};  //!< "Cab"
    fw::report::Report repUsuarios;

private:
    pdmusuarios Params;
};

//! The design-time layout of the user list.
fw::report::Layout DesenhoUsuarios();

}  // namespace tolv
