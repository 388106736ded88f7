/*
 * Gives each test its own temporary directory and points the environment variables and the
 * registry file at it, then puts the module, modem and phone-book editor settings back to their
 * starting state. TearDown repeats the main resets, so a call or an override does not reach the
 * next test.
 */
#include "nettest.h"

#include "net/netbase.h"
#include "net/rasmanager.h"
#include "platform/system/module.h"
#include "platform/system/ras.h"
#include "platform/base/registry.h"
#include "support/pump.h"
#include "support/moduleoverrides.h"
#include "support/registryfile.h"
#include "support/rasstandin.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace nettest {

void NetTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    qputenv("XDG_CONFIG_HOME", (m_dir.path() + "/config").toUtf8());
    qputenv("VELNARO_HOME", m_dir.path().toUtf8());
    SetRegistryFile((m_dir.path() + "/registry.dat").toUtf8().constData());
    ResetModuleOverrides();
    ResetRasStandIn();
    SetModemStepDelay(0);
    SetPhonebookEditorScript(nullptr);
}

void NetTest::TearDown()
{
    ResetRasStandIn();
    ResetModuleOverrides();
    SetPhonebookEditorScript(nullptr);
}

CString NetTest::Base() const { return CString((m_dir.path() + "/").toUtf8().constData()); }

std::string NetTest::Path(const char* pszName) const { return (m_dir.path() + "/" + pszName).toStdString(); }

void NetTest::AddEntry(const char* pszName, const char* pszNumber)
{
    EXPECT_EQ(CRasManager::CreateEntry(pszName, "", "", pszNumber, RASFP_Ppp, "", "", "", "", 0, ""), 0u);
}

void NetTest::ConnectEntry(const char* pszName)
{
    struct Events {
        // Passing a callback makes RasDial return at once instead of waiting for the call; its
        // events are not needed.
        static void Ignore(UINT, RASCONNSTATE, DWORD) {}
    };
    CRasManager m;
    RASDIALPARAMS p{};
    p.dwSize = sizeof p;
    std::strcpy(p.szEntryName, pszName);
    HRASCONN h = 0;
    ASSERT_EQ(g_ras.RasDial(nullptr, m.GetPhonebookPath(), &p, 0, reinterpret_cast<void*>(&Events::Ignore), &h), 0u);
    // RasDial has only started the call, so its status is polled until it reads connected. A
    // failure here ends only this helper, not the test that called it.
    ASSERT_TRUE(RunEventsUntil([&] {
        RASCONNSTATUS st{};
        st.dwSize = sizeof st;
        return g_ras.RasGetConnectStatus(h, &st) == 0 && st.rasconnstate == RASCS_Connected;
    }));
}

}  // namespace nettest
