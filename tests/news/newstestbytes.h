// Archive bytes of the news records, written out by hand for the tests that
// check what the news code stores.
#pragma once
#include "core/velnaroapp.h"
#include "platform/base/archive.h"
#include "platform/base/file.h"
#include "support/archivebytes.h"

#include <string>

namespace newsbytes {

using testbytes::Bytes;
using testbytes::LoadObject;
using testbytes::StoreObject;

// A header record in its current form (format word 2 and the part data):
// written out the first time its class is used, else by class reference.
inline Bytes& Header(Bytes& b, uint16_t nClassTag, const std::string& id, const std::string& subject)
{
    if (nClassTag == 0xFFFF)
        b.u16(0xFFFF).u16(2).u16(14).raw("CNNTPMsgHeader");
    else
        b.u16(nClassTag);
    b.i32(0).i32(0).i32(1).i32(0).i32(1);  // offset, body length, read, attachment flag, state
    b.u16(1).str("Subject").u16(1).str(subject).u16(0);
    b.i32(2).str("alt.test").i32(42).str("").str(id).i32(1).str("");
    b.i32(0).i32(-1).i32(-1).str(subject);
    return b;
}

// The fields of a newsgroup source after its class reference.
inline Bytes& GroupFields(Bytes& b, int32_t nVersion, const std::string& name, const std::string& server,
                          int32_t nUpdate, const std::string& group, int32_t nLast, int32_t nFirst, int32_t nPosting)
{
    b.i32(nVersion).str(name).str(server).i32(nUpdate).i32(0);
    b.str(group).i32(nLast - nFirst).i32(nFirst).i32(0).i32(nLast).i32(0).i32(nPosting);
    return b;
}

// The preference file's format for the test's life.
class PrefsFormat {
public:
    explicit PrefsFormat(DWORD nFormat) : m_nSaved(theApp.GetUserPreferences()->m_nFormat)
    {
        theApp.GetUserPreferences()->m_nFormat = nFormat;
    }
    ~PrefsFormat() { theApp.GetUserPreferences()->m_nFormat = m_nSaved; }
    PrefsFormat(const PrefsFormat&) = delete;
    PrefsFormat& operator=(const PrefsFormat&) = delete;

private:
    DWORD m_nSaved;
};

}  // namespace newsbytes
