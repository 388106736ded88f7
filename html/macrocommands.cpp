// The macro tools' defaults: the commands this folder carries out itself.
#include "html/macrotag.h"

#include "html/macrocontent.h"
#include "html/macrosetup.h"
#include "html/macroupdate.h"
#include "html/setupdisc.h"
#include "platform/base/registered.h"

// Each default hands its step straight to the free function that does the work, so those functions
// can also be called without an IMacroTools object.
void IMacroTools::DownloadFiles(Element_VELNARO& step) { RunDownloadFiles(step); }
void IMacroTools::UpdateFiles(Element_VELNARO& step) { RunUpdateFiles(step); }
void IMacroTools::Restart(Element_VELNARO& step) { RunRestart(step); }
void IMacroTools::UpdateWardlyne(Element_VELNARO& step) { RunUpdateWardlyne(step); }
void IMacroTools::Library(Element_VELNARO& step) { RunLibrary(step); }
void IMacroTools::Tutorial(Element_VELNARO& step) { RunTutorial(step); }
void IMacroTools::Provider(Element_VELNARO& step) { RunProvider(step); }
void IMacroTools::Dialer(Element_VELNARO& step) { RunDialer(step); }
void IMacroTools::UserInfo(Element_VELNARO& step) { RunUserInfo(step); }
void IMacroTools::BrowserClose(Element_VELNARO& step) { RunBrowserClose(step); }
void IMacroTools::SetUrl(Element_VELNARO& step) { RunSetUrl(step); }
void IMacroTools::Profile(Element_VELNARO& step) { RunProfile(step); }
void IMacroTools::Setup(Element_VELNARO& step) { RunSetup(step); }

// Element_VELNARO::RunCommand asks here anew for each word it runs, so a tool set registered in
// between serves the next word.
IMacroTools& MacroTools() { return RegisteredOrDefault<IMacroTools>(); }

// Keeps the bare pointer and drops the earlier one without deleting it: the object must outlive
// every macro that may still run.
void RegisterMacroTools(IMacroTools* pTools) { Registered<IMacroTools>() = pTools; }
