#pragma once
// The per-process actions of the home page: the action menu pmGridProcesses opened by a right
// click in the process grid, the info panel hlblProtectAndIgnore, the action links of the two
// top-consumer labels, the web search and the help pages. Every way in ends in the same menu-item
// handlers, which act on the process id in the menu's tag (the window's pmGridProcesses.Tag).
// UI thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "mainwindow/TfmVidazoZ.h"
#include "platform/ProcessListMonitor.h"
#include "ui/Controls.h"
#include "ui/actions/ActionLinks.h"
#include "ui/actions/ActionMenu.h"
#include "ui/modes/Pages.h"

namespace quillon::ui {

// Which label a link was clicked in.
enum class TLinkSender { InfoPanel, MostMem, MostCPU };

class TGridActions {
public:
    // Not owned: both outlive this object.
    TGridActions(TfmVidazoZ& fm, TLabel& hlblProtectAndIgnore);
    TGridActions(const TGridActions&) = delete;
    TGridActions& operator=(const TGridActions&) = delete;

    TActionMenu menu;
    std::string WebSearchBase = kDefaultWebSearchBase;
    std::string HelpBase = kDefaultHelpBase;
    // Opens a page of the help installed beside the program ("einstellungen.html#..."); false
    // when there is none, and the online page opens instead. Empty: always online.
    std::function<bool(const std::string& page)> OpenLocalHelp;

    // ---- platform hooks (each may stay empty) ----
    // Shows the menu for grid cell (row, col), modal, and returns the name of the chosen item
    // ("" when the menu was dismissed). The menu's items are set before the call.
    std::function<std::string(int row, int col)> ShowMenu;
    // Opens an https address in the user's browser.
    std::function<void(const std::string& address)> OpenUrl;
    // Starts the virus check of process `pid`.
    std::function<void(std::uint32_t pid)> VirusCheck;
    std::function<void()> StopAppDetection;
    std::function<bool(const std::string& path)> FileExists;
    // The process-list monitor a top-consumer link asks for a process no longer in the table.
    const IProcessListMonitor* monitor = nullptr;

    // ---- the menu ----
    void gridProcessesRightClickCell(int row, int col);
    void pmGridProcessesPopup();
    void pmGridProcessesClose();
    // Runs item `name`'s action on the process in the menu's tag when the item is enabled.
    void ClickItem(std::string_view name);
    void miGoogleSucheClick();
    void miVirusCheckClick();

    // ---- info panel and links ----
    std::string BuildActionPanelHTML() const;
    void UpdateOnlyProtectControls(bool onlyProtect);
    void cbOnlyBoostAndProtectClick() { UpdateOnlyProtectControls(fm_.cbOnlyBoostAndProtect.Checked); }
    void hlblProtectAndIgnoreAnchorClick(TLinkSender sender, const std::string& anchor);
    std::string hlblProtectAndIgnoreAnchorHint(const std::string& anchor) const { return ActionLinkHint(anchor); }

    // ---- web search and help ----
    void OpenWebSearch(const std::string& name);
    void acHelpExecute(TQuillonMode page);

private:
    std::uint32_t PidOfRow(int row) const;
    bool InTable(std::uint32_t pid) const { return fm_.FindProcessIndex(pid) >= 0; }
    void TopConsumerLink(std::uint32_t pid, const std::string& anchor);
    void SelectCellWithText(const std::string& text);

    TfmVidazoZ& fm_;
    TLabel& panel_;
};

}  // namespace quillon::ui
