// The address-book file loader: whatever the file holds, loading keeps only
// whole elements of the two classes, every walk skips the empty places, and
// what is stored again loads again without damage.
#include "mail/addrbook.h"
#include "platform/base/archive.h"
#include "platform/base/file.h"
#include "platform/ui/responder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string ScratchPath(const char* name)
{
    static const std::string dir = [] {
        char tmpl[] = "/tmp/velnaro-fuzz-addrbook-XXXXXX";
        const char* p = mkdtemp(tmpl);
        if (!p)
            abort();
        return std::string(p);
    }();
    return dir + "/" + name;
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        abort();
    if (size && fwrite(data, 1, size, f) != size)
        abort();
    fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A damaged book is told of in a message box, which the responder takes,
    // and a copy of it is kept beside it, which goes again after the run.
    CModalResponder responder;
    const std::string in = ScratchPath("addrbook.dat");
    WriteFile(in, data, size);
    CDMAddrBook book;
    book.Load(in.c_str(), "");
    for (int i = 0; i < book.GetCount(); ++i) {
        CAddrEntry* pEntry = book.GetEntryAt(i);
        if (pEntry && !pEntry->IsGroup()) {
            CString s;
            AppendEntryRecipient(&book, pEntry, s);
        }
    }
    book.FindByNickname("kim");
    book.FindEntryByName("Kim", "Lee");
    if (book.GetCount() > 0)
        book.DeleteEntry(0);

    // Stored (compacted when damaged) and read back: no damage the second time.
    const std::string out = ScratchPath("stored.dat");
    {
        CFile file;
        if (!file.Open(out.c_str(), CFile::modeCreate | CFile::modeWrite))
            abort();
        CArchive ar(&file, CArchive::store);
        book.SerializeEntries(ar);
        ar.Close();
        file.Close();
    }
    CDMAddrBook again;
    again.Load(out.c_str(), "");
    if (again.IsDamaged() || again.GetCount() != book.GetCount())
        abort();
    const std::filesystem::path dir = std::filesystem::path(in).parent_path();
    for (const auto& kept : std::filesystem::directory_iterator(dir))
        if (kept.path().filename().string().rfind("addrbook.dat.damaged", 0) == 0)
            std::filesystem::remove(kept.path());
    return 0;
}
