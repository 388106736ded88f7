// A news article as the news tool keeps it (a mail header with the news
// data: message id, reference, group, number, new mark and the multi-part
// data of the outline), and the group row of the article outline.
#pragma once
#include "mail/msgheader.h"

// The body a header carries while its text is being fetched; never stored.
extern const char kRetrievingBodyText[];

class CNNTPMsgHeader : public CMsgHeader {
    DECLARE_SERIAL(CNNTPMsgHeader)
public:
    CNNTPMsgHeader();
    // The mail part copied, the news data from its Message-ID and References.
    explicit CNNTPMsgHeader(const CMsgHeader& mail);
    CNNTPMsgHeader(const CNNTPMsgHeader& news);
    CNNTPMsgHeader& operator=(const CNNTPMsgHeader&) = delete;
    ~CNNTPMsgHeader() override;

    // The last message id of a References value: what follows its last
    // blank, or the whole value.
    void SetReferences(const char* pszReferences);

    // Mail part, then format word 2 and the news data.
    void Serialize(CArchive& ar) override;

    CString m_strMessageId;
    CString m_strLastReference;
    CString m_strNewsgroup;
    LONG m_nArticleNumber = 0;
    LONG m_bNew = 1;
    LONG m_bPartFlag = 0;
    LONG m_nPartNumber = -1;
    LONG m_nTotalParts = -1;
    CString m_strBaseSubject;
};

class CNewsArticleGroup : public CObject {
    DECLARE_SERIAL(CNewsArticleGroup)
public:
    CNewsArticleGroup();
    explicit CNewsArticleGroup(const char* pszTitle);
    ~CNewsArticleGroup() override;

    void SetSeries(LONG bSeries) { m_bSeries = bSeries; }
    void SetTotalParts(LONG nParts) { m_nTotalParts = nParts; }
    void AddPartSeen() { ++m_nPartsSeen; }
    void SetTitle(const char* pszTitle)
    {
        if (pszTitle)
            m_strTitle = pszTitle;
    }

    void Serialize(CArchive& ar) override;

    LONG m_bSeries = 0;
    CString m_strTitle;
    LONG m_nUnread = 0;
    LONG m_nArticles = 0;
    LONG m_nFormat = 0;  // form of the last load or store
    LONG m_nTotalParts = -1;
    LONG m_nPartsSeen = 0;
};

// TRUE while the user's preference file is still in its old layout: news
// records written then carry no format word.
BOOL IsNewsOldRecordFormat();

// Headers stored as object records always carry their format word, whoever
// reads them: while one of these lives, the preference file is not asked.
class CNewsRecordFormatScope {
public:
    CNewsRecordFormatScope();
    ~CNewsRecordFormatScope();
    CNewsRecordFormatScope(const CNewsRecordFormatScope&) = delete;
    CNewsRecordFormatScope& operator=(const CNewsRecordFormatScope&) = delete;
};
