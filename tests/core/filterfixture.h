// Shared by the content-filter tests: a logged-in user whose filter fields
// the test sets, a fresh base directory, and raw list-file writing.
#pragma once
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstring>
#include <string>
#include <vector>

#include "core/censoredlist.h"
#include "core/contentfilter.h"
#include "core/filteruser.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "platform/base/stringtable.h"

class TestFilterUser : public IFilterUserAccess {
public:
    BOOL GetFilterUser(CFilterUser& user) const override
    {
        if (!m_bLoggedIn)
            return FALSE;
        user = m_user;
        return TRUE;
    }
    CFilterUser m_user;
    BOOL m_bLoggedIn = TRUE;
};

class FilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_strBase = CString((m_dir.path() + "/").toUtf8().constData());
        ContentFilter().SetUserAccess(&m_user);
        // The string table's texts the filter's messages are made from.
        RegisterString(214, "This document (%1) has a rating of %2.");
        RegisterString(225, "SafeSurf caution level prohibits viewing this document.");
    }
    void TearDown() override
    {
        ContentFilter().DeleteLists();
        ContentFilter().SetUserAccess(nullptr);
    }

    CString PathOf(const char* pszName) const { return m_strBase + pszName; }
    // The filter on for the user at the first rating level, over an empty
    // supplied list.
    void TurnTheFilterOn()
    {
        m_user.m_user.m_bFilterOn = TRUE;
        m_user.m_user.m_nLabelThreshold = 1;
        CCensoredList supplied;
        supplied.SetFilePath(PathOf(kSuppliedListFile));
        ASSERT_TRUE(supplied.Save());
        ContentFilter().BuildLists(m_strBase);
    }

    QTemporaryDir m_dir;
    CString m_strBase;
    TestFilterUser m_user;
    CModalResponder m_responder;  // answers and records the warning boxes
};

// Little-endian archive bytes, for hand-made list files.
class ListBytes {
public:
    ListBytes& Long(int32_t v) { return Raw(&v, 4); }
    ListBytes& Word(uint16_t v) { return Raw(&v, 2); }
    ListBytes& Byte(uint8_t v) { return Raw(&v, 1); }
    // Length-prefixed string, combined with the list's mask when asked.
    ListBytes& Str(const std::string& s, bool bScramble = true)
    {
        Byte(uint8_t(s.size()));
        for (char c : s)
            Byte(bScramble ? uint8_t(uint8_t(c) ^ CCensoredList::kScrambleMask) : uint8_t(c));
        return *this;
    }
    ListBytes& Raw(const void* p, size_t n)
    {
        m_bytes.append(static_cast<const char*>(p), n);
        return *this;
    }
    std::string m_bytes;
};
