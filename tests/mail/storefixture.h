// A folder store in a temporary mailbox, with a user whose udf.ini the store
// reads, message makers and a check that every message still has its body.
#pragma once
#include "core/appservices.h"
#include "mail/folderstore.h"
#include "mail/folderview.h"
#include "mail/maildoc.h"
#include "mail/mailstore.h"
#include "mail/msgbody.h"
#include "mail/msgheader.h"
#include "platform/tempdir.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "resources/resources.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// The mail store's work with the disk's free space and the compression's
// steps under the test's control.
class CTestMailStore : public CMailStore {
public:
    uint64_t m_nFree = 0;  // 0: the real disk
    int m_nStopAfter = 0;  // the compression stops after this step
protected:
    uint64_t GetFreeDiskSpace() const override { return m_nFree ? m_nFree : CMailStore::GetFreeDiskSpace(); }
    BOOL OnCompressionStep(int nStep) override { return nStep != m_nStopAfter; }
};

// What the panes asked of the mail window.
class CRecordingMailWindow : public IMailWindow {
public:
    CDMFolderEntry* CreateFolder(CDMFolderEntry* pParent, const CString& strName) override
    {
        created.push_back(strName.str());
        CDMFolderEntry* pEntry = pStore->AddFolder(strName, pParent ? pParent->m_nFolderId : 0);
        pStore->Save();
        return pEntry;
    }
    void NotifyFoldersChanged() override { ++foldersChanged; }
    void RefreshMessageList() override { ++refreshed; }
    void ShowMessage(CMsgHeader* pHeader) override { shown.push_back(pHeader); }

    CDMFolder* pStore = nullptr;
    std::vector<std::string> created;
    std::vector<CMsgHeader*> shown;
    int foldersChanged = 0;
    int refreshed = 0;
};

class StoreFixture : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterVelnaroResources();
        m_mailbox = m_dir.path() + "/";
        m_user.m_strDirectory = (m_dir.path() + "/user/").c_str();
        std::filesystem::create_directories(m_dir.path() + "/user");
        RegisterUserServices(&m_user);
        m_store.SetMailboxDirectory(m_mailbox.c_str());
        m_store.SetRootName("joe@example.com");
        m_store.Load(FALSE);
        m_view.SetStore(&m_store);
        m_window.pStore = &m_store;
        m_view.SetMailWindow(&m_window);
        // The mail document owns the store's upkeep and tells the pane.
        m_doc.m_bAutoDelete = FALSE;
        auto pMail = std::make_unique<CTestMailStore>();
        m_pMail = pMail.get();
        m_doc.SetMailStore(std::move(pMail));
        m_doc.GetMailStore().SetFolders(&m_store);
        m_doc.SetMailWindow(&m_window);
        m_doc.AddView(&m_view);
    }
    void TearDown() override { RegisterUserServices(nullptr); }

    void WriteUdf(const std::string& text) { WriteAll(m_dir.path() + "/user/udf.ini", text); }
    CDMFolderEntry* Folder(int nId) { return m_store.FindFolder(nId); }

    // A message with its own id, sender and body, stored at the end of the
    // body file and put into the folder.
    CMsgHeader* Add(CDMFolderEntry* pFolder, const std::string& id, const std::string& body,
                    const std::string& from = "someone@example.com")
    {
        auto* pHeader = new CMsgHeader;
        pHeader->AddField("From", from.c_str());
        pHeader->AddField("Message-Id", id.c_str());
        pHeader->m_nState = CMsgHeader::stateNormal;
        EXPECT_TRUE(m_store.StoreBody(*pHeader, CString(body.data(), int(body.size()))));
        pHeader->m_strBodyText.Empty();
        pFolder->AddMessage(pHeader);
        m_bodies[id] = body;
        return pHeader;
    }
    static std::string IdOf(const CMsgHeader* pHeader)
    {
        const LPCTSTR psz = pHeader->GetField("Message-Id");
        return psz ? psz : "";
    }
    static std::string BodyOf(const CDMFolder& store, const CMsgHeader* pHeader)
    {
        CMsgBody body(store.GetBodyPath());
        CString out;
        body.ReadBody(pHeader->m_nBodyLength, pHeader->m_nBodyOffset, out);
        return out.str();
    }
    // Folder id -> the ids of its messages in order.
    static std::map<LONG, std::vector<std::string>> Layout(const CDMFolder& store)
    {
        std::map<LONG, std::vector<std::string>> layout;
        for (int f = 0; f < store.GetFolderCount(); ++f) {
            auto& ids = layout[store.GetFolderAt(f)->m_nFolderId];
            for (CMsgHeader* pHeader : store.GetFolderAt(f)->GetMessages())
                ids.push_back(IdOf(pHeader));
        }
        return layout;
    }
    // Every message of the store reads its own body, in memory and after a
    // load from disk (once the saves under way have ended), and the loaded
    // store has the same folders and messages.
    void ExpectBodiesIntact(const char* pszWhen)
    {
        SCOPED_TRACE(pszWhen);
        for (int f = 0; f < m_store.GetFolderCount(); ++f)
            for (CMsgHeader* pHeader : m_store.GetFolderAt(f)->GetMessages())
                ASSERT_EQ(BodyOf(m_store, pHeader), m_bodies.at(IdOf(pHeader))) << IdOf(pHeader);
        m_store.WaitForSaves();
        CDMFolder loaded;
        loaded.SetMailboxDirectory(m_mailbox.c_str());
        ASSERT_EQ(loaded.Load(FALSE), 1);
        EXPECT_EQ(Layout(loaded), Layout(m_store));
        for (int f = 0; f < loaded.GetFolderCount(); ++f)
            for (CMsgHeader* pHeader : loaded.GetFolderAt(f)->GetMessages())
                ASSERT_EQ(BodyOf(loaded, pHeader), m_bodies.at(IdOf(pHeader))) << IdOf(pHeader);
    }

    class CTestUser : public IUserServices {
    public:
        CString GetCurrentUserDirectory() override { return m_strDirectory; }
        CString m_strDirectory;
    } m_user;
    TempDir m_dir;
    std::string m_mailbox;
    CModalResponder m_responder;
    CDMFolder m_store;
    CMailDoc m_doc;
    CTestMailStore* m_pMail = nullptr;  // the document's
    CFolderView m_view;
    CRecordingMailWindow m_window;
    std::map<std::string, std::string> m_bodies;
};
