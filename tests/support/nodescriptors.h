// For the tests only: while an object of this class lives, the process can
// open no further file or socket, as when a program has used up its
// descriptors (its limit is lowered to the lowest descriptor free; the ones
// open stay usable). Keep it around the one step that must meet the
// shortage: other threads meet it too. Under the sanitizers the first check
// of an object's type needs descriptors: let the step run once before
// without the shortage.
#pragma once
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

class CNoFreeDescriptors {
public:
    CNoFreeDescriptors()
    {
        m_bSaved = ::getrlimit(RLIMIT_NOFILE, &m_saved) == 0;
        const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        if (!m_bSaved || fd < 0)
            return;
        ::close(fd);
        rlimit lowered = m_saved;
        lowered.rlim_cur = rlim_t(fd);
        m_bLowered = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
        EXPECT_TRUE(m_bLowered);
    }
    ~CNoFreeDescriptors()
    {
        if (m_bLowered)
            ::setrlimit(RLIMIT_NOFILE, &m_saved);
    }
    CNoFreeDescriptors(const CNoFreeDescriptors&) = delete;
    CNoFreeDescriptors& operator=(const CNoFreeDescriptors&) = delete;

private:
    rlimit m_saved{};
    bool m_bSaved = false;
    bool m_bLowered = false;
};
