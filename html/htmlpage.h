// What the HTML sink needs of the page it fills. The browser's document
// implements it; the engine knows the page only through this.
#pragma once
#include <string>
#include <vector>

#include "common/url.h"
#include "html/element.h"

class CHeader;
class IImageDocument;
class CWnd;
class Element_BODY;
class Element_IMG;

// The page's elements in document order; owns them.
class CElementList {
public:
    CElementList() = default;
    ~CElementList() { RemoveAll(); }
    CElementList(const CElementList&) = delete;
    CElementList& operator=(const CElementList&) = delete;

    void Add(Element* p) { m_elements.push_back(p); }
    int GetCount() const { return int(m_elements.size()); }
    Element* GetAt(int i) const { return m_elements[size_t(i)]; }
    void RemoveAll()
    {
        for (Element* p : m_elements)
            delete p;
        m_elements.clear();
    }
    void Swap(CElementList& other) { m_elements.swap(other.m_elements); }
    auto begin() const { return m_elements.begin(); }
    auto end() const { return m_elements.end(); }

private:
    std::vector<Element*> m_elements;
};

class IHtmlDocument {
public:
    virtual ~IHtmlDocument() = default;

    virtual CElementList& GetElementList() = 0;
    virtual const CHtmlFontTable& GetFontTable() = 0;

    virtual void OnParseBegin() {}
    virtual void OnParseComplete() {}
    // The bytes the tokenizer consumed, for the page's source.
    virtual void AppendSourceText(const char*, int) {}
    // The list now holds nElements: lay out and paint the new ones, unless
    // a table is still open.
    virtual void Process(int /*nElements*/, BOOL /*bTableOpen*/) {}
    // Takes the response header; the document owns it from then on.
    virtual void SetResponseHeader(CHeader* pHeader) = 0;
    // The reply's Content-Type value; empty when there is none.
    virtual std::string GetResponseContentType() const { return {}; }
    // Pages the program makes itself skip the rating check.
    virtual BOOL IsRatingExempt() const { return FALSE; }
    // The page's address, as the content filter judges it.
    virtual const URL& GetURL() const { return GetEmptyURL(); }
    // Marks the page refused and stops its retrievals.
    virtual void RefusePage() {}
    // The page holds macro commands.
    virtual void MarkMacroPage() {}
    virtual void SetBodyColors(Element_BODY*) {}
    // A new image to fetch: appended to the document's images.
    virtual void AddImage(Element_IMG*) {}
    // Gives the element its image from the disk cache or a local file.
    virtual void GetCachedImage(Element_IMG*) {}
    virtual void AddFormControl(Element*) {}
    // The window form controls are made in: the view showing the page;
    // none when nothing shows it.
    virtual CWnd* GetControlParent() { return nullptr; }
    // Keeps the page's background image element (it is in no list).
    virtual void AdoptBackground(Element_IMG* pElement) = 0;
    // What the image decoders report to.
    virtual IImageDocument* GetImageDocument() { return nullptr; }
};
