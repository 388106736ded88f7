// Document types and what the browser does with each.
#pragma once
#include "core/basedata.h"
#include "platform/base/collections.h"
#include "platform/base/str.h"

class CMimeTypeInfo : public CObject {
    DECLARE_SERIAL(CMimeTypeInfo)
public:
    enum { actionAsk = -1, actionBrowser = 0, actionSave = 1, actionProgram = 2 };
    enum {
        handlerNone = 0,
        handlerHtml = 1,
        handlerText = 2,
        handlerGif = 3,
        handlerJpeg = 4,
        handlerArt = 5,
        handlerBmp = 6,
        handlerXbm = 7,
        handlerWav = 8
    };

    CMimeTypeInfo();
    // pszProgram null: the action text is the action's own word (empty for
    // actionProgram).
    CMimeTypeInfo(LPCTSTR pszType, LPCTSTR pszSubtype, const LPCTSTR* ppszExtensions, int nExtensions, LONG nAction,
                  LPCTSTR pszProgram, LONG bUserAdded, LONG nHandler);

    void Serialize(CArchive& ar) override;

    CString GetTypeText() const;       // type "/" subtype
    CString GetExtensionList() const;  // joined with ","
    BOOL HasExtension(LPCTSTR pszExtension) const;
    void CopyFrom(const CMimeTypeInfo& other);

    static CString GetActionText(LONG nAction);

    CString m_strType;
    CString m_strSubtype;
    CStringList m_extensions;
    LONG m_nAction = actionAsk;
    CString m_strActionText;
    LONG m_nHandler = handlerNone;
    LONG m_bUserAdded = 0;
};

// The user's list of document types (owned CMimeTypeInfo objects).
class CHelperData : public CBaseData {
    DECLARE_SERIAL(CHelperData)
public:
    CHelperData();
    ~CHelperData() override;
    CHelperData(const CHelperData&) = delete;
    CHelperData& operator=(const CHelperData&) = delete;

    void Serialize(CArchive& ar) override;
    // Replaces the list by the default types.
    BOOL SetDefaults() override;
    LONG GetVersion() const override { return 1; }

    // Failed look-ups answer one shared default type (ask the user, no handler).
    CMimeTypeInfo* FindByType(const CString& strContentType) const;
    CMimeTypeInfo* FindByExtension(const CString& strExtension) const;
    LONG GetHandlerCode(const CString& strContentType) const;

    void DeleteAll();

    CObList m_types;
};
