#pragma once
// The seven report dialogs of the menu printed from the large data set.

namespace tolv::bench {

//! Prints each report's pages and time beside the ReportLab listing's time.
void RelatoriosGrandes(double reportlab_ms);

}  // namespace tolv::bench
