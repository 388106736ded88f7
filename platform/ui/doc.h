// Documents and single-document templates.
#pragma once
#include "platform/ui/cmdtarget.h"
#include "platform/base/collections.h"
#include "platform/base/str.h"
#include <vector>

class CView;
class CFrameWnd;
class CDocTemplate;
class CArchive;

// Holds a program's data and the list of views showing it. The base versions of Serialize and
// DeleteContents do nothing; a derived class overrides them to store and to empty its own data.
class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument();
    ~CDocument() override;

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(LPCTSTR lpszTitle);
    const CString& GetPathName() const { return m_strPathName; }
    virtual void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE);
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    virtual BOOL IsModified() { return m_bModified; }
    // Virtual like IsModified, so a derived class that tracks changes elsewhere should override
    // both, since opening and closing rely on them agreeing.
    virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

    void AddView(CView* pView);
    void RemoveView(CView* pView);
    // Walk the views by starting here and calling GetNextView until the position is null.
    // Positions are indexes, so adding or removing views during the walk shifts them.
    POSITION GetFirstViewPosition() const;
    CView* GetNextView(POSITION& rPosition) const;
    void UpdateAllViews(CView* pSender, LPARAM lHint = 0, CObject* pHint = nullptr);
    virtual void OnChangedViewList();

    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(LPCTSTR lpszPathName);
    virtual BOOL OnSaveDocument(LPCTSTR lpszPathName);
    // May delete the document, and may also return with it still open when a frame refuses to go.
    virtual void OnCloseDocument();
    virtual void DeleteContents();
    // Asks "Save changes to ...?" when modified; FALSE when the user cancels.
    virtual BOOL SaveModified();
    virtual BOOL CanCloseFrame(CFrameWnd* pFrame);
    // A null or empty path asks the user for one.
    virtual BOOL DoSave(LPCTSTR lpszPathName, BOOL bReplace = TRUE);
    virtual BOOL DoFileSave();
    void Serialize(CArchive& ar) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    CString m_strTitle;
    CString m_strPathName;
    // The safe writer's flags of the save under way (platform/base/
    // safefile.h): a path chosen in DoSave's dialog is written as
    // CSafeFile::userChosen, so the program's own files are refused there.
    UINT m_nSaveFlags = 0;
    // Set and cleared by the template's AddDocument and RemoveDocument; null for a document
    // outside any template.
    CDocTemplate* m_pDocTemplate = nullptr;
    BOOL m_bModified = FALSE;
    // When TRUE, the document deletes itself once its last view is gone, so it must then have been
    // allocated with new.
    BOOL m_bAutoDelete = TRUE;
    // Set when a new document is opened without being made visible.
    BOOL m_bEmbedded = FALSE;

protected:
    afx_msg void OnFileSave();
    afx_msg void OnFileSaveAs();
    afx_msg void OnFileClose();
    // The views are not owned. Each one listed has its m_pDocument set to this document, which
    // AddView and RemoveView keep in step.
    std::vector<CView*> m_viewList;
    DECLARE_MESSAGE_MAP()
    friend class CDocTemplate;
};

struct CCreateContext;

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    // The order is that of the line-feed separated entries in the resource string; inserting a
    // value in the middle would shift every later lookup.
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
    CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);
    ~CDocTemplate() override;

    virtual BOOL GetDocString(CString& rString, DocStringIndex index) const;
    virtual CDocument* CreateNewDocument();
    virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
    virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
    virtual void AddDocument(CDocument* pDoc);
    virtual void RemoveDocument(CDocument* pDoc);
    // A derived template supplies the walk over its documents, and SaveAllModified and
    // CloseAllDocuments are built on it.
    virtual POSITION GetFirstDocPosition() const = 0;
    virtual CDocument* GetNextDoc(POSITION& rPos) const = 0;
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
    virtual void SetDefaultTitle(CDocument* pDocument) = 0;
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL bEndSession);
    virtual void LoadTemplate();

    // One number serves both the document strings and the frame's resources in LoadFrame.
    UINT m_nIDResource;
    // The class must yield a CDocument when created at run time; otherwise CreateNewDocument
    // returns null.
    CRuntimeClass* m_pDocClass;
    CRuntimeClass* m_pFrameClass;
    CRuntimeClass* m_pViewClass;
    CString m_strDocStrings;
};

class CSingleDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CSingleDocTemplate)
public:
    CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                       CRuntimeClass* pViewClass);
    ~CSingleDocTemplate() override;
    void AddDocument(CDocument* pDoc) override;
    void RemoveDocument(CDocument* pDoc) override;
    POSITION GetFirstDocPosition() const override;
    CDocument* GetNextDoc(POSITION& rPos) const override;
    CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
    void SetDefaultTitle(CDocument* pDocument) override;
    // Null while no document is open. It is cleared through RemoveDocument when the document is
    // destroyed.
    CDocument* m_pOnlyDoc = nullptr;
};
