#include "nettest.h"

#include "net/netbase.h"
#include "net/rasmanager.h"
#include "platform/module.h"
#include "platform/ras.h"
#include "platform/registry.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace nettest {

void NetTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    qputenv("XDG_CONFIG_HOME", (m_dir.path() + "/config").toUtf8());
    qputenv("VELNARO_HOME", m_dir.path().toUtf8());
    SetNetBaseDirectory(CString(m_dir.path().toUtf8().constData()));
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
    SetDialDialogRunner(nullptr);
    SetPhonebookEditorScript(nullptr);
    SetNetBaseDirectory(CString());
}

CString NetTest::Base() const { return CString((m_dir.path() + "/").toUtf8().constData()); }

std::string NetTest::Path(const char* pszName) const { return (m_dir.path() + "/" + pszName).toStdString(); }

}  // namespace nettest
