/*
 * Shows the browser's camera in a small window and leaves one picture in the session's cache
 * folder. The capture handler writes the JPEG at the path Arquivo() gives and only after that ends
 * the form with mrOk, so a caller that gets mrOk can read the file there. Closing the camera
 * control ends it with mrCancel and writes nothing.
 */
#include "inspection/establishments/f_webcam.h"

#include <fstream>

#include "common/mensagens.h"
#include "common/prepara_formulario.h"

namespace tolv {

using namespace fw::web;

TfrmWebCam::TfrmWebCam(Session& s) : Form(s) {
    SetName("frmWebCam");
    SetCaption(" Capturar imagem usando WebCam");
    SetBounds(0, 0, 380, 340);
    SetBorderStyle(BorderStyle::Single);
    camWebCam = Add<Camera>();
    camWebCam->SetName("camWebCam");
    camWebCam->SetAlign(Align::Client);
    camWebCam->SetVideoWidth(320);
    camWebCam->SetVideoHeight(240);
    camWebCam->SetCaption("Tirar foto");
    camWebCam->SetNoVideoText("Vídeo não disponível.");
    camWebCam->OnCapture.Connect(this, &TfrmWebCam::camWebCamCapture);
    camWebCam->OnCloseApp.Connect(this, &TfrmWebCam::camWebCamCloseApp);
    OnShow.Connect(this, &TfrmWebCam::UniFormShow);
}

std::filesystem::path TfrmWebCam::Arquivo() { return GetSession().CacheFolder() / kArquivo; }

void TfrmWebCam::UniFormShow() { PreparaFormulario(*this, "", true); }

void TfrmWebCam::camWebCamCapture(const std::vector<uint8_t>& jpeg) {
    {
        // A new capture replaces the earlier one. The inner block destroys the stream before the
        // modal result is set, so the file is already closed when a caller opens it.
        std::ofstream out(Arquivo(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
        // Failing to open the file ends up here too. The form stays open, so another picture can
        // be taken.
        if (!out) {
            MostraMensagem("Não foi possível gravar a imagem capturada!", icErro);
            return;
        }
    }
    SetModalResult(mrOk);
}

void TfrmWebCam::camWebCamCloseApp() { SetModalResult(mrCancel); }

}  // namespace tolv
