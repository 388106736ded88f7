/*
 * Gives each test its own temporary home, with VELNARO_HOME and XDG_CONFIG_HOME pointing into it,
 * and a responder that lives from set-up to tear-down.
 */
#include "userstest.h"

#include "platform/draw/qtstr_p.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace userstest {

void UsersTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    m_base = m_dir.path().toStdString() + "/home/";
    // Only the path is formed here; no directory is made for it.
    m_users = m_base + "users/";
    ::mkdir(m_base.c_str(), 0700);
    ::setenv("VELNARO_HOME", m_base.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (m_dir.path().toStdString() + "/config").c_str(), 1);
    m_responder = std::make_unique<CModalResponder>();
}

void UsersTest::TearDown() { m_responder.reset(); }

std::vector<std::string> UsersTest::Asked() const
{
    std::vector<std::string> texts;
    for (const ModalQuestion& q : m_responder->Asked())
        texts.push_back(q.text);
    return texts;
}

}  // namespace userstest
