#pragma once
// The layout manager: the stored layouts of one report origin, listed by
// description. "Padrão" makes the chosen one the origin's only default,
// "Original" goes back to the screen's design-time layout; layouts are
// copied, renamed and deleted, exported as a layout package and imported
// back. There is no visual designer for our layout format: "Editar texto"
// shows a layout as its text to read and change, and "Visualizar" prints
// it with the screen's data into the preview.
//
// Every change is saved at once through SalvarDados on dm.cdsRelatorio,
// with the provider's audit row.

#include <filesystem>
#include <optional>
#include <string>

#include "framework/data/data_source.h"
#include "framework/report/report.h"
#include "framework/web/controls.h"

namespace tolv {

class TfrmRelatorios : public fw::web::Form {
public:
    explicit TfrmRelatorios(fw::web::Session& s);
    ~TfrmRelatorios() override;

    // Filled by the report object before the window is shown.
    fw::web::Form* _FormRelatorio = nullptr;      //!< the screen that owns the report
    std::string _Origem;                          //!< report origin
    fw::report::Report* _Relatorio = nullptr;     //!< the report whose layouts are managed
    fw::report::Report* _Original = nullptr;      //!< kept for the import's hooks (they stay bound)
    std::string _Nome;
    std::string _DescricaoRelatorio;              //!< title of exported packages
    std::string _Arq7z;                           //!< the uploaded package
    std::string _DestUpload;                      //!< the folder it was copied to

    fw::web::Panel* pnTopo;
    fw::web::Button* btnPadrao;
    fw::web::Button* btnOriginal;
    fw::web::MenuBar* btnOpcoes;
    fw::web::MenuItem* mnOpcoes;
    fw::web::MenuItem* SalvaremArquivo1;   //!< "Exportar layout para alterações"
    fw::web::MenuItem* CarregardeArquivo1; //!< "Importar layout alterado"
    fw::web::MenuItem* Renomeart1;
    fw::web::MenuItem* Copiar1;
    fw::web::MenuItem* Excluir1;
    fw::web::MenuItem* EditarTexto1;       //!< the layout as text
    fw::web::MenuItem* Visualizar1;        //!< printed with the screen's data
    fw::web::Label* lblSelecione;
    fw::web::DBGrid* dbgModelos;
    fw::web::Panel* pnRodape;
    fw::web::Button* btnSair;

    void UniFormShow();
    void btnPadraoClick();
    void btnOriginalClick();
    void btnSairClick();
    void SalvaremArquivo1Click();
    void CarregardeArquivo1Click();
    void Renomeart1Click();
    void Copiar1Click();
    void Excluir1Click();
    void EditarTexto1Click();
    void Visualizar1Click();

    //! Reloads the origin's layouts.
    void AtualizaLista();

private:
    //! The name a user gives in the prompt: nullopt when he gives up.
    std::optional<std::string> PedeNome(const std::string& rotulo, const std::string& invalido);
    bool ListaVazia() const;
    //! Tells why the selected layout could not be read; the detail goes to the log.
    void LayoutIlegivel(const fw::report::LoadResult& r);
    int Salva();
    //! GeraNomeLayout, its end replaced by a counter while the key is taken.
    std::string NomeLivre(const std::string& nome);
    //! Runs the upload dialog; the package received in the cache folder, or "".
    std::string RecebePacote();
    //! Why an uploaded package is refused before it is unpacked: too big,
    //! unreadable, a member in a folder or not a plain file, too much once unpacked.
    std::optional<std::string> MotivoRecusa(const std::string& pacote);

    std::unique_ptr<fw::data::DataSource> dsRelatorio;
};

//! The key of a new layout: the name without accents, then the time of day
//! "SSNNHH" and the zero date "18991230", the first blank made "_", cut to 20
//! and upper-cased ("Visitas do mês" at 14:05:09: "VISITAS_DO MES090514").
std::string GeraNomeLayout(std::string_view nome, const fw::data::Time& agora);
//! Only the letters a to z are upper-cased; accented letters keep their case.
std::string MaiusculasAZ(std::string_view texto);

}  // namespace tolv
