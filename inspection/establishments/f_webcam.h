#pragma once
// Takes one photograph with the browser's camera. Shown modally; modal
// result 1 means that "webcam.jpg" in the session's cache folder holds the
// new JPEG (each session has its own folder, so sessions never share it).

#include <filesystem>

#include "framework/web/controls.h"

namespace tolv {

class TfrmWebCam : public fw::web::Form {
public:
    static constexpr const char* kArquivo = "webcam.jpg";

    explicit TfrmWebCam(fw::web::Session& s);

    //! Where the capture lies.
    std::filesystem::path Arquivo();

    fw::web::Camera* camWebCam;

private:
    void UniFormShow();
    void camWebCamCapture(const std::vector<uint8_t>& jpeg);
    void camWebCamCloseApp();
};

}  // namespace tolv
