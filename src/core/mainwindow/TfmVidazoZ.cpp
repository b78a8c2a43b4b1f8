#include "mainwindow/TfmVidazoZ.h"

namespace quillon {

TfmVidazoZ::TfmVidazoZ(TPlatformServices services)
    : lists(services.locale, flags),
      engine(flags, lists, services.processOps, services.locale,
             TProcessEngineViews{tbRookieExpoeriencedExpert, cbOnlyBoostAndProtect, lblMostMem,
                                 lblMostCPUNeeded, TrayIcon1}),
      services_(services) {
    lblMostMem.Text = kMostMemPendingText;
    lblMostCPUNeeded.Text = kMostCPUPendingText;
}

}  // namespace quillon
