// The application object's tool windows (one of each), addresses and
// history, the scene list and scene switching.
#include "core/velnaroapp.h"
#include "resources/strings.h"
#include "resources/templates.h"

#include "core/alerts.h"
#include "core/appservices.h"
#include "core/cmdtargets.h"
#include "core/mainfrm.h"
#include "platform/base/archive.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/filesystem.h"
#include "platform/ui/frame.h"
#include "platform/ui/menu.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/view.h"
#include "platform/ui/wndtable.h"
#include "platform/base/damagedfile.h"

#include <algorithm>
#include <cstring>

namespace {
CDocument* NewDocumentOf(CDocTemplate* t)
{
    if (!t || !t->m_pDocClass)
        return nullptr;
    CObject* obj = t->m_pDocClass->CreateObject();
    auto* doc = dynamic_cast<CDocument*>(obj);
    if (!doc)
        delete obj;
    return doc;
}
}

// ---- tool windows ----

// A new document of the slot's template and its frame, both kept in the
// slot; nothing is kept when either cannot be made.
CDocTemplate* CVelnaroApp::CreateToolFrame(ToolSlot slot, UINT nTemplate)
{
    CDocTemplate* t = GetToolTemplate(nTemplate);
    if (!t || !t->m_pDocClass) {
        // No layer registered this tool's window.
        ShowNotAvailable();
        return nullptr;
    }
    CDocument* doc = NewDocumentOf(t);
    if (!doc)
        return nullptr;
    SetToolWindow(slot, doc, nullptr);
    CFrameWnd* frame = t->CreateNewFrame(doc, nullptr);
    if (!frame) {
        delete doc;
        SetToolWindow(slot, nullptr, nullptr);
        return nullptr;
    }
    SetToolWindow(slot, doc, frame);
    return t;
}

CFrameWnd* CVelnaroApp::OpenViewToolWindow(ToolSlot slot, UINT nTemplate)
{
    if (CFrameWnd* open = GetToolFrame(slot))
        return open;
    if (!CreateToolFrame(slot, nTemplate))
        return nullptr;
    CDocument* doc = m_pToolDoc[slot];
    POSITION pos = doc->GetFirstViewPosition();
    if (CView* view = pos ? doc->GetNextView(pos) : nullptr)
        m_pToolFrame[slot]->SetActiveView(view, TRUE);
    return m_pToolFrame[slot];
}

CFrameWnd* CVelnaroApp::OpenFileToolWindow(ToolSlot slot, UINT nTemplate, LPCTSTR lpszFile)
{
    if (CFrameWnd* open = GetToolFrame(slot))
        return open;
    CDocTemplate* t = CreateToolFrame(slot, nTemplate);
    if (!t)
        return nullptr;
    CDocument* doc = m_pToolDoc[slot];
    CFrameWnd* frame = m_pToolFrame[slot];
    t->InitialUpdateFrame(frame, doc, TRUE);
    t->AddDocument(doc);
    if (lpszFile && *lpszFile) {
        // The list's file is not what the window shows: the view gave the
        // title ("Not connected"), which stays.
        const CString strTitle = doc->GetTitle();
        if (IsRegularFile(lpszFile))
            OpenToolDocument(slot, nTemplate, frame, lpszFile, TRUE);
        else
            doc->SetPathName(lpszFile, FALSE);  // saving the list later creates the file
        if (m_pToolDoc[slot] == doc && !strTitle.IsEmpty())
            doc->SetTitle(strTitle);
    } else {
        // The document goes first: it lets go of its views, so the frame's
        // destruction leaves it alone.
        delete doc;
        if (IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
        SetToolWindow(slot, nullptr, nullptr);
    }
    return GetToolFrame(slot);
}

CFrameWnd* CVelnaroApp::OpenBrowserWindow() { return OpenViewToolWindow(toolBrowser, IDR_BROWSER); }
CFrameWnd* CVelnaroApp::OpenMailWindow() { return OpenViewToolWindow(toolMail, IDR_MAIL); }
CFrameWnd* CVelnaroApp::OpenFTPWindow(LPCTSTR lpszSiteFile)
{
    return OpenFileToolWindow(toolFTP, IDR_FTP, lpszSiteFile);
}
CFrameWnd* CVelnaroApp::OpenTelnetWindow(LPCTSTR lpszHostFile)
{
    return OpenFileToolWindow(toolTelnet, IDR_TELNET, lpszHostFile);
}

CDocument* CVelnaroApp::OpenToolDocument(ToolSlot slot, UINT nTemplate, CFrameWnd* pFrame, LPCTSTR lpszPath,
                                         BOOL bMakeVisible)
{
    CDocument* doc = GetToolDocument(slot);
    CDocTemplate* t = GetToolTemplate(nTemplate);
    if (doc && !doc->SaveModified())
        return nullptr;
    if (!doc || !t) {
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
        return nullptr;
    }
    if (lpszPath) {
        CWaitCursor wait;
        BOOL wasModified = doc->IsModified();
        doc->SetModifiedFlag(FALSE);
        if (!doc->OnOpenDocument(lpszPath)) {
            if (doc->IsModified()) {
                t->SetDefaultTitle(doc);
                doc->OnNewDocument();
            } else {
                doc->SetModifiedFlag(wasModified);
            }
            return nullptr;
        }
        doc->SetPathName(lpszPath);
    } else {
        t->SetDefaultTitle(doc);
        if (!bMakeVisible)
            doc->m_bEmbedded = TRUE;
        if (!doc->OnNewDocument())
            return nullptr;
    }
    if (pFrame)
        t->InitialUpdateFrame(pFrame, doc, bMakeVisible);
    return doc;
}

BOOL CVelnaroApp::CanCloseToolWindows() const
{
    for (int slot = 0; slot < toolCount; ++slot)
        if (CFrameWnd* pFrame = GetToolFrame(ToolSlot(slot)); pFrame && !CanCloseAtOnce(pFrame->m_hWnd))
            return FALSE;
    return TRUE;
}

int CVelnaroApp::CloseToolWindows()
{
    // Each window closes as by hand and may ask first; one kept open (the
    // user's No to its question) keeps the program and every window after
    // it. A live Telnet session is the leaving user's: it goes first.
    if (!CanCloseToolWindows())
        return 0;
    auto closes = [this](ToolSlot slot) {
        if (CFrameWnd* f = GetToolFrame(slot))
            CloseWindowAtOnce(f->m_hWnd);
        return GetToolFrame(slot) == nullptr;
    };
    if (!closes(toolTelnet) || !closes(toolBrowser))
        return 0;
    int answer = 1;
    if (GetToolFrame(toolMail)) {
        answer = MailServices().CloseMessageWindows();
        if (answer != 1)
            return answer;
        if (!closes(toolMail))
            return 0;
    }
    if (!closes(toolFTP))
        return 0;
    if (GetToolFrame(toolNews)) {
        answer = NewsServices().CloseMessageWindows();
        if (answer == 1 && !closes(toolNews))
            return 0;
    }
    return answer;
}

// ---- addresses and history ----

void CVelnaroApp::OpenURL(LPCTSTR lpszText)
{
    if (CFrameWnd* browser = OpenBrowserWindow())
        browser->ActivateFrame(-1);
    // The browser completes typed input and dispatches the address.
    BrowserServices().OpenURL(lpszText);
}

int CVelnaroApp::GoToNextLocation() { return BrowserServices().ShowHistoryEntry(1); }

int CVelnaroApp::GoToPreviousLocation() { return BrowserServices().ShowHistoryEntry(-1); }

void CVelnaroApp::ShowCurrentHistoryEntry() { BrowserServices().ShowHistoryEntry(0); }

// ---- templates ----

CDocTemplate* CVelnaroApp::GetToolTemplate(UINT nIDResource) const
{
    static const UINT ids[9] = {IDR_BROWSER,     IDR_TELNET,   IDR_FTP,          IDR_MAIL,     IDR_NEWS,
                                IDR_MAILCOMPOSE, IDR_MAILREAD, IDR_MAILCOMPOSE2, IDR_MAILREAD2};
    for (int i = 0; i < 9; ++i)
        if (ids[i] == nIDResource)
            return m_pTemplates[i];
    return nIDResource == IDR_SCENE ? m_pSceneTemplate : nullptr;
}

CDocTemplate* CVelnaroApp::GetDocTemplate(int nKind) const
{
    if (nKind == 0)
        return m_pSceneTemplate;
    if (nKind == 2)
        return m_pTemplates[0];
    POSITION pos = GetFirstDocTemplatePosition();
    return pos ? GetNextDocTemplate(pos) : nullptr;
}

// ---- the scene list ----

// The list file follows the run-time resource directory and the
// "loadscene=" name as they are at each use. Before start-up has made the
// directories (and after exit) the list stays where it was put.
CSceneList& CVelnaroApp::PlaceSceneList()
{
    if (m_pDirManager)
        m_sceneList.SetLocation(GetRTResDirectory(), g_strSceneListName);
    return m_sceneList;
}

BOOL CVelnaroApp::ReadSceneList() { return PlaceSceneList().Read(); }
// A list that cannot be written is told: the scenes the user saved would
// be missing from it at the next start.
void CVelnaroApp::WriteSceneList()
{
    CSceneList& list = PlaceSceneList();
    if (!list.Write())
        TellNotSaved("scene list", list.GetPath());
}
int CVelnaroApp::AddScene(const CString& file, const CString& name)
{
    const int nIndex = PlaceSceneList().Add(file, name);
    WriteSceneList();
    return nIndex;
}
void CVelnaroApp::UpdateScene(int index, const CString& file, const CString& name)
{
    if (PlaceSceneList().Update(index, file, name))
        WriteSceneList();
}

BOOL CVelnaroApp::IsSceneLayerRegistered() const
{
    return m_pSceneTemplate && m_pSceneTemplate->m_pDocClass &&
           m_pSceneTemplate->m_pDocClass != RUNTIME_CLASS(CSceneStandInDoc);
}

BOOL CVelnaroApp::LoadScenes()
{
    if (!IsSceneLayerRegistered())
        return m_pSceneTemplate && m_pSceneTemplate->OpenDocumentFile(nullptr) != nullptr;

    const BOOL opened = ReadSceneList();
    // An empty list is as good as none: without a scene there is no main window.
    if (opened && GetSceneCount() > 0) {
        ActivateScene(0);
    } else if (m_bEditMode) {
        OnFileNew();
    } else {
        AfxMessageBox(IDS_SCENES_NOT_LOADED);
    }
    return g_pMainFrame != nullptr;
}

void CVelnaroApp::ActivateScene(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetSceneCount())
        return;
    // Scene files are bare names in the run-time resource directory.
    CString path = PlaceSceneList().GetScenePath(nIndex);
    if (path.IsEmpty()) {
        AfxMessageBox(AFX_IDP_FAILED_TO_OPEN_DOC);
        return;
    }
    const int nPrevious = m_sceneList.m_nCurrent;
    m_sceneList.m_nCurrent = nIndex;
    // A damaged scene was kept aside by the document's reading: the
    // installation's copy of it takes its place.
    BOOL bOpened = OpenDocumentFile(path) != nullptr;
    if (!bOpened && !IsRegularFile(path) && RestoreInstalledCopy(path))
        bOpened = OpenDocumentFile(path) != nullptr;
    if (!bOpened) {
        // Refused at the save question, or unreadable: the scene shown stays,
        // and so do its number and its menu.
        m_sceneList.m_nCurrent = nPrevious;
        return;
    }

    CMainFrame* frame = g_pMainFrame;
    if (!frame)
        return;
    if (CMenu* menu = frame->GetMenu()) {
        menu->RemoveMenu(2, MF_BYPOSITION);
        delete m_pSceneMenu;
        m_pSceneMenu = new CMenu;
        UINT id = nIndex < 4 ? IDR_SCENEMENU_FIRST + UINT(nIndex) : IDR_SCENEMENU_FIRST;
        if (m_pSceneMenu->LoadMenu(id)) {
            if (CMenu* popup = m_pSceneMenu->GetSubMenu(0))
                menu->InsertMenu(2, MF_BYPOSITION | MF_POPUP, UINT_PTR(popup->GetSafeHmenu()),
                                 "&" + GetSceneTitle(nIndex));
        }
        frame->DrawMenuBar();
    }
    frame->ShowWindow(SW_SHOW);
}

// A scene that is a web page replaces the scene view by a browser view while
// it opens; the scene view is dropped here, afterwards.
CDocument* CVelnaroApp::OpenDocumentFile(LPCTSTR lpszFileName)
{
    m_pPrevViewOwner = nullptr;
    m_pReplacementDoc = nullptr;
    m_pPrevView = nullptr;
    CDocument* doc = CWinApp::OpenDocumentFile(lpszFileName);
    if (m_pPrevViewOwner && m_pPrevView) {
        CView* view = m_pPrevView;
        m_pPrevViewOwner->RemoveView(view);
        view->DestroyWindow();
    }
    CDocument* replacement = m_pReplacementDoc;
    m_pPrevViewOwner = nullptr;
    m_pReplacementDoc = nullptr;
    m_pPrevView = nullptr;
    return replacement ? replacement : doc;
}
