#include "html/macrocommands.h"

#include "html/macrocontent.h"
#include "html/macrosetup.h"
#include "html/macroupdate.h"
#include "html/setupdisc.h"

MacroCommandFn BuiltInMacroCommand(int nWord)
{
    switch (nWord) {
    case MACRO_DOWNLOADFILES: return RunDownloadFiles;
    case MACRO_UPDATEFILES: return RunUpdateFiles;
    case MACRO_RESTART: return RunRestart;
    case MACRO_UPDATEWARDLYNE: return RunUpdateWardlyne;
    case MACRO_TUTORIAL: return RunTutorial;
    case MACRO_BROWSER: return RunBrowserClose;
    case MACRO_PROVIDER: return RunProvider;
    case MACRO_DIALER: return RunDialer;
    case MACRO_USERINFO: return RunUserInfo;
    case MACRO_PROFILE: return RunProfile;
    case MACRO_LIBRARY: return RunLibrary;
    case MACRO_SETURL: return RunSetUrl;
    case MACRO_SETUP: return RunSetup;
    default: return {};
    }
}
