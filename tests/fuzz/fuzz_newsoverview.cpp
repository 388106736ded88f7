// Overview lines from anywhere, threaded into the outline by the view's NNTP
// job, with removals mixed in: a line starting "-" removes the article whose
// message id follows, "=" removes it with the others of a close, "!" drops
// the headers below the number that follows, "r" marks the article read.
// After every line the counters must match the rows: each group counts the
// articles below it and those of them unread, the source its unread ones,
// and every row's record is found again by its object.
#include "news/newsoutline.h"
#include "news/newssource.h"
#include "news/nntpheader.h"
#include "news/nntpretrieval.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class CFuzzView : public INewsJobOwner {
public:
    CNewsOutline outline{this};
    CNewsOutline& GetOutline() override { return outline; }
};

void Check(const CNewsOutline& outline, const CNNTPNewsSource& source)
{
    const CTreeRowList& rows = outline.Rows();
    LONG nSourceUnread = 0;
    for (int i = 0; i < rows.GetCount(); ++i) {
        CObject* pObject = outline.GetRowObject(i);
        if (!pObject || outline.FindItem(pObject) != i)
            std::abort();
        if (auto* pHeader = DYNAMIC_DOWNCAST(CNNTPMsgHeader, pObject)) {
            nSourceUnread += pHeader->m_bRead ? 0 : 1;
            if (outline.GetSourceRowOf(i) != 0)
                std::abort();
        }
        if (auto* pGroup = DYNAMIC_DOWNCAST(CNewsArticleGroup, pObject)) {
            LONG nArticles = 0;
            LONG nUnread = 0;
            for (int j = i + 1; j <= rows.GetLastDescendant(i); ++j) {
                if (auto* p = DYNAMIC_DOWNCAST(CNNTPMsgHeader, outline.GetRowObject(j))) {
                    ++nArticles;
                    nUnread += p->m_bRead ? 0 : 1;
                }
            }
            if (nArticles != pGroup->m_nArticles || nUnread != pGroup->m_nUnread || rows.GetLevel(i) != 1)
                std::abort();
        }
    }
    if (nSourceUnread != source.m_nUnread)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < size && lines.size() < 400; ++i) {
        if (data[i] == '\n')
            lines.emplace_back();
        else if (data[i])
            lines.back() += char(data[i]);
    }
    auto* pSource = new CNNTPNewsSource;
    pSource->SetName("Fuzz");
    pSource->SetLocation("news.example");
    pSource->SetGroup("alt.fuzz");
    {
        CFuzzView view;
        view.outline.AddSourceRow(pSource);
        TNntpRetrieval job(&view, {pSource});
        for (const std::string& line : lines) {
            const char cmd = line.empty() ? '\0' : line[0];
            const std::string arg = line.empty() ? std::string() : line.substr(1);
            if (cmd == '-' || cmd == '=' || cmd == 'r') {
                if (CNNTPMsgHeader* pHeader = pSource->FindArticle(arg.c_str())) {
                    if (cmd == 'r') {
                        view.outline.SetReadState(view.outline.FindItem(pHeader), 1);
                    } else {
                        // The rows go before the header does.
                        if (cmd == '-')
                            view.outline.RemoveArticleRow(pHeader);
                        else
                            view.outline.RemoveArticleRows({pHeader}, 1);
                        pSource->RemoveArticle(pHeader);
                        delete pHeader;
                    }
                }
            } else if (cmd == '!') {
                view.outline.RemoveOldHeaders(0, LONG(std::atol(arg.c_str())));
            } else {
                job.OnOverviewLine(line.c_str());
            }
            Check(view.outline, *pSource);
        }
    }
    delete pSource;
    return 0;
}
