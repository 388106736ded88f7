// The installation's list of news server names, in "newsfeed.dat" in the
// base directory. Its first entry is the default server of new newsgroup
// sources; an empty list falls back to the installation's news server.
#pragma once
#include "core/basedata.h"
#include "platform/base/collections.h"

class CNewsServersData : public CBaseData {
    DECLARE_SERIAL(CNewsServersData)
public:
    CNewsServersData() = default;

    void Serialize(CArchive& ar) override;
    BOOL SetDefaults() override;
    LONG GetVersion() const override { return 1; }

    // A missing or damaged file gives an empty list (a damaged one is kept
    // aside); then the installation's server is appended when it is set.
    void Load();
    // FALSE when the file could not be written; the old file then stays and
    // the user is told, naming it.
    BOOL Save();
    // The file in the base directory; a test may set another.
    CString GetFilePath() const;
    void SetFilePath(const CString& strPath) { m_strPath = strPath; }

    CStringArray m_servers;

private:
    void AppendInstallationServer();
    CString m_strPath;
};
